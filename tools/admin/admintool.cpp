/*
 * Carries out the commands of the kalvestra-admin tool: making an installation, exporting and
 * importing dBase files, adding report layouts and checking a dispatch package. run() picks the
 * method by the first argument and hands it the rest; the method reads its options, calls the
 * store or package functions and turns their exceptions into a message and an exit code. Results
 * go to m_out, refusals and findings to m_err, and tr() chooses between Polish and English. The
 * import holds an exclusive lock over the tables and, with --reports, copies the installation's
 * data before it replaces them.
 */
#include "admintool.h"

#include "core/password.h"
#include "demodictionaries.h"
#include "formats/dbf/reader.h"
#include "formats/package/package.h"
#include "formats/package/packagecheck.h"
#include "reportlayouts.h"
#include "store/backup.h"
#include "store/dbfexport.h"
#include "store/dbfimport.h"
#include "store/installation.h"
#include "store/installer.h"
#include "store/locks.h"
#include "store/storeerror.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QTemporaryDir>

namespace kalvestra::admin {
namespace {

// A password file holds one line; anything much longer is not a password file.
constexpr qint64 maxPasswordFileSize = 1024;

// "1 wiersz", "3 wiersze", "5 wierszy", "22 wiersze", "112 wierszy"
QString polishRows(int n)
{
    // The form follows the last two digits: 22 has ones 2 and tens 2 and takes "wiersze", while
    // 112 has ones 2 but tens 1 and takes "wierszy". 0 and 21 also take "wierszy", as their ones
    // lie outside 2 to 4.
    const int ones = n % 10, tens = n % 100 / 10;
    if (n == 1)
        return QStringLiteral("1 wiersz");
    return QString::number(n)
        + (ones >= 2 && ones <= 4 && tens != 1 ? QStringLiteral(" wiersze") : QStringLiteral(" wierszy"));
}

// Copies the installation's data into a folder of their own in Archiwizacja, as the backup at
// exit copies them (the database as a SQLite file, on PostgreSQL a snapshot of every table, and
// the data folder's files), and returns the folder. Not into the exit backup's own folder, which
// the next exit replaces with the imported data. Throws StoreError.
QString copyBeforeImport(const store::Installation &installation, store::Database &db)
{
    const QString base = installation.archiveFolder() + QStringLiteral("/przed_importem_")
        + QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd_HHmmss"));
    // A copy made within the same second is kept too.
    QString folder = base;
    // The second copy gets "_2", the third "_3". A link whose target is gone does not count as
    // existing, so links are asked about separately; otherwise the name would be taken for free.
    for (int n = 2; QFileInfo(folder).exists() || QFileInfo(folder).isSymLink(); ++n)
        folder = base + QLatin1Char('_') + QString::number(n);
    // Both parts are written under building(), and place() comes last, so that a copy broken off
    // by an exception does not stand under the final name as if it were whole.
    store::StagedFolder staged(folder);
    // The file takes the name of the installation's SQLite file, whichever engine the data comes
    // from.
    store::copyDatabase(db, staged.building() + QLatin1Char('/') + QFileInfo(installation.sqliteFile()).fileName());
    QStringList copied, skipped;
    store::copyDataFiles(installation, staged.building(), copied, skipped);
    staged.place();
    return folder;
}

// The package's messages break lines as the program's message boxes do; a console wants '\n'.
QString console(QString message)
{
    return message.replace(QLatin1Char('\r'), QLatin1Char('\n'));
}

// The quotes make an empty value and blanks at either end visible. Quotes within the text are not
// escaped, so the result is for reading and not for parsing.
QString quotedValue(const QString &text)
{
    return QLatin1Char('"') + text + QLatin1Char('"');
}

// An invalid date prints as nothing after the equals sign. The last line flushes the stream, so
// the variables are out before a refusal is written to the other one.
void printVariables(QTextStream &out, const package::Variables &v)
{
    out << "zm__wys1 = " << quotedValue(v.zm__wys1) << '\n'
        << "zm__wys2 = " << quotedValue(v.zm__wys2) << '\n'
        << "zm__wys3 = " << v.zm__wys3.toString(QStringLiteral("dd.MM.yyyy")) << '\n'
        << "zm__wys4 = " << v.zm__wys4 << '\n'
        << "zm__wys5 = " << quotedValue(v.zm__wys5) << '\n'
        << "zm__wys6 = " << quotedValue(v.zm__wys6) << Qt::endl;
}

// The dispatch list's reports, one line each; a deleted row is no report.
QStringList dispatchList(const QString &path)
{
    // Opening and reading may throw dbf::Error, which checkPackage() catches; the lines are
    // collected first, so a table that breaks off halfway prints none of them.
    dbf::Reader list(path);
    // Pads with blanks on the right but does not cut: a value longer than its column pushes the
    // rest of the line along.
    const auto text
        = [&list](QStringView field, int width) { return list.value(field).toString().leftJustified(width); };
    // The negative width aligns the heading to the left in 35 places, the same width that the rows
    // give Nazwa_stat. A change of one width needs the other changed too.
    QStringList lines{QStringLiteral("Nr_form Mc Rok  %1 Data_r").arg(QStringLiteral("Nazwa_stat"), -35)};
    while (list.next()) {
        if (list.isDeleted())
            continue;
        lines << text(u"Nr_form", 7) + u' ' + text(u"Mc", 2) + u' ' + text(u"Rok", 4) + u' ' + text(u"Nazwa_stat", 35)
                + u' ' + list.value(u"Data_r").toDate().toString(QStringLiteral("dd.MM.yyyy"));
    }
    return lines;
}

// Reads a table whole, so that a damaged one is told before anything of the package is printed.
void readThrough(const QString &path)
{
    // The values are thrown away; decoding each row is what brings out an error, as dbf::Error,
    // before the caller goes on.
    dbf::Reader table(path);
    while (table.next())
        table.values();
}

// The refusals of a new installation as the tool tells them outside a Polish locale.
QString refusalInEnglish(store::InstallationRefused::Reason reason, const QString &root)
{
    using Reason = store::InstallationRefused::Reason;
    // There is no default branch, so a compiler that warns about switches can point out a reason
    // added later without its text. Such a reason would give an empty message.
    switch (reason) {
    case Reason::PasswordTooShort:
        return QStringLiteral("The password must have at least %1 characters.").arg(kMinPasswordLength);
    case Reason::PasswordControlCharacter:
        return QStringLiteral("The password must not contain control characters.");
    case Reason::PasswordTooLong:
        return QStringLiteral("The password may have at most %1 characters.").arg(kMaxPasswordLength);
    case Reason::InstallationExists:
        return QStringLiteral("There is an installation in the folder %1 already.").arg(root);
    case Reason::ServerHasTables:
        return QStringLiteral("The PostgreSQL database holds the tables of an installation already.");
    }
    return {};
}

// The detail of a malformed string is optional: without it the sentence ends in a full stop, with
// it a colon and the detail follow.
QString refusalInEnglish(const store::ConninfoRefused &refused)
{
    switch (refused.reason()) {
    case store::ConninfoRefused::Reason::Malformed:
        return QStringLiteral("Malformed PostgreSQL connection string")
            + (refused.detail().isEmpty() ? QStringLiteral(".") : QStringLiteral(": ") + refused.detail());
    case store::ConninfoRefused::Reason::PasswordInSettings:
        return QStringLiteral("The PostgreSQL password must not stand in the installation's settings; "
                              "give it in the file ~/.pgpass or in a service file.");
    }
    return {};
}

} // namespace

AdminTool::AdminTool(QTextStream &out, QTextStream &err, bool polish)
    : m_out(out)
    , m_err(err)
    , m_polish(polish)
{ }

// Both texts are written at the call, side by side, and are taken as UTF-8. Placeholders such as
// %1 are still in the result, so the caller applies arg() to it.
QString AdminTool::tr(const char *polish, const char *english) const
{
    return QString::fromUtf8(m_polish ? polish : english);
}

// Commands are compared exactly, letter case included. The return value is the exit code: asking
// for help is a success and prints to m_out, while a missing or unknown command prints the same
// text to m_err and counts as refused.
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
    if (command == QLatin1String("check-package"))
        return checkPackage(arguments.mid(1));
    m_err << tr("Nieznane polecenie: ", "Unknown command: ") << command << Qt::endl;
    return usage(Refused);
}

// Returns the code it was given, so that a caller can print the usage and leave in one statement.
// The code also picks the stream: anything but Success goes to m_err, which keeps the output of a
// failed call empty of help text.
int AdminTool::usage(int code)
{
    QTextStream &s = code == Success ? m_out : m_err;
    s << tr("Użycie:\n"
            "  kalvestra-admin init --root FOLDER [--postgresql CONNINFO] --initial-password-file PLIK\n"
            "      Tworzy nową instalację: foldery PROG, BAZY, Wyslij, Archiwizacja, REPORTS (z układami\n"
            "      raportów), bazę danych ze wszystkimi tabelami, słowniki demonstracyjne i pierwszego\n"
            "      użytkownika \"admin\" z hasłem początkowym z pliku. Bez --postgresql baza SQLite leży\n"
            "      w BAZY; CONNINFO to opis połączenia libpq bez hasła (hasło w ~/.pgpass). Istniejącej\n"
            "      instalacji nie zmienia. Bazę, ustawienia, pliki użytkowników, kopie i archiwa program\n"
            "      tworzy z prawami 0660 (foldery 0770) pomniejszonymi o umask: czytają je tylko właściciel\n"
            "      i jego grupa (biuro), nikt inny.\n"
            "  kalvestra-admin export-dbf --root FOLDER --table TABELA --out PLIK\n"
            "      Zapisuje tabelę jako plik dBase (strona kodowa 1250).\n"
            "  kalvestra-admin import-dbf --root FOLDER --from FOLDER_DBF [--reports]\n"
            "      Wczytuje słowniki biura z plików dBase folderu FOLDER_DBF (porty.dbf, kraje.dbf, ...)\n"
            "      w miejsce słowników demonstracyjnych; z --reports także formularze, rejestr statków,\n"
            "      użytkowników (z hasłem początkowym instalacji), agentów i konfigurację, zachowawszy\n"
            "      najpierw kopię danych instalacji w Archiwizacja/przed_importem_RRRRMMDD_GGMMSS. Po\n"
            "      odmowie instalacja zostaje bez zmian.\n"
            "  kalvestra-admin layouts --root FOLDER\n"
            "      Dopisuje do folderu REPORTS instalacji brakujące układy raportów; układów, które już\n"
            "      tam są (także dostosowanych przez biuro), nie zmienia.\n"
            "  kalvestra-admin check-package [--full] PLIK.pak [--port KOD]\n"
            "      Sprawdza pakiet wysyłki tak jak listowanie statków z pliku do wysyłki i wypisuje\n"
            "      zmienne pakietu (zm__wys1 do zm__wys6) oraz zgłoszenia z wykazu wysyłki wyk_exp. Bez\n"
            "      --port za port sprawozdawczy przyjmuje port zapisany w pakiecie (zm__wys1). Z --full\n"
            "      sprawdza ponadto cały format pakietu tak, jak go zapisuje wysyłka (archiwum, Base64,\n"
            "      nagłówki tabel, strona kodowa 1250, agent.mem, wyk_exp wobec STATKI.TXT, wyk_plik) i\n"
            "      każdą niezgodność wypisuje w osobnym wierszu. Kod wyjścia: 0 dla poprawnego pakietu,\n"
            "      2 z powodem odmowy lub niezgodnościami, 1 przy błędnym wywołaniu.\n"
            "  kalvestra-admin --help\n"
            "Kod wyjścia: 0 po powodzeniu, 2 po odmowie lub błędzie.\n",
            "Usage:\n"
            "  kalvestra-admin init --root DIR [--postgresql CONNINFO] --initial-password-file FILE\n"
            "      Makes a new installation: the folders PROG, BAZY, Wyslij, Archiwizacja, REPORTS (with the\n"
            "      report layouts), the database with every table, the demonstration dictionaries and the\n"
            "      first user \"admin\" with the initial password read from FILE. Without --postgresql the\n"
            "      SQLite database lies in BAZY; CONNINFO is a libpq connection string without a password\n"
            "      (keep it in ~/.pgpass). An existing installation is left unchanged. The program creates\n"
            "      the database, the settings, the users' files, the backups and the archives 0660 (folders\n"
            "      0770) less what the umask takes away: the owner and the owner's group (the office) read\n"
            "      them, no one else.\n"
            "  kalvestra-admin export-dbf --root DIR --table NAME --out FILE\n"
            "      Writes a table as a dBase file (code page 1250).\n"
            "  kalvestra-admin import-dbf --root DIR --from DBF_DIR [--reports]\n"
            "      Loads the office's dictionaries from the dBase files of DBF_DIR (porty.dbf, kraje.dbf, ...)\n"
            "      in place of the demonstration ones; with --reports also the reports, the ship register,\n"
            "      the users (with the installation's initial password), the agents and the configuration,\n"
            "      having first kept a copy of the installation's data in\n"
            "      Archiwizacja/przed_importem_YYYYMMDD_HHMMSS. On a refusal the installation is left as it was.\n"
            "  kalvestra-admin layouts --root DIR\n"
            "      Adds the missing report layouts to the installation's REPORTS folder; the layouts there\n"
            "      already (also those an office adjusted) are left as they are.\n"
            "  kalvestra-admin check-package [--full] FILE.pak [--port CODE]\n"
            "      Checks a dispatch package as the package listing does and prints the package variables\n"
            "      (zm__wys1 to zm__wys6) and the reports of its dispatch list wyk_exp. Without --port the\n"
            "      port the package names (zm__wys1) is taken as the reporting port. With --full it also\n"
            "      checks the whole package format as the dispatch writes it (cabinet, Base64, table\n"
            "      headers, code page 1250, agent.mem, wyk_exp against STATKI.TXT, wyk_plik) and prints\n"
            "      each finding on a line of its own. Exit code: 0 for a sound package, 2 with the reason\n"
            "      of the refusal or the findings, 1 for a wrong command line.\n"
            "  kalvestra-admin --help\n"
            "Exit code: 0 on success, 2 on refusal or failure.\n");
    s.flush();
    return code;
}

// Returns the exit code along with printing, so a failing command ends with "return refuse(...)".
int AdminTool::refuse(const QString &message)
{
    m_err << message << Qt::endl;
    return Refused;
}

// Reads pairs of a known option and its value into values. On an unknown option or a missing value
// it tells the reason and returns false, with the pairs read so far left in the map. Whether the
// required options are there is for the caller to check.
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
        // The argument after an option is its value whatever it looks like, even if it begins with
        // "--". An option given twice keeps the later value: "--root a --root b" gives b.
        values.insert(name, arguments[++i]);
    }
    return true;
}

// Reads the initial password from its file, then leaves the making of the installation to
// createInstallation(), which also judges the password's length and characters. The password is
// read first, so an unreadable, oversized or blank file is refused before the store is called.
int AdminTool::init(const QStringList &arguments)
{
    QMap<QString, QString> o;
    const QString root = QStringLiteral("--root"), postgresql = QStringLiteral("--postgresql"),
                  passwordFile = QStringLiteral("--initial-password-file");
    // A wrong option has been named by options() already; a missing required one is answered with
    // the usage alone.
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
    // One line end is taken off, "\n" before "\r", so that "abc\r\n" becomes "abc". In the other
    // order the "\r" would still be hidden behind the "\n" and would stay in the password.
    if (password.endsWith(QLatin1Char('\n')))
        password.chop(1);
    if (password.endsWith(QLatin1Char('\r')))
        password.chop(1);
    // The trimmed text serves this test alone; the password goes on with its blanks as the file
    // has them.
    if (password.trimmed().isEmpty())
        return refuse(tr("Hasło początkowe jest puste.", "The initial password is empty."));

    store::ConnectionSettings connection;
    // Without --postgresql the connection keeps its default settings, which the usage describes as
    // an SQLite database in BAZY.
    if (o.contains(postgresql)) {
        connection.engine = store::Engine::Postgresql;
        connection.conninfo = o.value(postgresql);
    }
    const store::Installation installation(o.value(root));
    // The two refusals carry a reason that can be told in English, so they are caught ahead of the
    // general StoreError, whose message is printed as it comes in either language.
    try {
        store::createInstallation(installation, connection, password, demoDictionaries(), reportLayouts());
    } catch (const store::InstallationRefused &e) {
        return refuse(m_polish ? e.message() : refusalInEnglish(e.reason(), installation.root()));
    } catch (const store::ConninfoRefused &e) {
        return refuse(m_polish ? e.message() : refusalInEnglish(e));
    } catch (const store::StoreError &e) {
        return refuse(e.message());
    }
    m_out << tr("Utworzono instalację w ", "Installation created in ") << installation.root() << Qt::endl;
    return Success;
}

// Writes one table of an installation to a dBase file. The table's name and the place of the
// output are checked before the database is opened, so a refusal on either count writes nothing.
int AdminTool::exportDbf(const QStringList &arguments)
{
    QMap<QString, QString> o;
    const QString root = QStringLiteral("--root"), table = QStringLiteral("--table"), out = QStringLiteral("--out");
    // options() accepts no other names, so three entries mean that all three options were given.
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
        // Opening the database stands inside the try block as well, so a missing or unreadable
        // installation ends in a refusal and not in an uncaught exception.
        auto db = installation.openDatabase();
        store::exportTable(*db, *def, o.value(out));
    } catch (const store::StoreError &e) {
        return refuse(e.message());
    }
    m_out << tr("Zapisano ", "Written ") << QFileInfo(o.value(out)).absoluteFilePath() << Qt::endl;
    return Success;
}

// Replaces tables with the contents of a folder of dBase files. The order is fixed: open the
// database, lock the tables, keep a copy if --reports is given, import, and report after that. A
// failure at one of these steps ends the command before the next one begins.
int AdminTool::importDbf(const QStringList &arguments)
{
    QStringList rest = arguments;
    // --reports has no value, while options() reads pairs, so it is taken out first, wherever it
    // stands. In "--root A --reports --from B" the pairs --root A and --from B remain.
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
        // The lock is held by this local variable to the end of the try block, so it covers both
        // the copy and the import. Moved into a narrower scope, it would let another workstation
        // in between the two.
        const store::GroupLock all = locks.lockGroup(store::TableGroup::Wszystkie, store::LockMode::Exclusive);
        if (!all)
            return refuse(tr("Tabele instalacji są w użyciu na innym stanowisku; import wymaga ich wyłącznego użycia.",
                             "The installation's tables are in use at another workstation; the import needs them "
                             "for exclusive use."));
        // The reports and the users are replaced: what they were is kept first, taken under the
        // same lock so that the copy is what the import replaces.
        if (reports) {
            QString copy;
            // A try block of its own lets a failed copy be told apart from a failed import: here
            // nothing has been replaced yet, and the message can say so.
            try {
                copy = copyBeforeImport(installation, *db);
            } catch (const store::StoreError &e) {
                return refuse(tr("Nie wykonano kopii danych instalacji w folderze %1, więc niczego nie "
                                 "zaimportowano. ",
                                 "The installation's data could not be copied into %1, so nothing was imported. ")
                                  .arg(installation.archiveFolder())
                              + e.message());
            }
            // Printed before the import starts, so the user knows where the copy lies even if the
            // import is then refused.
            m_out << tr("Kopia danych instalacji sprzed importu: ",
                        "Copy of the installation's data before the import: ")
                  << copy << Qt::endl;
        }
        // The installation's stored hash of the initial password goes along, since users taken
        // over with --reports start with that password.
        imported = store::importDbfFolder(*db, o.value(from), {reports, installation.initialPasswordHash()});
    } catch (const store::StoreError &e) {
        return refuse(e.message());
    }
    // Reached after a successful import alone. The parts of a table's line are joined with
    // semicolons, for example "porty: 12 rows; deleted rows passed over: 1"; parts with nothing to
    // tell are left out.
    for (const store::DbfTableImport &t : imported) {
        QStringList parts;
        // An empty file name stands for a table whose file was not in the folder: it keeps its
        // rows, so no row count is given for it.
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

// Adds the report layouts that the installation lacks. Running it again does no harm: files that
// are there already are passed over, and the command then says that nothing was missing.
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
        // Returns the names of the files it wrote, so an empty list means that the folder was
        // complete.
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

// Goes from the cheap checks to the thorough ones: command line, package as a whole, the two
// tables of the list, and with --full the complete format. It reads its arguments itself, as
// options() knows neither a flag without a value nor a plain file name. A wrong command line gives
// a code of its own here, so that a script can tell it from a refused package.
int AdminTool::checkPackage(const QStringList &arguments)
{
    const QString portOption = QStringLiteral("--port");
    QString file;
    QString port;
    bool portGiven = false;
    bool full = false;
    for (qsizetype i = 0; i < arguments.size(); ++i) {
        const QString &argument = arguments[i];
        if (argument == QLatin1String("--full")) {
            full = true;
        } else if (argument == portOption) {
            if (i + 1 >= arguments.size()) {
                m_err << tr("Brak wartości opcji ", "Missing value of option ") << argument << Qt::endl;
                return usage(WrongCommandLine);
            }
            // As with options(), the next argument is taken whatever it is, and a later --port
            // replaces an earlier one.
            port = arguments[++i];
            // Kept apart from the text of the port, so that a port the user gave is not replaced
            // by the package's own, whatever was given.
            portGiven = true;
        } else if (argument.startsWith(QLatin1String("--"))) {
            m_err << tr("Nieznana opcja: ", "Unknown option: ") << argument << Qt::endl;
            // Arguments with two leading hyphens are refused as unknown options; one with a single
            // hyphen is taken for the file name.
            return usage(WrongCommandLine);
        } else if (!file.isEmpty()) {
            m_err << tr("Nadmiarowy argument: ", "Unexpected argument: ") << argument << Qt::endl;
            return usage(WrongCommandLine);
        } else {
            file = argument;
        }
    }
    if (file.isEmpty())
        return usage(WrongCommandLine);

    package::Reading reading;
    try {
        // The first reading may end in OtherPort simply because no port was given. The variables
        // are filled by then, so the package is read once more with its own zm__wys1. With --port
        // given there is no second reading, and a package for another port is refused.
        reading = package::read(file, port);
        // Without a reporting port of its own the tool takes the one the package names.
        if (!portGiven && reading.status == package::Reading::Status::OtherPort)
            reading = package::read(file, reading.variables.zm__wys1);
    } catch (const package::Error &e) {
        return refuse(console(e.message()));
    }
    // Printed before the status is judged, so the user sees what a refused package contains.
    // Variables equal to the defaults mean that nothing was read, and then nothing is printed.
    if (reading.variables != package::Variables{})
        printVariables(m_out, reading.variables);
    if (reading.status != package::Reading::Status::Sound)
        return refuse(console(reading.message));

    // The listing needs both tables; one left undecoded (not of the size the file list gives)
    // makes no list.
    QTemporaryDir folder;
    // The folder and the tables written into it are removed when this method returns, on the
    // refusals below as well.
    if (!folder.isValid())
        return refuse(tr("Nie można utworzyć folderu tymczasowego: ", "Cannot make a temporary folder: ")
                      + folder.errorString());
    // The reader of dBase files takes a path, so the decoded tables are written out first. A short
    // write counts as a failure; otherwise a cut table would look like a damaged package.
    for (const cab::Member &table : std::as_const(reading.decoded)) {
        QFile out(folder.filePath(table.name));
        if (!out.open(QIODevice::WriteOnly) || out.write(table.data) != table.data.size())
            return refuse(tr("Nie można zapisać pliku tymczasowego ", "Cannot write the temporary file ")
                          + out.fileName() + QStringLiteral(": ") + out.errorString());
    }
    const QString wykExp = folder.filePath(QStringLiteral("wyk_exp.dbf"));
    const QString statki = folder.filePath(QStringLiteral("statki.dbf"));
    // The first missing table ends the check and is named without the temporary folder's path.
    for (const QString &table : {wykExp, statki}) {
        if (!QFileInfo::exists(table))
            return refuse(tr("Pakiet nie daje listy statków: tabela %1 nie została rozkodowana, bo wykaz plików "
                             "wyk_plik nie podaje jej pliku .txt w jego rozmiarze.",
                             "The package gives no list of ships: the table %1 was not decoded, as the file list "
                             "wyk_plik does not give its .txt file in its size.")
                              .arg(QFileInfo(table).fileName()));
    }
    QStringList reports;
    try {
        // The ship table is read to its end for its errors alone, and the list is built after it,
        // so no line of the list is printed if either table is damaged.
        readThrough(statki);
        reports = dispatchList(wykExp);
    } catch (const dbf::Error &e) {
        // The table is named as the package holds it, not by the temporary folder.
        const QString reason = QString(e.message()).remove(QDir::toNativeSeparators(folder.path() + u'/'));
        return refuse(QStringLiteral("Podany plik ") + QDir::toNativeSeparators(file)
                      + QStringLiteral(" nie jest właściwym plikiem archiwum.\n") + reason);
    }
    for (const QString &line : std::as_const(reports))
        m_out << line << '\n';
    // Flushed before the findings go to m_err, so that on a console the list comes out ahead of
    // them.
    m_out.flush();
    if (!full)
        return Success;

    // The table copies are checked against the schema, whose dBase layout the dispatch writes.
    package::TableLayouts layouts;
    // The layouts are keyed by table name and come from dbfFields(), so a change of the schema
    // changes what the full check expects.
    for (const store::TableDef &table : store::schema::tables())
        layouts.insert(table.name, store::dbfFields(table));
    // Works from the package file again and not from the tables decoded above. The findings come
    // back already worded in the language passed here, one text for each.
    const QStringList findings = package::checkFull(file, layouts, m_polish);
    for (const QString &finding : findings)
        m_err << finding << '\n';
    m_err.flush();
    // A package that was listed without trouble is still refused if the full check found
    // something.
    return findings.isEmpty() ? Success : Refused;
}

} // namespace kalvestra::admin
