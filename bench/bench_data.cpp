// The data of the benchmarks that run the program's tools: fills an installation made by
// `kalvestra-admin init` with REPORTS reports of one port and agent (reportdata.h; nine in ten
// sent) with their child rows, the agent and the processed port, and with FOLDER writes every
// table that `import-dbf --reports` loads as `FOLDER/<table>.dbf` (a 100 000-report folder for
// the import benchmarks).
//
//   bench_data --root DIR --reports REPORTS [--dbf FOLDER]

#include "core/error.h"
#include "reportdata.h"
#include "store/dbfexport.h"
#include "store/dbfimport.h"
#include "store/installation.h"
#include "store/schema.h"

#include <QCoreApplication>
#include <QDir>
#include <cstdio>

using namespace kalvestra;

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList arguments = app.arguments().mid(1);
    const auto option = [&arguments](const char *name) {
        const qsizetype at = arguments.indexOf(QLatin1String(name));
        return at >= 0 && at + 1 < arguments.size() ? arguments.at(at + 1) : QString();
    };
    const QString root = option("--root");
    const qint64 reports = option("--reports").toLongLong();
    const QString folder = option("--dbf");
    if (root.isEmpty() || reports <= 0 || reports > bench::maxReports) {
        std::fprintf(stderr, "usage: bench_data --root DIR --reports 1..%lld [--dbf FOLDER]\n",
                     static_cast<long long>(bench::maxReports));
        return 2;
    }
    try {
        const store::Installation installation(root);
        auto db = installation.openDatabase();
        {
            store::Transaction t(*db);
            bench::ReportSpread spread;
            spread.count = reports;
            spread.sent = QStringLiteral("n % 10 <> 0");
            bench::fillReports(*db, spread);
            db->exec(QStringLiteral("INSERT INTO agenci (id_a, imie_a, nazwisko_a, email, nip_a) "
                                    "VALUES ('58600012300000', 'Zdzisław', 'Żółkiewski', 'biuro@port.pl', ?)"),
                     {bench::benchAgent});
            db->exec(QStringLiteral("INSERT INTO port_meld (kod_portu, wybrany_port) VALUES (?, 1 = 1)"),
                     {bench::benchPort});
            t.commit();
        }
        if (!folder.isEmpty()) {
            QDir().mkpath(folder);
            for (const QString &table : store::dbfImportTables(true))
                store::exportTable(*db, store::schema::table(table),
                                   QDir(folder).filePath(table + QStringLiteral(".dbf")));
        }
    } catch (const Error &e) {
        std::fprintf(stderr, "%s\n", qPrintable(e.message()));
        return 1;
    }
    return 0;
}
