#include "kxlib/gui/SegmentedControl.h"

#include "common/TestEnvironment.h"

#include <QApplication>
#include <QImage>
#include <QToolButton>
#include <gtest/gtest.h>

namespace {

// Columns of the picture, from `from` on, that hold a pixel of the colour.
QList<int> inkedColumns(const QImage& image, const QColor& colour, int from) {
    QList<int> columns;
    for (int x = from; x < image.width(); ++x)
        for (int y = 0; y < image.height(); ++y) {
            const QColor c = image.pixelColor(x, y);
            if (std::abs(c.red() - colour.red()) < 60 && std::abs(c.green() - colour.green()) < 60 &&
                std::abs(c.blue() - colour.blue()) < 60) {
                columns << x;
                break;
            }
        }
    return columns;
}

} // namespace

// A label that ends in the menu arrow keeps it, but its button lays out only the text
// before it (no font is needed for the character) and draws the arrow after the text, in
// the text's colour, wider at the top than at its tip.
TEST(SegmentedControl, ALabelsMenuArrowIsDrawnAfterItsTextWithoutTheCharacter) {
    SegmentedControl control;
    control.addSegment(QStringLiteral("Plain"), 0);
    control.addSegment(QStringLiteral("HTML"), 1);
    control.addSegment(QStringLiteral("HTML \u25BE"), 2);
    control.adjustSize();
    EXPECT_EQ(control.label(2), QStringLiteral("HTML \u25BE"));
    EXPECT_EQ(control.button(2)->text(), QStringLiteral("HTML"));
    EXPECT_EQ(control.label(1), QStringLiteral("HTML"));

    QToolButton* plain = control.button(1);
    QToolButton* arrowed = control.button(2);
    EXPECT_GT(arrowed->sizeHint().width(), plain->sizeHint().width());
    const QColor text = control.palette().color(QPalette::ButtonText);
    // The text stands where it stands in the plain segment; past its end, the arrowed one
    // has the arrow.
    const QList<int> letters = inkedColumns(plain->grab().toImage(), text, 0);
    ASSERT_FALSE(letters.isEmpty());
    const QImage picture = arrowed->grab().toImage();
    const QList<int> arrow = inkedColumns(picture, text, letters.last() + 2);
    ASSERT_GE(arrow.size(), 4);
    EXPECT_EQ(inkedColumns(picture, text, 0).first(), letters.first());
    int top = -1, bottom = -1;
    for (int y = 0; y < picture.height(); ++y) {
        int n = 0;
        for (int x : arrow)
            if (std::abs(picture.pixelColor(x, y).red() - text.red()) < 60) ++n;
        if (n > 0 && top < 0) top = n;
        if (n > 0) bottom = n;
    }
    EXPECT_GT(top, bottom) << "the arrow points down";

    // Without the arrow the segment takes its plain width again.
    control.setLabel(2, QStringLiteral("HTML"));
    EXPECT_EQ(control.button(2)->text(), QStringLiteral("HTML"));
    EXPECT_EQ(control.button(2)->sizeHint().width(), plain->sizeHint().width());
}

// A segment shows its state in the control's palette: a Button face framed in Mid, rounded
// only at the row's ends, one line between two segments; the Highlight face with
// HighlightedText when selected, a darker face while pressed, the frame in Highlight with
// the keyboard focus. A palette given later is drawn at once, and hiding the first segment
// makes the next one the row's rounded end with the left line.
TEST(SegmentedControl, ASegmentsFaceAndFrameShowItsStateInThePalettesColours) {
    QPalette palette;
    palette.setColor(QPalette::Window, QColor(255, 255, 255));
    palette.setColor(QPalette::Button, QColor(200, 210, 220));
    palette.setColor(QPalette::ButtonText, QColor(20, 20, 20));
    palette.setColor(QPalette::Mid, QColor(120, 60, 60));
    palette.setColor(QPalette::Highlight, QColor(30, 90, 200));
    palette.setColor(QPalette::HighlightedText, QColor(250, 250, 120));
    SegmentedControl control;
    control.setPalette(palette);
    for (const char* label : {"Table", "Preview", "Info"}) control.addSegment(QString::fromLatin1(label), 0);
    control.adjustSize();
    // The colour at (x, y) of a segment's picture; negative x from the right.
    auto pixel = [&control](int segment, int x, int y) {
        const QImage picture = control.button(segment)->grab().toImage();
        return picture.pixel(x < 0 ? picture.width() + x : x, y);
    };
    const int middle = control.button(0)->height() / 2;
    const QRgb face = palette.color(QPalette::Button).rgb();
    const QRgb frame = palette.color(QPalette::Mid).rgb();
    const QRgb highlight = palette.color(QPalette::Highlight).rgb();

    for (int segment = 0; segment < 3; ++segment) {
        EXPECT_EQ(pixel(segment, 5, middle), face) << segment;
        EXPECT_EQ(pixel(segment, -1, middle), frame) << segment;
        EXPECT_EQ(pixel(segment, 20, 0), frame) << segment;
    }
    EXPECT_EQ(pixel(0, 0, middle), frame);
    EXPECT_EQ(pixel(1, 0, middle), face) << "the line between two segments is drawn once";
    EXPECT_NE(pixel(0, 0, 0), frame) << "a round corner at the start";
    EXPECT_EQ(pixel(1, 0, 0), frame);
    EXPECT_EQ(pixel(1, -1, 0), frame);
    EXPECT_NE(pixel(2, -1, 0), frame) << "a round corner at the end";

    control.setSelectedSegment(1);
    EXPECT_EQ(pixel(1, 5, middle), highlight);
    EXPECT_FALSE(inkedColumns(control.button(1)->grab().toImage(), palette.color(QPalette::HighlightedText), 0).isEmpty());
    control.button(2)->setDown(true);
    EXPECT_EQ(pixel(2, 5, middle), QColor(face).darker(115).rgb());
    control.button(2)->setDown(false);
    control.show();
    QApplication::setActiveWindow(&control);
    control.button(2)->setFocus(Qt::TabFocusReason);
    ASSERT_TRUE(rbxtest::waitFor([&] { return control.button(2)->hasFocus(); }));
    EXPECT_EQ(pixel(2, 20, 0), highlight);
    EXPECT_EQ(pixel(0, 20, 0), frame);

    palette.setColor(QPalette::Button, QColor(90, 90, 40));
    control.setPalette(palette);
    EXPECT_EQ(pixel(0, 5, middle), qRgb(90, 90, 40));

    const int width = control.button(1)->sizeHint().width();
    control.setSegmentHidden(0, true);
    EXPECT_EQ(control.button(1)->sizeHint().width(), width + 1);
    EXPECT_EQ(pixel(1, 0, middle), frame);
    EXPECT_NE(pixel(1, 0, 0), frame);
    QApplication::setActiveWindow(nullptr);
}
