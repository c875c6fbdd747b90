// The spaces-fix window of the real runebox program, opened at launch when the hidden
// setting "spaceWindow" asks for it: logged, shown on every desktop, half transparent.
#include "RuneboxCopy.h"
#include "RuneboxPrograms.h"

#include <gtest/gtest.h>

namespace {

using namespace x11test;

QString property(const QString& window, const QString& name) {
    QString out;
    run(QStringLiteral("xprop"), {QStringLiteral("-id"), window, name}, &out);
    return out.trimmed();
}

} // namespace

TEST(SpaceWindow, OpensHalfTransparentOnEveryDesktopWhenAskedFor) {
    // Not without the setting.
    {
        Copy copy;
        // The end of the launch registers the hot key and then opens the window, if asked to.
        ASSERT_TRUE(copy.logged(QStringLiteral("open-window hot key"))) << copy.output().toStdString();
        EXPECT_FALSE(copy.output().contains(QStringLiteral("Spaces fix installed")));
    }
    ASSERT_EQ(run(Tool, {QStringLiteral("defaults"), QStringLiteral("write"), QStringLiteral("org.runebox.Runebox"),
                         QStringLiteral("spaceWindow"), QStringLiteral("YES")}),
              0);
    Copy copy;
    ASSERT_TRUE(rbxtest::waitFor([&] { return copy.output().contains(QStringLiteral("Spaces fix installed")); }, 20000))
        << copy.output().toStdString();
    EXPECT_TRUE(copy.output().contains(QStringLiteral("1-Qt V 6."))) << copy.output().toStdString();
    // The window gets its properties before the window manager maps it.
    QString id, state;
    ASSERT_TRUE(rbxtest::waitFor([&] {
        run(QStringLiteral("xdotool"), {QStringLiteral("search"), QStringLiteral("--name"), QStringLiteral("^SpaceWindow$")}, &id);
        id = id.trimmed().section(u'\n', 0, 0);
        if (id.isEmpty()) return false;
        run(QStringLiteral("xwininfo"), {QStringLiteral("-id"), id}, &state);
        return state.contains(QStringLiteral("IsViewable")) &&
               property(id, QStringLiteral("_NET_WM_WINDOW_OPACITY")).contains(QStringLiteral("= 214748364"));  // half of 0xffffffff
    }, 10000)) << id.toStdString() << state.toStdString() << property(id, QStringLiteral("_NET_WM_WINDOW_OPACITY")).toStdString();
    EXPECT_TRUE(property(id, QStringLiteral("_NET_WM_DESKTOP")).endsWith(QStringLiteral("= 4294967295")))
        << property(id, QStringLiteral("_NET_WM_DESKTOP")).toStdString();
}
