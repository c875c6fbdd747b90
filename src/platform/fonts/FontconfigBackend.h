#pragma once
// The installed fonts through fontconfig. Font folders are watched; a change re-reads
// the configuration, moves the generation and emits fontsChanged(). Activated files
// are fontconfig application fonts and are added again after every re-read.

#include "platform/fonts/FontBackend.h"

#include <QDateTime>
#include <QFileSystemWatcher>
#include <QMap>
#include <QTimer>

namespace rbx {

class FontconfigBackend : public FontBackend {
    Q_OBJECT
public:
    FontconfigBackend();
    ~FontconfigBackend() override;

    QList<FaceInfo> faces() override;
    std::optional<FaceInfo> faceInfo(const QString& postScriptName) override;
    quint64 generation() const override { return generation_; }
    bool checkForChanges() override;
    int activateFile(const QString& path) override;
    QList<FaceInfo> facesOfContainer(int container) const override;
    void deactivate(int container) override;
    QString defaultColorEmojiFontName() override;

protected:
    // Fontconfig's order of all faces for the face's family, weight and slant.
    QStringList substitutionOrder(const FaceInfo& face) override;
    // A face with a twin of its name in another file knows its foundry.
    std::shared_ptr<const FontFace> openFace(const FaceInfo& info) override;

    // The folders fontconfig reads fonts from and the user's font folders, made or not.
    QStringList fontFolders() const;
    // The folders whose changes are watched: the font folders that exist, and for a user
    // font folder not made yet the nearest folder above it that is.
    QStringList watchedFolders() const;

private:
    struct Container { int id; QString path; QList<FaceInfo> faces; };
    void loadFaces();
    void rearmWatch();
    void folderChanged(const QString& dir);
    // Reads the installed fonts again when the folders changed, or at once when `changed`
    // (the watch saw a change: two changes within the file system's clock tick leave the
    // same times behind).
    bool rescan(bool changed);
    QMap<QString, qint64> folderSnapshot() const;
    void addApplicationFonts();
    void fontsMoved();

    quint64 generation_ = newGeneration();
    bool facesLoaded_ = false;
    static constexpr int MaxSingleLookups = 8;
    int singleLookups_ = 0;
    QList<FaceInfo> faces_;
    QHash<QString, int> byName_;
    QList<Container> containers_;
    int nextContainer_ = 1;
    QFileSystemWatcher watcher_;
    QTimer debounce_;
    QMap<QString, qint64> snapshot_;
    QString colorEmoji_;
    quint64 colorEmojiGeneration_ = 0;
};

} // namespace rbx
