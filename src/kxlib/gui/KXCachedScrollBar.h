#pragma once
// A scroll bar drawn from pictures of its parts: its track (groove and arrows) and its
// slider, each drawn by the style once per look and size and copied to the screen after
// that. A scroll that moves the slider copies two pictures instead of drawing the style's
// gradients, rounded frames and arrows again. The scroll bar's style is the application's
// behind a proxy that hands its drawing to the scroll bar; a style that draws the track's
// page areas (they move with the slider) draws the scroll bar itself.

#include <QByteArray>
#include <QPixmap>
#include <QScrollBar>

class QPainter;
class QStyleOptionSlider;

class KXCachedScrollBar : public QScrollBar {
    Q_OBJECT
public:
    explicit KXCachedScrollBar(Qt::Orientation orientation, QWidget* parent = nullptr);

    // Draws the scroll bar as the style would with `option`, from the pictures; false when
    // the style's page areas rule the pictures out (the caller draws it then).
    bool drawFromPictures(const QStyleOptionSlider& option, QPainter& painter, const QStyle& base);
    // How many times a part's picture was drawn (by the style).
    int picturesDrawn() const { return picturesDrawn_; }

protected:
    void changeEvent(QEvent* event) override;

private:
    struct Picture {
        QByteArray key; // what it was drawn for
        QPixmap pixmap;
    };
    bool paintsPages(const QStyleOptionSlider& option, const QStyle& base);
    template <typename Draw> const QPixmap& picture(Picture& p, const QByteArray& key, QSize size, Draw draw);

    Picture track_, slider_;
    int paintsPages_ = -1; // unknown until asked
    int picturesDrawn_ = 0;
};
