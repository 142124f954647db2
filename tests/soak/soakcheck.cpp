// Checks what driver processes left behind: reads their logs and the installation's database and
// reports every fault it finds; exit code 0 when there is none, 1 otherwise.
//   kalvestra_soakcheck [--crash | --shared [--killed] [--restarts]] --program-folder DIR LOG...
// Faults: a report number twice in one port (also as the database's unique key compares them:
// blanks and letter case aside), a report some log saved that is missing or lacks a child row,
// a child row without its report, a refusal or login refusal that is none of the program's own
// messages, an error, a package listed that is not there, an operation begun and not ended, a
// line no driver writes, a dispatch resumed at a login where none was interrupted.
// With --crash one driver was killed: its last operation may be unfinished and must be whole or
// absent, the database must pass the engine's integrity check, and nothing else may differ from
// what the logs left: no report beyond the logged ones, the deletion-marked rows and the sent
// marks as the logs left them, no file in the package folder but the logged packages. The log of
// the killed user's next login comes last: what it finished of a dispatch counts.
// With --shared the drivers worked on each other's reports of one port (driver --shared): their
// logs, each line with its time, are taken as a whole in the order of those times (a number the
// control freed may be given again), and the database and every package logged must also show
// that no write was lost or made behind a refusal:
//  - no two successful edits of a report read the same version (the second would have written
//    over the first unseen), and the stored ship's name is that of the edit that read the
//    highest version; a report no edit changed bears no edit's name (a correction: the name of
//    the report it corrects);
//  - a deletion logged done left the report deleted; every report in the database was logged
//    saved or corrected; a report has at most one live correction, and `il_kor` says whether;
//  - every live report marked sent is listed by some package, and every report a package lists
//    is in that package's copy of `statki` with the ship's name it has there and in the
//    database now (a sent report no longer changes).
// With --killed some of the shared drivers were killed and started again: an operation a log
// begun and did not end is whole or absent, taken as logged where the database shows it done.
// With --restarts the database server was restarted meanwhile: an operation may be refused
// with the program's message of a lost or unopened connection.
// At the end one line of figures: the operations per kind, the saves per second, the 99th
// percentile of a save's time, the refusals per reason and the faults found.
#include "core/error.h"
#include "formats/dbf/reader.h"
#include "formats/package/package.h"
#include "store/database.h"
#include "store/installation.h"
#include "store/table.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTextStream>
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <limits>
#include <map>
#include <optional>
#include <set>
#include <utility>

using namespace kalvestra;

namespace {

// The messages with which the program refuses an operation of the drivers, as patterns of the
// whole text (carriage returns shown as '|'), each with the reason the figures count it under.
struct Refusal
{
    QRegularExpression pattern;
    QString reason;
};

const QList<Refusal> &programRefusals()
{
    static const QList<Refusal> all = [] {
        QList<Refusal> list;
        for (const auto &[pattern, reason] : std::initializer_list<std::pair<const char *, const char *>>{
                 // the control: other workstations keep the report tables
                 {"Proszę spróbować później, po wylogowaniu pozostałych użytkowników\\.", "tabele w użyciu"},
                 // a table in use, the retries given up
                 {"Zbiór w użyciu.*", "zbiór w użyciu"},
                 // the register or the store: the report sent, corrected or deleted meanwhile
                 {"Formularz został już wysłany\\.\\|W celu wprowadzenia zmian należy wybrać opcję KOREKTA !!!",
                  "wysłany"},
                 {"Formularz nie został jeszcze wysłany\\.\\|W celu wprowadzenia zmian wystarczy wybrać opcję "
                  "EDYCJA !!!",
                  "niewysłany"},
                 {"Formularz posiada już korektę\\.\\|Numer formularza korygującego - \\S+ !!!", "ma korektę"},
                 {"Nie można usunąć formularza: \\S+ został JUŻ WYSŁANY", "wysłany"},
                 {"Formularz: \\S+ już wcześniej został SKASOWANY", "usunięty"},
                 {"Formularz został usunięty !!! Nie podlega edycji", "usunięty"},
                 {"Formularz został usunięty !!! Nie można go korygować", "usunięty"},
                 // the store: the report rewritten on another workstation since the editor read it
                 {"Formularz nr \\S+ został w międzyczasie zmieniony na innym stanowisku\\.\\|Zmiany nie zostały "
                  "zapisane; proszę otworzyć formularz ponownie\\.",
                  "zmieniony w międzyczasie"},
                 {"Rok \\d+ został zamknięty na innym stanowisku\\.\\|Formularz nie może być zapisany; proszę "
                  "zakończyć program i uruchomić go ponownie\\.",
                  "rok zamknięty"},
                 // the store: a conflict with other workstations still there after its retries, as
                 // the error handler tells it
                 {"Operacja nie powiodła się: te same dane zmieniało w tym samym czasie inne stanowisko\\. Proszę "
                  "ją powtórzyć\\.\\|Szczegóły: .*",
                  "konflikt, do powtórzenia"},
                 // the dispatch with nothing of the agent's left to send
                 {"Nie masz danych do wysyłki", "brak danych do wysyłki"},
             })
            list << Refusal{QRegularExpression(QRegularExpression::anchoredPattern(QString::fromUtf8(pattern))),
                            QString::fromUtf8(reason)};
        return list;
    }();
    return all;
}

// The reason of a refusal of the program's; empty for any other text.
QString refusalReason(const QString &text)
{
    for (const Refusal &refusal : programRefusals())
        if (refusal.pattern.match(text).hasMatch())
            return refusal.reason;
    return {};
}

// What the program tells of a database server that went away while the drivers worked (restarted
// on purpose), until the connection is opened again.
const QList<QRegularExpression> &serverGone()
{
    static const QList<QRegularExpression> all{
        QRegularExpression(QStringLiteral("^Połączenie z serwerem bazy danych zostało przerwane.*")),
        QRegularExpression(
            QStringLiteral("^Nie można otworzyć bazy danych: brak połączenia z serwerem bazy danych\\..*"))};
    return all;
}

bool serverIsGone(const QString &text)
{
    return std::any_of(serverGone().begin(), serverGone().end(),
                       [&](const QRegularExpression &pattern) { return pattern.match(text).hasMatch(); });
}

// What the driver says when the register no longer lists the report it picked: another
// workstation deleted it in between, which only a driver on shared reports meets.
const QRegularExpression NotListed(QStringLiteral("^report \\S+ not listed$"));

// Counts of one report's child rows, one per table. The order is that of the three numbers in a
// "saved" or "start save" line, so "saved P N 2 1 0" means two rows of pasazero, one of balasty
// and none of przewozy.
struct Children
{
    qint64 pasazero = 0;
    qint64 balasty = 0;
    qint64 przewozy = 0;
    bool operator==(const Children &) const = default;
};

QString describe(const Children &c)
{
    return QStringLiteral("%1 %2 %3").arg(c.pasazero).arg(c.balasty).arg(c.przewozy);
}

using Key = std::pair<QString, QString>; // port, number

// "w.log:4: " -> "w.log:4", to name a line within a sentence.
QString place(const QString &where)
{
    return where.endsWith(QLatin1String(": ")) ? where.chopped(2) : where;
}

// Both sides of a comparison must pass through here before they become a Key: " ab1 " and "AB1"
// then give the same key. Blanks inside the text are kept.
QString uniqueForm(const QString &text)
{
    return text.trimmed().toUpper();
}

// The deletion-marked rows of the report tables, in this order.
const std::array<QStringView, 4> ReportTables{u"statki", u"pasazero", u"balasty", u"przewozy"};
using Marked = std::array<qint64, 4>;

// Adds what one edit or deletion leaves behind. For a report with the child rows 2 1 0, a tally of
// 0 0 0 0 becomes 0 2 1 0 after an edit (reports = 0, the report's own row is not marked) and 1 2
// 1 0 after a deletion (reports = 1).
Marked plus(Marked marked, const Children &children, qint64 reports)
{
    marked[0] += reports;
    marked[1] += children.pasazero;
    marked[2] += children.balasty;
    marked[3] += children.przewozy;
    return marked;
}

QString describe(const Marked &m)
{
    return QStringLiteral("%1 %2 %3 %4").arg(m[0]).arg(m[1]).arg(m[2]).arg(m[3]);
}

// The operation a log began last and did not end.
struct InFlight
{
    QString op;
    QStringList args;
    QString where;
    qint64 at = 0; // the time of its start line, in shared logs
};

// A successful edit of shared reports as its log tells it.
struct LoggedEdit
{
    QString number;
    qint64 version = 0; // of the row as the editor read it
    QString name; // the ship's name written
    // The "file:line: " prefix of the "start" line, so that a fault found much later still points
    // to where the operation began.
    QString where;
};

// What one line of shared work did, at the time the line was said.
struct SharedEvent
{
    enum class Kind { Saved, Corrected, Deleted, Edited };
    qint64 at = 0; // microseconds since the epoch
    Kind kind = Kind::Saved;
    QString number = {}; // saved, deleted, edited; the corrected one
    QString result = {}; // the correcting report's number
    Children children = {}; // saved
    LoggedEdit edit = {};
    QString where = {};
};

// What a package carries of the reports: its copy of `statki` and its dispatch list.
struct PackageContent
{
    std::map<Key, QString> copied; // live rows of the copy: the ship's name
    std::vector<std::pair<Key, QString>> listed; // `wyk_exp`: the ship's name
};

// What the database holds of the reports, as the check after a kill compares it.
struct Found
{
    // The default values also stand for a report that the database does not hold: not live, no
    // correction, no child rows.
    struct Report
    {
        bool live = false;
        qint64 il_kor = 0;
        QString nr_forkor;
        Children children;
    };
    // Holds the deletion-marked reports too; a check that needs a live one must look at
    // Report::live.
    std::map<Key, Report> reports;
    Marked marked{};
    std::set<Key> sent; // live reports with the sent mark
};

class Checker
{
public:
    Checker(bool crash, bool shared, bool killed, bool restarts)
        : m_crash(crash)
        , m_shared(shared)
        , m_killed(killed)
        , m_restarts(restarts)
    { }

    // Prints at once and also records the text, since ok() and with it the exit code depend on the
    // list.
    void fault(const QString &text)
    {
        m_faults << text;
        std::printf("BŁĄD: %s\n", text.toUtf8().constData());
    }
    bool ok() const { return m_faults.isEmpty(); }

    void readLog(const QString &path)
    {
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly | QIODevice::Text)) {
            fault(QStringLiteral("%1: cannot be read").arg(path));
            return;
        }
        const QString name = QFileInfo(path).fileName();
        QTextStream in(&file);
        in.setEncoding(QStringConverter::Utf8);
        int lineNumber = 0;
        QString port = m_port; // a log without a save of its own works on the port of the logs before it
        qint64 saves = 0;
        qint64 elapsedMs = 0;
        while (!in.atEnd()) {
            const QString line = in.readLine();
            ++lineNumber;
            const QString where = QStringLiteral("%1:%2: ").arg(name).arg(lineNumber);
            if (!m_shared) {
                readLine(line, where, port, saves, elapsedMs);
                continue;
            }
            static const QRegularExpression stamped(QStringLiteral("^(\\d+) (.*)$"));
            const QRegularExpressionMatch m = stamped.match(line);
            if (!m.hasMatch()) {
                fault(where + QStringLiteral("no time: ") + line);
                continue;
            }
            m_lineTime = m.captured(1).toLongLong();
            readLine(m.captured(2), where, port, saves, elapsedMs);
        }
        if (m_pending) {
            if (m_shared && m_killed)
                m_killedOps.push_back(*m_pending);
            else if (m_crash && !m_inFlight)
                m_inFlight = m_pending;
            else
                fault(m_pending->where + QStringLiteral("%1 not ended").arg(m_pending->op));
            m_pending.reset();
        }
        m_saves += saves;
        m_longestMs = std::max(m_longestMs, elapsedMs);
        if (elapsedMs > 0)
            m_rates << QStringLiteral("%1: %2 zapisów w %3 s, %4 zapisów/s")
                           .arg(name)
                           .arg(saves)
                           .arg(elapsedMs / 1000.0, 0, 'f', 1)
                           .arg(saves * 1000.0 / elapsedMs, 0, 'f', 1);
    }

    // Compares the database with the model after all logs are read, with or without a kill. The
    // state around the interrupted operation is judged further in checkCrash.
    void checkDatabase(store::Database &db)
    {
        std::map<Key, int> numbers;
        std::set<Key> live;
        // Deletion-marked reports are read as well, so a number used again after a deletion is
        // found as a duplicate.
        for (const store::Record &row : store::Table(db, u"statki").select(store::Query().withDeleted())) {
            const Key key{uniqueForm(row.text(u"kod_portu")), uniqueForm(row.text(u"nr_form"))};
            // Comparing with 2 exactly reports a number once, even if three or more rows share it.
            if (++numbers[key] == 2)
                fault(QStringLiteral("report %1 %2 is there more than once").arg(key.first, key.second));
            if (!row.isDeleted())
                live.insert(key);
        }
        m_reportsInDatabase = qint64(numbers.size());

        std::map<Key, Children> children;
        // Counts a table's rows into the member given, per report. A row whose report is missing
        // or only deletion-marked is a fault, because deleting a report must take its child rows
        // along.
        const auto countChildren = [&](QStringView table, qint64 Children::*member) {
            for (const store::Record &row : store::Table(db, table).select()) {
                const Key key{uniqueForm(row.text(u"kod_portu")), uniqueForm(row.text(u"nr_form"))};
                if (!live.contains(key))
                    fault(QStringLiteral("a row of %1 of %2 %3 has no report")
                              .arg(table.toString(), key.first, key.second));
                ++(children[key].*member);
            }
        };
        countChildren(u"pasazero", &Children::pasazero);
        countChildren(u"balasty", &Children::balasty);
        countChildren(u"przewozy", &Children::przewozy);

        // Deleted reports are passed over, and so is the target of an interrupted deletion: it may
        // rightly be there or not, and checkCrash decides whether it is whole.
        for (const auto &[key, expected] : m_expected) {
            if (m_deleted.contains(key)
                || (m_inFlight && m_inFlight->op == QLatin1String("delete")
                    && key == Key{m_port, uniqueForm(m_inFlight->args.value(0))}))
                continue;
            if (!live.contains(key)) {
                fault(QStringLiteral("report %1 %2, saved, is not there").arg(key.first, key.second));
                continue;
            }
            // A report without child rows never got an entry in the map; it compares as 0 0 0.
            const Children found = children.contains(key) ? children.at(key) : Children{};
            if (!(found == expected))
                fault(QStringLiteral("report %1 %2 has the child rows %3, saved with %4")
                          .arg(key.first, key.second, describe(found), describe(expected)));
        }
    }

    // After a kill: the engine's own check, then each operation whole or not at all.
    void checkCrash(store::Database &db, const QString &sendFolder)
    {
        if (db.engine() == store::Engine::Sqlite) {
            QSqlQuery check = db.exec(QStringLiteral("PRAGMA integrity_check"));
            const QString verdict = check.next() ? check.value(0).toString() : QString();
            if (verdict != QLatin1String("ok"))
                fault(QStringLiteral("integrity check: ") + verdict);
        }
        const Found found = find(db);
        // Reports in the database that no log mentions. At most one may exist, made by an
        // interrupted save or correction whose result line was never written.
        std::vector<std::pair<Key, Found::Report>> extra;
        for (const auto &[key, report] : found.reports)
            if (!m_expected.contains(key))
                extra.emplace_back(key, report);
        // The reports that a completed dispatch would have marked as sent.
        std::set<Key> allLive;
        for (const auto &[key, children] : m_expected)
            if (!m_deleted.contains(key))
                allLive.insert(key);
        // Hidden files are listed too, so that a leftover under a hidden name is noticed.
        QSet<QString> files;
        for (const QString &name : QDir(sendFolder).entryList(QDir::Files | QDir::Hidden))
            files.insert(name);

        // With no interrupted operation op stays empty, none of the branches below applies and the
        // database must match the logs exactly.
        const QString op = m_inFlight ? m_inFlight->op : QString();
        const QStringList args = m_inFlight ? m_inFlight->args : QStringList();
        const QString in
            = m_inFlight ? m_inFlight->where + QStringLiteral("start ") + op + QStringLiteral(": ") : QString();
        // Meaningful for edit, correct and delete, whose first argument is the report number. For
        // a save it is a count and for a dispatch a path, and those branches do not use it.
        const Key target{m_port, uniqueForm(args.value(0))};
        // Needs a name of its own because report below may refer to it until the end of the
        // method.
        const Found::Report none;
        const Found::Report &report = found.reports.contains(target) ? found.reports.at(target) : none;
        const Children expected = m_expected.contains(target) ? m_expected.at(target) : Children{};

        // The strict demands: nothing beyond the logs. Each branch below loosens only what its
        // operation may have changed, or makes its own combined test and sets the flag to true so
        // that the same fault is not told twice.
        bool reportsWhole = extra.empty();
        bool markedWhole = found.marked == m_marked;
        bool sentWhole = found.sent == m_sent;
        QSet<QString> packages = m_packages;
        if (op == QLatin1String("save")) {
            const Children announced{args.value(0).toLongLong(), args.value(1).toLongLong(),
                                     args.value(2).toLongLong()};
            // Either no trace of the save, or one live report with exactly the announced child
            // rows. After "start save 2 1 0", a new report with 2 0 0 is half a save and a fault.
            reportsWhole = extra.empty()
                || (extra.size() == 1 && extra.front().second.live && extra.front().second.children == announced);
        } else if (op == QLatin1String("edit")) {
            const Children announced{args.value(1).toLongLong(), args.value(2).toLongLong(),
                                     args.value(3).toLongLong()};
            // The child rows and the marked rows must tell the same story. For a report saved with
            // 2 1 0 and no marked rows before, the old state needs the tally 0 0 0 0 and the
            // rewritten one 0 2 1 0; new rows beside unmarked old ones fit neither.
            const bool old = report.children == expected && found.marked == m_marked;
            const bool rewritten = report.children == announced && found.marked == plus(m_marked, expected, 0);
            if (!report.live || !(old || rewritten))
                fault(in
                      + QStringLiteral("report %1 has the child rows %2, marked rows %3")
                            .arg(args.value(0), describe(report.children), describe(found.marked)));
            markedWhole = true;
        } else if (op == QLatin1String("correct")) {
            // A report that already has a live correction starts with il_kor 1, so an operation
            // that left no trace must leave it at 1, not at 0.
            const qint64 before = m_corrected.contains(target) ? 1 : 0;
            const bool absent = extra.empty() && report.il_kor == before;
            // A correction touches two reports: the corrected one gets il_kor 1, and the new one
            // names it in nr_forkor and has as many child rows. One without the other is a fault.
            const bool whole = extra.size() == 1 && report.il_kor == 1 && extra.front().second.live
                && uniqueForm(extra.front().second.nr_forkor) == target.second
                && extra.front().second.children == expected;
            if (!absent && !whole)
                fault(in
                      + QStringLiteral("report %1 has il_kor %2 beside %3 reports not logged")
                            .arg(args.value(0))
                            .arg(report.il_kor)
                            .arg(extra.size()));
            reportsWhole = true;
        } else if (op == QLatin1String("delete")) {
            const bool kept = report.live && report.children == expected && found.marked == m_marked;
            // A deletion keeps the report's row but marks it, together with its child rows: with 2
            // 1 0 and no marked rows before, the tally must be 1 2 1 0 and no live child row may
            // remain.
            const bool gone = !report.live && found.reports.contains(target) && report.children == Children{}
                && found.marked == plus(m_marked, expected, 1);
            if (!kept && !gone)
                fault(in
                      + QStringLiteral("report %1 %2, child rows %3, marked rows %4")
                            .arg(args.value(0), report.live ? QStringLiteral("live") : QStringLiteral("deleted"),
                                 describe(report.children), describe(found.marked)));
            markedWhole = true;
            // find() counts sent marks of live reports only, so a deleted report drops out of the
            // sent set.
            if (gone)
                sentWhole = found.sent == minus(m_sent, target);
        } else if (op == QLatin1String("control")) {
            // The packing covers the four tables together: either every marked row is still there
            // or none is. A tally with only some tables emptied is a fault.
            markedWhole = found.marked == m_marked || found.marked == Marked{};
        } else if (op == QLatin1String("dispatch")) {
            // The package file decides which outcome is expected: if it is in the folder, all live
            // reports must be marked sent; if not, the marks must be as before. A package without
            // marks, or marks without a package, is a fault.
            const QString name = QFileInfo(args.value(0)).fileName();
            const bool built = files.contains(name);
            sentWhole = built ? found.sent == allLive : found.sent == m_sent;
            if (built)
                packages.insert(name);
        }
        if (!reportsWhole)
            for (const auto &[key, r] : extra)
                fault(in
                      + QStringLiteral("report %1 %2 is in no log (child rows %3)")
                            .arg(key.first, key.second, describe(r.children)));
        if (!markedWhole)
            fault(in
                  + QStringLiteral("deletion-marked rows %1, the logs left %2")
                        .arg(describe(found.marked), describe(m_marked)));
        if (!sentWhole)
            fault(in
                  + QStringLiteral("%1 reports marked sent, the logs left %2 of %3")
                        .arg(found.sent.size())
                        .arg(m_sent.size())
                        .arg(allLive.size()));
        // An interrupted dispatch's package was added above when it was found; anything else here,
        // such as a partly written file, is a fault.
        for (const QString &name : std::as_const(files))
            if (!packages.contains(name))
                fault(in + QStringLiteral("file %1 in the package folder").arg(name));
    }

    // The shared logs put in one order by the times of their lines (the save, correction or edit
    // where its start line was said: all of it comes after that, and the control that packs a
    // deleted report runs with no other operation under way). A report number comes back
    // once the control has packed a deleted report of the highest number away: each save or
    // correction of a number begins a new report under it, and the edits and the deletion of a
    // number are those of its latest report.
    void resolveShared(store::Database &db, const QString &sendFolder)
    {
        if (m_killed)
            takeKilled(db, sendFolder);
        std::stable_sort(m_events.begin(), m_events.end(),
                         [](const SharedEvent &a, const SharedEvent &b) { return a.at < b.at; });
        std::map<Key, std::vector<LoggedEdit>> edits;
        std::map<Key, QString> deletedAt;
        const auto begin = [&](const Key &key, const Children &children, const QString &where) {
            if (m_expected.contains(key) && !m_deleted.contains(key))
                fault(where + QStringLiteral("report %1 %2 saved twice").arg(key.first, key.second));
            checkVersions(key, edits[key]);
            edits.erase(key);
            m_deleted.erase(key);
            m_correctionOf.erase(key);
            m_expected[key] = children;
        };
        const auto live = [&](const Key &key, const QString &where) {
            if (!m_expected.contains(key) || m_deleted.contains(key)) {
                fault(where + QStringLiteral("report %1 %2 was not saved before").arg(key.first, key.second));
                return false;
            }
            return true;
        };
        for (const SharedEvent &e : m_events) {
            const Key key{m_port, uniqueForm(e.number)};
            switch (e.kind) {
            case SharedEvent::Kind::Saved:
                begin(key, e.children, e.where);
                break;
            case SharedEvent::Kind::Corrected:
                if (live(key, e.where)) {
                    const Key correcting{m_port, uniqueForm(e.result)};
                    begin(correcting, m_expected.at(key), e.where);
                    m_correctionOf[correcting] = key;
                }
                break;
            case SharedEvent::Kind::Deleted:
                if (m_deleted.contains(key) && deletedAt.contains(key))
                    fault(e.where
                          + QStringLiteral("report %1 %2 deleted again, deleted already at %3")
                                .arg(key.first, key.second, deletedAt.at(key)));
                else if (live(key, e.where))
                    m_deleted.insert(key);
                deletedAt[key] = place(e.where);
                break;
            case SharedEvent::Kind::Edited:
                if (live(key, e.where))
                    edits[key].push_back(e.edit);
                m_editNames[e.edit.name] = key;
                break;
            }
        }
        m_editsOf = std::move(edits);
    }

    // The operations the killed drivers had begun, each whole or not at all: as far as the
    // database shows one done, it is taken as logged.
    void takeKilled(store::Database &db, const QString &sendFolder)
    {
        struct Stored
        {
            bool live = false;
            QString name;
            QString nr_forkor;
        };
        std::map<Key, Stored> stored;
        for (const store::Record &row : store::Table(db, u"statki").select(store::Query().withDeleted()))
            stored[{uniqueForm(row.text(u"kod_portu")), uniqueForm(row.text(u"nr_form"))}]
                = {!row.isDeleted(), row.text(u"nazwa_stat"), uniqueForm(row.text(u"nr_forkor"))};
        // The reports no line says was saved or corrected: one of them may be a killed save's
        // or correction's.
        std::set<Key> unlogged;
        for (const auto &[key, report] : stored)
            unlogged.insert(key);
        for (const SharedEvent &e : m_events)
            if (e.kind == SharedEvent::Kind::Saved || e.kind == SharedEvent::Kind::Corrected)
                unlogged.erase({m_port, uniqueForm(e.kind == SharedEvent::Kind::Saved ? e.number : e.result)});
        const auto claim = [&](const QString &corrected) -> std::optional<Key> {
            for (const Key &key : unlogged)
                if (stored.at(key).nr_forkor == uniqueForm(corrected)) {
                    unlogged.erase(key);
                    return key;
                }
            return std::nullopt;
        };
        qint64 dispatches = 0;
        std::vector<SharedEvent> found;
        for (const InFlight &op : m_killedOps) {
            const QString where = op.where + QStringLiteral("killed in ") + op.op + QStringLiteral(": ");
            const Key key{m_port, uniqueForm(op.args.value(0))};
            if (op.op == QLatin1String("save")) {
                if (const std::optional<Key> saved = claim(QString()))
                    found.push_back({.at = op.at,
                                     .kind = SharedEvent::Kind::Saved,
                                     .number = saved->second,
                                     .children = {op.args.value(0).toLongLong(), op.args.value(1).toLongLong(),
                                                  op.args.value(2).toLongLong()},
                                     .where = where});
            } else if (op.op == QLatin1String("correct")) {
                if (const std::optional<Key> correcting = claim(op.args.value(0)))
                    found.push_back({.at = op.at,
                                     .kind = SharedEvent::Kind::Corrected,
                                     .number = op.args.value(0),
                                     .result = correcting->second,
                                     .where = where});
            } else if (op.op == QLatin1String("edit") && op.args.size() > 5) {
                const QString name = op.args.mid(5).join(QLatin1Char(' '));
                if (stored.contains(key) && stored.at(key).name == name)
                    found.push_back({.at = op.at,
                                     .kind = SharedEvent::Kind::Edited,
                                     .number = op.args.value(0),
                                     .edit = {op.args.value(0), op.args.value(4).toLongLong(), name, where},
                                     .where = where});
            } else if (op.op == QLatin1String("delete")) {
                if (!stored.contains(key) || !stored.at(key).live) {
                    // Done before the kill, and before any later report under its number.
                    qint64 at = std::numeric_limits<qint64>::max();
                    for (const SharedEvent &e : m_events)
                        if ((e.kind == SharedEvent::Kind::Saved || e.kind == SharedEvent::Kind::Corrected)
                            && uniqueForm(e.kind == SharedEvent::Kind::Saved ? e.number : e.result) == key.second
                            && e.at > op.at)
                            at = std::min(at, e.at - 1);
                    found.push_back(
                        {.at = at, .kind = SharedEvent::Kind::Deleted, .number = op.args.value(0), .where = where});
                }
            } else if (op.op == QLatin1String("dispatch")) {
                ++dispatches;
            }
        }
        // The packages the next logins put in place (named in capitals, as the program shows a
        // path) are checked as the logged ones are.
        static const QRegularExpression finished(QStringLiteral("wznowiona: .*\\|Powstał plik do wysyłki (.+)$"));
        for (const QString &line : std::as_const(m_resumed)) {
            const QRegularExpressionMatch m = finished.match(line);
            if (!m.hasMatch())
                continue;
            const QString name = QFileInfo(QDir::fromNativeSeparators(m.captured(1))).fileName();
            for (const QFileInfo &file : QDir(sendFolder).entryInfoList(QDir::Files))
                if (file.fileName().compare(name, Qt::CaseInsensitive) == 0
                    && !m_packagePaths.contains(file.filePath()))
                    m_packagePaths << file.filePath();
        }
        m_events.insert(m_events.end(), found.begin(), found.end());
        if (m_resumed.size() > dispatches + m_brokenDispatches)
            for (const QString &line : std::as_const(m_resumed))
                fault(QStringLiteral("%1 dispatches resumed, %2 killed, %3 broken off: ")
                          .arg(m_resumed.size())
                          .arg(dispatches)
                          .arg(m_brokenDispatches)
                      + line);
    }

    // No two successful edits of one report read the same version.
    void checkVersions(const Key &key, std::vector<LoggedEdit> &edits)
    {
        std::stable_sort(edits.begin(), edits.end(),
                         [](const LoggedEdit &a, const LoggedEdit &b) { return a.version < b.version; });
        for (std::size_t i = 1; i < edits.size(); ++i)
            if (edits[i].version == edits[i - 1].version)
                fault(QStringLiteral("report %1 %2: the edits at %3 and %4 both wrote over version %5 (a lost update)")
                          .arg(key.first, key.second, place(edits[i - 1].where), place(edits[i].where))
                          .arg(edits[i].version));
    }

    // What shared work must have left in the database and the packages.
    void checkShared(store::Database &db)
    {
        struct Stored
        {
            bool live = false;
            QString name;
            bool sent = false;
            qint64 il_kor = 0;
            QString nr_forkor;
        };
        std::map<Key, Stored> stored;
        for (const store::Record &row : store::Table(db, u"statki").select(store::Query().withDeleted()))
            stored[{uniqueForm(row.text(u"kod_portu")), uniqueForm(row.text(u"nr_form"))}]
                = {!row.isDeleted(), row.text(u"nazwa_stat"), !row.text(u"wyslany").trimmed().isEmpty(),
                   row.integer(u"il_kor"), uniqueForm(row.text(u"nr_forkor"))};

        std::map<Key, int> liveCorrections;
        for (const auto &[key, report] : stored) {
            if (!m_expected.contains(key))
                fault(QStringLiteral("report %1 %2 (%3) was saved or corrected by no log")
                          .arg(key.first, key.second, report.name));
            if (m_deleted.contains(key) && report.live)
                fault(QStringLiteral("report %1 %2, deleted, is live").arg(key.first, key.second));
            if (report.live && !report.nr_forkor.isEmpty())
                ++liveCorrections[{key.first, report.nr_forkor}];
        }
        for (const auto &[key, report] : stored) {
            if (!report.live)
                continue;
            const int corrections = liveCorrections.contains(key) ? liveCorrections.at(key) : 0;
            if (corrections > 1)
                fault(
                    QStringLiteral("report %1 %2 has %3 live corrections").arg(key.first, key.second).arg(corrections));
            if (report.il_kor != (corrections > 0 ? 1 : 0))
                fault(QStringLiteral("report %1 %2 has il_kor %3 and %4 live corrections")
                          .arg(key.first, key.second)
                          .arg(report.il_kor)
                          .arg(corrections));
        }

        // Lost updates: each successful edit read a version no other one read, and the last of
        // them is what the report holds.
        for (auto &[key, edits] : m_editsOf)
            checkVersions(key, edits);
        for (const auto &[key, report] : stored) {
            if (m_editsOf.contains(key) && !m_editsOf.at(key).empty()) {
                const LoggedEdit &last = m_editsOf.at(key).back();
                if (report.name != last.name)
                    fault(
                        QStringLiteral("report %1 %2 has the name \"%3\", the last edit (%4, version %5) wrote \"%6\"")
                            .arg(key.first, key.second, report.name, place(last.where))
                            .arg(last.version)
                            .arg(last.name));
                continue;
            }
            // A correction starts with the page 1 of the report it corrects, whose name is final
            // once it is sent.
            if (m_correctionOf.contains(key) && stored.contains(m_correctionOf.at(key))) {
                const Key &corrected = m_correctionOf.at(key);
                if (report.name != stored.at(corrected).name)
                    fault(QStringLiteral("correcting report %1 %2 has the name \"%3\", the corrected %4 \"%5\"")
                              .arg(key.first, key.second, report.name, corrected.second, stored.at(corrected).name));
            } else if (m_refusedNames.contains(report.name)) {
                fault(QStringLiteral("report %1 %2 has the name \"%3\" of the edit refused at %4")
                          .arg(key.first, key.second, report.name, m_refusedNames.at(report.name)));
            } else if (m_editNames.contains(report.name)) {
                fault(QStringLiteral("report %1 %2 has the name \"%3\" that an edit of %4 wrote")
                          .arg(key.first, key.second, report.name, m_editNames.at(report.name).second));
            }
        }

        // The packages: what each one lists is in its copy as the database has it now, and every
        // report sent is listed by one.
        std::set<Key> listedSomewhere;
        for (const QString &path : std::as_const(m_packagePaths)) {
            const std::optional<PackageContent> content = readPackage(path);
            if (!content)
                continue;
            const QString name = QFileInfo(path).fileName();
            for (const auto &[key, listedName] : content->listed) {
                listedSomewhere.insert(key);
                if (!content->copied.contains(key)) {
                    fault(QStringLiteral("package %1 lists report %2 %3, its copy of statki has it not")
                              .arg(name, key.first, key.second));
                    continue;
                }
                const QString &copied = content->copied.at(key);
                if (copied != listedName)
                    fault(QStringLiteral("package %1 lists report %2 %3 as \"%4\", its copy of statki has \"%5\"")
                              .arg(name, key.first, key.second, listedName, copied));
                if (stored.contains(key) && stored.at(key).name != copied)
                    fault(QStringLiteral("package %1 carries report %2 %3 as \"%4\", the database has \"%5\"")
                              .arg(name, key.first, key.second, copied, stored.at(key).name));
            }
        }
        for (const auto &[key, report] : stored)
            if (report.live && report.sent && !listedSomewhere.contains(key))
                fault(QStringLiteral("report %1 %2 is marked sent, no package lists it").arg(key.first, key.second));
    }

    // Printed even if the database could not be opened; the number of reports in it is then 0.
    // Deletions are counted from the set of deleted keys, not by a counter of their own.
    void summary() const
    {
        for (const QString &rate : m_rates)
            std::printf("%s\n", rate.toUtf8().constData());
        std::printf("zapisane: %lld, edytowane: %lld, korekty: %lld, usunięte: %lld, kontrole: %lld, wysyłki: %lld, "
                    "odmowy: %lld, pominięte: %lld, formularze w bazie: %lld, błędy: %lld\n",
                    m_saves, m_edits, m_corrections, qint64(m_deleted.size()), m_controls, m_dispatches, m_refusals,
                    m_skipped, m_reportsInDatabase, qint64(m_faults.size()));
    }

    // One line of figures: the operations per kind (done, refused, skipped), the saves per
    // second of all drivers together, the 99th percentile of a save's time, the refusals per
    // reason and the faults found.
    void figures()
    {
        QStringList parts;
        const qint64 deletions = m_shared ? m_deletions : qint64(m_deleted.size());
        for (const auto &[op, done] :
             std::initializer_list<std::pair<const char *, qint64>>{{"save", m_saves},
                                                                    {"edit", m_edits},
                                                                    {"correct", m_corrections},
                                                                    {"delete", deletions},
                                                                    {"control", m_controls},
                                                                    {"dispatch", m_dispatches}}) {
            const QString kind = QString::fromLatin1(op);
            qint64 refused = 0;
            for (const auto &[reason, count] : m_refusalsBy)
                if (reason.startsWith(kind + QLatin1Char(':')))
                    refused += count;
            parts << QStringLiteral("%1 %2/%3/%4").arg(kind).arg(done).arg(refused).arg(m_skippedBy[kind]);
        }
        std::sort(m_saveTimes.begin(), m_saveTimes.end());
        const double p99
            = m_saveTimes.empty() ? 0.0 : m_saveTimes[std::size_t(std::ceil(0.99 * double(m_saveTimes.size()))) - 1];
        QStringList refusals;
        for (const auto &[reason, count] : m_refusalsBy)
            refusals << QStringLiteral("%1 %2").arg(reason).arg(count);
        std::printf("liczby: operacje (zrobione/odmowy/pominięte) %s; zapisy/s %.1f; p99 zapisu %.1f ms; odmowy: %s; "
                    "powtórzone transakcje: %lld; anomalie: %lld\n",
                    parts.join(QStringLiteral(", ")).toUtf8().constData(),
                    m_longestMs > 0 ? double(m_saves) * 1000.0 / double(m_longestMs) : 0.0, p99,
                    refusals.isEmpty() ? "brak" : refusals.join(QStringLiteral(", ")).toUtf8().constData(), m_retries,
                    qint64(m_faults.size()));
    }

private:
    // The copy of `statki` and the dispatch list of a package, read as the package listing
    // reads them; none, with the fault said, when it cannot be read.
    std::optional<PackageContent> readPackage(const QString &path)
    {
        const QString name = QFileInfo(path).fileName();
        try {
            const package::Reading reading = package::read(path, m_port);
            if (reading.status != package::Reading::Status::Sound) {
                fault(QStringLiteral("package %1: %2").arg(name, reading.message));
                return std::nullopt;
            }
            QTemporaryDir folder;
            if (!folder.isValid()) {
                fault(QStringLiteral("package %1: no folder to read it in").arg(name));
                return std::nullopt;
            }
            for (const cab::Member &table : reading.decoded) {
                QFile out(folder.filePath(table.name));
                if (!out.open(QIODevice::WriteOnly) || out.write(table.data) != table.data.size()) {
                    fault(QStringLiteral("package %1: %2 cannot be written").arg(name, out.fileName()));
                    return std::nullopt;
                }
            }
            PackageContent content;
            for (const QString &table : {QStringLiteral("statki.dbf"), QStringLiteral("wyk_exp.dbf")}) {
                if (!QFileInfo::exists(folder.filePath(table))) {
                    fault(QStringLiteral("package %1 has no %2").arg(name, table));
                    return std::nullopt;
                }
                dbf::Reader reader(folder.filePath(table));
                while (reader.next()) {
                    if (reader.isDeleted())
                        continue;
                    const Key key{uniqueForm(reader.value(u"kod_portu").toString()),
                                  uniqueForm(reader.value(u"nr_form").toString())};
                    const QString shipName = reader.value(u"nazwa_stat").toString();
                    if (table.startsWith(u"statki"))
                        content.copied[key] = shipName;
                    else
                        content.listed.emplace_back(key, shipName);
                }
            }
            return content;
        } catch (const Error &e) {
            fault(QStringLiteral("package %1: %2").arg(name, e.message()));
            return std::nullopt;
        }
    }

    static std::set<Key> minus(std::set<Key> keys, const Key &key)
    {
        keys.erase(key);
        return keys;
    }

    // Reads the reports first, because the second pass attaches each live child row to a report
    // already in the map.
    Found find(store::Database &db)
    {
        Found found;
        for (const store::Record &row : store::Table(db, u"statki").select(store::Query().withDeleted())) {
            Found::Report &r = found.reports[{uniqueForm(row.text(u"kod_portu")), uniqueForm(row.text(u"nr_form"))}];
            r.live = !row.isDeleted();
            r.il_kor = row.integer(u"il_kor");
            r.nr_forkor = row.text(u"nr_forkor");
            // Any text other than blanks in wyslany counts as the sent mark.
            if (r.live && !row.text(u"wyslany").trimmed().isEmpty())
                found.sent.insert({uniqueForm(row.text(u"kod_portu")), uniqueForm(row.text(u"nr_form"))});
        }
        // In the order of ReportTables without its first entry, hence the index t - 1: t = 1 is
        // pasazero and members[0].
        const std::array<qint64 Children::*, 3> members{&Children::pasazero, &Children::balasty, &Children::przewozy};
        for (std::size_t t = 0; t < ReportTables.size(); ++t) {
            for (const store::Record &row : store::Table(db, ReportTables[t]).select(store::Query().withDeleted())) {
                if (row.isDeleted()) {
                    ++found.marked[t];
                } else if (t > 0) {
                    const Key key{uniqueForm(row.text(u"kod_portu")), uniqueForm(row.text(u"nr_form"))};
                    // A child row without any report is left out here; checkDatabase has already
                    // reported it.
                    if (found.reports.contains(key))
                        ++(found.reports.at(key).children.*members[t - 1]);
                }
            }
        }
        return found;
    }

    void readLine(const QString &line, const QString &where, QString &port, qint64 &saves, qint64 &elapsedMs)
    {
        static const QRegularExpression saved(QStringLiteral("^saved (\\S+) (\\S+) (\\d+) (\\d+) (\\d+)$"));
        static const QRegularExpression edited(QStringLiteral("^edited (\\S+)(?: (\\d+) (.+))?$"));
        static const QRegularExpression timed(QStringLiteral("^time save (\\d+(?:\\.\\d+)?)$"));
        static const QRegularExpression corrected(QStringLiteral("^corrected (\\S+) -> (\\S+)$"));
        static const QRegularExpression deleted(QStringLiteral("^deleted (\\S+)$"));
        static const QRegularExpression control(QStringLiteral("^control [012]$"));
        static const QRegularExpression dispatch(QStringLiteral("^dispatch (.+) (\\d+)$"));
        static const QRegularExpression refused(
            QStringLiteral("^refused (save|edit|correct|delete|control|dispatch): (.*)$"));
        static const QRegularExpression login(QStringLiteral("^odmowa: Użytkownik \\S+ już pracuje\\. $"));
        static const QRegularExpression loggedIn(QStringLiteral("^zalogowany \\S+$"));
        // What the login finished or undid of the dispatch the kill interrupted.
        static const QRegularExpression resumed(
            QStringLiteral("^wznowiona: Poprzednia wysyłka danych została przerwana\\.\\|(Powstał plik do wysyłki "
                           ".+|Plik .+ nie powstał - formularze nie zostały oznaczone jako wysłane\\.)$"));
        static const QRegularExpression done(QStringLiteral("^done (\\d+)(?: retries (\\d+))?$"));
        static const QRegularExpression skipped(QStringLiteral("^skipped (edit|correct|delete)$"));
        static const QRegularExpression error(QStringLiteral("^error (\\S+): "));
        static const QRegularExpression start(
            QStringLiteral("^start (save \\d+ \\d+ \\d+|edit \\S+ \\d+ \\d+ \\d+(?: \\d+ .+)?|correct \\S+|delete "
                           "\\S+|control|dispatch .+)$"));
        QRegularExpressionMatch m;
        if ((m = start.match(line)).hasMatch()) {
            if (m_pending)
                fault(m_pending->where + QStringLiteral("%1 not ended").arg(m_pending->op));
            const QString what = m.captured(1);
            const qsizetype blank = what.indexOf(QLatin1Char(' '));
            m_pending
                = InFlight{what.left(blank), blank < 0 ? QStringList() : what.mid(blank + 1).split(QLatin1Char(' ')),
                           where, m_lineTime};
            if (m_pending->op == QLatin1String("dispatch"))
                m_pending->args = QStringList{what.mid(blank + 1)};
            return;
        }
        // Every other line ends the operation begun, or is no operation's.
        const std::optional<InFlight> ended = std::exchange(m_pending, std::nullopt);
        // A save, correction or edit is put where it began: another workstation may meet its
        // report before its own log says it is done. A deletion is put where it ended.
        const qint64 begun = ended ? ended->at : m_lineTime;
        if ((m = error.match(line)).hasMatch()) {
            // A window the driver does not guard (the register's search) meeting the server gone.
            if (m_restarts && serverIsGone(line.mid(m.capturedEnd()))) {
                ++m_refusalsBy[m.captured(1) + QStringLiteral(": serwer niedostępny")];
                if (m.captured(1) == QLatin1String("dispatch"))
                    ++m_brokenDispatches;
            } else
                fault(where + line);
        } else if (m_shared && (m = saved.match(line)).hasMatch()) {
            port = m.captured(1);
            m_port = uniqueForm(port);
            m_events.push_back(
                {.at = begun,
                 .kind = SharedEvent::Kind::Saved,
                 .number = m.captured(2),
                 .children = {m.captured(3).toLongLong(), m.captured(4).toLongLong(), m.captured(5).toLongLong()},
                 .where = where});
            ++saves;
        } else if ((m = saved.match(line)).hasMatch()) {
            port = m.captured(1);
            const Key key{uniqueForm(port), uniqueForm(m.captured(2))};
            if (m_expected.contains(key))
                fault(where + QStringLiteral("report %1 %2 saved twice").arg(key.first, key.second));
            m_expected[key]
                = Children{m.captured(3).toLongLong(), m.captured(4).toLongLong(), m.captured(5).toLongLong()};
            m_port = key.first;
            ++saves;
        } else if ((m = timed.match(line)).hasMatch()) {
            m_saveTimes.push_back(m.captured(1).toDouble());
        } else if (m_shared && (m = edited.match(line)).hasMatch()) {
            m_events.push_back({.at = begun,
                                .kind = SharedEvent::Kind::Edited,
                                .number = m.captured(1),
                                .edit = {m.captured(1), m.captured(2).toLongLong(), m.captured(3), where},
                                .where = where});
            ++m_edits;
        } else if (m_shared && (m = corrected.match(line)).hasMatch()) {
            m_events.push_back({.at = begun,
                                .kind = SharedEvent::Kind::Corrected,
                                .number = m.captured(1),
                                .result = m.captured(2),
                                .where = where});
            ++m_corrections;
        } else if (m_shared && (m = deleted.match(line)).hasMatch()) {
            m_events.push_back(
                {.at = m_lineTime, .kind = SharedEvent::Kind::Deleted, .number = m.captured(1), .where = where});
            ++m_deletions;
        } else if ((m = edited.match(line)).hasMatch()) {
            if (!known(where, port, m.captured(1)))
                return;
            // The rewrite marks the rows it replaces.
            m_marked = plus(m_marked, m_expected.at({uniqueForm(port), uniqueForm(m.captured(1))}), 0);
            ++m_edits;
        } else if ((m = corrected.match(line)).hasMatch()) {
            if (!known(where, port, m.captured(1)))
                return;
            const Key key{uniqueForm(port), uniqueForm(m.captured(2))};
            if (m_expected.contains(key))
                fault(where + QStringLiteral("correcting report %1 %2 saved twice").arg(key.first, key.second));
            const Key corrected{uniqueForm(port), uniqueForm(m.captured(1))};
            m_expected[key] = m_expected.at(corrected);
            m_corrected.insert(corrected);
            m_correctionOf[key] = corrected;
            ++m_corrections;
        } else if ((m = deleted.match(line)).hasMatch()) {
            const Key key{uniqueForm(port), uniqueForm(m.captured(1))};
            if (known(where, port, m.captured(1))) {
                m_deleted.insert(key);
                m_marked = plus(m_marked, m_expected.at(key), 1);
                m_sent.erase(key);
                // A deleted correction lets the corrected report be corrected again.
                if (m_correctionOf.contains(key))
                    m_corrected.erase(m_correctionOf.at(key));
            }
        } else if (control.match(line).hasMatch()) {
            // The control packs the deletion-marked rows away.
            m_marked = Marked{};
            ++m_controls;
        } else if ((m = dispatch.match(line)).hasMatch()) {
            if (!QFileInfo(m.captured(1)).isFile())
                fault(where + QStringLiteral("package %1 is not there").arg(m.captured(1)));
            // The dispatch sends every live report of the agent's month.
            m_sent.clear();
            for (const auto &[key, children] : m_expected)
                if (!m_deleted.contains(key))
                    m_sent.insert(key);
            m_packages.insert(QFileInfo(m.captured(1)).fileName());
            m_packagePaths << m.captured(1);
            ++m_dispatches;
        } else if ((m = refused.match(line)).hasMatch()) {
            QString reason = refusalReason(m.captured(2));
            if (reason.isEmpty() && m_shared && NotListed.match(m.captured(2)).hasMatch())
                reason = QStringLiteral("nie na liście");
            if (reason.isEmpty() && m_restarts && serverIsGone(m.captured(2)))
                reason = QStringLiteral("serwer niedostępny");
            // A dispatch the lost connection broke leaves its journal entry to the next login.
            if (reason == QStringLiteral("serwer niedostępny") && m.captured(1) == QLatin1String("dispatch"))
                ++m_brokenDispatches;
            if (reason.isEmpty())
                fault(where + QStringLiteral("refusal not of the program's: ") + line);
            else
                ++m_refusalsBy[m.captured(1) + QStringLiteral(": ") + reason];
            // The name a refused edit was about to write must be nowhere.
            if (ended && ended->op == QLatin1String("edit") && ended->args.size() > 5)
                m_refusedNames[ended->args.mid(5).join(QLatin1Char(' '))] = place(ended->where);
            ++m_refusals;
        } else if (login.match(line).hasMatch()) {
            ++m_refusals;
        } else if (loggedIn.match(line).hasMatch()) {
            // the start of a driver's work
        } else if (m_shared && m_killed && resumed.match(line).hasMatch()) {
            m_resumed << where + line;
        } else if (resumed.match(line).hasMatch()) {
            if (!m_inFlight || m_inFlight->op != QLatin1String("dispatch"))
                fault(where + QStringLiteral("no dispatch was interrupted: ") + line);
        } else if ((m = done.match(line)).hasMatch()) {
            elapsedMs = m.captured(1).toLongLong();
            m_retries += m.captured(2).toLongLong();
        } else if ((m = skipped.match(line)).hasMatch()) {
            ++m_skippedBy[m.captured(1)];
            ++m_skipped;
        } else {
            fault(where + line);
        }
    }

    // Whether the report was saved earlier in the logs and is not deleted.
    bool known(const QString &where, const QString &port, const QString &number)
    {
        const Key key{uniqueForm(port), uniqueForm(number)};
        if (!m_expected.contains(key) || m_deleted.contains(key)) {
            fault(where + QStringLiteral("report %1 %2 was not saved before").arg(key.first, key.second));
            return false;
        }
        return true;
    }

    bool m_crash = false;
    bool m_shared = false;
    bool m_killed = false; // shared logs of drivers killed in the middle
    bool m_restarts = false; // the database server restarted during the shared work
    std::vector<InFlight> m_killedOps;
    QStringList m_resumed; // the next logins' lines of dispatches finished or undone
    qint64 m_brokenDispatches = 0; // refused for the server gone
    std::optional<InFlight> m_pending; // of the log being read
    std::optional<InFlight> m_inFlight; // of the killed driver
    QString m_port;
    std::map<Key, Children> m_expected;
    std::set<Key> m_deleted;
    std::set<Key> m_corrected; // reports with a live correction
    std::map<Key, Key> m_correctionOf;
    std::set<Key> m_sent;
    Marked m_marked{};
    QSet<QString> m_packages;
    QStringList m_packagePaths; // in the order of the logs
    std::vector<SharedEvent> m_events;
    qint64 m_lineTime = 0; // of the line being read, in shared logs
    qint64 m_deletions = 0;
    std::map<Key, std::vector<LoggedEdit>> m_editsOf;
    std::map<QString, Key> m_editNames; // the names successful edits wrote
    std::map<QString, QString> m_refusedNames; // the names refused edits meant to write, and where
    std::vector<double> m_saveTimes;
    std::map<QString, qint64> m_refusalsBy; // "op: reason"
    std::map<QString, qint64> m_skippedBy;
    qint64 m_longestMs = 0;
    qint64 m_retries = 0; // transactions the drivers' store ran again for a transient conflict
    QStringList m_faults;
    QStringList m_rates;
    qint64 m_saves = 0;
    qint64 m_edits = 0;
    qint64 m_corrections = 0;
    qint64 m_controls = 0;
    qint64 m_dispatches = 0;
    qint64 m_refusals = 0;
    qint64 m_skipped = 0;
    qint64 m_reportsInDatabase = 0;
};

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QStringList args = app.arguments().mid(1);
    bool crash = false;
    bool shared = false;
    bool killed = false;
    bool restarts = false;
    for (; !args.isEmpty() && args.first() != QLatin1String("--program-folder"); args.removeFirst()) {
        if (args.first() == QLatin1String("--crash"))
            crash = true;
        else if (args.first() == QLatin1String("--shared"))
            shared = true;
        else if (args.first() == QLatin1String("--killed"))
            killed = true;
        else if (args.first() == QLatin1String("--restarts"))
            restarts = true;
        else
            break;
    }
    if (args.size() < 3 || args.first() != QLatin1String("--program-folder") || (crash && shared)
        || ((killed || restarts) && !shared)) {
        std::fprintf(stderr,
                     "usage: kalvestra_soakcheck [--crash | --shared [--killed] [--restarts]] --program-folder DIR "
                     "LOG...\n");
        return 2;
    }
    const QString programFolder = args.at(1);
    Checker checker(crash, shared, killed, restarts);
    for (const QString &log : args.mid(2))
        checker.readLog(log);
    try {
        const store::Installation installation = store::Installation::fromProgramFolder(programFolder);
        auto db = installation.openDatabase();
        if (shared)
            checker.resolveShared(*db, installation.sendFolder());
        checker.checkDatabase(*db);
        if (crash)
            checker.checkCrash(*db, installation.sendFolder());
        if (shared)
            checker.checkShared(*db);
    } catch (const Error &e) {
        checker.fault(QStringLiteral("database: ") + e.message());
    }
    checker.summary();
    checker.figures();
    return checker.ok() ? 0 : 1;
}
