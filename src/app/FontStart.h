#pragma once
// fontconfig's configuration and Qt's font database are made on a thread of their own while
// the program starts: both go through every installed face (with 2,000 faces a third of
// the work to the palette's first paint), and the palette needs neither before it makes
// its font list and lays out its first text. fontconfig's start is made once, whichever
// thread asks first; the first use of Qt's font database on the main thread waits, under
// Qt's own lock, for the filling to end.

#include <condition_variable>
#include <mutex>
#include <thread>

class FontStart {
public:
    // Starts the thread, which reads fontconfig's configuration and the installed faces.
    FontStart();
    // Waits for the thread; a filling not begun is left out.
    ~FontStart();
    FontStart(const FontStart&) = delete;
    FontStart& operator=(const FontStart&) = delete;

    // While it lives, Qt's font database is filled on the thread; when it goes, it waits
    // for the filling to end. Made once the application object is, and let go before it.
    class Filling {
    public:
        explicit Filling(FontStart& start);
        ~Filling();
        Filling(const Filling&) = delete;
        Filling& operator=(const Filling&) = delete;

    private:
        FontStart& start_;
    };

private:
    enum class Next { Wait, Fill, Stop };
    void run();
    void finish(Next next);

    std::mutex mutex_;
    std::condition_variable changed_;
    Next next_ = Next::Wait;
    std::thread thread_;
};
