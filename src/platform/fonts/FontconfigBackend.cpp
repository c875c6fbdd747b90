#include "platform/fonts/FontconfigBackend.h"

#include "platform/fonts/FontconfigShortcuts.h"

#include <fontconfig/fontconfig.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QStandardPaths>
#include <algorithm>
#include <numeric>
#include <vector>

namespace rbx {

namespace {

QString patternString(FcPattern* p, const char* object) {
    FcChar8* s = nullptr;
    if (FcPatternGetString(p, object, 0, &s) == FcResultMatch && s)
        return QString::fromUtf8(reinterpret_cast<const char*>(s));
    return QString();
}

// Outline formats that carry the SFNT tables the model reads come first.
int formatRank(FcPattern* p) {
    FcChar8* format = nullptr;
    if (FcPatternGetString(p, FC_FONTFORMAT, 0, &format) != FcResultMatch || !format) return 1;
    const QByteArrayView f(reinterpret_cast<const char*>(format));
    return f == "TrueType" || f == "CFF" ? 0 : 1;
}

// The texts of the faces' entries, each distinct text made once and shared: the faces of a
// family have its name, most faces one of a few style names, the faces of a collection its
// file. The bytes looked up are fontconfig's, alive as long as its configuration.
class EntryTexts {
public:
    QString operator()(FcPattern* p, const char* object) {
        FcChar8* s = nullptr;
        if (FcPatternGetString(p, object, 0, &s) != FcResultMatch || !s) return QString();
        const QByteArrayView bytes(reinterpret_cast<const char*>(s));
        const auto known = texts_.constFind(bytes);
        if (known != texts_.constEnd()) return *known;
        QString text = QString::fromUtf8(bytes);
        texts_.insert(bytes, text);
        return text;
    }

private:
    QHash<QByteArrayView, QString> texts_;
};

QStringList userFontFolders() {
    QStringList dirs;
    const QString data = qEnvironmentVariable("XDG_DATA_HOME");
    if (!data.isEmpty()) dirs << data + QStringLiteral("/fonts");
    else dirs << QDir::homePath() + QStringLiteral("/.local/share/fonts");
    dirs << QDir::homePath() + QStringLiteral("/.fonts");
    return dirs;
}

// Weight, slant, pitch, colour and coverage as fontconfig's cache records them.
void describe(FcPattern* p, FaceInfo& info) {
    double weight = 0;
    if (FcPatternGetDouble(p, FC_WEIGHT, 0, &weight) == FcResultMatch)
        info.weight = int(FcWeightToOpenTypeDouble(weight));
    int value = 0;
    if (FcPatternGetInteger(p, FC_SLANT, 0, &value) == FcResultMatch) info.italic = value != FC_SLANT_ROMAN;
    if (FcPatternGetInteger(p, FC_SPACING, 0, &value) == FcResultMatch)
        info.fixedPitch = value == FC_MONO || value == FC_CHARCELL;
    FcBool color = FcFalse;
    if (FcPatternGetBool(p, FC_COLOR, 0, &color) == FcResultMatch) info.color = color;
    FcCharSet* characters = nullptr;
    if (FcPatternGetCharSet(p, FC_CHARSET, 0, &characters) == FcResultMatch && characters)
        info.coverage = std::make_shared<const FaceCoverage>(p);
}

// The PostScript names of the set's faces, in its order; the set is destroyed.
QStringList takePostScriptNames(FcFontSet* set) {
    QStringList names;
    if (!set) return names;
    for (int i = 0; i < set->nfont; ++i) {
        const QString n = patternString(set->fonts[i], FC_POSTSCRIPT_NAME);
        if (!n.isEmpty()) names << n;
    }
    FcFontSetDestroy(set);
    return names;
}

} // namespace

FontconfigBackend::FontconfigBackend() {
    initFontconfig();
    prepareFontconfigShortcuts();
    debounce_.setSingleShot(true);
    debounce_.setInterval(100);
    connect(&watcher_, &QFileSystemWatcher::directoryChanged, this, &FontconfigBackend::folderChanged);
    connect(&debounce_, &QTimer::timeout, this, [this] { rescan(true); });
    snapshot_ = folderSnapshot();
    rearmWatch();
}

FontconfigBackend::~FontconfigBackend() = default;

QStringList FontconfigBackend::fontFolders() const {
    QStringList dirs;
    if (FcStrList* list = FcConfigGetFontDirs(nullptr)) {
        while (FcChar8* dir = FcStrListNext(list)) dirs << QString::fromUtf8(reinterpret_cast<const char*>(dir));
        FcStrListDone(list);
    }
    dirs << userFontFolders();
    dirs.removeDuplicates();
    return dirs;
}

QStringList FontconfigBackend::watchedFolders() const {
    QStringList dirs = fontFolders();
    // User folders may not exist yet: watch the nearest folder that does.
    for (QString d : userFontFolders()) {
        while (!d.isEmpty() && !QFileInfo(d).isDir()) {
            const QString up = QFileInfo(d).absolutePath();
            if (up == d) break;
            d = up;
        }
        if (!d.isEmpty()) dirs << d;
    }
    dirs.removeDuplicates();
    dirs.erase(std::remove_if(dirs.begin(), dirs.end(), [](const QString& d) { return !QFileInfo(d).isDir(); }),
               dirs.end());
    return dirs;
}

QMap<QString, qint64> FontconfigBackend::folderSnapshot() const {
    // The font folders alone: a folder watched in place of a user folder not made yet
    // changes with every file of other programs kept there.
    QMap<QString, qint64> snap;
    for (const QString& d : fontFolders()) {
        const QFileInfo fi(d);
        snap.insert(d, fi.isDir() ? fi.lastModified().toMSecsSinceEpoch() : -1);
    }
    return snap;
}

void FontconfigBackend::folderChanged(const QString& dir) {
    if (fontFolders().contains(dir)) {
        debounce_.start();
        return;
    }
    // A folder above a user font folder that does not exist yet: the user's settings,
    // caches and lists of recent files come and go there. Only a font folder made
    // below it is a change; the watch moves down as the folders on its way are made.
    bool made = false;
    for (const QString& d : userFontFolders()) made = made || (snapshot_.value(d, -1) < 0 && QFileInfo(d).isDir());
    rearmWatch();
    if (made) debounce_.start();
}

void FontconfigBackend::rearmWatch() {
    // Only the folders that came or went change: a folder watched on stays watched, with no
    // moment in which a change to it goes unseen.
    const QStringList dirs = watchedFolders();
    const QStringList old = watcher_.directories();
    QStringList gone, added;
    for (const QString& d : old)
        if (!dirs.contains(d)) gone << d;
    for (const QString& d : dirs)
        if (!old.contains(d)) added << d;
    if (!gone.isEmpty()) watcher_.removePaths(gone);
    if (!added.isEmpty()) watcher_.addPaths(added);
}

void FontconfigBackend::addApplicationFonts() {
    for (const Container& c : containers_)
        FcConfigAppFontAddFile(nullptr, reinterpret_cast<const FcChar8*>(QFile::encodeName(c.path).constData()));
}

void FontconfigBackend::fontsMoved() {
    generation_ = newGeneration();
    facesLoaded_ = false;
    singleLookups_ = 0;
    clearFaceCache();
}

bool FontconfigBackend::checkForChanges() { return rescan(false); }

bool FontconfigBackend::rescan(bool changed) {
    const QMap<QString, qint64> snap = folderSnapshot();
    if (!changed && snap == snapshot_ && FcConfigUptoDate(nullptr)) return false;
    // The folders' state is taken and the folders watched before fontconfig reads them: a
    // file that arrives while it reads (in a folder made a moment ago, or a copy still being
    // written) is a change of its own, seen by the watch.
    snapshot_ = snap;
    rearmWatch();
    FcInitReinitialize();
    addApplicationFonts();
    // Folders that the configuration, read again, names besides.
    rearmWatch();
    fontsMoved();
    emit fontsChanged();
    return true;
}

namespace {

// Every face fontconfig knows, the installed ones and the files activated here, as its
// cache holds them: nothing is copied or matched to go through them.
template <typename Visit>
void forEachEntry(Visit&& visit) {
    for (const FcSetName which : {FcSetSystem, FcSetApplication}) {
        const FcFontSet* set = FcConfigGetFonts(nullptr, which);
        for (int i = 0; set && i < set->nfont; ++i) visit(set->fonts[i]);
    }
}

// The faces fontconfig knows, one per PostScript name: of two files with the same name,
// the one in an outline format the model reads, then the first by path. `only`, when
// given, keeps that name alone.
QList<FaceInfo> bestFaces(const QString& only = QString()) {
    // Everything is read from fontconfig's cache: no face is opened to list the fonts.
    const QByteArray onlyName = only.toUtf8();
    QList<FaceInfo> faces;
    QList<int> ranks;
    QHash<QString, qsizetype> byName;
    EntryTexts texts;
    if (only.isNull()) {
        qsizetype n = 0;
        forEachEntry([&n](FcPattern*) { ++n; });
        faces.reserve(n);
        ranks.reserve(n);
        byName.reserve(n);
    }
    forEachEntry([&](FcPattern* p) {
        FcChar8* psName = nullptr;
        if (FcPatternGetString(p, FC_POSTSCRIPT_NAME, 0, &psName) != FcResultMatch || !psName || !*psName) return;
        if (!only.isNull() && onlyName != reinterpret_cast<const char*>(psName)) return;
        FaceInfo info;
        info.postScriptName = QString::fromUtf8(reinterpret_cast<const char*>(psName));
        info.file = texts(p, FC_FILE);
        if (info.file.isEmpty()) return;
        const int rank = formatRank(p);
        const auto known = byName.constFind(info.postScriptName);
        const bool twin = known != byName.constEnd();
        if (twin && (rank > ranks.at(*known) || (rank == ranks.at(*known) && info.file >= faces.at(*known).file))) {
            faces[*known].twin = true;
            return;
        }
        info.twin = twin;
        info.family = texts(p, FC_FAMILY);
        info.style = texts(p, FC_STYLE);
        info.setFullName(patternString(p, FC_FULLNAME));
        int index = 0;
        if (FcPatternGetInteger(p, FC_INDEX, 0, &index) == FcResultMatch) info.index = index;
        describe(p, info);
        if (known != byName.constEnd()) {
            faces[*known] = std::move(info);
            ranks[*known] = rank;
        } else {
            byName.insert(info.postScriptName, faces.size());
            faces.append(std::move(info));
            ranks.append(rank);
        }
    });
    return faces;
}

} // namespace

std::shared_ptr<const FontFace> FontconfigBackend::openFace(const FaceInfo& info) {
    if (!info.twin) return FontFace::fromInfo(info);
    // Qt tells twins apart by their foundry, which the index records with the entry; twins
    // are few, and looking for the entry costs less than keeping a foundry with every face.
    const QByteArray file = QFile::encodeName(info.file);
    bool found = false;
    QString foundry;
    forEachEntry([&](FcPattern* p) {
        FcChar8* path = nullptr;
        int index = 0;
        if (found || FcPatternGetString(p, FC_FILE, 0, &path) != FcResultMatch || !path ||
            file != reinterpret_cast<const char*>(path))
            return;
        if (FcPatternGetInteger(p, FC_INDEX, 0, &index) == FcResultMatch && index != info.index) return;
        found = true;
        foundry = patternString(p, FC_FOUNDRY);
    });
    return FontFace::fromInfo(info, foundry);
}

void FontconfigBackend::loadFaces() {
    facesLoaded_ = true;
    faces_.clear();
    byName_.clear();
    // Sorted by name through their places, so that no face is moved more than once.
    QList<FaceInfo> found = bestFaces();
    std::vector<qsizetype> order(std::size_t(found.size()));
    std::iota(order.begin(), order.end(), qsizetype(0));
    std::sort(order.begin(), order.end(),
              [&found](qsizetype a, qsizetype b) { return found.at(a).postScriptName < found.at(b).postScriptName; });
    faces_.reserve(found.size());
    for (const qsizetype i : order) faces_.append(std::move(found[i]));
    byName_.reserve(faces_.size());
    for (qsizetype i = 0; i < faces_.size(); ++i) byName_.insert(faces_.at(i).postScriptName, int(i));
}

QList<FaceInfo> FontconfigBackend::faces() {
    if (!facesLoaded_) loadFaces();
    return faces_;
}

std::optional<FaceInfo> FontconfigBackend::faceInfo(const QString& postScriptName) {
    if (postScriptName.isEmpty()) return std::nullopt;
    if (!facesLoaded_ && singleLookups_ < MaxSingleLookups) {
        // A few names are asked of fontconfig one by one: the palette's first fonts do not
        // wait for the whole list (each asking reads every face's entry, so more askings
        // make the list).
        ++singleLookups_;
        const QList<FaceInfo> found = bestFaces(postScriptName);
        if (found.isEmpty()) return std::nullopt;
        return found.first();
    }
    if (!facesLoaded_) loadFaces();
    auto it = byName_.constFind(postScriptName);
    if (it == byName_.constEnd()) return std::nullopt;
    // Read without detaching: the list handed out by faces() may still be alive.
    return faces_.at(it.value());
}

int FontconfigBackend::activateFile(const QString& path) {
    const QList<FaceInfo> infos = faceInfosOfFile(path);
    if (infos.isEmpty()) return 0;
    if (!FcConfigAppFontAddFile(nullptr, reinterpret_cast<const FcChar8*>(QFile::encodeName(path).constData())))
        return 0;
    const int id = nextContainer_++;
    containers_ << Container{id, path, infos};
    fontsMoved();
    emit fontFileActivated(path);
    QMetaObject::invokeMethod(this, &FontBackend::fontsChanged, Qt::QueuedConnection);
    return id;
}

QList<FaceInfo> FontconfigBackend::facesOfContainer(int container) const {
    for (const Container& c : containers_)
        if (c.id == container) return c.faces;
    return {};
}

void FontconfigBackend::deactivate(int container) {
    const auto n = containers_.size();
    containers_.erase(std::remove_if(containers_.begin(), containers_.end(),
                                     [&](const Container& c) { return c.id == container; }),
                      containers_.end());
    if (containers_.size() == n) return;
    FcConfigAppFontClear(nullptr);
    addApplicationFonts();
    fontsMoved();
    QMetaObject::invokeMethod(this, &FontBackend::fontsChanged, Qt::QueuedConnection);
}

QStringList FontconfigBackend::substitutionOrder(const FaceInfo& face) {
    FcPattern* pat = FcPatternCreate();
    FcPatternAddString(pat, FC_FAMILY, reinterpret_cast<const FcChar8*>(face.family.toUtf8().constData()));
    FcPatternAddDouble(pat, FC_WEIGHT, FcWeightFromOpenTypeDouble(face.weight));
    FcPatternAddInteger(pat, FC_SLANT, face.italic ? FC_SLANT_ITALIC : FC_SLANT_ROMAN);
    FcConfigSubstitute(nullptr, pat, FcMatchPattern);
    FcDefaultSubstitute(pat);
    FcResult result = FcResultNoMatch;
    // Sorted from fontconfig's cache: no face is opened.
    FcFontSet* set = FcFontSort(nullptr, pat, FcFalse, nullptr, &result);
    QStringList names = takePostScriptNames(set);
    FcPatternDestroy(pat);
    return names;
}

QString FontconfigBackend::defaultColorEmojiFontName() {
    if (colorEmojiGeneration_ == generation_) return colorEmoji_;
    colorEmojiGeneration_ = generation_;
    colorEmoji_.clear();
    FcPattern* pat = FcPatternCreate();
    FcPatternAddBool(pat, FC_COLOR, FcTrue);
    FcCharSet* cs = FcCharSetCreate();
    FcCharSetAddChar(cs, 0x1F600);
    FcPatternAddCharSet(pat, FC_CHARSET, cs);
    FcObjectSet* os = FcObjectSetBuild(FC_POSTSCRIPT_NAME, nullptr);
    FcFontSet* set = FcFontList(nullptr, pat, os);
    QStringList names = takePostScriptNames(set);
    FcObjectSetDestroy(os);
    FcCharSetDestroy(cs);
    FcPatternDestroy(pat);
    names.sort();
    if (!names.isEmpty()) colorEmoji_ = names.first();
    return colorEmoji_;
}

} // namespace rbx
