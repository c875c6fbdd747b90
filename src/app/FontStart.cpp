#include "app/FontStart.h"

#include "platform/fonts/FontconfigShortcuts.h"
#include "table/widgets/RbxQtFonts.h"

#include <QFontDatabase>
#include <QList>

#include <malloc.h>

FontStart::FontStart() : thread_([this] { run(); }) {}

FontStart::~FontStart() { stop(); }

void FontStart::run() {
    rbx::initFontconfig();
    for (;;) {
        {
            std::unique_lock lock(mutex_);
            changed_.wait(lock, [this] { return stopped_ || (allowed_ && fills_ > 0); });
            if (stopped_) return;
            --fills_;
        }
        // The cheapest question that makes Qt fill its database: the writing systems of no
        // family.
        (void)QFontDatabase::writingSystems(QString());
        // What the filling kept aside and left goes back to the system.
        rbx::forgetLanguageAnswers();
        malloc_trim(0);
    }
}

void FontStart::firstFamily(const QString& family) { rbx::listOnlyFamily(family); }

void FontStart::everyFace() {
    if (rbx::qt::takeInEveryFace()) fill();
}

void FontStart::fill() {
    {
        std::lock_guard lock(mutex_);
        ++fills_;
    }
    changed_.notify_all();
}

void FontStart::stop() {
    {
        std::lock_guard lock(mutex_);
        stopped_ = true;
    }
    changed_.notify_all();
    if (thread_.joinable()) thread_.join();
}

FontStart::Filling::Filling(FontStart& start) : start_(start) {
    {
        std::lock_guard lock(start_.mutex_);
        start_.allowed_ = true;
    }
    start_.fill();
}

FontStart::Filling::~Filling() { start_.stop(); }
