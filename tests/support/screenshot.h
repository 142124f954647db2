#pragma once

#include <QDir>
#include <QGuiApplication>
#include <QPixmap>
#include <QScreen>
#include <QTest>
#include <QWidget>

namespace kalvestra::test {

// What the user sees of `window`, saved as "<name>.png" in the folder KALVESTRA_SCREENSHOTS
// names (nothing without it), so that a run can be looked at afterwards: the whole screen under
// a real X server, what lies around the window included; the window alone offscreen. A window
// that came on screen a moment ago is painted and given `settle` milliseconds first.
inline void saveScreenshot(QWidget *window, const QString &name, int settle = 300)
{
    const QString folder = qEnvironmentVariable("KALVESTRA_SCREENSHOTS");
    if (folder.isEmpty() || !window)
        return;
    QDir().mkpath(folder);
    if (settle > 0) {
        window->repaint();
        QTest::qWait(settle);
    }
    const QPixmap picture
        = QGuiApplication::platformName() == u"xcb" ? window->screen()->grabWindow(0) : window->grab();
    picture.save(QDir(folder).filePath(name + QStringLiteral(".png")));
}

} // namespace kalvestra::test
