#pragma once
// The menu open in the running copy of the palette, as its debug interface describes it:
// each item's title, whether it is enabled and where it is on the screen.
#include "RuneboxCopy.h"

#include <QApplication>
#include <QDBusArgument>
#include <QElapsedTimer>
#include <QList>
#include <QRect>
#include <algorithm>
#include <functional>

namespace x11test {

inline QRect rectOf(const QVariant& v) {
    const QVariantList r = qdbus_cast<QVariantList>(v);
    return r.size() == 4 ? QRect(r[0].toInt(), r[1].toInt(), r[2].toInt(), r[3].toInt()) : QRect();
}

struct MenuItem {
    QString title;
    bool enabled = false;
    bool active = false;
    QRect rect;
};

// Empty when no menu is open.
inline QList<MenuItem> menuItems() {
    QList<MenuItem> items;
    for (const QVariant& v : qdbus_cast<QVariantList>(Copy::debugCall(QStringLiteral("MenuItems")))) {
        const QVariantMap m = qdbus_cast<QVariantMap>(v);
        items.append({m.value(QStringLiteral("title")).toString(), m.value(QStringLiteral("enabled")).toBool(),
                      m.value(QStringLiteral("active")).toBool(), rectOf(m.value(QStringLiteral("rect")))});
    }
    return items;
}

// Waits for the open menu or list to hold an item for which `wanted` holds, points at it
// until the menu has it under the mouse (a list opening may still scroll to the chosen
// item), and clicks it; answers its title ("" when there is none).
inline QString clickOpenItem(const std::function<bool(const QString&)>& wanted) {
    QElapsedTimer opened;  // since the palette first answered with the open list
    auto find = [&wanted] {
        for (const MenuItem& item : menuItems())
            if (wanted(item.title) && !item.rect.isEmpty() && item.rect.height() > 4) return item;
        return MenuItem();
    };
    MenuItem item;
    if (!rbxtest::waitFor([&] {
            item = find();
            if (item.title.isEmpty()) return false;
            if (!opened.isValid()) opened.start();
            return Copy::pointAt(item.rect.center()) && find().active;
        }, 10000))
        return QString();
    // A pop-up list takes no click within a double-click's time of opening (a person's
    // click would not come so soon).
    rbxtest::spinEventLoop(int(std::max<qint64>(0, QApplication::doubleClickInterval() + 100 - opened.elapsed())));
    x11test::click();
    // The list gone, the palette has let go of the pointer it held for it (it does so as
    // the list closes): the next click finds the palette itself.
    rbxtest::waitFor([] { return menuItems().isEmpty(); }, 5000);
    return item.title;
}

inline QString clickOpenItem(const QString& title) {
    return clickOpenItem([&title](const QString& t) { return t == title; });
}

} // namespace x11test
