/*
 * Fills the main window with a background picture and lets its painting wait for another window.
 * setBackground() keeps the picture unscaled, and showScaled() scales from that copy at every
 * resize, so repeated resizing does not blur it. After paintAfter(), the event filter or the
 * destroyed signal, whichever comes first, leads to resumePainting().
 */
#include "mainwindow.h"

#include "core/caption.h"
#include "core/searchpath.h"

#include <QLabel>
#include <QWindow>

namespace kalvestra::app {

MainWindow::MainWindow(const Context &context)
    : m_context(context)
    , m_picture(new QLabel(this))
{
    setObjectName(QStringLiteral("mainWindow"));
    setWindowTitle(startupCaption());
    m_picture->setObjectName(QStringLiteral("background"));
    m_picture->setAlignment(Qt::AlignCenter);
    // Without this the label's minimum size would follow its pixmap, and the window could not be
    // made smaller than the picture last shown.
    m_picture->setMinimumSize(1, 1);
    m_picture->setStyleSheet(QStringLiteral("background-color: rgb(24, 48, 88);"));
    setCentralWidget(m_picture);
}

void MainWindow::setBackground(const QString &pictureName)
{
    m_background = pictureName;
    const QString installed = findOnSearchPath(m_context, pictureName);
    m_pixmap = QPixmap(installed.isEmpty() ? QStringLiteral(":/graphics/") + pictureName : installed);
    showScaled();
}

void MainWindow::paintAfter(QWindow *first)
{
    first->installEventFilter(this);
    m_firstGone = connect(first, &QObject::destroyed, this, &MainWindow::resumePainting);
}

bool MainWindow::eventFilter(QObject *watched, QEvent *event)
{
    // An Expose event also arrives when a window stops being visible, hence the isExposed() check.
    // The cast holds because paintAfter() installs this filter on a QWindow.
    const bool shown = event->type() == QEvent::Expose && static_cast<QWindow *>(watched)->isExposed();
    if (shown || event->type() == QEvent::Hide) {
        watched->removeEventFilter(this);
        resumePainting();
    }
    return QMainWindow::eventFilter(watched, event);
}

void MainWindow::resumePainting()
{
    // Once painting has resumed, the later destruction of that window must not switch updates on
    // again.
    disconnect(m_firstGone);
    setUpdatesEnabled(true);
}

void MainWindow::resizeEvent(QResizeEvent *event)
{
    QMainWindow::resizeEvent(event);
    showScaled();
}

void MainWindow::showScaled()
{
    if (m_pixmap.isNull()) {
        m_picture->clear();
        return;
    }
    // Covers the whole label and lets the excess be cut off: a 1600x1200 picture in a 1000x500
    // label becomes 1000x750, centred, losing 125 pixels at the top and at the bottom.
    m_picture->setPixmap(m_pixmap.scaled(m_picture->size(), Qt::KeepAspectRatioByExpanding, Qt::SmoothTransformation));
}

} // namespace kalvestra::app
