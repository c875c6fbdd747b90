#include "app/PaletteFocus.h"

#include "app/PanelHints.h"
#include "app/RbxCharWindow.h"
#include "core/Log.h"
#include "kxlib/RbxDefaults.h"
#include "kxlib/SettingsKeys.h"
#include "platform/x11/CrossingWatch.h"
#include "platform/x11/KeyboardFocus.h"

#include <QApplication>
#include <QCursor>
#include <QEvent>
#include <QTimer>
#include <QWindow>

PaletteFocus::PaletteFocus(std::shared_ptr<KeyboardFocus> keyboard, QObject* parent)
    : QObject(parent), keyboard_(std::move(keyboard)), crossings_(std::make_unique<CrossingWatch>()) {
    keyboard_->follow();
    connect(keyboard_.get(), &KeyboardFocus::otherWindowActivated, this, &PaletteFocus::otherWindowActivated);
    connect(keyboard_.get(), &KeyboardFocus::ourWindowActivated, this, &PaletteFocus::ourWindowActivated);
    coverWatch_.setInterval(CoverWatchMs);
    connect(&coverWatch_, &QTimer::timeout, this, &PaletteFocus::coverWatched);
}

PaletteFocus::~PaletteFocus() = default;

namespace {

// With the "logFocus" setting on, every transition of the keyboard is logged.
void logTransition(const QString& what, const QString& hold) {
    if (RbxDefaults::userDefaults().boolForKey(rbx::key::logFocus))
        kx::log(QStringLiteral("FOCUS: %1 (held for: %2)").arg(what, hold));
}

} // namespace

void PaletteFocus::attachWindow(RbxCharWindow& window) {
    window_ = &window;
    // A window manager activates a window only once it manages it: a request made while the
    // palette was still being mapped is made again when it has been painted.
    connect(&window, &RbxCharWindow::firstPaint, this, &PaletteFocus::takeOnceShown);
    qApp->installEventFilter(this);
}

bool PaletteFocus::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() != QEvent::MouseButtonPress || !window_) return false;
    const auto* widget = qobject_cast<QWidget*>(watched);
    if (!widget || widget->window() != window_) return false;
    restingAt_.reset();  // a press is the user's, however still the pointer
    if (hold_ != Hold::None) return false;
    // A text field or editor (the press may land on its viewport).
    for (const QWidget* w = widget; w && w != window_; w = w->parentWidget())
        if (w->testAttribute(Qt::WA_InputMethodEnabled)) {
            take(Hold::Pointer);
            break;
        }
    return false;
}

QString PaletteFocus::holdName(Hold hold) {
    switch (hold) {
    case Hold::Opened: return QStringLiteral("opened");
    case Hold::Pointer: return QStringLiteral("pointer");
    case Hold::Sheet: return QStringLiteral("sheet");
    case Hold::None: break;
    }
    return QStringLiteral("none");
}

bool PaletteFocus::holdsKeyboard() { return hold_ != Hold::None || keyboard_->holdsKeyboard(); }

// ---------------------------------------------------------------- transitions

void PaletteFocus::opened() { take(Hold::Opened); }

void PaletteFocus::pointerEntered() {
    coverWatch_.stop();
    // A sheet keeps its reason; an opened palette now holds the keyboard for the pointer.
    if (hold_ == Hold::Sheet) return;
    // The pointer that rested on the palette while the user activated another window
    // "enters" again when a window of ours under it goes (the tool tip): that is no coming.
    if (restingAt_ && QCursor::pos() == *restingAt_) return;
    // An enter where the pointer left: it rested while a window above it came and went (the
    // window manager's switcher, one of ours shown again). It never left: a hold goes on, and
    // the keyboard handed back on the leave is taken again unless the user chose another
    // window meanwhile (in the switcher), which may be active before we heard of it.
    if (window_ && crossings_->takeEnteredInPlace(std::uint32_t(window_->winId()))) {
        logTransition(QStringLiteral("entered where it left"), holdName(hold_));
        if (hold_ != Hold::None) return;
        const unsigned long active = keyboard_->activeWindow();
        if (active && active != keyboard_->handBackTo() && !keyboard_->isOurs(active)) return;
    }
    take(Hold::Pointer);
}

void PaletteFocus::pointerLeft() {
    if (hold_ == Hold::Sheet) return;
    // A window that came above the resting pointer (the window manager's switcher, a notice)
    // is no leaving: the palette keeps the keyboard until the pointer leaves its place, or the
    // user chooses another window in that switcher. Handed back now, the keyboard would go to
    // a window while the switcher cycles, and the switch would end there.
    if (pointerOverWindow()) {
        logTransition(QStringLiteral("covered under the pointer"), holdName(hold_));
        coverWatch_.start();
        return;
    }
    handBack();
}

bool PaletteFocus::pointerOverWindow() const {
    return window_ && window_->isVisible() && window_->frameGeometry().contains(QCursor::pos());
}

void PaletteFocus::coverWatched() {
    if (pointerOverWindow()) return;
    coverWatch_.stop();
    if (hold_ != Hold::None) pointerLeft();
}

void PaletteFocus::sheetBegan(bool takesKeyboard) {
    // The sheet is a window of its own that the window manager activates as it maps it.
    if (!takesKeyboard) return;
    ++transitions_;
    hold_ = Hold::Sheet;
}

void PaletteFocus::sheetEnded(bool pointerOverPalette) {
    if (pointerOverPalette) {
        if (hold_ == Hold::Pointer) return;  // the tracking took it when the sheet went
        take(Hold::Pointer);
        return;
    }
    // Handed back even when the sheet itself, not the palette, had the keyboard.
    hold_ = Hold::None;
    handBack();
}

void PaletteFocus::alertPointedAt(QWidget* alert) {
    ++transitions_;
    hold_ = Hold::Sheet;
    if (!alert || !keyboard_->isAvailable()) return;
    if (const auto own = panelhints::ownWindow(alert)) keyboard_->take(*own);
}

void PaletteFocus::closed() { handBack(); }

void PaletteFocus::deactivateApplication() {
    // The keys of the insertion are due: the X focus goes to the user's window at once, and
    // the rest of the hand-back (our input hint, the window manager's request, each a round
    // trip) waits until they are sent, for the next pass of the event loop, unless the
    // keyboard changed hands again meanwhile.
    logTransition(QStringLiteral("hand back for an insertion"), holdName(hold_));
    hold_ = Hold::None;
    takeWhenShown_ = false;
    keyboard_->moveFocusBack();
    const quint64 transition = ++transitions_;
    QTimer::singleShot(0, this, [this, transition] {
        if (transition == transitions_) handBack();
    });
}

void PaletteFocus::otherWindowActivated() {
    logTransition(QStringLiteral("another window activated"), holdName(hold_));
    // The user chose another window: the palette no longer takes the keyboard, and never
    // activates a window the user has left.
    if (hold_ == Hold::None && !takeWhenShown_) return;  // our own hand-back, say
    restingAt_ = QCursor::pos();
    hold_ = Hold::None;
    takeWhenShown_ = false;
    if (window_) window_->setActivating(false);
}

void PaletteFocus::ourWindowActivated(unsigned long window) {
    logTransition(QStringLiteral("our window activated"), holdName(hold_));
    // The palette that does not hold the keyboard was activated all the same (a toolkit
    // activates the window a closed dialog hung from): the keyboard goes back at once.
    if (hold_ != Hold::None || takeWhenShown_ || !window_ || !window_->isVisible()) return;
    if (const auto own = panelhints::ownWindow(window_); own && own->window == window) handBack();
}

// ---------------------------------------------------------------- the X side

void PaletteFocus::take(Hold why) {
    logTransition(QStringLiteral("take"), holdName(why));
    coverWatch_.stop();
    ++transitions_;
    hold_ = why;
    restingAt_.reset();
    if (!window_) return;
    // The input hint first: a window manager gives the focus only to a window that takes it.
    window_->setActivating(true);
    if (!keyboard_->isAvailable()) return;
    const QWindow* handle = window_->windowHandle();
    if (!window_->isVisible() || !handle || !handle->isExposed()) {
        takeWhenShown_ = true;
        keyboard_->willTake();
        return;
    }
    takeWhenShown_ = false;
    if (const auto own = panelhints::ownWindow(window_)) keyboard_->take(*own);
}

void PaletteFocus::takeOnceShown() {
    if (!takeWhenShown_ || hold_ == Hold::None) return;
    take(hold_);
}

void PaletteFocus::handBack() {
    logTransition(QStringLiteral("hand back"), holdName(hold_));
    coverWatch_.stop();
    ++transitions_;
    hold_ = Hold::None;
    takeWhenShown_ = false;
    // The input hint goes off first, so that the window manager does not hand the keyboard
    // straight back to the palette.
    std::optional<ewmh::OwnWindow> own;
    if (window_) {
        window_->setActivating(false);
        own = panelhints::ownWindow(window_);
    }
    keyboard_->handBack(own.value_or(ewmh::OwnWindow{}));
}
