// Checks what driver processes left behind: reads their logs and the installation's database and
// reports every fault it finds; exit code 0 when there is none, 1 otherwise.
//   kalvestra_soakcheck [--crash] --program-folder DIR LOG...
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
#include "core/error.h"
#include "store/database.h"
#include "store/installation.h"
#include "store/table.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSqlQuery>
#include <QTextStream>
#include <array>
#include <cstdio>
#include <map>
#include <optional>
#include <set>

using namespace kalvestra;

namespace {

// The messages with which the program refuses an operation of the drivers, and the login's
// refusal, as patterns of the whole text (carriage returns shown as '|').
const QList<QRegularExpression> &programRefusals()
{
    // Built once, on the first call. Each pattern is anchored at both ends, so a refusal with
    // extra text before or after it does not count as the program's own; only the patterns with
    // ".*" or "\\S+" leave room for a varying part.
    static const QList<QRegularExpression> all = [] {
        QList<QRegularExpression> list;
        for (const char *pattern : {
                 // the control: other workstations keep the report tables
                 "Proszę spróbować później, po wylogowaniu pozostałych użytkowników\\.",
                 // a table in use, the retries given up
                 "Zbiór w użyciu.*",
                 // the register, the report sent or deleted meanwhile
                 "Formularz został już wysłany\\.\\|W celu wprowadzenia zmian należy wybrać opcję KOREKTA !!!",
                 "Formularz nie został jeszcze wysłany\\.\\|W celu wprowadzenia zmian wystarczy wybrać opcję EDYCJA "
                 "!!!",
                 "Formularz posiada już korektę\\.\\|Numer formularza korygującego - \\S+ !!!",
                 "Nie można usunąć formularza: \\S+ został JUŻ WYSŁANY",
                 "Formularz: \\S+ już wcześniej został SKASOWANY",
                 "Formularz został usunięty !!! Nie podlega edycji",
                 "Formularz został usunięty !!! Nie można go korygować",
                 // the dispatch with nothing of the agent's left to send
                 "Nie masz danych do wysyłki",
             })
            list << QRegularExpression(QRegularExpression::anchoredPattern(QString::fromUtf8(pattern)));
        return list;
    }();
    return all;
}

bool isProgramRefusal(const QString &text)
{
    for (const QRegularExpression &pattern : programRefusals())
        if (pattern.match(text).hasMatch())
            return true;
    return false;
}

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
    // The words after the operation's name; for a dispatch a single entry, the whole path, which
    // may contain blanks.
    QStringList args;
    // The "file:line: " prefix of the "start" line, so that a fault found much later still points
    // to where the operation began.
    QString where;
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

// Replays the logs into a model of what the database should hold and then compares the two. Every
// readLog must come before checkDatabase and checkCrash, and the logs must be read in the order in
// which the drivers worked, because edits, corrections and deletions refer to reports saved
// earlier. Faults are collected and do not stop the check.
class Checker
{
public:
    explicit Checker(bool crash)
        : m_crash(crash)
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
            readLine(line, where, port, saves, elapsedMs);
        }
        // The log ended on a "start" line. With --crash the first such operation is taken as the
        // killed driver's and left to checkCrash; a second one, or one without --crash, is a
        // fault.
        if (m_pending) {
            if (m_crash && !m_inFlight)
                m_inFlight = m_pending;
            else
                fault(m_pending->where + QStringLiteral("%1 not ended").arg(m_pending->op));
            m_pending.reset();
        }
        m_saves += saves;
        // Only a "done" line with a positive time gives a rate, which also keeps the division from
        // zero. With 120 saves in 60000 ms the line shows 60.0 s and 2.0 saves per second.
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

private:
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

    // Applies one log line to the model. A "start" line opens an operation and any other line
    // closes it; port, saves and elapsedMs belong to the log being read, the members to all logs
    // together.
    void readLine(const QString &line, const QString &where, QString &port, qint64 &saves, qint64 &elapsedMs)
    {
        static const QRegularExpression saved(QStringLiteral("^saved (\\S+) (\\S+) (\\d+) (\\d+) (\\d+)$"));
        static const QRegularExpression edited(QStringLiteral("^edited (\\S+)$"));
        static const QRegularExpression corrected(QStringLiteral("^corrected (\\S+) -> (\\S+)$"));
        static const QRegularExpression deleted(QStringLiteral("^deleted (\\S+)$"));
        static const QRegularExpression control(QStringLiteral("^control [012]$"));
        // The first group is greedy and so takes a path with blanks whole: "dispatch /tmp/a b.zip
        // 12" gives "/tmp/a b.zip" and 12.
        static const QRegularExpression dispatch(QStringLiteral("^dispatch (.+) (\\d+)$"));
        static const QRegularExpression refused(
            QStringLiteral("^refused (save|edit|correct|delete|control|dispatch): (.*)$"));
        static const QRegularExpression login(QStringLiteral("^odmowa: Użytkownik \\S+ już pracuje\\. $"));
        static const QRegularExpression loggedIn(QStringLiteral("^zalogowany \\S+$"));
        // What the login finished or undid of the dispatch the kill interrupted.
        static const QRegularExpression resumed(
            QStringLiteral("^wznowiona: Poprzednia wysyłka danych została przerwana\\.\\|(Powstał plik do wysyłki "
                           ".+|Plik .+ nie powstał - formularze nie zostały oznaczone jako wysłane\\.)$"));
        static const QRegularExpression done(QStringLiteral("^done (\\d+)$"));
        static const QRegularExpression skipped(QStringLiteral("^skipped (edit|correct|delete)$"));
        static const QRegularExpression error(QStringLiteral("^error \\S+: "));
        static const QRegularExpression start(QStringLiteral(
            "^start (save \\d+ \\d+ \\d+|edit \\S+ \\d+ \\d+ \\d+|correct \\S+|delete \\S+|control|dispatch .+)$"));
        QRegularExpressionMatch m;
        if ((m = start.match(line)).hasMatch()) {
            // Two "start" lines in a row: the first operation never got its result line.
            if (m_pending)
                fault(m_pending->where + QStringLiteral("%1 not ended").arg(m_pending->op));
            const QString what = m.captured(1);
            // "save 2 1 0" gives the name "save" and three arguments. "control" has no blank;
            // left(-1) then returns the whole text and the arguments stay empty.
            const qsizetype blank = what.indexOf(QLatin1Char(' '));
            m_pending = InFlight{what.left(blank),
                                 blank < 0 ? QStringList() : what.mid(blank + 1).split(QLatin1Char(' ')), where};
            // Undoes the split at blanks, which would break a path that contains some.
            if (m_pending->op == QLatin1String("dispatch"))
                m_pending->args = QStringList{what.mid(blank + 1)};
            return;
        }
        // Every other line ends the operation begun, or is no operation's.
        m_pending.reset();
        if (error.match(line).hasMatch()) {
            fault(where + line);
        } else if ((m = saved.match(line)).hasMatch()) {
            port = m.captured(1);
            const Key key{uniqueForm(port), uniqueForm(m.captured(2))};
            if (m_expected.contains(key))
                fault(where + QStringLiteral("report %1 %2 saved twice").arg(key.first, key.second));
            m_expected[key]
                = Children{m.captured(3).toLongLong(), m.captured(4).toLongLong(), m.captured(5).toLongLong()};
            // Kept for the logs that follow and for checkCrash, which looks up the interrupted
            // operation's report under this port.
            m_port = key.first;
            ++saves;
        } else if ((m = edited.match(line)).hasMatch()) {
            // Must come before the lookup with at() below, which would throw for a report the logs
            // do not know.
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
            // A correction starts as a copy of the corrected report, so the same numbers of child
            // rows are expected of it.
            m_expected[key] = m_expected.at(corrected);
            m_corrected.insert(corrected);
            m_correctionOf[key] = corrected;
            ++m_corrections;
        } else if ((m = deleted.match(line)).hasMatch()) {
            const Key key{uniqueForm(port), uniqueForm(m.captured(1))};
            if (known(where, port, m.captured(1))) {
                // The key stays in m_expected as well: a later save under the same number is still
                // found to be a repeat.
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
            // Looked up on disk while the log is read, so the packages must still be in place when
            // the checker runs.
            if (!QFileInfo(m.captured(1)).isFile())
                fault(where + QStringLiteral("package %1 is not there").arg(m.captured(1)));
            // The dispatch sends every live report of the agent's month.
            m_sent.clear();
            for (const auto &[key, children] : m_expected)
                if (!m_deleted.contains(key))
                    m_sent.insert(key);
            m_packages.insert(QFileInfo(m.captured(1)).fileName());
            ++m_dispatches;
        } else if ((m = refused.match(line)).hasMatch()) {
            if (!isProgramRefusal(m.captured(2)))
                fault(where + QStringLiteral("refusal not of the program's: ") + line);
            ++m_refusals;
        } else if (login.match(line).hasMatch()) {
            ++m_refusals;
        } else if (loggedIn.match(line).hasMatch()) {
            // the start of a driver's work
        } else if (resumed.match(line).hasMatch()) {
            // m_inFlight is set at the end of the killed driver's log, so the log of the next
            // login has to be read after it. Without --crash it is never set, and such a line is a
            // fault.
            if (!m_inFlight || m_inFlight->op != QLatin1String("dispatch"))
                fault(where + QStringLiteral("no dispatch was interrupted: ") + line);
        } else if ((m = done.match(line)).hasMatch()) {
            elapsedMs = m.captured(1).toLongLong();
        } else if (skipped.match(line).hasMatch()) {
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
    std::optional<InFlight> m_pending; // of the log being read
    std::optional<InFlight> m_inFlight; // of the killed driver
    // In the form of uniqueForm, from the last "saved" line of any log; empty until there is one.
    QString m_port;
    // Child rows per report, saves and corrections alike. Deleted reports remain here, so whether
    // one should be live takes m_deleted as well.
    std::map<Key, Children> m_expected;
    std::set<Key> m_deleted;
    std::set<Key> m_corrected; // reports with a live correction
    // From the correction's key to the corrected report's, needed to free the latter when the
    // correction is deleted.
    std::map<Key, Key> m_correctionOf;
    std::set<Key> m_sent;
    // The marked rows the logs should have left: raised by edits and deletions, set to zero by a
    // control.
    Marked m_marked{};
    // File names without their folder, to be compared with the listing of the package folder.
    QSet<QString> m_packages;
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
    const bool crash = !args.isEmpty() && args.first() == QLatin1String("--crash");
    if (crash)
        args.removeFirst();
    // Three arguments at least: the option, its folder and one log. Wrong usage ends with 2, apart
    // from the 1 that stands for faults found.
    if (args.size() < 3 || args.first() != QLatin1String("--program-folder")) {
        std::fprintf(stderr, "usage: kalvestra_soakcheck [--crash] --program-folder DIR LOG...\n");
        return 2;
    }
    const QString programFolder = args.at(1);
    Checker checker(crash);
    // In the order given on the command line, on which the model depends.
    for (const QString &log : args.mid(2))
        checker.readLog(log);
    // A failure of the installation or the database becomes a fault like the others, so the
    // summary still appears and the exit code is 1.
    try {
        const store::Installation installation = store::Installation::fromProgramFolder(programFolder);
        auto db = installation.openDatabase();
        checker.checkDatabase(*db);
        if (crash)
            checker.checkCrash(*db, installation.sendFolder());
    } catch (const Error &e) {
        checker.fault(QStringLiteral("database: ") + e.message());
    }
    checker.summary();
    return checker.ok() ? 0 : 1;
}
