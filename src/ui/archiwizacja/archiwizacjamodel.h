#pragma once

#include "ui/base/windowmodel.h"

#include <QObject>
#include <chrono>

namespace kalvestra::ui {

// The year-end window: the archive that closes the calendar year, and the reorganisation that
// empties the report tables and moves the installation to January of the next year. It needs
// every other user logged out and every other workstation out of the data; once it has them, the
// year's data change in one transaction, so that the database holds the old year whole or the
// new one whole, and the year copies' files follow the commit or the next login.
//
// Fields in tab order: the buttons "Archiwum" ("Archiwum zamykające rok kalendarzowy") and
// "Wyjscie" ("Wyjście").
class archiwizacjaModel : public WindowModel
{
    Q_OBJECT

public:
    // How long the exclusive use of every table is waited for.
    static constexpr std::chrono::milliseconds LockRetry = std::chrono::seconds(1);

    explicit archiwizacjaModel(Session &session, QObject *parent = nullptr);

    static QString caption() { return QStringLiteral("DORVENTA - Archiwizacja Danych "); }

    void open();
    // "Archiwum zamykające rok kalendarzowy": the question, and on Yes the reorganisation.
    void archiwum();
    void wyjscie();

Q_SIGNALS:
    // The progress of the reorganisation in per cent, or -1 when the indicator is hidden.
    void progressChanged(int percent);

private:
    // The steps of the reorganisation in order, each told once done: the indicator moves with them.
    enum class Done { Nothing, Archived, Staged, Committed, Reindexed };
    void reached(Done step);
    // Within the step after `from`: `done` of its `total` parts.
    void within(Done from, int done, int total);
    // The indicator at `percent`, told only when it moves.
    void show(int percent);
    // False, with the message, while another user is logged in.
    bool othersLoggedOut();
    void reorganise();

    int m_percent = -1;
};

} // namespace kalvestra::ui
