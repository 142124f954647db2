#pragma once

#include "core/context.h"

#include <QMainWindow>
#include <QPixmap>

class QLabel;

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

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void showScaled();

    const Context &m_context;
    QLabel *m_picture;
    QPixmap m_pixmap;
    QString m_background;
};

} // namespace kalvestra::app
