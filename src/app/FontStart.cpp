#include "app/FontStart.h"

#include "platform/fonts/FontconfigShortcuts.h"

#include <QFontDatabase>
#include <QList>
#include <QString>

FontStart::FontStart() : thread_([this] { run(); }) {}

FontStart::~FontStart() { finish(Next::Stop); }

void FontStart::run() {
    rbx::initFontconfig();
    {
        std::unique_lock lock(mutex_);
        changed_.wait(lock, [this] { return next_ != Next::Wait; });
        if (next_ == Next::Stop) return;
    }
    // The cheapest question that makes Qt fill its database: the writing systems of no family.
    (void)QFontDatabase::writingSystems(QString());
}

void FontStart::finish(Next next) {
    {
        std::lock_guard lock(mutex_);
        if (next_ == Next::Wait) next_ = next;
    }
    changed_.notify_all();
    if (thread_.joinable()) thread_.join();
}

FontStart::Filling::Filling(FontStart& start) : start_(start) {
    {
        std::lock_guard lock(start_.mutex_);
        if (start_.next_ == Next::Wait) start_.next_ = Next::Fill;
    }
    start_.changed_.notify_all();
}

FontStart::Filling::~Filling() { start_.finish(Next::Stop); }
