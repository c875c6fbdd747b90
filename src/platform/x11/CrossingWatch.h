#pragma once
// Where the pointer crossed into and out of this process's windows, as the X server reported
// it. An enter at the very spot of the leave before it means the pointer did not move: a
// window above it came and went (the window manager's switcher, a notice), and the pointer
// never left. Installed on the application's event dispatcher; main thread.

#include <QAbstractNativeEventFilter>
#include <cstdint>

class CrossingWatch : public QAbstractNativeEventFilter {
public:
    CrossingWatch();
    ~CrossingWatch() override;
    CrossingWatch(const CrossingWatch&) = delete;
    CrossingWatch& operator=(const CrossingWatch&) = delete;

    bool nativeEventFilter(const QByteArray& eventType, void* message, qintptr* result) override;

    // Whether the latest enter into `window` was at the spot of the leave out of it before;
    // answered once per enter.
    bool takeEnteredInPlace(std::uint32_t window);

private:
    struct Spot {
        std::uint32_t window = 0;
        int x = 0, y = 0;
    };
    Spot left_;
    std::uint32_t enteredInPlace_ = 0;
};
