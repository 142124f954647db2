#pragma once

#include <QDate>
#include <QPointer>
#include <QString>
#include <optional>

class QWidget;

namespace kalvestra::ui {

// The dialogs of the dispatch window: the calendar of the dispatch date and the save-file dialog
// of the package's name.
class DispatchDialogs
{
public:
    virtual ~DispatchDialogs() = default;

    // The calendar "Data exportu" on `date`; the day the user picked, none when it was closed
    // without one.
    virtual std::optional<QDate> pickDate(const QDate &date) = 0;
    // A save-file dialog starting at `proposed`; the name chosen, empty when cancelled.
    virtual QString chooseFile(const QString &proposed) = 0;
};

// The dialogs through Qt, modal over `window`.
class QtDispatchDialogs : public DispatchDialogs
{
public:
    explicit QtDispatchDialogs(QWidget *window = nullptr);

    std::optional<QDate> pickDate(const QDate &date) override;
    QString chooseFile(const QString &proposed) override;

private:
    QPointer<QWidget> m_window;
};

} // namespace kalvestra::ui
