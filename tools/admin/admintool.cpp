#include "admintool.h"

#include "demodictionaries.h"
#include "reportlayouts.h"
#include "store/dbfexport.h"
#include "store/dbfimport.h"
#include "store/installation.h"
#include "store/installer.h"
#include "store/locks.h"
#include "store/storeerror.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMap>

namespace kalvestra::admin {
namespace {

// A password file holds one line; anything much longer is not a password file.
constexpr qint64 maxPasswordFileSize = 1024;

// "1 wiersz", "3 wiersze", "5 wierszy", "22 wiersze", "112 wierszy"
QString polishRows(int n)
{
    const int ones = n % 10, tens = n % 100 / 10;
    if (n == 1)
        return QStringLiteral("1 wiersz");
    return QString::number(n)
        + (ones >= 2 && ones <= 4 && tens != 1 ? QStringLiteral(" wiersze") : QStringLiteral(" wierszy"));
}

} // namespace

AdminTool::AdminTool(QTextStream &out, QTextStream &err, bool polish)
    : m_out(out)
    , m_err(err)
    , m_polish(polish)
{ }

QString AdminTool::tr(const char *polish, const char *english) const
{
    return QString::fromUtf8(m_polish ? polish : english);
}

int AdminTool::run(const QStringList &arguments)
{
    if (arguments.isEmpty())
        return usage(Refused);
    const QString command = arguments.first();
    if (command == QLatin1String("--help") || command == QLatin1String("-h") || command == QLatin1String("help"))
        return usage(Success);
    if (command == QLatin1String("init"))
        return init(arguments.mid(1));
    if (command == QLatin1String("export-dbf"))
        return exportDbf(arguments.mid(1));
    if (command == QLatin1String("import-dbf"))
        return importDbf(arguments.mid(1));
    if (command == QLatin1String("layouts"))
        return layouts(arguments.mid(1));
    m_err << tr("Nieznane polecenie: ", "Unknown command: ") << command << Qt::endl;
    return usage(Refused);
}

int AdminTool::usage(int code)
{
    QTextStream &s = code == Success ? m_out : m_err;
    s << tr("Użycie:\n"
            "  kalvestra-admin init --root FOLDER [--postgresql CONNINFO] --initial-password-file PLIK\n"
            "      Tworzy nową instalację: foldery PROG, BAZY, Wyslij, Archiwizacja, REPORTS (z układami\n"
            "      raportów), bazę danych ze wszystkimi tabelami, słowniki demonstracyjne i pierwszego\n"
            "      użytkownika \"admin\" z hasłem początkowym z pliku. Bez --postgresql baza SQLite leży\n"
            "      w BAZY; CONNINFO to opis połączenia libpq bez hasła (hasło w ~/.pgpass). Istniejącej\n"
            "      instalacji nie zmienia.\n"
            "  kalvestra-admin export-dbf --root FOLDER --table TABELA --out PLIK\n"
            "      Zapisuje tabelę jako plik dBase (strona kodowa 1250).\n"
            "  kalvestra-admin import-dbf --root FOLDER --from FOLDER_DBF [--reports]\n"
            "      Wczytuje słowniki biura z plików dBase folderu FOLDER_DBF (porty.dbf, kraje.dbf, ...)\n"
            "      w miejsce słowników demonstracyjnych; z --reports także formularze, rejestr statków,\n"
            "      użytkowników (z hasłem początkowym instalacji), agentów i konfigurację. Po odmowie\n"
            "      instalacja zostaje bez zmian.\n"
            "  kalvestra-admin layouts --root FOLDER\n"
            "      Dopisuje do folderu REPORTS instalacji brakujące układy raportów; układów, które już\n"
            "      tam są (także dostosowanych przez biuro), nie zmienia.\n"
            "  kalvestra-admin --help\n"
            "Kod wyjścia: 0 po powodzeniu, 2 po odmowie lub błędzie.\n",
            "Usage:\n"
            "  kalvestra-admin init --root DIR [--postgresql CONNINFO] --initial-password-file FILE\n"
            "      Makes a new installation: the folders PROG, BAZY, Wyslij, Archiwizacja, REPORTS (with the\n"
            "      report layouts), the database with every table, the demonstration dictionaries and the\n"
            "      first user \"admin\" with the initial password read from FILE. Without --postgresql the\n"
            "      SQLite database lies in BAZY; CONNINFO is a libpq connection string without a password\n"
            "      (keep it in ~/.pgpass). An existing installation is left unchanged.\n"
            "  kalvestra-admin export-dbf --root DIR --table NAME --out FILE\n"
            "      Writes a table as a dBase file (code page 1250).\n"
            "  kalvestra-admin import-dbf --root DIR --from DBF_DIR [--reports]\n"
            "      Loads the office's dictionaries from the dBase files of DBF_DIR (porty.dbf, kraje.dbf, ...)\n"
            "      in place of the demonstration ones; with --reports also the reports, the ship register,\n"
            "      the users (with the installation's initial password), the agents and the configuration.\n"
            "      On a refusal the installation is left as it was.\n"
            "  kalvestra-admin layouts --root DIR\n"
            "      Adds the missing report layouts to the installation's REPORTS folder; the layouts there\n"
            "      already (also those an office adjusted) are left as they are.\n"
            "  kalvestra-admin --help\n"
            "Exit code: 0 on success, 2 on refusal or failure.\n");
    s.flush();
    return code;
}

int AdminTool::refuse(const QString &message)
{
    m_err << message << Qt::endl;
    return Refused;
}

bool AdminTool::options(const QStringList &arguments, const QStringList &known, QMap<QString, QString> &values)
{
    for (qsizetype i = 0; i < arguments.size(); ++i) {
        const QString &name = arguments[i];
        if (!known.contains(name) || i + 1 >= arguments.size()) {
            m_err << (known.contains(name) ? tr("Brak wartości opcji ", "Missing value of option ")
                                           : tr("Nieznana opcja: ", "Unknown option: "))
                  << name << Qt::endl;
            return false;
        }
        values.insert(name, arguments[++i]);
    }
    return true;
}

int AdminTool::init(const QStringList &arguments)
{
    QMap<QString, QString> o;
    const QString root = QStringLiteral("--root"), postgresql = QStringLiteral("--postgresql"),
                  passwordFile = QStringLiteral("--initial-password-file");
    if (!options(arguments, {root, postgresql, passwordFile}, o) || !o.contains(root) || !o.contains(passwordFile))
        return usage(Refused);

    QFile file(o.value(passwordFile));
    if (!file.open(QIODevice::ReadOnly))
        return refuse(tr("Nie można odczytać pliku z hasłem początkowym: ", "Cannot read the initial password file: ")
                      + file.fileName());
    // One byte past the limit tells a file too large; a device such as /dev/zero has no size and no end.
    const QByteArray bytes = file.read(maxPasswordFileSize + 1);
    if (bytes.size() > maxPasswordFileSize)
        return refuse(tr("Plik z hasłem początkowym jest za duży.", "The initial password file is too large."));
    QString password = QString::fromUtf8(bytes);
    if (password.endsWith(QLatin1Char('\n')))
        password.chop(1);
    if (password.endsWith(QLatin1Char('\r')))
        password.chop(1);
    if (password.trimmed().isEmpty())
        return refuse(tr("Hasło początkowe jest puste.", "The initial password is empty."));

    store::ConnectionSettings connection;
    if (o.contains(postgresql)) {
        connection.engine = store::Engine::Postgresql;
        connection.conninfo = o.value(postgresql);
    }
    const store::Installation installation(o.value(root));
    try {
        store::createInstallation(installation, connection, password, demoDictionaries(), reportLayouts());
    } catch (const store::StoreError &e) {
        return refuse(e.message());
    }
    m_out << tr("Utworzono instalację w ", "Installation created in ") << installation.root() << Qt::endl;
    return Success;
}

int AdminTool::exportDbf(const QStringList &arguments)
{
    QMap<QString, QString> o;
    const QString root = QStringLiteral("--root"), table = QStringLiteral("--table"), out = QStringLiteral("--out");
    if (!options(arguments, {root, table, out}, o) || o.size() != 3)
        return usage(Refused);
    const store::TableDef *def = store::schema::find(o.value(table));
    if (!def)
        return refuse(tr("Nieznana tabela: ", "Unknown table: ") + o.value(table));
    const store::Installation installation(o.value(root));
    // The live database, its settings and its lock files must never be replaced by an export.
    if (installation.isInDataFolder(o.value(out)))
        return refuse(tr("Plik wyjściowy nie może leżeć w folderze danych instalacji: ",
                         "The output file must not lie in the installation's data folder: ")
                      + installation.dataFolder());
    try {
        auto db = installation.openDatabase();
        store::exportTable(*db, *def, o.value(out));
    } catch (const store::StoreError &e) {
        return refuse(e.message());
    }
    m_out << tr("Zapisano ", "Written ") << QFileInfo(o.value(out)).absoluteFilePath() << Qt::endl;
    return Success;
}

int AdminTool::importDbf(const QStringList &arguments)
{
    QStringList rest = arguments;
    const bool reports = rest.removeAll(QStringLiteral("--reports")) > 0;
    QMap<QString, QString> o;
    const QString root = QStringLiteral("--root"), from = QStringLiteral("--from");
    if (!options(rest, {root, from}, o) || o.size() != 2)
        return usage(Refused);
    const store::Installation installation(o.value(root));
    QList<store::DbfTableImport> imported;
    try {
        auto db = installation.openDatabase();
        // Tables replaced under a window of another workstation would change beneath its rows.
        const store::LockService locks(installation);
        const store::GroupLock all = locks.lockGroup(store::TableGroup::Wszystkie, store::LockMode::Exclusive);
        if (!all)
            return refuse(tr("Tabele instalacji są w użyciu na innym stanowisku; import wymaga ich wyłącznego użycia.",
                             "The installation's tables are in use at another workstation; the import needs them "
                             "for exclusive use."));
        imported = store::importDbfFolder(*db, o.value(from), {reports, installation.initialPasswordHash()});
    } catch (const store::StoreError &e) {
        return refuse(e.message());
    }
    for (const store::DbfTableImport &t : imported) {
        QStringList parts;
        if (t.file.isEmpty()) {
            parts << tr("brak pliku, tabela bez zmian", "no file, table left as it was");
        } else {
            parts << (m_polish
                          ? polishRows(t.rows)
                          : QString::number(t.rows) + (t.rows == 1 ? QStringLiteral(" row") : QStringLiteral(" rows")));
        }
        if (t.deletedRows > 0)
            parts << tr("pominięte usunięte wiersze: ", "deleted rows passed over: ") + QString::number(t.deletedRows);
        if (!t.passedOver.isEmpty())
            parts << tr("pominięte pola pliku: ", "file fields passed over: ") + t.passedOver.join(QLatin1String(", "));
        if (!t.notInFile.isEmpty())
            parts << tr("pola, których plik nie ma (puste): ", "fields not in the file (left empty): ")
                    + t.notInFile.join(QLatin1String(", "));
        if (t.initialPasswords)
            parts << tr("hasła: hasło początkowe instalacji", "passwords: the installation's initial password");
        m_out << t.table << ": " << parts.join(QLatin1String("; ")) << Qt::endl;
    }
    return Success;
}

int AdminTool::layouts(const QStringList &arguments)
{
    QMap<QString, QString> o;
    const QString root = QStringLiteral("--root");
    if (!options(arguments, {root}, o) || o.size() != 1)
        return usage(Refused);
    const store::Installation installation(o.value(root));
    QStringList written;
    try {
        // Only into an installation: the settings must be there and readable.
        installation.connection();
        written = store::addMissingFiles(store::reportsFolder(installation), reportLayouts());
    } catch (const store::StoreError &e) {
        return refuse(e.message());
    }
    const QDir folder(store::reportsFolder(installation));
    for (const QString &name : std::as_const(written))
        m_out << tr("Dopisano układ raportu ", "Report layout added: ") << folder.filePath(name) << Qt::endl;
    if (written.isEmpty())
        m_out << tr("Wszystkie układy raportów są już w ", "Every report layout is already in ") << folder.path()
              << Qt::endl;
    return Success;
}

} // namespace kalvestra::admin
