#pragma once
// One segment of a segmented control: a checkable tool button that draws its own face.
// The row's buttons join into one frame: a 1 pixel line in the palette's Mid colour round
// each, rounded outer corners on the first and the last, and no left line but on the first
// (its left neighbour's right line stands there). The face is the Button colour, darker while
// pressed, the Highlight colour while checked (the text then in HighlightedText); keyboard
// focus draws the frame in the Highlight colour. The image and text are the style's tool
// button label inside the frame and the paddings. A label that ends in "▾" (U+25BE) shows
// the rest as text and the arrow drawn after it, in room of its own on the right.

#include <QString>
#include <QToolButton>

class SegmentButton : public QToolButton {
public:
    using QToolButton::QToolButton;

    void setLabel(const QString& label);
    const QString& label() const { return label_; }

    // Its place in the row: the first has the left line, the first and the last the
    // rounded corners.
    void setPlace(bool first, bool last);

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    // The rectangle the image and text are laid out in.
    QRect labelRect() const;
    int leftLine() const { return first_ ? 1 : 0; }
    // The width the arrow and the space before it take.
    int menuArrowRoom() const;
    int arrowWidth() const;
    void paintMenuArrow(QPainter& painter, const QColor& colour);

    QString label_;
    bool arrow_ = false;
    bool first_ = true;
    bool last_ = true;
};
