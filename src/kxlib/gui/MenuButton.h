#pragma once
// A tool button whose menu opens when it is pressed, without the style's menu arrow: its
// image says that it holds a menu, and the arrow beside it would only crowd it. Its size is
// the style's for the same button without the arrow.

#include <QToolButton>

class MenuButton : public QToolButton {
public:
    explicit MenuButton(QWidget* parent = nullptr);

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
};
