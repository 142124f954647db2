// Checks what driver processes left behind: reads their logs and the installation's database and
// reports every fault it finds; exit code 0 when there is none, 1 otherwise.
//   kalvestra_soakcheck --program-folder DIR LOG...
// Faults: a report number twice in one port (also as the database's unique key compares them:
// blanks and letter case aside), a report some log saved that is missing or lacks a child row,
// a child row without its report, a refusal or login refusal that is none of the program's own
// messages, an error, a package listed that is not there, a line no driver writes.
#include "core/error.h"
#include "store/installation.h"
#include "store/table.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTextStream>
#include <cstdio>
#include <map>
#include <set>

using namespace kalvestra;

namespace {

// The messages with which the program refuses an operation of the drivers, and the login's
// refusal, as patterns of the whole text (carriage returns shown as '|').
const QList<QRegularExpression> &programRefusals()
{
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

QString uniqueForm(const QString &text)
{
    return text.trimmed().toUpper();
}

class Checker
{
public:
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
        QString port;
        qint64 saves = 0;
        qint64 elapsedMs = 0;
        while (!in.atEnd()) {
            const QString line = in.readLine();
            ++lineNumber;
            const QString where = QStringLiteral("%1:%2: ").arg(name).arg(lineNumber);
            readLine(line, where, port, saves, elapsedMs);
        }
        m_saves += saves;
        if (elapsedMs > 0)
            m_rates << QStringLiteral("%1: %2 zapisów w %3 s, %4 zapisów/s")
                           .arg(name)
                           .arg(saves)
                           .arg(elapsedMs / 1000.0, 0, 'f', 1)
                           .arg(saves * 1000.0 / elapsedMs, 0, 'f', 1);
    }

    void checkDatabase(store::Database &db)
    {
        std::map<Key, int> numbers;
        std::set<Key> live;
        for (const store::Record &row : store::Table(db, u"statki").select(store::Query().withDeleted())) {
            const Key key{uniqueForm(row.text(u"kod_portu")), uniqueForm(row.text(u"nr_form"))};
            if (++numbers[key] == 2)
                fault(QStringLiteral("report %1 %2 is there more than once").arg(key.first, key.second));
            if (!row.isDeleted())
                live.insert(key);
        }
        m_reportsInDatabase = qint64(numbers.size());

        std::map<Key, Children> children;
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

        for (const auto &[key, expected] : m_expected) {
            if (m_deleted.contains(key))
                continue;
            if (!live.contains(key)) {
                fault(QStringLiteral("report %1 %2, saved, is not there").arg(key.first, key.second));
                continue;
            }
            const Children found = children.contains(key) ? children.at(key) : Children{};
            if (!(found == expected))
                fault(QStringLiteral("report %1 %2 has the child rows %3, saved with %4")
                          .arg(key.first, key.second, describe(found), describe(expected)));
        }
    }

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
    void readLine(const QString &line, const QString &where, QString &port, qint64 &saves, qint64 &elapsedMs)
    {
        static const QRegularExpression saved(QStringLiteral("^saved (\\S+) (\\S+) (\\d+) (\\d+) (\\d+)$"));
        static const QRegularExpression edited(QStringLiteral("^edited (\\S+)$"));
        static const QRegularExpression corrected(QStringLiteral("^corrected (\\S+) -> (\\S+)$"));
        static const QRegularExpression deleted(QStringLiteral("^deleted (\\S+)$"));
        static const QRegularExpression control(QStringLiteral("^control [012]$"));
        static const QRegularExpression dispatch(QStringLiteral("^dispatch (.+) (\\d+)$"));
        static const QRegularExpression refused(
            QStringLiteral("^refused (save|edit|correct|delete|control|dispatch): (.*)$"));
        static const QRegularExpression login(QStringLiteral("^odmowa: Użytkownik \\S+ już pracuje\\. $"));
        static const QRegularExpression loggedIn(QStringLiteral("^zalogowany \\S+$"));
        static const QRegularExpression done(QStringLiteral("^done (\\d+)$"));
        static const QRegularExpression skipped(QStringLiteral("^skipped (edit|correct|delete)$"));
        QRegularExpressionMatch m;
        if ((m = saved.match(line)).hasMatch()) {
            port = m.captured(1);
            const Key key{uniqueForm(port), uniqueForm(m.captured(2))};
            if (m_expected.contains(key))
                fault(where + QStringLiteral("report %1 %2 saved twice").arg(key.first, key.second));
            m_expected[key]
                = Children{m.captured(3).toLongLong(), m.captured(4).toLongLong(), m.captured(5).toLongLong()};
            ++saves;
        } else if ((m = edited.match(line)).hasMatch()) {
            if (!known(where, port, m.captured(1)))
                return;
            ++m_edits;
        } else if ((m = corrected.match(line)).hasMatch()) {
            if (!known(where, port, m.captured(1)))
                return;
            const Key key{uniqueForm(port), uniqueForm(m.captured(2))};
            if (m_expected.contains(key))
                fault(where + QStringLiteral("correcting report %1 %2 saved twice").arg(key.first, key.second));
            m_expected[key] = m_expected.at({uniqueForm(port), uniqueForm(m.captured(1))});
            ++m_corrections;
        } else if ((m = deleted.match(line)).hasMatch()) {
            if (known(where, port, m.captured(1)))
                m_deleted.insert({uniqueForm(port), uniqueForm(m.captured(1))});
        } else if (control.match(line).hasMatch()) {
            ++m_controls;
        } else if ((m = dispatch.match(line)).hasMatch()) {
            if (!QFileInfo(m.captured(1)).isFile())
                fault(where + QStringLiteral("package %1 is not there").arg(m.captured(1)));
            ++m_dispatches;
        } else if ((m = refused.match(line)).hasMatch()) {
            if (!isProgramRefusal(m.captured(2)))
                fault(where + QStringLiteral("refusal not of the program's: ") + line);
            ++m_refusals;
        } else if (login.match(line).hasMatch()) {
            ++m_refusals;
        } else if (loggedIn.match(line).hasMatch()) {
            // the start of a driver's work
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

    std::map<Key, Children> m_expected;
    std::set<Key> m_deleted;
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
    if (args.size() < 3 || args.first() != QLatin1String("--program-folder")) {
        std::fprintf(stderr, "usage: kalvestra_soakcheck --program-folder DIR LOG...\n");
        return 2;
    }
    const QString programFolder = args.at(1);
    Checker checker;
    for (const QString &log : args.mid(2))
        checker.readLog(log);
    try {
        const store::Installation installation = store::Installation::fromProgramFolder(programFolder);
        auto db = installation.openDatabase();
        checker.checkDatabase(*db);
    } catch (const Error &e) {
        checker.fault(QStringLiteral("database: ") + e.message());
    }
    checker.summary();
    return checker.ok() ? 0 : 1;
}
