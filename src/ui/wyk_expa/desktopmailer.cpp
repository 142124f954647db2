#include "ui/wyk_expa/mailer.h"

#include <QDesktopServices>
#include <QStandardPaths>

namespace kalvestra::ui {

// The desktop's handler is QtGui's, so this one constructor lives with the windows.
DesktopMailer::DesktopMailer()
    : DesktopMailer(QStandardPaths::findExecutable(QStringLiteral("xdg-email")),
                    QStandardPaths::findExecutable(QStringLiteral("xdg-mime")), &QDesktopServices::openUrl)
{ }

} // namespace kalvestra::ui
