// The peer of startup_bench: a bare Qt Widgets program that shows one small window with a label,
// two line edits and a button, and prints the time from its launch to the window exposed.
//
//   KALVESTRA_BENCH_LAUNCH_NS=$(date +%s%N) bare_qt_bench

#include "launchclock.h"

#include <QApplication>
#include <QFormLayout>
#include <QLineEdit>
#include <QPushButton>
#include <cstdio>

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    QWidget window;
    auto *form = new QFormLayout(&window);
    form->addRow(QStringLiteral("Użytkownik"), new QLineEdit);
    form->addRow(QStringLiteral("Hasło"), new QLineEdit);
    form->addRow(new QPushButton(QStringLiteral("OK")));
    window.show();
    if (!kalvestra::bench::waitForExposedWindow())
        return 1;
    std::printf("launch to window exposed: %.1f ms\n", kalvestra::bench::millisecondsSinceLaunch());
    return 0;
}
