#include "kxlib/gui/SegmentButton.h"

#include "kxlib/gui/BezierPathExtensions.h"

#include <QPainter>
#include <QPainterPath>
#include <QStyle>
#include <QStyleOptionToolButton>
#include <algorithm>
#include <cmath>

namespace {

constexpr QChar MenuArrow(0x25BE);
// The room between the frame and the label.
constexpr int Padding = 8;
constexpr int VerticalPadding = 2;
constexpr int Radius = 4;
// The label's room beyond its image and text, and the least height it is given.
constexpr int LabelSlack = 3;
constexpr int LabelMinimumHeight = 18;

} // namespace

void SegmentButton::setLabel(const QString& label) {
    label_ = label;
    const bool arrow = label.endsWith(MenuArrow);
    QString text = label;
    if (arrow) {
        text.chop(1);
        if (text.endsWith(u' ')) text.chop(1);
    }
    setText(text);
    if (arrow != arrow_) {
        arrow_ = arrow;
        updateGeometry();
        update();
    }
}

void SegmentButton::setPlace(bool first, bool last) {
    if (first == first_ && last == last_) return;
    first_ = first;
    last_ = last;
    updateGeometry();
    update();
}

int SegmentButton::arrowWidth() const { return std::max(5, int(std::lround(fontMetrics().xHeight() * 1.1))); }

int SegmentButton::menuArrowRoom() const {
    return arrow_ ? arrowWidth() + fontMetrics().horizontalAdvance(u' ') : 0;
}

QRect SegmentButton::labelRect() const {
    return rect().adjusted(leftLine() + Padding, 1 + VerticalPadding, -(1 + Padding + menuArrowRoom()),
                           -(1 + VerticalPadding));
}

QSize SegmentButton::sizeHint() const {
    // The image and the text as a tool button lays them out: the text with a space on
    // either side, beside the image after 4 pixels.
    const QFontMetrics fm = fontMetrics();
    QSize contents;
    if (toolButtonStyle() != Qt::ToolButtonTextOnly) contents = iconSize();
    if (toolButtonStyle() != Qt::ToolButtonIconOnly) {
        const QSize words = fm.size(Qt::TextShowMnemonic, text()) + QSize(2 * fm.horizontalAdvance(u' '), 0);
        contents = toolButtonStyle() == Qt::ToolButtonTextOnly
                       ? words
                       : QSize(contents.width() + 4 + words.width(), std::max(contents.height(), words.height()));
    }
    const int width = contents.width() + LabelSlack + leftLine() + 2 * Padding + 1 + menuArrowRoom();
    const int height = std::max(contents.height(), LabelMinimumHeight) + LabelSlack + 2 * (1 + VerticalPadding);
    return {width, height};
}

void SegmentButton::paintEvent(QPaintEvent*) {
    QStyleOptionToolButton option;
    initStyleOption(&option);
    const QPalette::ColorGroup group = isEnabled() ? QPalette::Active : QPalette::Disabled;
    const QPalette& p = palette();
    const bool checked = option.state & QStyle::State_On;
    QColor face = p.color(group, QPalette::Button);
    if (checked) face = p.color(group, QPalette::Highlight);
    else if (option.state & QStyle::State_Sunken) face = face.darker(115);
    const QColor frame = p.color(group, option.state & QStyle::State_HasFocus ? QPalette::Highlight : QPalette::Mid);
    const QColor text = p.color(group, checked ? QPalette::HighlightedText : QPalette::ButtonText);

    // One rounded outline along the middle of the frame line; on a side without round
    // corners it runs on past the edge. A segment with a neighbour on its right draws the line
    // between them.
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF middle = QRectF(rect()).adjusted(first_ ? 0.5 : -0.5 - Radius, 0.5, last_ ? -0.5 : 0.5 + Radius, -0.5);
    const QPainterPath outline = kx::path::bezierPathWithRect(middle, Radius - 0.5f);
    painter.fillPath(outline, face);
    painter.strokePath(outline, QPen(frame, 1));
    if (!last_) painter.fillRect(QRect(width() - 1, 0, 1, height()), frame);
    painter.setRenderHint(QPainter::Antialiasing, false);

    option.rect = labelRect();
    option.palette.setColor(QPalette::ButtonText, text);
    style()->drawControl(QStyle::CE_ToolButtonLabel, &option, &painter, this);
    if (arrow_) paintMenuArrow(painter, text);
}

void SegmentButton::paintMenuArrow(QPainter& painter, const QColor& colour) {
    // Where the label's "▾" stood: a space after the text, standing on the baseline. The
    // style puts a text beside an image after the image and its 4 pixels of space, and
    // centres a text alone in the label's rectangle.
    const QFontMetricsF fm(font());
    const QRect label = labelRect();
    const double contentsLeft = label.left();
    const double contentsRight = label.left() + label.width();
    const double textWidth = fm.horizontalAdvance(text());
    const double textRight = toolButtonStyle() == Qt::ToolButtonTextBesideIcon
                                 ? contentsLeft + iconSize().width() + 4 + textWidth
                                 : (contentsLeft + contentsRight + textWidth) / 2;
    const double left = textRight + fm.horizontalAdvance(u' ');
    const double w = arrowWidth();
    const double h = w * 0.85;
    const double baseline = height() / 2.0 + (fm.ascent() - fm.descent()) / 2;
    QPainterPath triangle;
    triangle.moveTo(left, baseline - h);
    triangle.lineTo(left + w, baseline - h);
    triangle.lineTo(left + w / 2, baseline);
    triangle.closeSubpath();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.fillPath(triangle, colour);
}
