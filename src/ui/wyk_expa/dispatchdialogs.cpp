/*
 * Asks the user for a dispatch date or a package file name in modal dialogs and hands back the
 * choice, or an empty result when there was none.
 */
#include "ui/wyk_expa/dispatchdialogs.h"

#include <QCalendarWidget>
#include <QDialog>
#include <QFileDialog>
#include <QVBoxLayout>

namespace kalvestra::ui {

QtDispatchDialogs::QtDispatchDialogs(QWidget *window)
    : m_window(window)
{ }

std::optional<QDate> QtDispatchDialogs::pickDate(const QDate &date)
{
    QDialog dialog(m_window);
    dialog.setObjectName(QStringLiteral("kalendarz"));
    dialog.setWindowTitle(QStringLiteral("Data exportu"));
    auto *calendar = new QCalendarWidget(&dialog);
    calendar->setObjectName(QStringLiteral("kalendarz_data"));
    calendar->setGridVisible(true);
    // An invalid date leaves the calendar on the day it selects by itself, today.
    if (date.isValid())
        calendar->setSelectedDate(date);
    auto *layout = new QVBoxLayout(&dialog);
    layout->addWidget(calendar);

    // A click on a day, or Enter on it, picks it and closes the calendar.
    std::optional<QDate> picked;
    // Captures `picked` and `dialog` by reference, which holds because exec() below returns before
    // either goes out of scope.
    const auto pick = [&](QDate day) {
        picked = day;
        dialog.accept();
    };
    QObject::connect(calendar, &QCalendarWidget::clicked, &dialog, pick);
    QObject::connect(calendar, &QCalendarWidget::activated, &dialog, pick);
    // The result code is not needed: a calendar closed without a day leaves `picked` empty.
    dialog.exec();
    return picked;
}

QString QtDispatchDialogs::chooseFile(const QString &proposed)
{
    // Files are overwritten without a question, as everywhere in the program.
    return QFileDialog::getSaveFileName(m_window, QStringLiteral("Nazwa archiwum do wysłania"), proposed,
                                        QStringLiteral("Archiwa wysyłki (*.pak);;Wszystkie pliki (*)"), nullptr,
                                        QFileDialog::DontConfirmOverwrite);
}

} // namespace kalvestra::ui
