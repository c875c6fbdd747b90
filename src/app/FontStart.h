#pragma once
// fontconfig's configuration and Qt's font database are made on a thread of their own while
// the program starts: both go through every installed face (with 2,000 faces a third of
// the work to the palette's first paint), and the palette needs neither before it makes
// its font list and lays out its first text. Qt's font database holds the faces of the
// program's own family alone until the palette has shown; then it takes in every face,
// filled on the thread. fontconfig's start is made once, whichever thread asks first; a
// use of Qt's font database on the main thread waits, under Qt's own lock, for a filling
// under way to end.

#include <QString>

#include <condition_variable>
#include <mutex>
#include <thread>

class FontStart {
public:
    // Starts the thread, which reads fontconfig's configuration and the installed faces.
    FontStart();
    // Waits for the thread; fillings not begun are left out.
    ~FontStart();
    FontStart(const FontStart&) = delete;
    FontStart& operator=(const FontStart&) = delete;

    // Qt's font database is filled with the faces of this family alone (the family the
    // program's text is laid out in) until everyFace(); an empty family leaves every face
    // in. Called before Qt's fonts are first used.
    void firstFamily(const QString& family);
    // Qt's font database takes in every installed face, filled on the thread. Later calls
    // do nothing.
    void everyFace();

    // While it lives, Qt's font database is filled on the thread (at once, and after
    // everyFace()); when it goes, it waits for a filling under way to end. Made once the
    // application object is, and let go before it.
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
    void run();
    void fill();
    void stop();

    std::mutex mutex_;
    std::condition_variable changed_;
    bool allowed_ = false;  // a Filling lives
    int fills_ = 0;         // fillings asked for and not begun
    bool stopped_ = false;
    std::thread thread_;
};
