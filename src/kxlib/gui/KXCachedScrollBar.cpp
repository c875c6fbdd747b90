#include "kxlib/gui/KXCachedScrollBar.h"

#include <QEvent>
#include <QImage>
#include <QPainter>
#include <QProxyStyle>
#include <QRegion>
#include <QStyleOptionSlider>

namespace {

constexpr int SliderMargin = 2;

// The application's style, but a scroll bar of ours draws itself from its pictures.
class PictureStyle : public QProxyStyle {
public:
    void drawComplexControl(ComplexControl control, const QStyleOptionComplex* option, QPainter* painter,
                            const QWidget* widget) const override {
        if (control == CC_ScrollBar && painter)
            if (auto* bar = const_cast<KXCachedScrollBar*>(qobject_cast<const KXCachedScrollBar*>(widget)))
                if (const auto* slider = qstyleoption_cast<const QStyleOptionSlider*>(option))
                    if (bar->drawFromPictures(*slider, *painter, *baseStyle())) return;
        QProxyStyle::drawComplexControl(control, option, painter, widget);
    }
};

QStyle* pictureStyle() {
    static PictureStyle* style = new PictureStyle;
    return style;
}

// What a part's look depends on besides its size: the palette, the state, the part under
// the pointer or pressed, whether the value is at either end (arrows may be drawn disabled
// there), and the pixel ratio.
QByteArray lookKey(const QStyleOptionSlider& o, QSize size, qreal ratio) {
    QByteArray key;
    const auto add = [&key](qint64 v) { key.append(reinterpret_cast<const char*>(&v), sizeof v); };
    add(o.palette.cacheKey());
    add(qint64(o.state));
    add(qint64(o.activeSubControls));
    add(qint64(o.orientation));
    add(o.sliderValue == o.minimum);
    add(o.sliderValue == o.maximum);
    add(size.width());
    add(size.height());
    add(qint64(ratio * 1000));
    return key;
}

} // namespace

KXCachedScrollBar::KXCachedScrollBar(Qt::Orientation orientation, QWidget* parent) : QScrollBar(orientation, parent) {
    setStyle(pictureStyle());
}

void KXCachedScrollBar::changeEvent(QEvent* event) {
    if (event->type() == QEvent::StyleChange || event->type() == QEvent::PaletteChange) {
        track_ = {};
        slider_ = {};
        paintsPages_ = -1;
    }
    QScrollBar::changeEvent(event);
}

bool KXCachedScrollBar::paintsPages(const QStyleOptionSlider& option, const QStyle& base) {
    if (paintsPages_ >= 0) return paintsPages_ != 0;
    QImage probe(option.rect.size(), QImage::Format_ARGB32_Premultiplied);
    probe.fill(Qt::transparent);
    {
        QPainter p(&probe);
        QStyleOptionSlider pages = option;
        pages.rect.moveTopLeft(QPoint(0, 0));
        pages.subControls = QStyle::SC_ScrollBarAddPage | QStyle::SC_ScrollBarSubPage;
        base.drawComplexControl(QStyle::CC_ScrollBar, &pages, &p, this);
    }
    bool drawn = false;
    for (int y = 0; y < probe.height() && !drawn; ++y) {
        const auto* line = reinterpret_cast<const QRgb*>(probe.constScanLine(y));
        for (int x = 0; x < probe.width() && !drawn; ++x) drawn = line[x] != 0;
    }
    paintsPages_ = drawn ? 1 : 0;
    return drawn;
}

template <typename Draw>
const QPixmap& KXCachedScrollBar::picture(Picture& p, const QByteArray& key, QSize size, Draw draw) {
    if (p.key == key && !p.pixmap.isNull()) return p.pixmap;
    const qreal ratio = devicePixelRatioF();
    QPixmap pixmap(size * ratio);
    pixmap.setDevicePixelRatio(ratio);
    pixmap.fill(Qt::transparent);
    {
        QPainter painter(&pixmap);
        draw(painter);
    }
    ++picturesDrawn_;
    p.key = key;
    p.pixmap = std::move(pixmap);
    return p.pixmap;
}

bool KXCachedScrollBar::drawFromPictures(const QStyleOptionSlider& option, QPainter& painter, const QStyle& base) {
    if (option.rect.isEmpty() || paintsPages(option, base)) return false;
    const qreal ratio = devicePixelRatioF();
    const QRect rect = option.rect;
    const QPixmap& track = picture(track_, lookKey(option, rect.size(), ratio), rect.size(), [&](QPainter& p) {
        QStyleOptionSlider o = option;
        o.rect.moveTopLeft(QPoint(0, 0));
        o.subControls &= ~QStyle::SubControls(QStyle::SC_ScrollBarSlider);
        base.drawComplexControl(QStyle::CC_ScrollBar, &o, &p, this);
    });
    painter.drawPixmap(rect.topLeft(), track);
    if (!(option.subControls & QStyle::SC_ScrollBarSlider)) return true;
    // Styles draw the slider's frame a pixel or so beyond its rectangle.
    const QRect slider = base.subControlRect(QStyle::CC_ScrollBar, &option, QStyle::SC_ScrollBarSlider, this)
                             .adjusted(-SliderMargin, -SliderMargin, SliderMargin, SliderMargin);
    if (slider.isEmpty()) return true;
    const QPixmap& knob = picture(slider_, lookKey(option, slider.size(), ratio), slider.size(), [&](QPainter& p) {
        p.translate(-slider.topLeft());
        QStyleOptionSlider o = option;
        o.subControls = QStyle::SC_ScrollBarSlider;
        base.drawComplexControl(QStyle::CC_ScrollBar, &o, &p, this);
    });
    // The style draws the arrows over the slider's frame.
    QRegion uncovered(slider);
    for (const QStyle::SubControl arrow : {QStyle::SC_ScrollBarSubLine, QStyle::SC_ScrollBarAddLine})
        if (option.subControls & arrow) uncovered -= base.subControlRect(QStyle::CC_ScrollBar, &option, arrow, this);
    painter.save();
    painter.setClipRegion(uncovered, Qt::IntersectClip);
    painter.drawPixmap(slider.topLeft(), knob);
    painter.restore();
    return true;
}
