/*
 * Lets the user pick a package through Qt's modal file dialog; the QPointer parent reads null if
 * its window is destroyed first.
 */
#include "ui/wyk_sta/packagedialog.h"

#include <QFileDialog>

namespace kalvestra::ui {

QtPackageDialog::QtPackageDialog(QWidget *window)
    : m_window(window)
{ }

QString QtPackageDialog::choose(const QString &folder)
{
    return QFileDialog::getOpenFileName(m_window, QStringLiteral("Nazwa pliku z danymi"), folder,
                                        QStringLiteral("Pliki do wysyłki (*.pak);;Wszystkie pliki (*)"));
}

} // namespace kalvestra::ui
