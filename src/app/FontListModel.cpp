#include "app/FontListModel.h"

#include "kxlib/RbxDefaults.h"
#include "model/RbxActivationSet.h"
#include "model/RbxCmapList.h"
#include "model/RbxFontInfo.h"
#include "model/RbxFontList.h"
#include "platform/fonts/FontFace.h"
#include "table/widgets/RbxQtFonts.h"

#include <QApplication>
#include <QFontInfo>
#include <QGlyphRun>
#include <QPainter>
#include <QRawFont>
#include <algorithm>
#include <cmath>

FontListModel::FontListModel(RbxDefaults& settings, QObject* parent) : QAbstractTableModel(parent), settings_(settings) {}

void FontListModel::setList(RbxFontList* list) {
    list_ = list;
    reload();
}

void FontListModel::reload() {
    beginResetModel();
    markedFamilies_.clear();
    if (list_ && marked_ != 0)
        for (const RbxFontList::FamilyPtr& f : list_->fontFamiliesContainingCharacter(marked_)) markedFamilies_.insert(f->name());
    endResetModel();
}

void FontListModel::setMarkedCharacter(char32_t c) {
    marked_ = c;
    reload();
}

bool FontListModel::isMarkedFontInRow(int row) const {
    return marked_ != 0 && list_ && markedFamilies_.contains(list_->fontNameAtIndex(row));
}

QString FontListModel::markForFontInRow(int row) const {
    return isMarkedFontInRow(row) ? QStringLiteral("\u2022") : QString();
}

int FontListModel::rowCount(const QModelIndex& parent) const { return parent.isValid() || !list_ ? 0 : list_->count(); }

int FontListModel::columnCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : 2; }

QVariant FontListModel::data(const QModelIndex& index, int role) const {
    if (!list_ || !index.isValid() || index.row() >= list_->count()) return {};
    const int row = index.row();
    if (index.column() == MarkColumn) {
        if (role == Qt::DisplayRole) return markForFontInRow(row);
        if (role == Qt::TextAlignmentRole) return int(Qt::AlignCenter);
        return {};
    }
    switch (role) {
    case Qt::DisplayRole: return list_->fontNameAtIndex(row) + u' ';
    case Qt::ToolTipRole: return list_->fontNameAtIndex(row);
    case Qt::FontRole: return systemNameFont(list_->fontNameAtIndex(row));
    case Qt::TextAlignmentRole: return int(Qt::AlignLeft | Qt::AlignVCenter);
    default: return {};
    }
}

std::optional<double> FontListModel::nameFontSize(double size, std::optional<double> zoomName, double ascender) {
    if (zoomName) {
        if (*zoomName == 0) return std::nullopt;
        if (*zoomName > 0.1) return size * *zoomName;
    }
    if (ascender > 12) return size * 12 / ascender;
    if (ascender < 10 && ascender > 0) return size * 10 / ascender;
    return size;
}

namespace {

// A font that maps letters to pictures (a symbol 'cmap' subtable, or a Type 1 font with
// an encoding of its own) cannot set its own name.
bool hasSymbolEncoding(const rbx::Font& font) {
    if (font->format() == rbx::FontFormat::Type1) return !font->covers(U'\u00E9');
    RbxCmapList cmaps(font);
    for (int i = 0; i < cmaps.nTables(); ++i)
        if (cmaps.platformIDAtIndex(i) == 3 && cmaps.platformSpecificIDAtIndex(i) == 0) return true;
    return false;
}

// Whether a glyph name stands for the letter or digit c: its standard name ("A", "zero"),
// "uni0041" or "u0041", each perhaps with a suffix (".sc", "_alt").
bool namesCharacter(const QString& glyphName, char32_t c) {
    static const char* const digits[] = {"zero", "one", "two", "three", "four", "five", "six", "seven", "eight", "nine"};
    const QString base = glyphName.section(QLatin1Char('.'), 0, 0).section(QLatin1Char('_'), 0, 0);
    const QString code = QStringLiteral("%1").arg(uint(c), 4, 16, QLatin1Char('0')).toUpper();
    if (base == QLatin1String("uni") + code || base == QLatin1String("u") + code) return true;
    if (c >= U'0' && c <= U'9') return base == QLatin1String(digits[c - U'0']);
    return base == QString(QChar(c));
}

// Names that say nothing of what a glyph shows ("glyph12", "g12", "gid12", "cid12",
// "index12").
bool isNumberedName(const QString& glyphName) {
    qsizetype prefixEnd = glyphName.size();
    while (prefixEnd > 0 && glyphName[prefixEnd - 1] >= u'0' && glyphName[prefixEnd - 1] <= u'9') --prefixEnd;
    if (prefixEnd == glyphName.size()) return false;
    const QStringView prefix = QStringView(glyphName).left(prefixEnd);
    for (const char* p : {"glyph", "g", "gid", "cid", "index"})
        if (prefix == QLatin1String(p)) return true;
    return false;
}

// A font that maps ASCII letters to pictures through a Unicode 'cmap' (a dingbat font
// whose "D" is a pencil) names the glyphs of its letters after the pictures.
bool namesLettersAsPictures(const rbx::Font& font, const QString& text) {
    for (const QChar ch : text) {
        const char32_t c = ch.unicode();
        if (c >= 0x80 || !ch.isLetterOrNumber()) continue;
        const std::uint32_t glyph = font->nominalGlyph(c);
        if (glyph == 0) continue;
        const QString name = font->glyphName(glyph);
        if (!name.isEmpty() && !isNumberedName(name) && !namesCharacter(name, c)) return true;
    }
    return false;
}

} // namespace

bool FontListModel::canSetOwnName(const rbx::Font& font, const QString& name) {
    // Asked of the face's coverage character by character: no set of all its characters is made.
    return font && std::all_of(name.begin(), name.end(), [&](QChar u) { return font->covers(u.unicode()); }) &&
           !hasSymbolEncoding(font) && !namesLettersAsPictures(font, name);
}

bool FontListModel::hasNameFont(int row) const {
    return !list_ || row < 0 || row >= list_->count() || !settings_.boolForKey(rbx::key::fontNameInFont) ||
           fonts_.contains(list_->fontNameAtIndex(row));
}

void FontListModel::loadNameFont(int row, qreal devicePixelRatio) {
    if (hasNameFont(row)) return;
    fonts_.insert(list_->fontNameAtIndex(row), findNameFont(row, devicePixelRatio));
    emit dataChanged(index(row, NameColumn), index(row, NameColumn), {Qt::FontRole});
}

void FontListModel::forgetNameFonts() {
    fonts_.clear();
    pictures_.clear();
}

QFont FontListModel::systemNameFont(const QString& name) const {
    QFont f = QApplication::font();
    if (RbxActivationSet::isActivatedFont(name)) f.setStyle(QFont::StyleOblique);
    return f;
}

const FontListModel::NamePicture* FontListModel::namePicture(int row, qreal devicePixelRatio) const {
    if (!list_ || row < 0 || row >= list_->count() || !settings_.boolForKey(rbx::key::fontNameInFont)) return nullptr;
    const QString name = list_->fontNameAtIndex(row);
    const auto found = fonts_.constFind(name);
    if (found == fonts_.constEnd() || !*found) return nullptr;
    if (const NamePicture* known = pictures_.object(name); known && known->mask.devicePixelRatio() == devicePixelRatio)
        return known;
    std::unique_ptr<NamePicture> made = makePicture((*found)->font, name, devicePixelRatio);
    if (!made) return nullptr;
    const NamePicture* picture = made.get();
    pictures_.insert(name, made.release());
    return picture;
}

QString FontListModel::nameFamily(int row) const {
    if (!hasNameFont(row)) return {};
    if (settings_.boolForKey(rbx::key::fontNameInFont))
        if (const auto found = fonts_.constFind(list_->fontNameAtIndex(row)); found != fonts_.constEnd() && *found)
            return (*found)->font.familyName();
    const QString family = QFontInfo(systemNameFont(list_->fontNameAtIndex(row))).family();
    // Qt names the foundry after a family found at more than one: "Family [foundry]".
    const qsizetype open = family.lastIndexOf(QLatin1String(" ["));
    return open >= 0 && family.endsWith(u']') && family.indexOf(u']', open) == family.size() - 1 ? family.left(open) : family;
}

std::unique_ptr<FontListModel::NamePicture> FontListModel::makePicture(const rbx::Font& font, const QString& name,
                                                                      qreal devicePixelRatio) {
    // An engine of the face's own bytes, made for this and gone after it: Qt keeps every
    // engine its font database gives out for the rest of the run.
    const auto drawing = rbx::qt::drawingFontOnce(font);
    if (!drawing || !drawing->isValid()) return nullptr;
    const QRawFont& raw = drawing->raw();
    const QList<quint32> glyphs = raw.glyphIndexesForString(name);
    if (glyphs.isEmpty() || glyphs.contains(0u)) return nullptr;
    const QList<QPointF> advances = raw.advancesForGlyphIndexes(glyphs, QRawFont::KernedAdvances);
    auto picture = std::make_unique<NamePicture>();
    QList<QPointF> positions;
    QRectF ink;
    QPointF pen;
    for (qsizetype i = 0; i < glyphs.size(); ++i) {
        positions.append(pen);
        ink |= raw.boundingRect(glyphs.at(i)).translated(pen);
        // An elided name ends at its last glyph before a space, not at the space.
        const bool space = glyphs.size() == name.size() && name.at(i).isSpace();
        picture->glyphEnds.append(space && i > 0 ? picture->glyphEnds.last() : pen.x() + advances.value(i).x());
        pen += advances.value(i);
    }
    picture->width = pen.x();
    picture->ascent = raw.ascent();
    picture->descent = raw.descent();
    // The ink with a pixel to spare round it, on whole pixels.
    const QRect area = ink.adjusted(-1, -1, 1, 1).toAlignedRect();
    if (area.isEmpty()) return picture;
    picture->origin = area.topLeft();
    picture->mask = QImage((QSizeF(area.size()) * devicePixelRatio).toSize(), QImage::Format_Alpha8);
    picture->mask.setDevicePixelRatio(devicePixelRatio);
    picture->mask.fill(0);
    QGlyphRun run;
    run.setRawFont(raw);
    run.setGlyphIndexes(glyphs);
    run.setPositions(positions);
    QPainter painter(&picture->mask);
    painter.setPen(Qt::black);
    painter.drawGlyphRun(-picture->origin, run);
    return picture;
}

std::optional<FontListModel::NameFont> FontListModel::findNameFont(int row, qreal devicePixelRatio) const {
    const QString name = list_->fontNameAtIndex(row);
    const rbx::Font font = list_->primaryFontAtIndex(row);
    if (!canSetOwnName(font, name)) return std::nullopt;
    std::optional<double> zoom;
    if (const auto tuning = RbxFontInfo::tuningForFont(font)) {
        const QVariant z = tuning->value(QStringLiteral("zoomName"));
        bool ok = false;
        const double v = z.toDouble(&ok);
        if (z.isValid() && ok) zoom = v;
    }
    const auto size = nameFontSize(font.pointSize(), zoom, rbx::qt::ascender(font));
    if (!size) return std::nullopt;
    const rbx::Font sized = font.withPointSize(std::max(1, int(std::lround(*size))));
    // A name that an engine of the face cannot draw is set in the system font.
    std::unique_ptr<NamePicture> picture = makePicture(sized, name, devicePixelRatio);
    if (!picture) return std::nullopt;
    pictures_.insert(name, picture.release());
    return NameFont{sized};
}
