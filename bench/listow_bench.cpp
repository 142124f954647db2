// Opening the month listing: the processed month's reports of the agent and port, read by the
// month's index and put in ship-name and date order, over a table of many reports.
//
//   listow_bench [ROWS] [MONTH_ROWS]   (default: 100000 reports, 10000 of them the month's)
//
// Prints the time of the window's model to open (read, order, fill the list) and of a re-sort
// by date ("Wykonaj"), the best and the median of several runs, in milliseconds. SQLite in a
// temporary folder.

#include "core/clock.h"
#include "core/context.h"
#include "core/prompter.h"
#include "store/database.h"
#include "store/installation.h"
#include "store/locks.h"
#include "store/schemasql.h"
#include "store/table.h"
#include "ui/listow/listowmodel.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>

using namespace kalvestra;
using namespace kalvestra::store;

namespace {

constexpr int Runs = 7;
const QString Agent = QStringLiteral("586-000-12-34");

// The listing asks nothing here.
class SilentPrompter final : public Prompter
{
public:
    Answer ask(const Message &) override { return Answer::Ok; }
    void notify(const QString &, int) override { }
};

// Report n: every (rows / monthRows)-th one is the agent's April at Gdynia, of one of three
// years; the others fall in the other months, ports and agents.
Record report(qint64 n, qint64 every)
{
    const bool month = n % every == 0;
    const QStringList ports{QStringLiteral("PLGDY"), QStringLiteral("PLGDN"), QStringLiteral("PLSZZ")};
    static const QStringList otherMonths = [] {
        QStringList months;
        for (int m = 1; m <= 12; ++m) {
            if (m != 4)
                months << QStringLiteral("%1").arg(m, 2, 10, QChar(u'0'));
        }
        return months;
    }();
    Record r(schema::table(u"statki"));
    r.set(u"kod_portu", month ? ports[0] : ports[n % 3])
        .set(u"nr_form", QStringLiteral("%1").arg(n, 7, 10, QChar(u'0')))
        .set(u"rok", QString::number(2025 + n % 3))
        .set(u"mc", month ? QStringLiteral("04") : otherMonths[n % otherMonths.size()])
        .set(u"nip_a", month || n % 2 == 0 ? Agent : QStringLiteral("111-111-11-11"))
        .set(u"nazwa_stat", QStringLiteral("NORDIC ŁÓDŹ %1").arg(n * 7919 % 100003))
        .set(u"nr_statku", QString::number(9000000 + n % 999999))
        .set(u"kod_ban4", n % 2 ? QStringLiteral("PL") : QStringLiteral("MT"))
        .set(u"kierunek", n % 2 ? QStringLiteral("1") : QStringLiteral("2"))
        .set(u"data_r", QDate(2025 + n % 3, 4, 1 + n % 30));
    return r;
}

double median(QList<double> times)
{
    std::sort(times.begin(), times.end());
    return times.at(times.size() / 2);
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    const qint64 rows = args.size() > 1 ? args.at(1).toLongLong() : 100000;
    const qint64 monthRows = args.size() > 2 ? args.at(2).toLongLong() : 10000;
    if (rows <= 0 || monthRows <= 0 || monthRows > rows) {
        std::fprintf(stderr, "usage: listow_bench [ROWS] [MONTH_ROWS]\n");
        return 2;
    }

    QTemporaryDir folder;
    const ConnectionSettings settings{Engine::Sqlite, folder.filePath(QStringLiteral("veldoran.db")), {}};
    auto db = Database::open(settings);
    {
        Transaction transaction(*db);
        createAllTables(*db);
        Table statki(*db, u"statki");
        const qint64 every = rows / monthRows;
        for (qint64 n = 0; n < rows; ++n) {
            Record r = report(n, every);
            statki.insert(r);
        }
        transaction.commit();
    }
    db->exec(QStringLiteral("ANALYZE"));

    Context context(folder.filePath(QStringLiteral("PROG")));
    context.pelport = QStringLiteral("PLGDY");
    context.pelrok = QStringLiteral("2027");
    context.pelmies = QStringLiteral("04");
    context.pel_nipag = Agent;
    SilentPrompter prompter;
    SystemClock clock;
    LockService locks(folder.path(), settings);
    ui::Session session{context, Installation(folder.path()), *db, locks, prompter, clock};

    QList<double> opening;
    QList<double> resorting;
    int listed = 0;
    for (int run = 0; run < Runs; ++run) {
        QElapsedTimer timer;
        timer.start();
        ui::listowModel model(session, [](ui::ReportJob) {});
        model.open();
        opening << double(timer.nsecsElapsed()) / 1e6;
        listed = model.list().rowCount();

        model.form().input(QStringLiteral("sortuj"), int(ui::listowModel::ByDate));
        timer.restart();
        model.execute();
        resorting << double(timer.nsecsElapsed()) / 1e6;
    }
    std::printf("reports %lld, listed %d\n", static_cast<long long>(rows), listed);
    std::printf("open listing     best %8.1f ms  median %8.1f ms  (target < 100 ms)\n",
                *std::min_element(opening.cbegin(), opening.cend()), median(opening));
    std::printf("Wykonaj by date  best %8.1f ms  median %8.1f ms\n",
                *std::min_element(resorting.cbegin(), resorting.cend()), median(resorting));
    return 0;
}
