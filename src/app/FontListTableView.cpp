#include "app/FontListTableView.h"

#include "app/FontListModel.h"
#include "model/RbxFontList.h"

#include <QApplication>
#include <QHeaderView>
#include <QPainter>
#include <cmath>

QSize FontNameDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const {
    QSize s = QStyledItemDelegate::sizeHint(option, index);
    s.setHeight(FontListModel::RowHeight);
    return s;
}

void FontNameDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const {
    const auto* model = qobject_cast<const FontListModel*>(index.model());
    const qreal ratio = painter->device() ? painter->device()->devicePixelRatioF() : 1;
    const FontListModel::NamePicture* picture =
        model && index.column() == FontListModel::NameColumn ? model->namePicture(index.row(), ratio) : nullptr;
    if (!picture) {
        QStyledItemDelegate::paint(painter, option, index);
        return;
    }
    QStyleOptionViewItem opt = option;
    initStyleOption(&opt, index);
    QStyle* style = opt.widget ? opt.widget->style() : QApplication::style();
    // The row's background and selection, then the name where the style puts text.
    const QRect textRect = style->subElementRect(QStyle::SE_ItemViewItemText, &opt, opt.widget)
                               .adjusted(style->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, opt.widget) + 1, 0, 0, 0);
    opt.text.clear();
    style->drawControl(QStyle::CE_ItemViewItem, &opt, painter, opt.widget);
    const QPalette::ColorGroup group = !(opt.state & QStyle::State_Enabled) ? QPalette::Disabled
                                       : (opt.state & QStyle::State_Active) ? QPalette::Normal
                                                                              : QPalette::Inactive;
    const QColor colour = opt.palette.color(group, (opt.state & QStyle::State_Selected) ? QPalette::HighlightedText : QPalette::Text);
    painter->save();
    const qreal baseline = std::round(textRect.top() + (textRect.height() + picture->ascent - picture->descent) / 2);
    qreal room = textRect.width();
    const QString ellipsis(QChar(0x2026));
    const QFontMetricsF system(opt.font);
    if (picture->width > room) {
        // The glyphs that fit before the system font's ellipsis, which follows them.
        const qreal fits = std::max<qreal>(0, room - system.horizontalAdvance(ellipsis));
        room = 0;
        for (const qreal end : picture->glyphEnds)
            if (end <= fits) room = end;
        painter->setPen(colour);
        painter->setFont(opt.font);
        painter->drawText(QPointF(textRect.left() + room, textRect.top() + (textRect.height() + system.ascent() - system.descent()) / 2),
                          ellipsis);
        painter->setClipRect(QRectF(textRect.left(), textRect.top(), room, textRect.height()), Qt::IntersectClip);
    }
    if (!picture->mask.isNull()) {
        // The name's coverage in the row's text colour.
        QImage tinted(picture->mask.size(), QImage::Format_ARGB32_Premultiplied);
        tinted.setDevicePixelRatio(picture->mask.devicePixelRatio());
        tinted.fill(colour);
        QPainter tint(&tinted);
        tint.setCompositionMode(QPainter::CompositionMode_DestinationIn);
        tint.drawImage(0, 0, picture->mask);
        tint.end();
        painter->drawImage(QPointF(textRect.left(), baseline) + picture->origin, tinted);
    }
    painter->restore();
}

void FontNameDelegate::initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const {
    QStyledItemDelegate::initStyleOption(option, index);
    option->textElideMode = Qt::ElideRight;
    // The focus frame would cut through names drawn in large fonts.
    option->state &= ~QStyle::State_HasFocus;
}

FontListTableView::FontListTableView(FontListModel* model, QWidget* parent) : RbxFontTableView(parent), model_(model) {
    // The headers are hidden before the model comes: a shown header measures its sections
    // in the bold face of the system font, which the list never draws.
    horizontalHeader()->hide();
    verticalHeader()->hide();
    setModel(model);
    setItemDelegate(new FontNameDelegate(this));
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setShowGrid(false);
    setWordWrap(false);
    setTabKeyNavigation(false);
    setContextMenuPolicy(Qt::CustomContextMenu);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    verticalHeader()->setDefaultSectionSize(FontListModel::RowHeight);
    verticalHeader()->setMinimumSectionSize(FontListModel::RowHeight);
    horizontalHeader()->setMinimumSectionSize(12);
    horizontalHeader()->setSectionResizeMode(FontListModel::NameColumn, QHeaderView::Stretch);
    horizontalHeader()->setSectionResizeMode(FontListModel::MarkColumn, QHeaderView::Fixed);
    horizontalHeader()->resizeSection(FontListModel::MarkColumn, 16);
    // The names are first drawn in the system font; their own fonts are found after the
    // picture is shown, in short turns of the event loop, for the rows in view only.
    nameFonts_.setSingleShot(true);
    nameFonts_.setInterval(0);
    connect(&nameFonts_, &QTimer::timeout, this, &FontListTableView::loadNameFontsInView);
}

std::pair<int, int> FontListTableView::rowsInView() const {
    const int first = rowAt(0);
    if (first < 0) return {-1, -1};
    const int last = rowAt(viewport()->height() - 1);
    return {first, last < 0 ? model_->rowCount() - 1 : last};
}

void FontListTableView::paintEvent(QPaintEvent* event) {
    RbxFontTableView::paintEvent(event);
    if (nameFonts_.isActive()) return;
    const auto [first, last] = rowsInView();
    for (int row = std::max(0, first); first >= 0 && row <= last; ++row)
        if (!model_->hasNameFont(row)) {
            nameFonts_.start();
            return;
        }
}

void FontListTableView::loadNameFontsInView() {
    constexpr int TurnMs = 4;
    if (!isVisible() || viewport()->width() <= 0) return;
    QElapsedTimer turn;
    turn.start();
    const auto [first, last] = rowsInView();
    for (int row = std::max(0, first); first >= 0 && row <= last; ++row) {
        if (model_->hasNameFont(row)) continue;
        if (turn.elapsed() >= TurnMs) {
            nameFonts_.start();
            return;
        }
        model_->loadNameFont(row, viewport()->devicePixelRatioF());
    }
}

int FontListTableView::selectedRow() const {
    const QModelIndexList rows = selectionModel() ? selectionModel()->selectedRows() : QModelIndexList();
    return rows.isEmpty() ? -1 : rows.first().row();
}

void FontListTableView::selectRowQuietly(int row) {
    quiet_ = true;
    if (row < 0 || row >= model_->rowCount()) {
        clearSelection();
        selectionModel()->setCurrentIndex(QModelIndex(), QItemSelectionModel::NoUpdate);
    } else {
        const QModelIndex index = model_->index(row, FontListModel::NameColumn);
        selectionModel()->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
        scrollTo(index);
    }
    quiet_ = false;
}

void FontListTableView::selectionChanged(const QItemSelection& selected, const QItemSelection& deselected) {
    RbxFontTableView::selectionChanged(selected, deselected);
    if (quiet_) return;
    const int row = selectedRow();
    if (row >= 0) emit rowChosen(row);
}

void FontListTableView::keyboardSearch(const QString& search) {
    const RbxFontList* list = model_->list();
    if (!list || search.isEmpty() || model_->rowCount() == 0) return;
    const bool goesOn = lastTyped_.isValid() && lastTyped_.elapsed() <= QApplication::keyboardInputInterval();
    lastTyped_.start();
    typed_ = goesOn ? typed_ + search : search;
    const int count = model_->rowCount();
    const int current = std::max(0, currentIndex().row());
    const int from = goesOn ? current : (current + 1) % count;
    const int to = (from + count - 1) % count;
    const int match = list->typeSelectMatchFromRow(from, to, typed_);
    if (match < 0) return;
    const QModelIndex index = model_->index(match, FontListModel::NameColumn);
    selectionModel()->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    scrollTo(index);
}
