#include "kxlib/gui/MenuButton.h"

#include <QStyleOptionToolButton>
#include <QStylePainter>

MenuButton::MenuButton(QWidget* parent) : QToolButton(parent) { setPopupMode(QToolButton::InstantPopup); }

QSize MenuButton::sizeHint() const {
    const QSize hint = QToolButton::sizeHint();
    QStyleOptionToolButton option;
    initStyleOption(&option);
    if (!(option.features & QStyleOptionToolButton::HasMenu)) return hint;
    // Less whatever room the style gives the arrow.
    const QSize withArrow = style()->sizeFromContents(QStyle::CT_ToolButton, &option, option.iconSize, this);
    option.features &= ~QStyleOptionToolButton::HasMenu;
    const QSize without = style()->sizeFromContents(QStyle::CT_ToolButton, &option, option.iconSize, this);
    return hint - (withArrow - without);
}

void MenuButton::paintEvent(QPaintEvent*) {
    QStylePainter painter(this);
    QStyleOptionToolButton option;
    initStyleOption(&option);
    option.features &= ~QStyleOptionToolButton::HasMenu;
    painter.drawComplexControl(QStyle::CC_ToolButton, option);
}
