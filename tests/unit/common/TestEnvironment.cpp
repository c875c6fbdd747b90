#include "common/TestEnvironment.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>

#include <memory>

namespace rbxtest {

namespace {
// Removed with everything in it when the test process ends.
std::unique_ptr<QTemporaryDir>& home() { static std::unique_ptr<QTemporaryDir> d; return d; }
}

void setUpPrivateHome() {
    if (home()) return;
    home() = std::make_unique<QTemporaryDir>(QDir::tempPath() + QStringLiteral("/runebox-test-XXXXXX"));
    const QString h = home()->path();
    QDir().mkpath(h + QStringLiteral("/config"));
    QDir().mkpath(h + QStringLiteral("/data"));
    QDir().mkpath(h + QStringLiteral("/cache"));
    QDir().mkpath(h + QStringLiteral("/runtime"));
    QFile::setPermissions(h + QStringLiteral("/runtime"),
                          QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    qputenv("HOME", h.toUtf8());
    qputenv("XDG_CONFIG_HOME", (h + QStringLiteral("/config")).toUtf8());
    qputenv("XDG_DATA_HOME", (h + QStringLiteral("/data")).toUtf8());
    qputenv("XDG_CACHE_HOME", (h + QStringLiteral("/cache")).toUtf8());
    qputenv("XDG_RUNTIME_DIR", (h + QStringLiteral("/runtime")).toUtf8());
    qputenv("XDG_CONFIG_DIRS", (h + QStringLiteral("/etc-xdg")).toUtf8());
    if (qEnvironmentVariableIsEmpty("RUNEBOX_RESOURCES"))
        qputenv("RUNEBOX_RESOURCES", RUNEBOX_SOURCE_RESOURCES);
}

QString privateHome() { return home() ? home()->path() : QString(); }

QString testData(const QString& relative) {
    return QStringLiteral(RUNEBOX_TEST_DATA) + QLatin1Char('/') + relative;
}

bool waitFor(const std::function<bool()>& done, int timeoutMs) {
    QDeadlineTimer deadline(timeoutMs);
    while (!done()) {
        if (deadline.hasExpired()) return done();
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        QThread::msleep(2);
    }
    return true;
}

void spinEventLoop(int ms) {
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < ms) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        QThread::msleep(2);
    }
}

ProgramRun runProgram(const QString& program, const QStringList& args, Channels channels, int timeoutMs) {
    QProcess p;
    if (channels == Channels::Merged) p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(program, args);
    ProgramRun r;
    if (!p.waitForFinished(timeoutMs)) {
        p.kill();
        p.waitForFinished();
    } else if (p.exitStatus() == QProcess::NormalExit) {
        r.code = p.exitCode();
    }
    r.out = QString::fromUtf8(p.readAllStandardOutput());
    // Merged, the errors are in the output already (and Qt warns at each read of them).
    if (channels != Channels::Merged) r.err = QString::fromUtf8(p.readAllStandardError());
    return r;
}

qint64 residentKiBOfMappedFiles(qint64 pid, const std::function<bool(const QByteArray& path)>& wanted) {
    QFile smaps(pid > 0 ? QStringLiteral("/proc/%1/smaps").arg(pid) : QStringLiteral("/proc/self/smaps"));
    if (!smaps.open(QIODevice::ReadOnly)) return -1;
    qint64 kib = -1;
    bool inFile = false;
    for (const QByteArray& line : smaps.readAll().split('\n')) {
        const QList<QByteArray> fields = line.simplified().split(' ');
        if (fields.size() >= 5 && fields[0].contains('-') && !fields[0].endsWith(':')) {
            inFile = fields.size() >= 6 && wanted(fields[5]);
            if (inFile && kib < 0) kib = 0;
        } else if (inFile && fields.size() >= 2 && fields[0] == "Rss:") {
            kib += fields[1].toLongLong();
        }
    }
    return kib;
}

} // namespace rbxtest
