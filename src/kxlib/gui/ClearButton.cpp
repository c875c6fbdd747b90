#include "kxlib/gui/ClearButton.h"

#include <QAction>
#include <QCoreApplication>
#include <QIconEngine>
#include <QLineEdit>
#include <QPainter>
#include <QPixmap>
#include <QPointer>
#include <QToolButton>

#include <algorithm>

namespace kx::view {

namespace {

// The button's cross, drawn in the field's placeholder colour at whatever size the button
// asks for. The toolkit's own clear button reads its picture from an image file, which
// loads the image readers when a field first shows it.
class CrossIcon : public QIconEngine {
public:
    explicit CrossIcon(QLineEdit* field) : field_(field) {}

    void paint(QPainter* painter, const QRect& rect, QIcon::Mode mode, QIcon::State) override {
        QColor color = field_ ? field_->palette().color(QPalette::PlaceholderText) : QColor(Qt::gray);
        if (mode == QIcon::Active || mode == QIcon::Selected)
            color = field_ ? field_->palette().color(QPalette::Text) : QColor(Qt::black);
        else if (mode == QIcon::Disabled)
            color.setAlphaF(color.alphaF() / 2);
        const qreal side = std::min(rect.width(), rect.height());
        const qreal arm = side * 0.25;
        const QPointF c = QRectF(rect).center();
        painter->save();
        painter->setRenderHint(QPainter::Antialiasing);
        QPen pen(color, std::max<qreal>(1.2, side / 9));
        pen.setCapStyle(Qt::RoundCap);
        painter->setPen(pen);
        painter->drawLine(c + QPointF(-arm, -arm), c + QPointF(arm, arm));
        painter->drawLine(c + QPointF(arm, -arm), c + QPointF(-arm, arm));
        painter->restore();
    }

    QPixmap pixmap(const QSize& size, QIcon::Mode mode, QIcon::State state) override {
        QPixmap picture(size);
        picture.fill(Qt::transparent);
        QPainter painter(&picture);
        paint(&painter, QRect(QPoint(), size), mode, state);
        return picture;
    }

    QIconEngine* clone() const override { return new CrossIcon(field_); }

private:
    QPointer<QLineEdit> field_;
};

} // namespace

void enableClearButton(QLineEdit* field) {
    auto* clear = new QAction(QIcon(new CrossIcon(field)), QString(), field);
    clear->setVisible(!field->text().isEmpty());
    field->addAction(clear, QLineEdit::TrailingPosition);
    // As with the toolkit's button: shown while the field holds text; a click empties the
    // field as the user's own edit would.
    QObject::connect(field, &QLineEdit::textChanged, clear, [clear](const QString& text) { clear->setVisible(!text.isEmpty()); });
    QObject::connect(clear, &QAction::triggered, field, [field] {
        if (field->text().isEmpty()) return;
        field->clear();
        emit field->textEdited(QString());
    });
    for (QToolButton* b : field->findChildren<QToolButton*>(Qt::FindDirectChildrenOnly))
        if (b->defaultAction() == clear) b->setAccessibleName(QCoreApplication::translate("ClearButton", "Clear"));
}

} // namespace kx::view
