#pragma once
// Mouse presses anywhere on the display, also in other applications' windows (XInput 2
// raw events, listen-only), reported on the main thread as pressed() unless a window of this
// application took that very press. The palette closes on a press outside it; what else is
// inside (its sheet, the fonts beside it) is decided by the receiver.

#include <QObject>
#include <memory>

class X11Session;

namespace kx::x11 {
class X11RawEvents;
}

class ClickOutsideMonitor : public QObject {
    Q_OBJECT
public:
    explicit ClickOutsideMonitor(X11Session& session, QObject* parent = nullptr);
    ~ClickOutsideMonitor() override;

    // Starts listening (once); false, logged, when the display offers no raw events.
    bool start();
    bool isListening() const;

    // Notes the presses this application's windows take.
    bool eventFilter(QObject* watched, QEvent* event) override;

signals:
    // A button went down where no window of ours took it; sent after the press has reached
    // its window.
    void pressed();

private:
    // The server time of the latest press one of our windows took: the raw event of a press
    // may be read before or after the press itself, and the pointer may have moved on by then.
    unsigned long ownPressTime_ = 0;
    X11Session& session_;
    std::unique_ptr<kx::x11::X11RawEvents> events_;
    bool tried_ = false;
};
