#include "platform/x11/X11Keyboard.h"

#include "core/Log.h"
#include "platform/x11/X11Session.h"

#include <X11/XKBlib.h>
#include <X11/Xlib.h>

namespace kx::x11 {

X11Keyboard& X11Keyboard::shared() {
    static X11Keyboard* k = new X11Keyboard();   // lives with the process, as the session does
    return *k;
}

X11Keyboard::X11Keyboard(X11Session* session, QObject* parent)
    : QObject(parent), session_(session ? session : &X11Session::shared()) {
    if (!session_->isAvailable()) return;
    Display* dpy = session_->display();
    int opcode = 0, event = 0, error = 0, major = XkbMajorVersion, minor = XkbMinorVersion;
    if (!XkbQueryExtension(dpy, &opcode, &event, &error, &major, &minor)) {
        log(QStringLiteral("X11: no XKB extension"));
        return;
    }
    if (!XkbKeymap::setUpXkb(session_->xcbConnection())) {
        log(QStringLiteral("X11: cannot set up XKB for reading the keymap"));
        return;
    }
    xkbEventType_ = event;
    XkbSelectEvents(dpy, XkbUseCoreKbd, XkbNewKeyboardNotifyMask | XkbMapNotifyMask | XkbStateNotifyMask,
                    XkbNewKeyboardNotifyMask | XkbMapNotifyMask | XkbStateNotifyMask);
    XkbSelectEventDetails(dpy, XkbUseCoreKbd, XkbStateNotify, XkbAllStateComponentsMask,
                          XkbGroupStateMask | XkbModifierBaseMask | XkbModifierLatchMask);
    // The state as it is before the first notice.
    XkbStateRec state{};
    if (XkbGetState(dpy, XkbUseCoreKbd, &state) == Success) {
        group_ = state.group;
        mods_ = state.base_mods | state.latched_mods;
    }
    listener_ = session_->addEventListener(event, 0, [this](const XEvent& e) {
        const auto& any = reinterpret_cast<const XkbAnyEvent&>(e);
        if (any.xkb_type == XkbStateNotify) {
            const auto& st = reinterpret_cast<const XkbStateNotifyEvent&>(e);
            group_ = st.group;
            mods_ = st.base_mods | st.latched_mods;
            if (!(st.changed & XkbGroupStateMask)) return;
        } else {
            stale_ = true;
            modifierKeysKnown_ = false;
        }
        emit changed();
    });
    reload();
}

X11Keyboard::~X11Keyboard() {
    if (listener_) session_->removeEventListener(listener_);
}

void X11Keyboard::reload() {
    if (xkbEventType_ < 0) return;
    auto km = XkbKeymap::fromDevice(session_->xcbConnection());
    if (km) keymap_ = std::move(km);
    else log(QStringLiteral("X11: cannot read the keymap"));
    stale_ = false;
}

std::shared_ptr<XkbKeymap> X11Keyboard::keymap() {
    if (stale_) reload();
    return keymap_;
}

void X11Keyboard::takeNotices() {
    if (xkbEventType_ >= 0) session_->processPendingEventsOfType(xkbEventType_);
}

int X11Keyboard::group() {
    if (xkbEventType_ < 0) return 0;
    takeNotices();
    return group_;
}

bool X11Keyboard::modifiersHeld() {
    // Without XKB nothing is known: held, as far as anyone can tell.
    if (xkbEventType_ < 0) return true;
    takeNotices();
    return mods_ != 0;
}

QList<int> X11Keyboard::pressedKeys() {
    QList<int> keys;
    if (!session_->isAvailable()) return keys;
    char bits[32] = {};
    XQueryKeymap(session_->display(), bits);
    for (int kc = 8; kc < 256; ++kc)
        if (bits[kc / 8] & (1 << (kc % 8))) keys << kc;
    return keys;
}

QList<int> X11Keyboard::modifierKeycodes() {
    if (!session_->isAvailable()) return {};
    takeNotices();
    if (modifierKeysKnown_) return modifierKeys_;
    QList<int> keys;
    XModifierKeymap* map = XGetModifierMapping(session_->display());
    if (!map) return keys;
    for (int i = 0; i < 8 * map->max_keypermod; ++i)
        if (map->modifiermap[i] && !keys.contains(map->modifiermap[i])) keys << map->modifiermap[i];
    XFreeModifiermap(map);
    // Kept while XKB tells of every change of the keymap.
    modifierKeys_ = keys;
    modifierKeysKnown_ = xkbEventType_ >= 0;
    return keys;
}

} // namespace kx::x11
