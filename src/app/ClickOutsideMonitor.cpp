#include "app/ClickOutsideMonitor.h"

#include "core/Log.h"
#include "platform/x11/X11RawEvents.h"
#include "platform/x11/X11Session.h"

#include <QCoreApplication>
#include <QMouseEvent>
#include <QTimer>

ClickOutsideMonitor::ClickOutsideMonitor(X11Session& session, QObject* parent) : QObject(parent), session_(session) {}

ClickOutsideMonitor::~ClickOutsideMonitor() = default;

bool ClickOutsideMonitor::start() {
    if (tried_) return isListening();
    tried_ = true;
    if (!session_.isAvailable()) return false;
    events_ = std::make_unique<kx::x11::X11RawEvents>(
        1 << kx::x11::X11RawEvents::ButtonDown,
        [this](const kx::x11::X11RawEvents::Event& e) {
            // After the press has reached its window, so that the pointer position and
            // any menu it opened are current.
            QTimer::singleShot(0, this, [this, time = e.time] {
                if (time != ownPressTime_) emit pressed();
            });
        },
        &session_);
    if (!events_->isListening()) {
        kx::log(QStringLiteral("could not install event handler (1)"));
        events_.reset();
        return false;
    }
    if (QCoreApplication* app = QCoreApplication::instance()) app->installEventFilter(this);
    return true;
}

bool ClickOutsideMonitor::eventFilter(QObject*, QEvent* event) {
    if (event->type() == QEvent::MouseButtonPress || event->type() == QEvent::NonClientAreaMouseButtonPress)
        ownPressTime_ = static_cast<QMouseEvent*>(event)->timestamp();
    return false;
}

bool ClickOutsideMonitor::isListening() const { return events_ && events_->isListening(); }
