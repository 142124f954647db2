/*
 * Turns what became of a year-end journal's files into lines of text and puts them before the
 * user. yearFileLine words one file, and both message builders use it. yearFilesWaiting only
 * returns its message, while resumeYearEnd runs the journal and asks the prompter itself. The
 * lines of a message are joined with a carriage return.
 */
#include "ui/archiwizacja/yearfiles.h"

#include "store/dispatchjournal.h"
#include "store/storeerror.h"

#include <QDir>

namespace kalvestra::ui {

using store::YearEndJournal;

namespace {

const QString Interrupted = QStringLiteral("Poprzednia reorganizacja roku została przerwana.");

} // namespace

QString yearFileLine(const YearEndJournal::Resumed &file)
{
    const QString path = QDir::toNativeSeparators(file.file);
    switch (file.outcome) {
    case YearEndJournal::Outcome::Finished:
        return QStringLiteral("Zapisano plik ") + path;
    case YearEndJournal::Outcome::Undone:
        return QStringLiteral("Plik ") + path
            + QStringLiteral(" nie powstał - przerwana reorganizacja nie zmieniła danych.");
    case YearEndJournal::Outcome::Lost:
        return QStringLiteral("Brak pliku ") + path + QStringLiteral(" - kopii roku nie ma już w bazie danych.");
    case YearEndJournal::Outcome::Waiting:
        break;
    }
    // Reached by Waiting: the reason opens the line, so it has to read as a sentence of its own.
    return file.reason + QStringLiteral(" Plik zostanie zapisany przy następnym logowaniu.");
}

Message yearFilesWaiting(const QString &year, const QList<YearEndJournal::Resumed> &waiting)
{
    QStringList lines{QStringLiteral("Rok ") + year
                      + QStringLiteral(" został zamknięty, lecz nie wszystkie pliki kopii rocznej zostały zapisane:")};
    for (const YearEndJournal::Resumed &file : waiting)
        lines << yearFileLine(file);
    return dorventa(lines.join(QLatin1Char('\r')), Buttons::Ok, Icon::Exclamation);
}

void resumeYearEnd(Session &session)
{
    YearEndJournal journal(session.db, session.context.peluser, store::DispatchJournal::thisWorkstation());
    QStringList lines{Interrupted};
    // Decides the icon: outcomes Finished, Lost, Finished give true, false, false, so one file
    // short of Finished is enough for the exclamation.
    bool finished = true;
    try {
        const QList<YearEndJournal::Resumed> resumed = journal.resume();
        // With nothing to resume the prompter is never reached, so an ordinary login shows no
        // message.
        if (resumed.isEmpty())
            return;
        for (const YearEndJournal::Resumed &file : resumed) {
            lines << yearFileLine(file);
            finished = finished && file.outcome == YearEndJournal::Outcome::Finished;
        }
    } catch (const store::StoreError &e) {
        // A store failure becomes the last line, after whatever was gathered before it.
        lines << e.message();
        finished = false;
    }
    session.prompter.ask(
        dorventa(lines.join(QLatin1Char('\r')), Buttons::Ok, finished ? Icon::Information : Icon::Exclamation));
}

} // namespace kalvestra::ui
