#pragma once

#include "core/context.h"

#include <QMainWindow>
#include <QPixmap>

class QLabel;
class QWindow;

namespace kalvestra::app {

// The main window: the menu bar and a background picture that fills it.
class MainWindow : public QMainWindow
{
    Q_OBJECT

public:
    explicit MainWindow(const Context &context);

    // Shows a picture ("statek.jpg", "winieta.bmp") found on the search path, or the program's
    // own picture of that name.
    void setBackground(const QString &pictureName);
    QString background() const { return m_background; }

    // Painting held by the caller (setUpdatesEnabled(false) before the window is shown) resumes
    // once `first` is exposed on the screen, hidden or gone: a whole screen of background takes
    // longer to paint than the window the user waits for in front of it.
    void paintAfter(QWindow *first);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void showScaled();
    void resumePainting();

    const Context &m_context;
    QLabel *m_picture;
    QPixmap m_pixmap;
    QString m_background;
    QMetaObject::Connection m_firstGone;
};

} // namespace kalvestra::app
