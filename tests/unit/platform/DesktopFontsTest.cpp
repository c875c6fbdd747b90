#include "common/TestEnvironment.h"
#include "platform/fonts/DesktopFonts.h"
#include "platform/fonts/FontconfigBackend.h"
#include "platform/fonts/FontconfigShortcuts.h"

#include <QSet>

#include <dlfcn.h>
#include <fontconfig/fontconfig.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <map>
#include <string>
#include <vector>

TEST(DesktopFonts, OrthographiesOfLanguages) {
    const kx::CharSet de = rbx::orthographyOfLanguage(QStringLiteral("de"));
    ASSERT_FALSE(de.isEmpty());
    for (char32_t c : {U'A', U'z', U'\u00E4', U'\u00F6', U'\u00FC', U'\u00DF'}) EXPECT_TRUE(de.contains(c)) << uint(c);
    EXPECT_FALSE(de.contains(0x0416));  // CYRILLIC CAPITAL LETTER ZHE
    EXPECT_TRUE(rbx::orthographyOfLanguage(QStringLiteral("ru")).contains(0x0416));

    // Any case and either separator; an unknown territory falls back to the language.
    EXPECT_EQ(rbx::orthographyOfLanguage(QStringLiteral("DE")), de);
    EXPECT_EQ(rbx::orthographyOfLanguage(QStringLiteral("de_QQ")), de);
    EXPECT_EQ(rbx::orthographyOfLanguage(QStringLiteral("de-QQ")), de);
    EXPECT_TRUE(rbx::orthographyOfLanguage(QStringLiteral("qqq")).isEmpty());
    EXPECT_TRUE(rbx::orthographyOfLanguage(QString()).isEmpty());
}

TEST(DesktopFonts, DefaultSansSerifIsAnInstalledFace) {
    rbx::FontconfigBackend backend;
    if (backend.faces().isEmpty()) GTEST_SKIP() << "no fonts installed";
    const QString name = rbx::defaultSansSerifPostScriptName();
    ASSERT_FALSE(name.isEmpty());
    EXPECT_TRUE(backend.faceInfo(name)) << name.toStdString();
}

TEST(DesktopFonts, InstalledFamilyFollowsTheRulesWithoutMatching) {
    rbx::FontconfigBackend backend;
    const QList<rbx::FaceInfo> faces = backend.faces();
    if (faces.isEmpty()) GTEST_SKIP() << "no fonts installed";
    // The alias Qt's general font names stands for the family fontconfig picks for it.
    const auto picked = backend.faceInfo(rbx::defaultSansSerifPostScriptName());
    ASSERT_TRUE(picked);
    EXPECT_EQ(rbx::installedFamily(QStringLiteral("Sans Serif"), faces), picked->family);
    EXPECT_EQ(rbx::installedFamily(QStringLiteral("sans-serif"), faces), picked->family);
    // An installed family is itself, in its own spelling; a family not installed gives the
    // default one, as it does for every program asking fontconfig.
    const QString installed = faces.first().family;
    EXPECT_EQ(rbx::installedFamily(installed.toUpper(), faces), installed);
    EXPECT_EQ(rbx::installedFamily(QStringLiteral("No Such Family Qq"), faces), picked->family);
    // Only the faces given count; none given, none is installed.
    EXPECT_EQ(rbx::installedFamily(QStringLiteral("Sans Serif"), {}), QString());
    QList<rbx::FaceInfo> others;
    for (const rbx::FaceInfo& f : faces)
        if (f.family != picked->family) others.append(f);
    const QString second = rbx::installedFamily(QStringLiteral("Sans Serif"), others);
    EXPECT_FALSE(second.isEmpty());
    EXPECT_NE(second, picked->family);
}

TEST(DesktopFonts, AMatchNamingAFaceByItsFileGivesThatFaceWithFontconfigsRenderingSettings) {
    rbx::FontconfigBackend backend;  // holds the program's FcFontMatch
    const QList<rbx::FaceInfo> faces = backend.faces();
    if (faces.isEmpty()) GTEST_SKIP() << "no fonts installed";
    using Match = FcPattern* (*)(FcConfig*, FcPattern*, FcResult*);
    const auto fontconfigsOwn = reinterpret_cast<Match>(dlsym(RTLD_NEXT, "FcFontMatch"));
    ASSERT_NE(fontconfigsOwn, nullptr);
    ASSERT_NE(fontconfigsOwn, &FcFontMatch);
    auto ask = [](const QString& family, const QString& file, int index) {
        FcPattern* p = FcPatternCreate();
        FcPatternAddString(p, FC_FAMILY, reinterpret_cast<const FcChar8*>(family.toUtf8().constData()));
        if (!file.isEmpty()) {
            FcPatternAddString(p, FC_FILE, reinterpret_cast<const FcChar8*>(file.toUtf8().constData()));
            FcPatternAddInteger(p, FC_INDEX, index);
        }
        FcPatternAddDouble(p, FC_PIXEL_SIZE, 13);
        FcConfigSubstitute(nullptr, p, FcMatchPattern);
        FcDefaultSubstitute(p);
        return p;
    };
    auto text = [](FcPattern* p) {
        FcChar8* s = FcNameUnparse(p);
        const std::string out = s ? reinterpret_cast<const char*>(s) : "";
        free(s);
        return out;
    };
    // The answer names the face by its file and index.
    auto expectFace = [](FcPattern* answer, const rbx::FaceInfo& face) {
        FcChar8* file = nullptr;
        int index = -1;
        FcPatternGetString(answer, FC_FILE, 0, &file);
        FcPatternGetInteger(answer, FC_INDEX, 0, &index);
        EXPECT_EQ(QString::fromUtf8(reinterpret_cast<const char*>(file)), face.file);
        EXPECT_EQ(index, face.index);
    };
    int compared = 0;
    for (qsizetype i = 0; i < faces.size() && compared < 40; i += std::max<qsizetype>(1, faces.size() / 40)) {
        const rbx::FaceInfo& face = faces[i];
        if (face.file.isEmpty()) continue;
        FcPattern* p = ask(face.family, face.file, face.index);
        FcPattern* q = FcPatternDuplicate(p);
        FcResult r1 = FcResultNoMatch, r2 = FcResultNoMatch;
        FcPattern* mine = FcFontMatch(nullptr, p, &r1);
        FcPattern* theirs = fontconfigsOwn(nullptr, q, &r2);
        ASSERT_TRUE(mine && theirs) << face.file.toStdString();
        EXPECT_EQ(r1, FcResultMatch);
        expectFace(mine, face);
        // The same answer as fontconfig's, which may pick another face of a collection.
        int theirIndex = -1;
        FcPatternGetInteger(theirs, FC_INDEX, 0, &theirIndex);
        if (theirIndex == face.index) {
            EXPECT_EQ(text(mine), text(theirs)) << face.file.toStdString();
        }
        for (const char* setting : {FC_ANTIALIAS, FC_HINTING, FC_AUTOHINT, FC_EMBEDDED_BITMAP}) {
            FcBool a = FcFalse, b = FcFalse;
            EXPECT_EQ(FcPatternGetBool(mine, setting, 0, &a), FcPatternGetBool(theirs, setting, 0, &b)) << setting;
            EXPECT_EQ(a, b) << setting << ' ' << face.file.toStdString();
        }
        for (const char* setting : {FC_HINT_STYLE, FC_RGBA, FC_LCD_FILTER}) {
            int a = -1, b = -1;
            FcPatternGetInteger(mine, setting, 0, &a);
            FcPatternGetInteger(theirs, setting, 0, &b);
            EXPECT_EQ(a, b) << setting << ' ' << face.file.toStdString();
        }
        FcPatternDestroy(mine);
        FcPatternDestroy(theirs);
        FcPatternDestroy(p);
        FcPatternDestroy(q);
        ++compared;
    }
    EXPECT_GT(compared, 0);
    // A match by family alone for an engine made of a face's bytes gives that face, where
    // fontconfig's own may give another face of the family (the plain one for a bold one).
    int others = 0;
    for (const rbx::FaceInfo& face : faces) {
        if (face.file.isEmpty()) continue;
        FcPattern* asked[] = {ask(face.family, face.file, face.index), ask(face.family, QString(), 0),
                              ask(face.family, QString(), 0)};
        FcResult r = FcResultNoMatch;
        FcPattern* byFile = FcFontMatch(nullptr, asked[0], &r);
        FcPattern* byFamily = fontconfigsOwn(nullptr, asked[1], &r);
        FcPattern* ofBytes = nullptr;
        {
            const rbx::FaceOfBytes bytes(face.file, face.index);
            ofBytes = FcFontMatch(nullptr, asked[2], &r);
        }
        for (FcPattern* p : asked) FcPatternDestroy(p);
        ASSERT_TRUE(byFile && byFamily && ofBytes);
        EXPECT_EQ(r, FcResultMatch);
        expectFace(ofBytes, face);
        for (const char* setting : {FC_ANTIALIAS, FC_HINTING, FC_AUTOHINT, FC_HINT_STYLE, FC_RGBA, FC_LCD_FILTER}) {
            FcValue a, b;
            const FcResult ra = FcPatternGet(ofBytes, setting, 0, &a), rb = FcPatternGet(byFile, setting, 0, &b);
            EXPECT_EQ(ra, rb) << setting;
            if (ra == FcResultMatch && rb == FcResultMatch) {
                EXPECT_TRUE(FcValueEqual(a, b)) << setting;
            }
        }
        others += text(byFamily) != text(ofBytes);
        FcPatternDestroy(byFile);
        FcPatternDestroy(byFamily);
        FcPatternDestroy(ofBytes);
        if (others > 0) break;
    }
    QSet<QString> families;
    for (const rbx::FaceInfo& face : faces) families.insert(face.family);
    if (families.size() < faces.size()) {
        EXPECT_GT(others, 0) << "no family's match gave another of its faces";
    }
    // A match by family alone, or of a file no face lives in, is fontconfig's own.
    for (const QString& file : {QString(), QStringLiteral("/nowhere/none.ttf")}) {
        FcPattern* p = ask(QStringLiteral("sans-serif"), file, 0);
        FcPattern* q = FcPatternDuplicate(p);
        FcResult r = FcResultNoMatch;
        FcPattern* mine = FcFontMatch(nullptr, p, &r);
        FcPattern* theirs = fontconfigsOwn(nullptr, q, &r);
        ASSERT_TRUE(mine && theirs);
        EXPECT_EQ(text(mine), text(theirs));
        FcPatternDestroy(mine);
        FcPatternDestroy(theirs);
        FcPatternDestroy(p);
        FcPatternDestroy(q);
    }
}

TEST(DesktopFonts, AListOfEveryFaceByFileHasFontconfigsEntriesAndValues) {
    rbx::FontconfigBackend backend;  // holds the program's FcFontList
    if (backend.faces().isEmpty()) GTEST_SKIP() << "no fonts installed";
    using List = FcFontSet* (*)(FcConfig*, FcPattern*, FcObjectSet*);
    const auto fontconfigsOwn = reinterpret_cast<List>(dlsym(RTLD_NEXT, "FcFontList"));
    ASSERT_NE(fontconfigsOwn, nullptr);
    ASSERT_NE(fontconfigsOwn, &FcFontList);
    // What Qt's font database asks for.
    FcObjectSet* os = FcObjectSetBuild(FC_FAMILY, FC_STYLE, FC_WEIGHT, FC_SLANT, FC_SPACING, FC_FILE, FC_INDEX, FC_LANG,
                                       FC_CHARSET, FC_FOUNDRY, FC_SCALABLE, FC_PIXEL_SIZE, FC_WIDTH, FC_FAMILYLANG,
                                       FC_CAPABILITY, nullptr);
    FcPattern* all = FcPatternCreate();
    FcFontSet* mine = FcFontList(nullptr, all, os);
    FcFontSet* theirs = fontconfigsOwn(nullptr, all, os);
    ASSERT_TRUE(mine && theirs);
    EXPECT_EQ(mine->nfont, theirs->nfont);
    auto key = [](FcPattern* p) {
        FcChar8* file = nullptr;
        int index = 0;
        FcPatternGetString(p, FC_FILE, 0, &file);
        FcPatternGetInteger(p, FC_INDEX, 0, &index);
        return std::string(file ? reinterpret_cast<const char*>(file) : "") + '#' + std::to_string(index);
    };
    std::map<std::string, FcPattern*> byFace;
    for (int i = 0; i < mine->nfont; ++i) byFace[key(mine->fonts[i])] = mine->fonts[i];
    EXPECT_EQ(int(byFace.size()), mine->nfont);
    for (int i = 0; i < theirs->nfont; ++i) {
        const auto found = byFace.find(key(theirs->fonts[i]));
        ASSERT_NE(found, byFace.end()) << key(theirs->fonts[i]);
        for (int k = 0; k < os->nobject; ++k) {
            for (int n = 0;; ++n) {
                FcValue a, b;
                const FcResult ra = FcPatternGet(found->second, os->objects[k], n, &a);
                const FcResult rb = FcPatternGet(theirs->fonts[i], os->objects[k], n, &b);
                ASSERT_EQ(ra, rb) << os->objects[k] << ' ' << found->first;
                if (ra != FcResultMatch) break;
                EXPECT_TRUE(FcValueEqual(a, b)) << os->objects[k] << ' ' << found->first;
            }
        }
        // Nothing that a reader may look for without asking comes along.
        FcValue v;
        EXPECT_NE(FcPatternGet(found->second, FC_ANTIALIAS, 0, &v), FcResultMatch) << found->first;
    }
    // Cut down to one family (in any spelling), it holds the entries of that family's faces
    // alone, until it holds every face again.
    const QString family = backend.faces().first().family;
    auto ofFamily = [&family](FcPattern* p) {
        FcChar8* name = nullptr;
        for (int n = 0; FcPatternGetString(p, FC_FAMILY, n, &name) == FcResultMatch; ++n)
            if (QString::fromUtf8(reinterpret_cast<const char*>(name)).compare(family, Qt::CaseInsensitive) == 0) return true;
        return false;
    };
    const int familyFaces = int(std::count_if(theirs->fonts, theirs->fonts + theirs->nfont, ofFamily));
    rbx::listOnlyFamily(family.toUpper());
    EXPECT_EQ(rbx::listedOnlyFamily(), family.toUpper());
    FcFontSet* cut = FcFontList(nullptr, all, os);
    ASSERT_TRUE(cut);
    EXPECT_EQ(cut->nfont, familyFaces);
    for (int i = 0; i < cut->nfont; ++i) EXPECT_TRUE(byFace.count(key(cut->fonts[i])) && ofFamily(cut->fonts[i]));
    FcFontSetDestroy(cut);
    EXPECT_TRUE(rbx::listEveryFace());
    EXPECT_FALSE(rbx::listEveryFace());
    EXPECT_TRUE(rbx::listedOnlyFamily().isEmpty());
    cut = FcFontList(nullptr, all, os);
    ASSERT_TRUE(cut);
    EXPECT_EQ(cut->nfont, theirs->nfont);
    FcFontSetDestroy(cut);
    FcFontSetDestroy(mine);
    FcFontSetDestroy(theirs);
    // A list with a pattern to match is fontconfig's own.
    FcPatternAddBool(all, FC_SCALABLE, FcFalse);
    mine = FcFontList(nullptr, all, os);
    theirs = fontconfigsOwn(nullptr, all, os);
    ASSERT_TRUE(mine && theirs);
    EXPECT_EQ(mine->nfont, theirs->nfont);
    FcFontSetDestroy(mine);
    FcFontSetDestroy(theirs);
    FcPatternDestroy(all);
    FcObjectSetDestroy(os);
}

TEST(DesktopFonts, TheCurrentConfigurationIsFontconfigsOwnWithTheSameFilesFacesAndRules) {
    rbx::FontconfigBackend backend;  // made fontconfig's configuration current
    FcConfig* current = FcConfigReference(nullptr);
    FcConfig* own = FcInitLoadConfigAndFonts();  // as fontconfig's own start makes it
    ASSERT_TRUE(current && own);
    auto strings = [](FcStrList* list) {
        std::vector<std::string> out;
        while (FcChar8* s = list ? FcStrListNext(list) : nullptr) out.emplace_back(reinterpret_cast<const char*>(s));
        if (list) FcStrListDone(list);
        return out;
    };
    EXPECT_EQ(strings(FcConfigGetConfigFiles(current)), strings(FcConfigGetConfigFiles(own)));
    EXPECT_EQ(strings(FcConfigGetFontDirs(current)), strings(FcConfigGetFontDirs(own)));
    EXPECT_EQ(strings(FcConfigGetCacheDirs(current)), strings(FcConfigGetCacheDirs(own)));
    EXPECT_EQ(FcConfigGetRescanInterval(current), FcConfigGetRescanInterval(own));
    auto files = [](FcConfig* config) {
        std::vector<std::string> out;
        const FcFontSet* set = FcConfigGetFonts(config, FcSetSystem);
        for (int i = 0; set && i < set->nfont; ++i) {
            FcChar8* f = nullptr;
            FcPatternGetString(set->fonts[i], FC_FILE, 0, &f);
            out.emplace_back(f ? reinterpret_cast<const char*>(f) : "");
        }
        return out;
    };
    EXPECT_EQ(files(current), files(own));
    // The rules apply alike: a generic name and a language go through the same substitutions.
    for (const char* name : {"sans-serif", "monospace", "serif:lang=ja", "Sans Serif:weight=200"}) {
        FcPattern* a = FcNameParse(reinterpret_cast<const FcChar8*>(name));
        FcPattern* b = FcPatternDuplicate(a);
        FcConfigSubstitute(current, a, FcMatchPattern);
        FcConfigSubstitute(own, b, FcMatchPattern);
        EXPECT_TRUE(FcPatternEqual(a, b)) << name;
        FcPatternDestroy(a);
        FcPatternDestroy(b);
    }
    FcConfigDestroy(own);
    FcConfigDestroy(current);
}

TEST(DesktopFonts, EveryFacesLanguagesAnswerAsFontconfigsOwnWhenAskedAgainAndAfterwards) {
    rbx::FontconfigBackend backend;  // holds the program's FcLangSetHasLang
    using HasLang = FcLangResult (*)(const FcLangSet*, const FcChar8*);
    const auto fontconfigsOwn = reinterpret_cast<HasLang>(dlsym(RTLD_NEXT, "FcLangSetHasLang"));
    ASSERT_NE(fontconfigsOwn, nullptr);
    ASSERT_NE(fontconfigsOwn, &FcLangSetHasLang);
    // Qt's languages of writing systems, territories of them, one fontconfig lacks, and
    // the same texts at other addresses.
    const std::vector<std::string> langs = {"en", "el", "ru", "hy", "he", "ar", "syr", "div", "hi", "bn", "pa", "gu",
                                      "or", "ta", "te", "kn", "ml", "si", "th", "lo", "bo", "my", "ka", "km",
                                      "zh-cn", "zh-tw", "ja", "ko", "vi", "sga", "non", "man", "zh-hk", "pt-br",
                                      "sr", "az-ir", "xx", "en-gb", "ZH-TW"};
    const std::vector<std::string> copies = langs;
    // Sets of their own: one with a language outside fontconfig's table, an empty one.
    FcLangSet* own = FcLangSetCreate();
    FcLangSetAdd(own, reinterpret_cast<const FcChar8*>("xx-yy"));
    FcLangSetAdd(own, reinterpret_cast<const FcChar8*>("zh-tw"));
    FcLangSet* empty = FcLangSetCreate();
    std::vector<const FcLangSet*> sets = {own, empty};
    for (FcSetName which : {FcSetSystem, FcSetApplication}) {
        const FcFontSet* set = FcConfigGetFonts(nullptr, which);
        for (int i = 0; set && i < set->nfont; ++i) {
            FcLangSet* ls = nullptr;
            if (FcPatternGetLangSet(set->fonts[i], FC_LANG, 0, &ls) == FcResultMatch) sets.push_back(ls);
        }
    }
    int differentAnswers = 0;
    // The third round after the kept answers were let go, as once Qt's font database is filled.
    for (int round = 0; round < 3; ++round) {
        if (round == 2) rbx::forgetLanguageAnswers();
        for (const FcLangSet* ls : sets) {
            for (const std::vector<std::string>* list : {&langs, &copies}) {
                for (const std::string& l : *list) {
                    const auto* lang = reinterpret_cast<const FcChar8*>(l.c_str());
                    const FcLangResult theirs = fontconfigsOwn(ls, lang);
                    ASSERT_EQ(FcLangSetHasLang(ls, lang), theirs) << l << " round " << round;
                    if (theirs != fontconfigsOwn(own, lang)) ++differentAnswers;
                }
            }
        }
    }
    // The sets differ in their answers, so that one set's answers given for another would show.
    if (sets.size() > 3) {
        EXPECT_GT(differentAnswers, 0);
    }
    FcLangSetDestroy(own);
    FcLangSetDestroy(empty);
}
