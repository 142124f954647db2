/*
 * Runs the year-end from the button to the new year. archiwum() asks, and on Yes reorganise()
 * checks for data and other users, takes the exclusive lock, archives, reorganises and reindexes,
 * in that order. The archive has to be complete before the tables are emptied, and an exception
 * from it ends the run with the data unchanged. Progress from these steps comes through reached()
 * and within() to show(), which alone touches `m_percent` and emits the signal.
 */
#include "ui/archiwizacja/archiwizacjamodel.h"

#include "store/logins.h"
#include "store/reindex.h"
#include "store/yearend.h"
#include "ui/archiwizacja/archiwizacjanames.h"
#include "ui/archiwizacja/yearfiles.h"

#include <QDir>
#include <QFileInfo>
#include <QScopeGuard>

namespace kalvestra::ui {

using namespace names::archiwizacja;

archiwizacjaModel::archiwizacjaModel(Session &session, QObject *parent)
    : WindowModel(session, parent)
{
    m_form.addField({.name = Archiwum, .clicked = [this] { archiwum(); }});
    m_form.addField({.name = Wyjscie, .cancels = true, .clicked = [this] { wyjscie(); }});
}

void archiwizacjaModel::open()
{
    m_form.start();
}

void archiwizacjaModel::archiwum()
{
    // Used only to name the folder for the question, from the year of the session; reorganise()
    // makes its own object and reads the year to close from the reports.
    const store::YearEnd yearEnd(m_session.installation, m_session.db, m_session.context.peluser);
    const QString folder = QDir::toNativeSeparators(yearEnd.archiveFolder(m_session.context.pelrok));
    const QString question
        = QStringLiteral("UWAGA !!! REORGANIZACJA ROKU. Wykonuje się ją tylko raz, po wprowadzeniu wszystkich "
                         "formularzy ewidencyjnych dotyczących danego roku. ")
        + QStringLiteral("W wyniku reorganizacji zostanie utworzona kopia zapasowa bazy danych pod katalogiem ")
        + folder + QStringLiteral(" oraz powstanie nowa, pusta baza w celu rozpoczęcia pracy w styczniu ")
        + QStringLiteral("NOWEGO ROKU. Nie będzie można wprowadzać formularzy za poprzedni rok!!!    Czy chcesz "
                         "kontynuować ?");
    if (m_session.prompter.ask(dorventa(question, Buttons::YesNo)) == Answer::Yes)
        reorganise();
}

bool archiwizacjaModel::othersLoggedOut()
{
    // A user logged in elsewhere holds no table while no window is open, yet the main window
    // would go on in the closed year over the emptied tables.
    const QStringList others = store::usersLoggedInElsewhere(m_session.db, m_session.locks, m_session.context.peluser);
    if (others.isEmpty())
        return true;
    m_session.prompter.ask(
        dorventa(QStringLiteral("Proszę spróbować później, po wylogowaniu pozostałych użytkowników.\r")
                     + QStringLiteral("Zalogowani użytkownicy: ") + others.join(QStringLiteral(", ")),
                 Buttons::Ok, Icon::Stop));
    return false;
}

void archiwizacjaModel::reorganise()
{
    store::YearEnd yearEnd(m_session.installation, m_session.db, m_session.context.peluser);
    // No year means no live report, or a first one with a blank year. It ends here, before the
    // lock and the archive.
    const std::optional<QString> year = yearEnd.closingYear();
    if (!year) {
        m_session.prompter.ask(dorventa(QStringLiteral("Archiwizacja niemożliwa. Zbiór jest pusty!!!")));
        return;
    }
    if (!othersLoggedOut())
        return;
    const BusyScope busy(m_session.prompter);
    // Every other workstation out before anything is archived or changed, until the end.
    const store::GroupLock exclusive = m_session.locks.acquire(store::TableGroup::Wszystkie, store::LockMode::Exclusive,
                                                               LockRetry, store::LockRefusal::YearEnd);

    m_session.prompter.notify(QStringLiteral("Proszę czekać trwa tworzenie archiwum rocznego na dzień 31.12.") + *year,
                              0);
    // The indicator goes with the work, done or failed.
    const auto hidden = qScopeGuard([this] { show(-1); });
    reached(Done::Nothing);
    const QString folder = yearEnd.archive(*year, [this](int done, int total) { within(Done::Nothing, done, total); });
    reached(Done::Archived);
    m_session.prompter.ask(plainMessage(QStringLiteral("Powstało archiwum ") + QDir::toNativeSeparators(folder)));

    // Has to be set before reorganise() is called, which hands the hook on to the journal. The
    // indicator then stands at 50 once the work files are written and at 75 after the commit.
    yearEnd.setStepHook([this](store::YearEndJournal::Step step) {
        reached(step == store::YearEndJournal::Step::Staged ? Done::Staged : Done::Committed);
    });
    // The ship register and the copies' files follow the copies within the step: a part of their own.
    const store::YearEnd::Reorganisation done
        = yearEnd.reorganise(*year, [this](int copied, int copies) { within(Done::Archived, copied, copies + 1); });
    // The year is closed: whatever follows, the session works in the new one.
    Context &context = m_session.context;
    // The same year and month that reorganise() has just put into `konfigur`, so session and
    // database agree: closing 2025 gives "2026" and "01". The conversion needs no check, as
    // archive() has already refused anything but a four-digit year.
    context.pelrok = QString::number(year->toInt() + 1);
    context.pelmies = QStringLiteral("01");

    m_session.prompter.notify(QStringLiteral("Proszę czekać!!! Aktualizacja bazy"), 0);
    // A failed reindex does not bring the old year back, since the commit is done and the context
    // has moved on. The caption is therefore refreshed on this path too before the exception goes
    // further.
    try {
        store::reindex(m_session.db, [this](int rebuilt, int steps) { within(Done::Committed, rebuilt, steps); });
        reached(Done::Reindexed);
    } catch (...) {
        m_session.refreshCaption();
        throw;
    }
    m_session.refreshCaption();
    m_session.prompter.ask(
        dorventa(QStringLiteral("Można wprowadzać formularze za STYCZEŃ. Zbiory zostały przygotowane!!!")));
    // Files still waiting do not undo the closing, so they are reported last, after the message
    // that the new year is open.
    if (!done.waiting.isEmpty())
        m_session.prompter.ask(yearFilesWaiting(*year, done.waiting));
}

// Relies on the order of Done, from Nothing as 0 to Reindexed as 4: each step is worth 25, so
// Staged shows 50. A step added to the enum must stand in its place in the sequence and before
// Reindexed.
void archiwizacjaModel::reached(Done step)
{
    show(100 * int(step) / int(Done::Reindexed));
}

// Adds the finished share of one step to where `from` stands. With four year copies counted as
// five parts, the fourth gives 25 + 400 / 20 = 45, and the last 5 are left for the ship register
// and the files.
void archiwizacjaModel::within(Done from, int done, int total)
{
    const int steps = int(Done::Reindexed);
    show(100 * int(from) / steps + 100 * done / (total * steps));
}

// Integer division often yields the same figure for neighbouring parts, and those repeats emit
// nothing. The initial -1 means hidden, so hiding twice is silent as well.
void archiwizacjaModel::show(int percent)
{
    if (percent == m_percent)
        return;
    m_percent = percent;
    Q_EMIT progressChanged(percent);
}

void archiwizacjaModel::wyjscie()
{
    m_session.context.returnToProgramFolder();
    m_form.close(true);
}

} // namespace kalvestra::ui
