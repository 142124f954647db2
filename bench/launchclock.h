#pragma once

// The clock of the start-up benchmarks: the time from the launch of the process, which the
// caller writes into KALVESTRA_BENCH_LAUNCH_NS (the wall clock in ns, as `date +%s%N` prints it),
// to its first window exposed on the screen.

#include <QApplication>
#include <QDeadlineTimer>
#include <QWidget>
#include <QWindow>
#include <chrono>

namespace kalvestra::bench {

// Milliseconds since the launch, or -1 when the caller did not give it.
inline double millisecondsSinceLaunch()
{
    bool given = false;
    const qint64 launch = qgetenv("KALVESTRA_BENCH_LAUNCH_NS").toLongLong(&given);
    if (!given)
        return -1;
    const auto now
        = std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::system_clock::now().time_since_epoch());
    return double(now.count() - launch) / 1e6;
}

// Runs the event loop until one of the application's visible windows of the class named (any
// widget by default) is exposed; false after ten seconds without one.
inline bool waitForExposedWindow(const char *className = "QWidget")
{
    const QDeadlineTimer deadline(10000);
    while (!deadline.hasExpired()) {
        for (QWidget *w : QApplication::topLevelWidgets())
            if (w->inherits(className) && w->isVisible() && w->windowHandle() && w->windowHandle()->isExposed())
                return true;
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 10);
    }
    return false;
}

} // namespace kalvestra::bench
