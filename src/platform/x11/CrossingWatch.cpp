#include "platform/x11/CrossingWatch.h"

#include <QCoreApplication>

#include <xcb/xcb.h>

CrossingWatch::CrossingWatch() {
    if (QCoreApplication* app = QCoreApplication::instance()) app->installNativeEventFilter(this);
}

CrossingWatch::~CrossingWatch() {
    if (QCoreApplication* app = QCoreApplication::instance()) app->removeNativeEventFilter(this);
}

bool CrossingWatch::nativeEventFilter(const QByteArray& eventType, void* message, qintptr*) {
    if (eventType != "xcb_generic_event_t") return false;
    const auto* event = static_cast<const xcb_generic_event_t*>(message);
    const std::uint8_t type = event->response_type & 0x7f;
    if (type != XCB_ENTER_NOTIFY && type != XCB_LEAVE_NOTIFY) return false;
    const auto* crossing = static_cast<const xcb_enter_notify_event_t*>(message);
    // Crossings between a window and one inside it are not the pointer coming or going.
    if (crossing->detail == XCB_NOTIFY_DETAIL_INFERIOR || crossing->mode != XCB_NOTIFY_MODE_NORMAL) return false;
    const Spot spot{crossing->event, crossing->root_x, crossing->root_y};
    if (type == XCB_LEAVE_NOTIFY) {
        left_ = spot;
        enteredInPlace_ = 0;
    } else {
        enteredInPlace_ = spot.window == left_.window && spot.x == left_.x && spot.y == left_.y ? spot.window : 0;
        left_ = {};
    }
    return false;
}

bool CrossingWatch::takeEnteredInPlace(std::uint32_t window) {
    const bool inPlace = window && enteredInPlace_ == window;
    enteredInPlace_ = 0;
    return inPlace;
}
