/*
 * Tests the `check-package` command of the admin program by building dispatch packages in memory,
 * writing them to a temporary folder and running the real executable on them. `Parts` holds the
 * content of a sound package, and a `Change` alters it at one of three stages: before the members
 * are made, once they are made, or when they become cabinet bytes. `writePackage()` runs these
 * stages in that order, and `admin()` starts the program and hands back its exit code and both
 * outputs for exact comparison. The plain check works on small stand-alone tables, while the
 * `--full` tests first replace them with copies that follow the store's schema.
 */
#include "formats/cab/cabinet.h"
#include "formats/dbf/writer.h"
#include "formats/mem/memfile.h"
#include "formats/package/package.h"
#include "store/dbfexport.h"
#include "store/dispatchrepository.h"

#include <QBuffer>
#include <QDir>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <QtEndian>
#include <functional>

using namespace kalvestra;
using dbf::FieldType;

namespace {

struct Run
{
    // Stays -1 when the program did not finish, a value that none of the tests expects, so a hang
    // or a failed start fails the comparison.
    int code = -1;
    QString out;
    QString err;
};

// Runs the admin program to its end and collects what it printed. Both outputs are read as UTF-8
// whatever `lang` is, so the expected texts can hold Polish letters even under the C locale.
Run admin(const QStringList &arguments, const QString &lang = QStringLiteral("C"))
{
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // LC_ALL and LC_MESSAGES take precedence over LANG. Left in the environment, they would let
    // the machine's own locale decide the language of the messages.
    env.remove(QStringLiteral("LC_ALL"));
    env.remove(QStringLiteral("LC_MESSAGES"));
    env.insert(QStringLiteral("LANG"), lang);
    p.setProcessEnvironment(env);
    p.start(QStringLiteral(KALVESTRA_ADMIN), arguments);
    // Covers a start that failed as well as a run longer than 60 seconds. A process still running
    // is killed when `p` is destroyed.
    if (!p.waitForFinished(60000))
        return {};
    return {p.exitCode(), QString::fromUtf8(p.readAllStandardOutput()), QString::fromUtf8(p.readAllStandardError())};
}

// Builds a dBase file in memory. Each row gives its values in the order of `fields`, and
// `finish()` has to come before the buffer is read, since the file is complete only then.
QByteArray table(const QList<dbf::Field> &fields, const QList<QVariantList> &rows)
{
    QBuffer file;
    file.open(QIODevice::ReadWrite);
    dbf::Writer writer(&file, fields);
    for (const QVariantList &row : rows)
        writer.append(row);
    writer.finish();
    return file.data();
}

// Seven copies for the plain check, which reads reports from `statki` and `wyk_exp` only. The
// other six are one-column tables that do not follow the schema, so tests with `--full` replace
// the whole list by `schemaCopies()`.
QList<package::TableFile> copies()
{
    QList<package::TableFile> all;
    for (const char *name : {"agenci", "balasty", "pasazero", "port_meld", "przewozy", "sprawozd"})
        all.append({QString::fromLatin1(name), table({{"KOD", FieldType::Character, 10}}, {{"A"}})});
    // The two numbers are those of the `wykExp` rows in `Parts`.
    all.append({QStringLiteral("statki"),
                table({{"KOD_PORTU", FieldType::Character, 5}, {"NR_FORM", FieldType::Character, 7}},
                      {{"PLGDY", "0000127"}, {"PLGDY", "0000227"}})});
    return all;
}

// One row of `wyk_exp`, its values given by position. The ship's name is at index 8, which a row
// of `fullCheckFinds_data()` relies on when it changes that value directly.
QVariantList listed(const QString &number, const QString &month, const QString &ship, const QDate &date)
{
    return {"PLGDY", number, "2027", month, "", "12345678901234", "", "", ship, date, "X", 0};
}

struct Parts
{
    // The `::` is needed because the field has the same name as the function and would hide it
    // here.
    QList<package::TableFile> copies = ::copies();
    QList<QVariantList> wykExp{listed("0000127", "02", "ŁADA GDAŃSKA", QDate(2027, 2, 25)),
                               listed("0000227", "03", "NORDIC STAR", QDate(2027, 3, 20))};
    package::Variables variables{"PLGDY",         "5842000000", QDate(2027, 3, 31), 0, package::reportCount(2),
                                 "12345678901234"};
};

// Returns a reference into the list, so it must not be kept across an insertion or removal. A
// missing name is a mistake in the test itself and ends the run.
cab::Member &member(QList<cab::Member> &members, const QString &name)
{
    for (cab::Member &m : members) {
        if (m.name == name)
            return m;
    }
    qFatal("no member %s", qPrintable(name));
}

// The three hooks run in the order they are declared. Each has a default that leaves the package
// sound, so a test row names only the stage at which its fault is put in. The later the hook, the
// less is adjusted to the fault: a change in `parts` is carried into the file list, one in
// `members` is not unless `relist()` is called.
struct Change
{
    std::function<void(Parts &)> parts = [](Parts &) {};
    std::function<void(QList<cab::Member> &)> members = [](QList<cab::Member> &) {};
    std::function<QByteArray(const QList<cab::Member> &)> file
        = [](const QList<cab::Member> &m) { return cab::write(m); };
};

// A package bomb of 3.6 MB: the package's members with STATKI.TXT's data replaced by 65 535
// MSZIP blocks of 32 KiB of zeros (the one block the writer makes, repeated): 2 GiB unpacked.
QByteArray bomb(const QList<cab::Member> &members)
{
    constexpr int kBlockSize = 32768;
    // The folder's block count is a 16-bit field, and this is its largest value. The unpacked
    // size, 65535 * 32768 = 2147450880, still fits the 32-bit size fields.
    constexpr int kBlocks = 65535;
    QList<cab::Member> zeros = members;
    // All other members are emptied so that the folder holds exactly 32768 bytes, which is one
    // full block and nothing else.
    for (cab::Member &m : zeros)
        m.data = m.name == u"STATKI.TXT" ? QByteArray(kBlockSize, '\0') : QByteArray();
    QByteArray file = cab::write(zeros);
    // The cabinet header takes 36 bytes and the first folder entry follows it, beginning with the
    // offset of the folder's data.
    const qsizetype block = qFromLittleEndian<quint32>(file.constData() + 36);
    // The single data block runs to the end of the file, so this is the block with its own header
    // and checksum. Repeated unchanged, every copy keeps a checksum that holds.
    const QByteArray compressed = file.mid(block);
    for (int i = 1; i < kBlocks; ++i)
        file += compressed;
    qToLittleEndian<quint32>(quint32(file.size()), file.data() + 8); // the cabinet's length
    qToLittleEndian<quint16>(quint16(kBlocks), file.data() + 36 + 4); // the folder's blocks
    // Every member's entry: STATKI.TXT of the whole size, those after it at its end.
    const quint32 size = quint32(kBlocks) * kBlockSize;
    // Members before STATKI.TXT keep size 0 at offset 0. Those after it began at 32768, the end of
    // the single block, and must move to the new end of the data for the entries to stay
    // consistent.
    bool after = false;
    // Offset 16 of the cabinet header tells where the member entries begin.
    qsizetype at = qFromLittleEndian<quint32>(file.constData() + 16);
    for (const cab::Member &m : std::as_const(zeros)) {
        if (m.name == u"STATKI.TXT") {
            qToLittleEndian<quint32>(size, file.data() + at);
            after = true;
        } else if (after) {
            // An entry starts with the member's size, followed at +4 by its offset within the
            // unpacked folder.
            qToLittleEndian<quint32>(size, file.data() + at + 4);
        }
        // An entry is 16 fixed bytes, the name and a zero byte, so STATKI.TXT takes 16 + 10 + 1 =
        // 27. Counting the characters of the name is right only while names are plain ASCII.
        at += 16 + m.name.size() + 1;
    }
    return file;
}

// What the program prints for the variables of an unchanged `Parts`. The same values are repeated
// in `agentMem()`, so the three have to be changed together.
const QString SoundVariables = QStringLiteral("zm__wys1 = \"PLGDY\"\n"
                                              "zm__wys2 = \"5842000000\"\n"
                                              "zm__wys3 = 31.03.2027\n"
                                              "zm__wys4 = 8\n"
                                              "zm__wys5 = \"    2\"\n"
                                              "zm__wys6 = \"12345678901234\"\n");

// A copy of `name` as the dispatch writes it: the schema's dBase fields, each row's values by field.
QByteArray schemaCopy(const QString &name, const QList<QVariantMap> &rows = {})
{
    // The name must be one the schema knows, as the result of the search is used without a check.
    const QList<dbf::Field> fields = store::dbfFields(*store::schema::find(name));
    QList<QVariantList> values;
    for (const QVariantMap &row : rows) {
        QVariantList record(fields.size());
        // Values are looked up by the schema's lower-case field names. A field that the row does
        // not name gets an empty QVariant, so a misspelt key shows up only as a blank value.
        for (qsizetype i = 0; i < fields.size(); ++i)
            record[i] = row.value(fields[i].name);
        values.append(record);
    }
    return table(fields, values);
}

// One row of `statki` keyed by field name. Its values agree with those of `listed()`, as `--full`
// compares the two tables field by field.
QVariantMap report(const QString &number, const QString &month, const QString &ship, const QDate &date,
                   const QString &sender = {})
{
    return {{"kod_portu", "PLGDY"}, {"nr_form", number}, {"rok", "2027"},  {"mc", month}, {"id_a", "12345678901234"},
            {"nazwa_stat", ship},   {"data_r", date},    {"wyslany", "X"}, {"il_kor", 0}, {"nazwa_spr", sender}};
}

// The copies the dispatch makes, with the two reports of the sound package in `statki`.
QList<package::TableFile> schemaCopies()
{
    QList<package::TableFile> all;
    for (const QString &name : store::DispatchRepository::copiedTables()) {
        QList<QVariantMap> rows;
        // Only `statki` gets rows; the other copies are a header and the end mark. The sender
        // "ARMATOR SP" appears in the second report alone, and the CP1250 test finds its place by
        // that text.
        if (name == u"statki")
            rows = {report("0000127", "02", "ŁADA GDAŃSKA", QDate(2027, 2, 25)),
                    report("0000227", "03", "NORDIC STAR", QDate(2027, 3, 20), "ARMATOR SP")};
        all.append({name, schemaCopy(name, rows)});
    }
    return all;
}

// Gives the plain dBase bytes of a copy for editing, before they are encoded and listed. The
// reference holds only while `parts.copies` is not changed.
QByteArray &copyOf(Parts &parts, const QString &table)
{
    for (package::TableFile &copy : parts.copies) {
        if (copy.table == table)
            return copy.dbf;
    }
    qFatal("no copy %s", qPrintable(table));
}

// The sound package's agent.mem with `more` variables after its own, zm__wys5 and zm__wys6
// swapped when `swapped`, and `files` as zm__wys4.
QByteArray agentMem(const QList<mem::Variable> &more, bool swapped = false, qint64 files = 8)
{
    // Builds the file directly because some faults cannot be put into `package::Variables`: a
    // seventh variable, another order, or a file count that differs from the one worked out when
    // the package is made.
    QList<mem::Variable> variables{{"zm__wys1", "PLGDY"},
                                   {"zm__wys2", "5842000000"},
                                   {"zm__wys3", QDate(2027, 3, 31)},
                                   {"zm__wys4", files},
                                   {"zm__wys5", package::reportCount(2)},
                                   {"zm__wys6", "12345678901234"}};
    if (swapped)
        variables.swapItemsAt(4, 5);
    return mem::write(variables + more);
}

// The file list made again for the members as they are now, as the dispatch would list them.
void relist(QList<cab::Member> &members)
{
    QList<cab::Member> listed;
    for (const cab::Member &m : std::as_const(members)) {
        // The list does not name itself, and agent.mem is left out by its extension. The
        // comparison ignores case because the copies end in .TXT and wyk_exp in .txt.
        if (m.name.endsWith(u".txt", Qt::CaseInsensitive) && m.name != u"wyk_plik.txt")
            listed.append(m);
    }
    // Sorting by upper-case names puts AGENCI.TXT first and BALASTY.TXT second, which is why the
    // expected messages speak of record 2 for BALASTY.TXT.
    std::stable_sort(listed.begin(), listed.end(),
                     [](const cab::Member &a, const cab::Member &b) { return a.name.toUpper() < b.name.toUpper(); });
    QList<package::ListedFile> files;
    // The size listed is that of the Base64 text as it lies in the cabinet, not of the decoded
    // table.
    for (const cab::Member &m : std::as_const(listed))
        files.append({m.name, m.data.size(), QDate(2027, 3, 31)});
    member(members, QStringLiteral("wyk_plik.txt")).data = package::wykPlik(files).toBase64();
}

} // namespace

// Lets a `Change` be stored in a test table column. It has to stand outside the namespace and
// before the first `addColumn<Change>()`.
Q_DECLARE_METATYPE(Change)

// check-package as support and the office use it: the variables and the reports of a sound
// package, and each refusal with the listing's message and its own exit code.
class TstCheckPackage : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // When this fails, Qt Test runs none of the other test functions, so they may take the folder
    // as given.
    void initTestCase() { QVERIFY(m_dir.isValid()); }
    void soundPackageIsListed_data();
    void soundPackageIsListed();
    void refusedPackage_data();
    void refusedPackage();
    void wrongCommandLine_data();
    void wrongCommandLine();
    void helpNamesTheCommand();
    void fullCheckPassesTheDispatch();
    void fullCheckFinds_data();
    void fullCheckFinds();
    void fullCheckSpeaksPolish();

private:
    QString writePackage(const Change &change);

    // Shared by all tests and removed with the object. The file brak.pak must never be created in
    // it, as one command line test needs it to be missing.
    QTemporaryDir m_dir;
};

// Makes a package from `Parts`, passing it through the three hooks of `change`, and returns its
// path. The file name is the same on each call, so a new package overwrites the last one and a
// path is good only until the next call.
QString TstCheckPackage::writePackage(const Change &change)
{
    Parts parts;
    change.parts(parts);
    QList<cab::Member> members = package::members(parts.copies, package::wykExp(parts.wykExp), parts.variables,
                                                  QDateTime(QDate(2027, 3, 31), QTime(9, 0)));
    change.members(members);
    const QByteArray bytes = change.file(members);
    const QString path = m_dir.filePath(QStringLiteral("pakiet.pak"));
    QFile file(path);
    // The file is closed when the function returns, so the program started afterwards finds all
    // its bytes on disk.
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
        qFatal("the package could not be written");
    return path;
}

void TstCheckPackage::soundPackageIsListed_data()
{
    QTest::addColumn<QStringList>("options");
    QTest::addColumn<QString>("packagePort");

    QTest::newRow("the package's own port") << QStringList() << "PLGDY";
    // A port in lower case is accepted as the package's own.
    QTest::newRow("the port given") << QStringList{"--port", "plgdy"} << "PLGDY";
    QTest::newRow("the option first") << QStringList{"--port", "PLGDY", "@"} << "PLGDY";
    // Without --port any port the package names is the reporting one.
    QTest::newRow("another port, none given") << QStringList() << "PLSZC";
}

void TstCheckPackage::soundPackageIsListed()
{
    QFETCH(QStringList, options);
    QFETCH(QString, packagePort);
    // Only the variable is changed; the rows of the reports still carry PLGDY and are listed all
    // the same.
    const QString path
        = writePackage({.parts = [packagePort](Parts &parts) { parts.variables.zm__wys1 = packagePort; }});
    QStringList arguments{QStringLiteral("check-package")};
    // "@" stands for the package path, which is not known yet when the rows are made. Without it
    // the path goes in front of the options.
    if (!options.contains(QStringLiteral("@")))
        arguments << path;
    for (const QString &option : std::as_const(options))
        arguments << (option == u"@" ? path : option);
    const Run r = admin(arguments);
    QCOMPARE(r.err, QString());
    QCOMPARE(r.code, 0);
    // The date column lines up although the first ship's name has letters of two bytes in UTF-8:
    // the padding counts characters, not bytes.
    QCOMPARE(r.out,
             QString(SoundVariables).replace(QStringLiteral("PLGDY"), packagePort)
                 + QStringLiteral("Nr_form Mc Rok  Nazwa_stat                          Data_r\n"
                                  "0000127 02 2027 ŁADA GDAŃSKA                        25.02.2027\n"
                                  "0000227 03 2027 NORDIC STAR                         20.03.2027\n"));
}

void TstCheckPackage::refusedPackage_data()
{
    QTest::addColumn<Change>("change");
    QTest::addColumn<QStringList>("options");
    QTest::addColumn<QString>("out");
    QTest::addColumn<QString>("err"); // NAME for the package path

    const QString again = QStringLiteral("\nProszę spróbować ponownie, albo wybrać inny plik.\n");
    const QString noListOf = QStringLiteral("The package gives no list of ships: the table %1 was not decoded, as "
                                            "the file list wyk_plik does not give its .txt file in its size.\n");
    // Makes a member longer while it stays valid Base64. Four more bytes always need at least one
    // more group of four characters, so the text no longer has the size that wyk_plik.txt gives;
    // the list is deliberately not made again.
    const auto resized = [](const QString &name) {
        return [name](QList<cab::Member> &members) {
            cab::Member &m = member(members, name);
            m.data = QByteArray::fromBase64(m.data).append("    ").toBase64();
        };
    };

    // clang-format off
    QTest::newRow("not a cabinet") << Change{.file = [](const QList<cab::Member> &) {
        return QByteArrayLiteral("PK\x03\x04");
    }} << QStringList() << "" << "Podany plik NAME nie zawiera archiwum." + again;
    // The variables are in agent.mem, so without it nothing can be shown on the standard output.
    QTest::newRow("no agent.mem") << Change{.members = [](QList<cab::Member> &members) {
        members.removeIf([](const cab::Member &m) { return m.name == u"agent.mem"; });
    }} << QStringList() << "" << "Podany plik NAME nie jest właściwym plikiem archiwum." + again;
    QTest::newRow("another port") << Change{} << QStringList{"--port", "PLSZC"} << SoundVariables
                                  << "Podane archiwum z danymi nie dotyczy portu PLSZC\n";
    // The rows and the count are changed together, so that the package is consistent and refused
    // only for having no data.
    QTest::newRow("nothing sent") << Change{.parts = [](Parts &parts) {
        parts.wykExp.clear();
        parts.variables.zm__wys5 = package::NoData;
    }} << QStringList() << QString(SoundVariables).replace("\"    2\"", "\"BRAK DANYCH\"")
       << "W pliku pakiet.pak  brak danych dla portu PLGDY do dnia 31.03.2027\n";
    // zm__wys4 still says 8 while seven listed files are left.
    QTest::newRow("a member removed") << Change{.members = [](QList<cab::Member> &members) {
        members.removeIf([](const cab::Member &m) { return m.name == u"BALASTY.TXT"; });
    }} << QStringList() << SoundVariables << "Wybrane archiwum ma niewłaściwą liczbę plików\n";
    QTest::newRow("STATKI.TXT of another size") << Change{.members = resized("STATKI.TXT")} << QStringList()
                                                << SoundVariables << noListOf.arg("statki.dbf");
    QTest::newRow("wyk_exp.txt of another size") << Change{.members = resized("wyk_exp.txt")} << QStringList()
                                                 << SoundVariables << noListOf.arg("wyk_exp.dbf");
    // Changing one byte keeps the length, and with it the size given in wyk_plik.txt. The size
    // check therefore passes and the table's own version byte is what gets refused.
    QTest::newRow("STATKI.TXT no table") << Change{.members = [](QList<cab::Member> &members) {
        cab::Member &m = member(members, QStringLiteral("STATKI.TXT"));
        QByteArray statki = QByteArray::fromBase64(m.data);
        statki[0] = '\x02';
        m.data = statki.toBase64();
    }} << QStringList() << SoundVariables
       << "Podany plik NAME nie jest właściwym plikiem archiwum.\n"
          "Nieobsługiwany format pliku tabeli statki.dbf (bajt wersji 0x02).\n";
    QTest::newRow("a member outside the folder") << Change{.file = [](const QList<cab::Member> &members) {
        QList<cab::Member> more = members;
        more.append({QStringLiteral("QQQx.TXT"), QByteArrayLiteral("eA==")});
        // The name is replaced in the finished bytes by one of the same length, eight characters,
        // so no offset in the cabinet moves.
        QByteArray bytes = cab::write(more);
        return bytes.replace("QQQx.TXT", "../x.TXT");
    }} << QStringList() << "" << "Podany plik NAME jest uszkodzony: niedozwolona nazwa pliku „../x.TXT”." + again;
    // Refused by the sizes it declares, before anything is unpacked: nothing of it is shown.
    QTest::newRow("bomb of 2 GiB") << Change{.file = bomb} << QStringList() << ""
        << "Podany plik NAME jest uszkodzony: pliki w archiwum mają łącznie ponad 67108864 bajtów." + again;
    QTest::newRow("too many members") << Change{.members = [](QList<cab::Member> &members) {
        // Adds members until there are 33, one above the limit, however many there were. Starting
        // from ten it would add X10.BIN to X32.BIN, which is 23.
        for (int i = members.size(); i <= 32; ++i)
            members.append({QStringLiteral("X%1.BIN").arg(i), QByteArrayLiteral("x")});
    }} << QStringList() << "" << "Podany plik NAME jest uszkodzony: liczba plików w archiwum (33) przekracza 32." + again;
    QTest::newRow("damaged data block") << Change{.file = [](const QList<cab::Member> &members) {
        QByteArray bytes = cab::write(members);
        const qsizetype block = qFromLittleEndian<quint32>(bytes.constData() + 36);
        // A data block starts with an 8-byte header holding the checksum, then the two signature
        // bytes of MSZIP. This overwrites the first byte of the compressed data after them.
        bytes[block + 8 + 2] = char(0x07); // its checksum no longer holds
        return bytes;
    }} << QStringList() << "" << "Podany plik NAME jest uszkodzony: dane archiwum są błędne (niezgodna suma kontrolna)." + again;
    // clang-format on
}

// Exit 2 with the reason on the error output; the variables are shown once they were read.
void TstCheckPackage::refusedPackage()
{
    QFETCH(Change, change);
    QFETCH(QStringList, options);
    QFETCH(QString, out);
    QFETCH(QString, err);
    const QString path = writePackage(change);
    const Run r = admin(QStringList{QStringLiteral("check-package"), path} + options);
    // The package is named by its path as it is on disk.
    QCOMPARE(r.err, err.replace(QStringLiteral("NAME"), QDir::toNativeSeparators(path)));
    QCOMPARE(r.out, out);
    QCOMPARE(r.code, 2);
}

void TstCheckPackage::wrongCommandLine_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<int>("code");
    QTest::addColumn<QString>("err"); // its first line

    // In these rows "@" is the temporary folder, not a package. That is enough for exit code 1,
    // since the command line is refused before any file matters.
    QTest::newRow("no file") << QStringList{"check-package"} << 1 << "Usage:";
    QTest::newRow("no port after --port")
        << QStringList{"check-package", "@", "--port"} << 1 << "Missing value of option --port";
    QTest::newRow("unknown option") << QStringList{"check-package", "@", "--root", "x"} << 1
                                    << "Unknown option: --root";
    QTest::newRow("two files") << QStringList{"check-package", "@", "@"} << 1 << "Unexpected argument: @";
    // A file that is not there is the package's refusal, not the command line's.
    QTest::newRow("no such file") << QStringList{"check-package", "@/brak.pak"} << 2
                                  << "Niewłaściwa nazwa pliku\\Archiwum z danymi";
}

void TstCheckPackage::wrongCommandLine()
{
    QFETCH(QStringList, arguments);
    QFETCH(int, code);
    QFETCH(QString, err);
    // The replacement works inside an argument too, so "@/brak.pak" becomes a path in the
    // temporary folder. The expected text gets the same treatment, as the message repeats the
    // argument.
    for (QString &a : arguments)
        a.replace(QLatin1Char('@'), m_dir.path());
    err.replace(QLatin1Char('@'), m_dir.path());
    const Run r = admin(arguments);
    QCOMPARE(r.code, code);
    QCOMPARE(r.out, QString());
    // Only the first line is compared, so the usage text can change without touching this test.
    QCOMPARE(r.err.section(QLatin1Char('\n'), 0, 0), err);
}

void TstCheckPackage::helpNamesTheCommand()
{
    // Help goes to the standard output and follows the locale, unlike the refusals above, which
    // are expected in Polish under the C locale as well.
    const Run en = admin({QStringLiteral("--help")});
    QCOMPARE(en.code, 0);
    QVERIFY(en.out.contains(QStringLiteral("  kalvestra-admin check-package [--full] FILE.pak [--port CODE]\n")));
    QVERIFY(en.out.contains(QStringLiteral("      of the refusal or the findings, 1 for a wrong command line.\n")));
    const Run pl = admin({QStringLiteral("--help")}, QStringLiteral("pl_PL.UTF-8"));
    QVERIFY(pl.out.contains(QStringLiteral("  kalvestra-admin check-package [--full] PLIK.pak [--port KOD]\n")));
    QVERIFY(pl.out.contains(QStringLiteral("--port za port sprawozdawczy przyjmuje port zapisany w pakiecie "
                                           "(zm__wys1).")));
}

// The package the dispatch builds passes every check of --full.
void TstCheckPackage::fullCheckPassesTheDispatch()
{
    // Used for its `wyk_exp` rows and variables only; the tables come from `schemaCopies()`.
    const Parts parts;
    package::Writer writer(QDateTime(QDate(2027, 3, 31), QTime(9, 0)));
    // The lambda refers to the loop's `copy`, so it is valid only during its own round.
    for (const package::TableFile &copy : schemaCopies())
        writer.addCopy(copy.table, [&copy](QIODevice *file) { file->write(copy.dbf); });
    const QByteArray bytes = writer.cabinet(package::wykExp(parts.wykExp), parts.variables);
    const QString path = m_dir.filePath(QStringLiteral("wysylka.pak"));
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size());
    // Unlike in `writePackage()`, the file object is still alive when the program starts, so it
    // must be closed here for the buffered bytes to reach the disk.
    file.close();
    const Run r = admin({QStringLiteral("check-package"), QStringLiteral("--full"), path});
    QCOMPARE(r.err, QString());
    QCOMPARE(r.code, 0);
    QVERIFY(r.out.startsWith(SoundVariables));
}

void TstCheckPackage::fullCheckFinds_data()
{
    QTest::addColumn<Change>("change");
    QTest::addColumn<QString>("err"); // NAME for the package path

    // Edits the decoded bytes of the `balasty` copy before the members are made. The Base64 text
    // and the size in wyk_plik.txt are then derived from the faulty table, which leaves the fault
    // as the only finding. The function is captured by value because the argument is gone when the
    // hook runs.
    const auto inBalasty = [](const std::function<void(QByteArray &)> &fault) {
        return [fault](Parts &parts) { fault(copyOf(parts, QStringLiteral("balasty"))); };
    };
    // balasty without rows: a header of five fields and the end mark, 194 bytes, 260 in Base64.
    // clang-format off
    QTest::newRow("a field's width") << Change{.parts = [](Parts &parts) {
        QList<dbf::Field> fields = store::dbfFields(*store::schema::find(u"balasty"));
        fields[2].length = 10;
        copyOf(parts, QStringLiteral("balasty")) = table(fields, {});
    }} << "BALASTY.TXT field id_kod_por: width 10, expected 9\n";
    QTest::newRow("a field's type") << Change{.parts = [](Parts &parts) {
        QList<dbf::Field> fields = store::dbfFields(*store::schema::find(u"balasty"));
        fields[3] = {fields[3].name, FieldType::Character, 4};
        copyOf(parts, QStringLiteral("balasty")) = table(fields, {});
    }} << "BALASTY.TXT field liczba: type C, expected N\n";
    QTest::newRow("a Base64 line break") << Change{.members = [](QList<cab::Member> &members) {
        // The list is made again with the two extra bytes counted, so the size agrees and only the
        // line break is left to object to.
        member(members, QStringLiteral("BALASTY.TXT")).data.insert(76, "\r\n");
        relist(members);
    }} << "Podany plik NAME jest uszkodzony: plik „BALASTY.TXT” nie jest zapisany w kodzie Base64.\n"
          "Proszę spróbować ponownie, albo wybrać inny plik.\n";
    QTest::newRow("Base64 not canonical") << Change{.members = [](QList<cab::Member> &members) {
        QByteArray &data = member(members, QStringLiteral("BALASTY.TXT")).data;
        // 194 bytes are 64 groups of three and two left over, so the text ends in three characters
        // and one "=". The last byte is 0x1A; its low four bits 1010 and two spare zero bits make
        // 101000, which is 40 or "o". Setting a spare bit gives 41 or "p", and it decodes to the
        // same bytes.
        data[data.size() - 2] = 'p'; // "o" with a bit past the last byte set: the same bytes, other text
        relist(members);
    }} << "BALASTY.TXT: not canonical Base64\n";
    QTest::newRow("a wrong zm__wys5") << Change{.parts = [](Parts &parts) {
        parts.variables.zm__wys5 = package::reportCount(3);
    }} << "agent.mem variable zm__wys5: \"    3\", the 2 reports of wyk_exp make \"    2\"\n";
    QTest::newRow("a wyk_exp row STATKI.TXT lacks") << Change{.parts = [](Parts &parts) {
        // The count is raised with the rows, so zm__wys5 is right and the report missing from
        // STATKI.TXT is the only fault.
        parts.wykExp.append(listed("0000327", "03", "BALTIC", QDate(2027, 3, 22)));
        parts.variables.zm__wys5 = package::reportCount(3);
    }} << "wyk_exp.txt record 3: STATKI.TXT has no report 0000327/2027 of port PLGDY\n";
    QTest::newRow("a wyk_exp field unlike STATKI.TXT") << Change{.parts = [](Parts &parts) {
        parts.wykExp[1][8] = "NORDIC STARS";
    }} << "wyk_exp.txt record 2 field NAZWA_STAT: \"NORDIC STARS\", STATKI.TXT record 2 has \"NORDIC STAR\"\n";
    QTest::newRow("a member's size in wyk_plik") << Change{.members = [](QList<cab::Member> &members) {
        // The member is lengthened from 260 to 264 characters, listed at that size and then cut
        // back. The list keeps 264 while the data are sound again.
        member(members, QStringLiteral("BALASTY.TXT")).data.append("AAAA");
        relist(members);
        member(members, QStringLiteral("BALASTY.TXT")).data.chop(4);
    }} << "wyk_plik.txt record 2 field Rozmiar: 264, BALASTY.TXT has 260 bytes\n";
    QTest::newRow("a wrong code-page byte") << Change{.parts = inBalasty([](QByteArray &dbf) { dbf[29] = '\x64'; })}
        << "BALASTY.TXT: code-page byte 0x64, expected 0xC8\n";
    QTest::newRow("a wrong version byte") << Change{.parts = inBalasty([](QByteArray &dbf) { dbf[0] = '\x30'; })}
        << "BALASTY.TXT: version byte 0x30, expected 0x03\n";
    QTest::newRow("no end mark") << Change{.parts = inBalasty([](QByteArray &dbf) { dbf.chop(1); })}
        << "BALASTY.TXT: no end mark 0x1A after the records\n";
    // The header is 32 bytes and each of the five field descriptions another 32, so the mark that
    // ends the list is at 32 + 5 * 32 = 192.
    QTest::newRow("no end of the field list") << Change{.parts = inBalasty([](QByteArray &dbf) { dbf[192] = ' '; })}
        << "BALASTY.TXT: the field list has no end mark 0x0D\n";
    QTest::newRow("a record length that does not match") << Change{.parts = inBalasty([](QByteArray &dbf) {
        // The record length is a 16-bit number at offset 10; writing its low byte is enough for
        // values this small.
        dbf[10] = char(28);
    })} << "BALASTY.TXT: record length 28, the fields make 27\n";
    QTest::newRow("a text not in CP1250") << Change{.parts = [](Parts &parts) {
        // The byte 0x81 has no character in code page 1250. Both texts are ten bytes long, so the
        // records keep their places.
        copyOf(parts, QStringLiteral("statki")).replace("ARMATOR SP", "ARMATOR S\x81");
    }} << "STATKI.TXT record 2 field NAZWA_SPR: text not in code page 1250\n";
    QTest::newRow("a member in a subfolder") << Change{.file = [](const QList<cab::Member> &members) {
        return cab::write(members).replace("BALASTY.TXT", "x/LASTY.TXT");
    }} << "Podany plik NAME jest uszkodzony: niedozwolona nazwa pliku „x/LASTY.TXT”.\n"
          "Proszę spróbować ponownie, albo wybrać inny plik.\n";
    // A second folder of no data after the first: the members stay in the first.
    QTest::newRow("two folders") << Change{.file = [](const QList<cab::Member> &members) {
        QByteArray bytes = cab::write(members);
        // Adds to a 32-bit number in place. A folder entry of 8 bytes is inserted below, and each
        // offset or length that spans the place of insertion has to grow by that much.
        const auto add = [&bytes](qsizetype at, quint32 by) {
            qToLittleEndian<quint32>(qFromLittleEndian<quint32>(bytes.constData() + at) + by, bytes.data() + at);
        };
        add(8, 8); // the cabinet's length
        add(16, 8); // where the member entries begin
        add(36, 8); // where the first folder's data begin
        // The number of folders in the cabinet header.
        qToLittleEndian<quint16>(2, bytes.data() + 26);
        QByteArray empty(8, '\0');
        // The data offset of the empty folder points to the end of the finished file, which is the
        // present size plus the 8 bytes about to be inserted. Its block count stays 0.
        qToLittleEndian<quint32>(quint32(bytes.size() + 8), empty.data());
        // 44 is the end of the first folder entry: 36 for the header and 8 for the entry.
        return bytes.insert(44, empty);
    }} << "cabinet: 2 folders, a package has one\n";
    QTest::newRow("a zm__wys6 too long") << Change{.parts = [](Parts &parts) {
        parts.variables.zm__wys6 = "123456789012345";
    }} << "agent.mem variable zm__wys6: longer than 14 characters\n";
    QTest::newRow("a seventh variable") << Change{.members = [](QList<cab::Member> &members) {
        member(members, QStringLiteral("agent.mem")).data = agentMem({{"zm__wys7", "X"}});
    }} << "agent.mem: 7 variables, expected 6\n";
    // Both places are wrong after a swap, so one fault gives two lines.
    QTest::newRow("variables out of order") << Change{.members = [](QList<cab::Member> &members) {
        member(members, QStringLiteral("agent.mem")).data = agentMem({}, true);
    }} << "agent.mem variable zm__wys5: zm__wys6 in its place\n"
          "agent.mem variable zm__wys6: zm__wys5 in its place\n";
    QTest::newRow("a field's name") << Change{.parts = [](Parts &parts) {
        QList<dbf::Field> fields = store::dbfFields(*store::schema::find(u"balasty"));
        // Type and width stay as they are, so only the name is reported, in the upper case in
        // which the table holds it.
        fields[3].name = "ilosc";
        copyOf(parts, QStringLiteral("balasty")) = table(fields, {});
    }} << "BALASTY.TXT field liczba: named ILOSC\n";
    QTest::newRow("a field's decimals") << Change{.parts = [](Parts &parts) {
        QList<dbf::Field> fields = store::dbfFields(*store::schema::find(u"balasty"));
        fields[3].decimals = 1;
        copyOf(parts, QStringLiteral("balasty")) = table(fields, {});
    }} << "BALASTY.TXT field liczba: 1 decimals, expected 0\n";
    QTest::newRow("a field too few") << Change{.parts = [](Parts &parts) {
        QList<dbf::Field> fields = store::dbfFields(*store::schema::find(u"balasty"));
        fields.removeLast();
        copyOf(parts, QStringLiteral("balasty")) = table(fields, {});
    }} << "BALASTY.TXT: 4 fields, expected 5\n";
    // The header declares 193 bytes for itself, no records and one end mark, which makes 194.
    QTest::newRow("a byte past the end mark") << Change{.parts = inBalasty([](QByteArray &dbf) { dbf.append('\x1a'); })}
        << "BALASTY.TXT: 195 bytes, the header declares 194\n";
    QTest::newRow("a header length that does not match") << Change{.parts = inBalasty([](QByteArray &dbf) {
        // The header length is a 16-bit number at offset 8. The right value is 193: 192 bytes up
        // to the end of the field list and its mark.
        dbf[8] = char(194);
    })} << "BALASTY.TXT: header length 194, the fields make 193\n";
    QTest::newRow("a member of no package") << Change{.members = [](QList<cab::Member> &members) {
        // The extension keeps it out of the count of .txt files, so zm__wys4 still holds and the
        // name itself is the finding.
        members.append({QStringLiteral("notatki.bin"), QByteArrayLiteral("x")});
    }} << "notatki.bin: no member of a package\n";
    QTest::newRow("a copy of no table") << Change{.members = [](QList<cab::Member> &members) {
        members.insert(0, {QStringLiteral("ZZZ.TXT"), schemaCopy(QStringLiteral("balasty")).toBase64()});
        // The extra .TXT file is counted in zm__wys4, 8 + 1 = 9, and listed in wyk_plik.txt.
        // Without both steps the package would be refused for its number of files or reported for
        // a missing record.
        member(members, QStringLiteral("agent.mem")).data = agentMem({}, false, 9);
        relist(members);
    }} << "ZZZ.TXT: no copy of a table\n";
    QTest::newRow("a member wyk_plik lacks") << Change{.members = [](QList<cab::Member> &members) {
        // The member is taken out, the list made without it, and an identical copy put back in
        // front. The number of files is 8 again, as zm__wys4 says.
        members.removeIf([](const cab::Member &m) { return m.name == u"AGENCI.TXT"; });
        relist(members);
        members.prepend({QStringLiteral("AGENCI.TXT"), schemaCopy(QStringLiteral("agenci")).toBase64()});
    }} << "wyk_plik.txt: no record of AGENCI.TXT\n";
    QTest::newRow("a wyk_plik row of no member") << Change{.members = [](QList<cab::Member> &members) {
        // Renamed only while the list is made. BALASTX.TXT sorts where BALASTY.TXT did, so the
        // stray record is number 2, and the mismatch is reported from both sides.
        member(members, QStringLiteral("BALASTY.TXT")).name = QStringLiteral("BALASTX.TXT");
        relist(members);
        member(members, QStringLiteral("BALASTX.TXT")).name = QStringLiteral("BALASTY.TXT");
    }} << "wyk_plik.txt: no record of BALASTY.TXT\n"
          "wyk_plik.txt record 2: no member BALASTX.TXT\n";
    QTest::newRow("a wrong zm__wys4") << Change{.members = [](QList<cab::Member> &members) {
        // Claims nine files where there are eight. The message is the one the plain check gives
        // for a removed member.
        member(members, QStringLiteral("agent.mem")).data = agentMem({}, false, 9);
    }} << "Wybrane archiwum ma niewłaściwą liczbę plików\n";
    // clang-format on
}

// Each package holds one fault: --full tells it in one line and exits with 2.
void TstCheckPackage::fullCheckFinds()
{
    QFETCH(Change, change);
    QFETCH(QString, err);
    Change full = change;
    // The schema's copies have to be in place before the row's own change runs, since `copyOf()`
    // edits them. The small tables of `copies()` would add findings of their own to each case.
    full.parts = [&change](Parts &parts) {
        parts.copies = schemaCopies();
        change.parts(parts);
    };
    const QString path = writePackage(full);
    const Run r = admin({QStringLiteral("check-package"), QStringLiteral("--full"), path});
    QCOMPARE(r.err, err.replace(QStringLiteral("NAME"), QDir::toNativeSeparators(path)));
    QCOMPARE(r.code, 2);
}

// Under a Polish locale the findings are Polish.
void TstCheckPackage::fullCheckSpeaksPolish()
{
    // The same fault as the row "a wrong zm__wys5", so the two expected texts differ in language
    // alone.
    const QString path = writePackage({.parts = [](Parts &parts) {
        parts.copies = schemaCopies();
        parts.variables.zm__wys5 = package::reportCount(3);
    }});
    const Run r
        = admin({QStringLiteral("check-package"), QStringLiteral("--full"), path}, QStringLiteral("pl_PL.UTF-8"));
    QCOMPARE(r.err, QStringLiteral("agent.mem zmienna zm__wys5: \"    3\", a 2 zgłoszeń w wyk_exp daje \"    2\"\n"));
    QCOMPARE(r.code, 2);
}

// Supplies a `main()` with a QCoreApplication and no GUI. The moc file has to be included below
// because the class with Q_OBJECT is declared in this source file.
QTEST_GUILESS_MAIN(TstCheckPackage)
#include "tst_checkpackage.moc"
