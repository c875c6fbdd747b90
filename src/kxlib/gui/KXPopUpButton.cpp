#include "kxlib/gui/KXPopUpButton.h"

#include <QAbstractItemView>
#include <QFontMetricsF>
#include <QtMath>
#include <QStyleOptionComboBox>
#include <QStylePainter>

#include <algorithm>

KXPopUpButton::KXPopUpButton(QWidget* parent) : QComboBox(parent) {
    setMinimumContentsLength(4);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
}

// The button is as wide as its least number of letters and an icon, whatever its titles (a
// pop-up may hold hundreds): Qt's AdjustToMinimumContentsLengthWithIcon, worked out here
// because Qt makes the pop-up's list (a list view) at once when the policy is set.
QSize KXPopUpButton::contentsSizeHint() const {
    const QFontMetrics& metrics = fontMetrics();
    const QSize icon = iconSize();
    QSize content(minimumContentsLength() * metrics.horizontalAdvance(u'X') + icon.width() + 4,
                  std::max(qCeil(QFontMetricsF(metrics).height()), 14) + 2);
    content.setHeight(std::max(content.height(), icon.height() + 2));
    QStyleOptionComboBox option;
    initStyleOption(&option);
    return style()->sizeFromContents(QStyle::CT_ComboBox, &option, content, this);
}

void KXPopUpButton::setPullDownImage(const QIcon& image) {
    pullDownImage_ = image;
    updateGeometry();
    update();
}

void KXPopUpButton::showPopup() {
    emit willPopUp();
    // The list is as wide as its longest title, even when the button is narrow.
    view()->setMinimumWidth(view()->sizeHintForColumn(0) + 24);
    QComboBox::showPopup();
}

QSize KXPopUpButton::sizeHint() const {
    if (pullDownImage_.isNull()) return contentsSizeHint();
    QStyleOptionComboBox option;
    initStyleOption(&option);
    const QSize content = iconSize() + QSize(4, 0);
    return style()->sizeFromContents(QStyle::CT_ComboBox, &option, content, this).expandedTo(QSize(0, contentsSizeHint().height()));
}

QSize KXPopUpButton::minimumSizeHint() const { return sizeHint(); }

void KXPopUpButton::keyPressEvent(QKeyEvent* event) {
    emit willPopUp();
    QComboBox::keyPressEvent(event);
}

void KXPopUpButton::wheelEvent(QWheelEvent* event) {
    emit willPopUp();
    QComboBox::wheelEvent(event);
}

void KXPopUpButton::paintEvent(QPaintEvent*) {
    QStylePainter painter(this);
    painter.setPen(palette().color(QPalette::Text));
    QStyleOptionComboBox option;
    initStyleOption(&option);
    if (!pullDownImage_.isNull()) {
        option.currentText.clear();
        option.currentIcon = pullDownImage_;
    } else {
        // A title longer than the button has room for ends in an ellipsis.
        QRect field = style()->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField, this);
        if (!option.currentIcon.isNull()) field.setLeft(field.left() + option.iconSize.width() + 4);
        option.currentText = fontMetrics().elidedText(option.currentText, Qt::ElideRight, field.width() - 2);
    }
    painter.drawComplexControl(QStyle::CC_ComboBox, option);
    painter.drawControl(QStyle::CE_ComboBoxLabel, option);
}
