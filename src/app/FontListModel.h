#pragma once
// The font list table's rows: one per family of the font list's filtered families, with
// the columns "name" and "mark". The name is set in the family's own font when that font
// can set it (it has every character of the name as a letter, not as a picture) and the
// setting "fontNameInFont" is on, else in the system font, slanted for families of fonts the palette activated from files. The
// mark is a bullet beside every family with a member that has the marked character.
//
// Finding a family's own font opens its first face, so it is done row by row when the
// view asks (loadNameFont()); until then the name is drawn in the system font. A name in
// its own font is kept drawn (namePicture()): no font engine stays for it once it is
// drawn, and Qt's font database is not asked for the face.

#include "platform/fonts/Font.h"

#include <QAbstractTableModel>
#include <QCache>
#include <QFont>
#include <QHash>
#include <QImage>
#include <QSet>
#include <memory>
#include <optional>

class RbxDefaults;
class RbxFontList;

class FontListModel : public QAbstractTableModel {
    Q_OBJECT
public:
    enum Column { NameColumn = 0, MarkColumn = 1 };
    static constexpr int RowHeight = 24;

    FontListModel(RbxDefaults& settings, QObject* parent = nullptr);

    // The list whose filtered families are the rows (null: none); reloads.
    void setList(RbxFontList* list);
    RbxFontList* list() const { return list_; }
    // The rows anew, after the list's filter or fonts changed.
    void reload();

    // The character whose families are marked; 0 for none.
    void setMarkedCharacter(char32_t c);
    char32_t markedCharacter() const { return marked_; }
    bool isMarkedFontInRow(int row) const;
    // "•" for a marked row, else "".
    QString markForFontInRow(int row) const;

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;

    // The pixel size of a family's name in its own font of `size` pixels: a tuning value
    // "zoomName" above 0.1 scales the size; else an ascender above 12 or below 10 pixels
    // is brought to 12 or 10. No size (the system font is used) for a "zoomName" of 0.
    static std::optional<double> nameFontSize(double size, std::optional<double> zoomName, double ascender);

    // Whether the font can set the name in its own glyphs: it covers every character, and
    // its letters are letters (no symbol encoding, no pictures named in place of letters).
    static bool canSetOwnName(const rbx::Font& font, const QString& name);

    // Whether the row's name is drawn in the font it is meant to be (its own font is found).
    bool hasNameFont(int row) const;
    // Finds the row's name font, drawing the name at that device pixel ratio, and announces
    // the row as changed.
    void loadNameFont(int row, qreal devicePixelRatio = 1);
    // The name fonts found so far are forgotten (the installed fonts changed).
    void forgetNameFonts();
    // How many families' name fonts are known.
    int nameFontCount() const { return int(fonts_.size()); }

    // A name in its own font: its glyphs' coverage, drawn once at a device pixel ratio, to be
    // filled in any colour; `origin` is where the mask's top left lies from the pen's start
    // on the baseline.
    struct NamePicture {
        QImage mask;  // alpha only
        QPointF origin;
        qreal width = 0;
        QList<qreal> glyphEnds;  // where the name may be cut after each glyph (after a space: before it)
        qreal ascent = 0;
        qreal descent = 0;
    };
    // The row's name in its own font for that device pixel ratio; null while its font is not
    // found, and when the name is set in the system font.
    const NamePicture* namePicture(int row, qreal devicePixelRatio = 1) const;
    // The family the row's name is drawn in ("" while its font is not found).
    QString nameFamily(int row) const;

private:
    // The font a name is set in, at its size.
    struct NameFont {
        rbx::Font font;
    };
    QFont systemNameFont(const QString& name) const;
    std::optional<NameFont> findNameFont(int row, qreal devicePixelRatio) const;
    static std::unique_ptr<NamePicture> makePicture(const rbx::Font& font, const QString& name, qreal devicePixelRatio);

    RbxDefaults& settings_;
    RbxFontList* list_ = nullptr;
    char32_t marked_ = 0;
    QSet<QString> markedFamilies_;
    QHash<QString, std::optional<NameFont>> fonts_;  // none: the system font
    // The pictures of the names drawn last, made again when asked for after they went.
    mutable QCache<QString, NamePicture> pictures_{PicturesKept};
    static constexpr int PicturesKept = 64;
};
