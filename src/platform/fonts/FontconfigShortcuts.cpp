#include "platform/fonts/FontconfigShortcuts.h"

#include <QFile>

#include <dlfcn.h>
#include <fontconfig/fontconfig.h>

#include <cstdlib>
#include <cstring>
#include <initializer_list>
#include <mutex>
#include <string>
#include <vector>

namespace {

using MatchFunction = FcPattern* (*)(FcConfig*, FcPattern*, FcResult*);
using ListFunction = FcFontSet* (*)(FcConfig*, FcPattern*, FcObjectSet*);
using HasLangFunction = FcLangResult (*)(const FcLangSet*, const FcChar8*);

MatchFunction fontconfigMatch() {
    static const auto match = reinterpret_cast<MatchFunction>(dlsym(RTLD_NEXT, "FcFontMatch"));
    return match;
}

ListFunction fontconfigList() {
    static const auto list = reinterpret_cast<ListFunction>(dlsym(RTLD_NEXT, "FcFontList"));
    return list;
}

HasLangFunction fontconfigHasLang() {
    static const auto hasLang = reinterpret_cast<HasLangFunction>(dlsym(RTLD_NEXT, "FcLangSetHasLang"));
    return hasLang;
}

bool names(const FcObjectSet* objects, const char* object) {
    for (int i = 0; i < objects->nobject; ++i)
        if (std::strcmp(objects->objects[i], object) == 0) return true;
    return false;
}

// A configuration (the current one for null) referenced while it lives.
struct Held {
    explicit Held(FcConfig* c) : config(FcConfigReference(c)) {}
    ~Held() {
        if (config) FcConfigDestroy(config);
    }
    Held(const Held&) = delete;
    Held& operator=(const Held&) = delete;
    FcConfig* config;
};

// Whether one of the entry's family names is the family (fontconfig's comparison of names).
bool ofFamily(const FcPattern* entry, const char* family) {
    FcChar8* name = nullptr;
    for (int i = 0; FcPatternGetString(entry, FC_FAMILY, i, &name) == FcResultMatch; ++i)
        if (name && FcStrCmpIgnoreCase(name, reinterpret_cast<const FcChar8*>(family)) == 0) return true;
    return false;
}

// Every face's entry, installed faces first, or only those of the family when one is named;
// null when the set cannot be made. An entry is handed out itself (referenced, not copied)
// unless it holds an object that is not asked for and that a reader may look for without
// asking (anti-aliasing); then it is cut down to the objects asked for.
FcFontSet* everyFace(FcConfig* config, const FcObjectSet* objects, const std::string& family) {
    FcFontSet* out = FcFontSetCreate();
    if (!out) return nullptr;
    // Held while its faces are read: another thread may make a new configuration current.
    const Held held(config);
    const bool antialiasAsked = names(objects, FC_ANTIALIAS);
    for (FcSetName which : {FcSetSystem, FcSetApplication}) {
        const FcFontSet* set = held.config ? FcConfigGetFonts(held.config, which) : nullptr;
        for (int i = 0; set && i < set->nfont; ++i) {
            FcPattern* entry = set->fonts[i];
            if (!family.empty() && !ofFamily(entry, family.c_str())) continue;
            FcValue v;
            if (!antialiasAsked && FcPatternGet(entry, FC_ANTIALIAS, 0, &v) == FcResultMatch) {
                entry = FcPatternFilter(entry, objects);
            } else {
                FcPatternReference(entry);
            }
            if (!entry || !FcFontSetAdd(out, entry)) {
                if (entry) FcPatternDestroy(entry);
                FcFontSetDestroy(out);
                return nullptr;
            }
        }
    }
    return out;
}

// The family that the list of every face is cut down to for now; empty when it is not.
std::mutex onlyFamilyMutex;
std::string onlyFamily;

std::string listedFamily() {
    const std::lock_guard lock(onlyFamilyMutex);
    return onlyFamily;
}

// The installed or activated face with this file and index; null when the configuration has
// none.
FcPattern* faceOfFile(FcConfig* config, const char* file, int index) {
    // Installed faces first, as fontconfig's match prefers them at an equal score.
    for (FcSetName which : {FcSetSystem, FcSetApplication}) {
        const FcFontSet* set = FcConfigGetFonts(config, which);
        if (!set) continue;
        for (int i = 0; i < set->nfont; ++i) {
            FcChar8* f = nullptr;
            int n = 0;
            if (FcPatternGetString(set->fonts[i], FC_FILE, 0, &f) == FcResultMatch && f &&
                std::strcmp(reinterpret_cast<const char*>(f), file) == 0 &&
                FcPatternGetInteger(set->fonts[i], FC_INDEX, 0, &n) == FcResultMatch && n == index)
                return set->fonts[i];
        }
    }
    return nullptr;
}

// The face whose bytes the calling thread makes a font engine of now.
thread_local const rbx::FaceOfBytes* bytesFace = nullptr;

// The face a match is about: the one the pattern names by file and index, else the face whose
// bytes the thread makes an engine of (a pattern for such an engine names no file); null when
// there is none, or the configuration has no such face.
FcPattern* namedFace(FcConfig* config, const FcPattern* pattern) {
    FcChar8* file = nullptr;
    int index = 0;
    if (FcPatternGetString(pattern, FC_FILE, 0, &file) == FcResultMatch && file) {
        if (FcPatternGetInteger(pattern, FC_INDEX, 0, &index) != FcResultMatch) return nullptr;
        return faceOfFile(config, reinterpret_cast<const char*>(file), index);
    }
    return bytesFace ? faceOfFile(config, bytesFace->file().c_str(), bytesFace->index()) : nullptr;
}

// fontconfig's answers about one set of languages: a copy of the set, and each language
// asked with its answer, in the order asked.
struct LangAnswers {
    FcLangSet* set = nullptr;
    FcChar32 hash = 0;
    struct Answer {
        const FcChar8* asked;  // where the language was, to find it again without comparing
        std::string lang;
        FcLangResult result;
    };
    std::vector<Answer> answers;
};

// The sets of one thread asked about, by their contents (the faces of a family mostly have
// the same languages); the last one asked and where its next language is likely to be.
struct LangCache {
    std::vector<LangAnswers> sets;
    std::size_t last = 0;
    std::size_t next = 0;
    LangCache() = default;
    LangCache(const LangCache&) = delete;
    LangCache& operator=(const LangCache&) = delete;
    ~LangCache() { clear(); }
    void clear() {
        for (LangAnswers& s : sets) FcLangSetDestroy(s.set);
        sets.clear();
        last = next = 0;
    }
};

constexpr std::size_t MaxLangSets = 512;
constexpr std::size_t MaxLangsPerSet = 64;

// The answers kept for the contents of ls, made when there are none; null when no copy can
// be made.
LangAnswers* answersFor(LangCache& cache, const FcLangSet* ls) {
    if (cache.last < cache.sets.size() && FcLangSetEqual(cache.sets[cache.last].set, ls))
        return &cache.sets[cache.last];
    const FcChar32 hash = FcLangSetHash(ls);
    for (std::size_t i = 0; i < cache.sets.size(); ++i) {
        if (cache.sets[i].hash == hash && FcLangSetEqual(cache.sets[i].set, ls)) {
            cache.last = i;
            cache.next = 0;
            return &cache.sets[i];
        }
    }
    if (cache.sets.size() >= MaxLangSets) cache.clear();
    FcLangSet* copy = FcLangSetCopy(ls);
    if (!copy) return nullptr;
    cache.sets.push_back(LangAnswers{copy, hash, {}});
    cache.last = cache.sets.size() - 1;
    cache.next = 0;
    return &cache.sets.back();
}

LangCache& langCache() {
    thread_local LangCache cache;
    return cache;
}

} // namespace

void rbx::forgetLanguageAnswers() { langCache().clear(); }

// Qt's font database asks the same 32 languages of every face's set of languages; the faces
// of a family mostly have the same set. fontconfig's answer, found by comparing the
// language with its neighbours in its table, is given again for a set with the same
// contents (languages and territories alike) and the same language.
extern "C" FcLangResult FcLangSetHasLang(const FcLangSet* ls, const FcChar8* lang) {
    const HasLangFunction hasLang = fontconfigHasLang();
    if (!hasLang) return FcLangDifferentLang;
    if (!ls || !lang) return hasLang(ls, lang);
    LangCache& cache = langCache();
    LangAnswers* set = answersFor(cache, ls);
    if (!set) return hasLang(ls, lang);
    const char* text = reinterpret_cast<const char*>(lang);
    auto& answers = set->answers;
    // Asked in the same order for each set: the next answer is the likely one.
    std::size_t i = cache.next < answers.size() ? cache.next : 0;
    for (std::size_t n = 0; n < answers.size(); ++n, i = i + 1 < answers.size() ? i + 1 : 0) {
        if (answers[i].asked == lang && std::strcmp(answers[i].lang.c_str(), text) == 0) {
            cache.next = i + 1;
            return answers[i].result;
        }
    }
    const FcLangResult result = hasLang(ls, lang);
    if (answers.size() < MaxLangsPerSet) {
        answers.push_back({lang, text, result});
        cache.next = answers.size();
    }
    return result;
}

// Defined by the program, so that the libraries' calls (Qt's) come here as well.
extern "C" FcPattern* FcFontMatch(FcConfig* config, FcPattern* pattern, FcResult* result) {
    const Held held(config);
    if (FcPattern* face = pattern && held.config ? namedFace(held.config, pattern) : nullptr) {
        // What fontconfig does with the face it picks: the pattern's wishes and the face's
        // entry through the configuration's rules for fonts.
        if (FcPattern* prepared = FcFontRenderPrepare(held.config, pattern, face)) {
            if (result) *result = FcResultMatch;
            return prepared;
        }
    }
    const MatchFunction match = fontconfigMatch();
    if (!match) {
        if (result) *result = FcResultNoMatch;
        return nullptr;
    }
    return match(config, pattern, result);
}

// A list of every face (an empty pattern) that names each face's file and index, as Qt's
// font database asks for, is every face's entry: no entry is matched against the empty
// pattern, copied, hashed and compared with the others (no two faces have the same file and
// index, so there are no duplicates to leave out). The entries hold the objects asked for
// with the same values, and more. While the list is cut down to one family, it holds that
// family's faces alone. Other lists are fontconfig's own.
extern "C" FcFontSet* FcFontList(FcConfig* config, FcPattern* pattern, FcObjectSet* objects) {
    if (pattern && objects && FcPatternObjectCount(pattern) == 0 && names(objects, FC_FILE) &&
        names(objects, FC_INDEX))
        // Brought up to date first, as fontconfig does when no configuration is named.
        if (config || FcInitBringUptoDate())
            if (FcFontSet* set = everyFace(config, objects, listedFamily())) return set;
    const ListFunction list = fontconfigList();
    return list ? list(config, pattern, objects) : nullptr;
}

namespace rbx {

void initFontconfig() {
    static const bool once = [] {
        // fontconfig's own start reads its debugging switches; it is taken when they are set.
        const char* debug = std::getenv("FC_DEBUG");
        if (debug && *debug) return FcInit() != FcFalse;
        FcConfig* config = FcConfigCreate();
        if (!config) return FcInit() != FcFalse;
        bool cacheFolders = false;
        if (FcConfigParseAndLoad(config, nullptr, FcTrue)) {
            if (FcStrList* dirs = FcConfigGetCacheDirs(config)) {
                cacheFolders = FcStrListNext(dirs) != nullptr;
                FcStrListDone(dirs);
            }
        }
        // A configuration that cannot be read, or names no cache folder, is completed by
        // fontconfig's own start (its fallback configuration, its default cache folders).
        const bool current = cacheFolders && FcConfigSetCurrent(config);
        FcConfigDestroy(config);  // held by fontconfig when current
        return current || FcInit() != FcFalse;
    }();
    (void)once;
}

void listOnlyFamily(const QString& family) {
    const std::lock_guard lock(onlyFamilyMutex);
    onlyFamily = family.toStdString();
}

bool listEveryFace() {
    const std::lock_guard lock(onlyFamilyMutex);
    const bool wasCut = !onlyFamily.empty();
    onlyFamily.clear();
    return wasCut;
}

QString listedOnlyFamily() { return QString::fromStdString(listedFamily()); }

FaceOfBytes::FaceOfBytes(const QString& file, int index)
    : file_(QFile::encodeName(file).toStdString()), index_(index), previous_(bytesFace) {
    bytesFace = file_.empty() ? nullptr : this;
}

FaceOfBytes::~FaceOfBytes() { bytesFace = previous_; }

bool prepareFontconfigShortcuts() {
    return fontconfigMatch() != nullptr && fontconfigList() != nullptr && fontconfigHasLang() != nullptr;
}

} // namespace rbx
