// Saves reports of one port as fast as it can and prints each number given; run side by side
// with copies of itself by the numbering test.
#include "store/reportrepository.h"
#include "store/storeerror.h"

#include <QCoreApplication>
#include <cstdio>

using namespace kalvestra::store;

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() != 5) {
        std::fprintf(stderr, "usage: numbering_worker sqlite|postgresql FILE|CONNINFO PORT COUNT\n");
        return 2;
    }
    ConnectionSettings settings;
    if (args[1] == QLatin1String("sqlite")) {
        settings.sqliteFile = args[2];
    } else {
        settings.engine = Engine::Postgresql;
        settings.conninfo = args[2];
    }
    try {
        auto db = Database::open(settings);
        ReportRepository reports(*db);
        const int count = args[4].toInt();
        for (int i = 0; i < count; ++i) {
            Report r;
            r.statki.set(u"kod_portu", args[3]).set(u"nazwa_stat", QStringLiteral("STATEK %1").arg(i));
            Record pas(schema::table(u"pasazero"));
            pas.set(u"liczba_pas", i);
            r.pasazero = {pas, pas};
            const QString number = reports.append(r, QStringLiteral("2024"));
            std::printf("%s\n", qPrintable(number));
            std::fflush(stdout);
        }
    } catch (const StoreError &e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 1;
    }
    return 0;
}
