/*
 * Tests making a dispatch package and reading it back. Small fixture tables go through
 * package::members, which adds the dispatch list, the file list and agent.mem, and cab::write
 * turns the members into a cabinet on disk. A Change can alter that path at three points: the
 * parts, the finished members or the file's bytes. package::read then judges the file, and the
 * tests compare its status, message, variables and decoded tables with what the same fixtures
 * give. The tables and the variables are also checked on their own, the tables with ogrinfo where
 * it is installed.
 */
#include "formats/cab/cabinet.h"
#include "formats/dbf/reader.h"
#include "formats/dbf/writer.h"
#include "formats/mem/memfile.h"
#include "formats/package/package.h"

#include <QBuffer>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <functional>

using namespace kalvestra;
using dbf::Field;
using dbf::FieldType;
using package::Reading;

namespace {

const QString Port = QStringLiteral("PLGDY");
// The seconds are even because a cabinet stores times in steps of two seconds. With 12:30:17 the
// time read back in soundPackageIsRead would not equal this one.
const QDateTime Made(QDate(2027, 3, 31), QTime(12, 30, 16));
// Kept in the order in which the decoded tables come back: soundPackageIsRead walks this list to
// build the contents it expects, so a name added out of order would fail there.
const QStringList Tables{QStringLiteral("agenci"),    QStringLiteral("balasty"),  QStringLiteral("pasazero"),
                         QStringLiteral("port_meld"), QStringLiteral("przewozy"), QStringLiteral("sprawozd"),
                         QStringLiteral("statki")};

// Builds a dBase table in memory. The bytes are taken only after finish(), and the returned array
// stays valid when the buffer is gone.
QByteArray table(const QList<Field> &fields, const QList<QVariantList> &rows)
{
    QBuffer file;
    file.open(QIODevice::ReadWrite);
    // The fixed date keeps the bytes the same from call to call. Tests call tableCopy() again to
    // get the expected bytes, which could differ overnight if today's date were used.
    dbf::Writer writer(&file, fields, CodePage::Cp1250, QDate(2027, 3, 31));
    for (const QVariantList &row : rows)
        writer.append(row);
    writer.finish();
    return file.data();
}

// A small copy of each table; the ship names and the agent's name carry Polish letters.
QByteArray tableCopy(const QString &name)
{
    // Names without a branch of their own, such as balasty or sprawozd, fall through to a table
    // with one field and no rows, so a package also carries empty tables.
    if (name == u"statki")
        return table({{"KOD_PORTU", FieldType::Character, 5},
                      {"NR_FORM", FieldType::Character, 7},
                      {"NAZWA_STAT", FieldType::Character, 35},
                      {"DATA_R", FieldType::Date, 8}},
                     {{Port, "0000127", "ŁADA GDAŃSKA", QDate(2027, 3, 5)},
                      {Port, "0000227", "ŻÓŁTA ŁÓDŹ", QDate(2027, 3, 20)},
                      {"PLSZC", "0000327", "NORDIC STAR", QDate(2027, 2, 14)}});
    if (name == u"agenci")
        return table({{"NIP_A", FieldType::Character, 13}, {"NAZWA", FieldType::Character, 40}},
                     {{"584-200-00-00", "Agencja Morska Śląsk"}});
    if (name == u"pasazero")
        return table({{"NR_FORM", FieldType::Character, 7}, {"LICZBA", FieldType::Numeric, 5}},
                     {{"0000127", 12}, {"0000127", 3}});
    return table({{"KOD", FieldType::Character, 10}}, {});
}

QList<package::TableFile> copies(const QStringList &tables = Tables)
{
    QList<package::TableFile> all;
    for (const QString &name : tables)
        all.append({name, tableCopy(name)});
    return all;
}

// One row of the dispatch list, its twelve values in the order of the fields that
// listTablesHaveTheirFields expects. Year and month are fixed at 2027 and 03 and do not follow the
// date passed in.
QVariantList listed(const QString &number, const QString &ship, const QDate &date, int corrections)
{
    // One of the blank values is an empty string and another is seven blanks, the full width of
    // its field. Both must read back as empty in dispatchListRows.
    return {Port, number, "2027", "03", "", "12345678901234", "", "       ", ship, date, "X", corrections};
}

// The two rows match reportCount(2) in variables(). A row added here needs that count changed too,
// and the row counts expected for wyk_exp.txt.
const QList<QVariantList> DispatchList{listed("0000127", "ŁADA GDAŃSKA", QDate(2027, 3, 5), 0),
                                       listed("0000227", "ŻÓŁTA ŁÓDŹ", QDate(2027, 3, 20), 1)};

package::Variables variables()
{
    // zm__wys4 is the package's own business; what the caller gives is replaced.
    return {Port, "5842000000", QDate(2027, 3, 31), 99, package::reportCount(2), "12345678901234"};
}

// What a package is made of before it becomes a cabinet.
struct Parts
{
    // The leading colons are needed: inside the struct the plain name means the member, which
    // hides the function. The same holds for variables below.
    QList<package::TableFile> copies = ::copies();
    QList<QVariantList> wykExp = DispatchList;
    package::Variables variables = ::variables();
};

// Finds a member whatever the case of its name. The pointer leads into the list itself, so a test
// can change the member in place, but it must not be kept once members are added or removed. A
// missing name ends the test program, so callers need no null check.
cab::Member *member(QList<cab::Member> &members, const QString &name)
{
    for (cab::Member &m : members) {
        if (m.name.compare(name, Qt::CaseInsensitive) == 0)
            return &m;
    }
    qFatal("no member %s", qPrintable(name));
}

bool removeMember(QList<cab::Member> &members, const QString &name)
{
    // True only when exactly one member went. Unlike member(), this compares the case too, so the
    // name must be given as the package writes it, for example AGENCI.TXT.
    return members.removeIf([&name](const cab::Member &m) { return m.name == name; }) == 1;
}

// The file list as given, instead of the one made for the members.
void setFileList(QList<cab::Member> &members, const QList<package::ListedFile> &files)
{
    // The list is made as a dBase table and then encoded, as the package holds it in Base64 like
    // the other tables.
    member(members, QStringLiteral("wyk_plik.txt"))->data = package::wykPlik(files).toBase64();
}

// The file list of the members as they are, with the size of one member told otherwise.
void relist(QList<cab::Member> &members, const QString &name, qint64 sizeChange)
{
    // The sizes are those of the Base64 text, not of the decoded table. An empty name matches no
    // member, so the list then simply tells the present sizes, which a test needs after it has
    // replaced a member's data.
    QList<package::ListedFile> files;
    for (const cab::Member &m : std::as_const(members)) {
        // The ending is compared without case because STATKI.TXT and wyk_exp.txt both count. The
        // list leaves itself out, and agent.mem is no text member.
        if (m.name.endsWith(u".txt", Qt::CaseInsensitive) && m.name != u"wyk_plik.txt")
            files.append({m.name, m.data.size() + (m.name == name ? sizeChange : 0), Made.date()});
    }
    setFileList(members, files);
}

// What a test does to a sound package: to its parts, to its members, and how the file is made of
// them (a cabinet unless it says otherwise).
struct Change
{
    // The defaults change nothing, so a test names just the step it alters and an empty Change
    // gives a sound package. writePackage() runs the three in the order they stand here.
    std::function<void(Parts &)> parts = [](Parts &) {};
    std::function<void(QList<cab::Member> &)> members = [](QList<cab::Member> &) {};
    std::function<QByteArray(const QList<cab::Member> &)> file
        = [](const QList<cab::Member> &m) { return cab::write(m); };
};

// A cabinet of the members with one stored name changed byte for byte (same length).
QByteArray renamed(const QList<cab::Member> &members, const QByteArray &from, const QByteArray &to)
{
    // The lengths must agree because a cabinet's headers hold offsets that a longer or shorter
    // name would shift. A name found more than once is refused as well, since replace() would
    // change every place it occurs.
    QByteArray bytes = cab::write(members);
    if (bytes.count(from) != 1 || from.size() != to.size())
        qFatal("the member name is not in the cabinet once");
    return bytes.replace(from, to);
}

// GDAL's reader, which we did not write; its output, or nothing when it failed.
QString ogrinfo(const QStringList &arguments)
{
    // A program that cannot start, runs over 60 seconds or ends with an error code gives an empty
    // string. Callers look for text in the answer, so a failure of ogrinfo fails their test
    // instead of passing unnoticed.
    QProcess process;
    process.start(QStringLiteral("ogrinfo"), arguments);
    if (!process.waitForFinished(60000) || process.exitCode() != 0)
        return QString();
    return QString::fromUtf8(process.readAllStandardOutput());
}

// Reads from where the reader stands to the end, so a second call on the same reader finds no more
// rows.
QList<QVariantList> rowsOf(dbf::Reader &reader)
{
    QList<QVariantList> rows;
    while (reader.next())
        rows.append(reader.values());
    return rows;
}

// Every file and folder below a folder, with the size of each file.
QStringList contents(const QString &folder)
{
    // Hidden entries are included so that a file with a leading dot is noticed too. The result is
    // sorted because the iterator promises no order, and two listings of the same folder must
    // compare equal.
    QStringList found;
    QDirIterator it(folder, QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QFileInfo entry(it.next());
        found << QDir(folder).relativeFilePath(entry.filePath()) + u' ' + QString::number(entry.size());
    }
    found.sort();
    return found;
}

} // namespace

// Lets these types travel through QTest::addColumn and QFETCH. The macro has to stand outside any
// namespace.
Q_DECLARE_METATYPE(Change)
Q_DECLARE_METATYPE(Reading::Status)
Q_DECLARE_METATYPE(QList<kalvestra::package::TableFile>)

// The dispatch package: its members as the office reads them (checked with GDAL, a reader we did
// not write), and reading a package back with the listing's checks in their order.
class TestPackage : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // QTest runs this slot before the others and each _data slot before the test it feeds. The
    // tests rely on the folders made here.
    void initTestCase();
    void reportCount_data();
    void reportCount();
    void membersInOrder();
    void writerMakesTheCabinetOfTheMembers_data();
    void writerMakesTheCabinetOfTheMembers();
    void tablesTravelAsBase64_data();
    void tablesTravelAsBase64();
    void listTablesHaveTheirFields_data();
    void listTablesHaveTheirFields();
    void dispatchListRows();
    void fileListNamesTheTextMembers_data();
    void fileListNamesTheTextMembers();
    void agentMemHoldsTheVariables_data();
    void agentMemHoldsTheVariables();
    void soundPackageIsRead();
    void portIsComparedTrimmedInCapitals_data();
    void portIsComparedTrimmedInCapitals();
    void refusals_data();
    void refusals();
    void memberNotOfItsListedSizeStaysUndecoded_data();
    void memberNotOfItsListedSizeStaysUndecoded();
    void missingFileIsNoPackage();
    void linkIsNoPackage();

private:
    QString writePackage(const Change &change);
    // Reads the package as the listing does; nothing may appear anywhere meanwhile.
    Reading readPackage(const QString &path, const QString &port = Port);
    QString decodedFile(const QString &member, const QList<cab::Member> &members);

    // Everything the tests write lies below this folder, which is deleted with the test object.
    // readPackage() lists it whole before and after a read.
    QTemporaryDir m_root;
    QString m_folder; // the packages
};

// A failed check here makes QTest skip the remaining tests, so none of them runs without its
// folders.
void TestPackage::initTestCase()
{
    QVERIFY(m_root.isValid());
    m_folder = m_root.filePath(QStringLiteral("Wyslij"));
    // A reader that unpacked anywhere would do so in the temporary or the current folder.
    for (const QString &folder : {m_folder, m_root.filePath(QStringLiteral("tmp")), m_root.filePath("prog")})
        QVERIFY(QDir().mkpath(folder));
    // Qt takes the temporary folder from TMPDIR on Unix. It can be set only now, as the folder it
    // names lies inside m_root, which was itself made in the usual place.
    qputenv("TMPDIR", QFile::encodeName(m_root.filePath(QStringLiteral("tmp"))));
    // A file written under a relative name lands in prog, inside the tree that readPackage()
    // compares.
    QVERIFY(QDir::setCurrent(m_root.filePath(QStringLiteral("prog"))));
}

// Writes the package with the change applied and returns its path. The name is the same every
// time, so each call replaces the package before it, and the NoData messages in refusals_data can
// name pakiet.pak.
QString TestPackage::writePackage(const Change &change)
{
    Parts parts;
    // The parts are changed before the members are made, so the file list and the file count in
    // agent.mem follow them. Changes to the members come afterwards and leave both as they were:
    // with AGENCI.TXT removed the count still says 8 while 7 text members are left to count.
    change.parts(parts);
    QList<cab::Member> members = package::members(parts.copies, package::wykExp(parts.wykExp), parts.variables, Made);
    change.members(members);
    const QByteArray bytes = change.file(members);
    const QString path = m_folder + QStringLiteral("/pakiet.pak");
    // The file is closed when it goes out of scope, so all its bytes are on disk before the caller
    // reads the path.
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
        qFatal("the package could not be written");
    return path;
}

Reading TestPackage::readPackage(const QString &path, const QString &port)
{
    const QStringList before = contents(m_root.path());
    const Reading reading = package::read(path, port);
    // QCOMPARE returns without a value when it fails, which a function returning a Reading cannot
    // do, so it sits in a lambda of its own. A difference marks the test as failed, but the
    // reading still goes back to the caller.
    [&before, this] { QCOMPARE(contents(m_root.path()), before); }();
    return reading;
}

// Decodes one member into a file of its own, STATKI.TXT into STATKI.TXT.dbf, with the ending by
// which GDAL knows a dBase table. The result is empty when no member has exactly that name or the
// file cannot be written.
QString TestPackage::decodedFile(const QString &name, const QList<cab::Member> &members)
{
    for (const cab::Member &m : members) {
        if (m.name == name) {
            const QString path = m_root.filePath(name + QStringLiteral(".dbf"));
            QFile file(path);
            if (file.open(QIODevice::WriteOnly) && file.write(QByteArray::fromBase64(m.data)) >= 0)
                return path;
        }
    }
    return QString();
}

void TestPackage::reportCount_data()
{
    QTest::addColumn<qint64>("reports");
    QTest::addColumn<QString>("shown");

    QTest::newRow("none") << qint64(0) << "BRAK DANYCH";
    // The number is set to the right in five places: 1 gets four blanks before it, 12345 none.
    QTest::newRow("one") << qint64(1) << "    1";
    QTest::newRow("four") << qint64(4) << "    4";
    QTest::newRow("five digits") << qint64(12345) << "12345";
}

void TestPackage::reportCount()
{
    QFETCH(qint64, reports);
    QFETCH(QString, shown);
    QCOMPARE(package::reportCount(reports), shown);
}

void TestPackage::membersInOrder()
{
    // The copies keep the order they are given in; the file list has its own.
    const QList<cab::Member> members
        = package::members(copies({"statki", "agenci", "port_meld"}), package::wykExp(DispatchList), variables(), Made);
    QStringList names;
    for (const cab::Member &m : members) {
        names << m.name;
        // All members carry the one time given to package::members, the lists and agent.mem
        // included.
        QCOMPARE(m.modified, Made);
    }
    // Members made from tables have their names in capitals, while the three the package adds keep
    // small letters. Tests that look a name up exactly depend on this.
    QCOMPARE(names,
             QStringList({"STATKI.TXT", "AGENCI.TXT", "PORT_MELD.TXT", "wyk_exp.txt", "wyk_plik.txt", "agent.mem"}));
}

// The package made as its copies are written is the cabinet of members() byte for byte, with a
// copy larger than the pieces it is encoded in and of a size no multiple of three among them.
void TestPackage::writerMakesTheCabinetOfTheMembers_data()
{
    QTest::addColumn<QList<package::TableFile>>("tableFiles");
    // 250001 leaves a remainder of 2 when divided by 3, so the Base64 text ends in padding. The
    // values run through 0 to 250 before they repeat, which would show up pieces lost or swapped.
    // The largest product, 250000 times 7919, still fits in a 32-bit int.
    QByteArray large;
    for (int i = 0; i < 250001; ++i)
        large.append(char((i * 7919) % 251));
    QTest::newRow("the tables of a package") << copies();
    QTest::newRow("a large copy among them") << (copies({"agenci", "balasty"}) << package::TableFile{"statki", large});
    QTest::newRow("an empty copy") << QList<package::TableFile>{{"sprawozd", {}}};
    QTest::newRow("no copies") << QList<package::TableFile>{};
}

void TestPackage::writerMakesTheCabinetOfTheMembers()
{
    QFETCH(QList<package::TableFile>, tableFiles);
    package::Writer writer(Made);
    // The writer hands each callback a device to write the table to. QCOMPARE may stand in the
    // lambda because that returns nothing, and a short write fails the test there. All copies go
    // in first; cabinet() then takes the dispatch list and the variables.
    for (const package::TableFile &copy : std::as_const(tableFiles))
        writer.addCopy(copy.table, [&copy](QIODevice *file) { QCOMPARE(file->write(copy.dbf), copy.dbf.size()); });
    const QByteArray held = cab::write(package::members(tableFiles, package::wykExp(DispatchList), variables(), Made));
    QCOMPARE(writer.cabinet(package::wykExp(DispatchList), variables()), held);
}

void TestPackage::tablesTravelAsBase64_data()
{
    QTest::addColumn<QString>("member");
    QTest::addColumn<QByteArray>("dbf");
    QTest::addColumn<qint64>("rows");
    QTest::addColumn<QString>("field"); // as ogrinfo shows a value of the first row, or empty

    QTest::newRow("STATKI.TXT") << "STATKI.TXT" << tableCopy("statki") << qint64(3)
                                << "NAZWA_STAT (String) = ŁADA GDAŃSKA";
    QTest::newRow("AGENCI.TXT") << "AGENCI.TXT" << tableCopy("agenci") << qint64(1)
                                << "NAZWA (String) = Agencja Morska Śląsk";
    // A numeric field of five digits without decimals is an Integer to GDAL. The value is that of
    // the first of the two rows.
    QTest::newRow("PASAZERO.TXT") << "PASAZERO.TXT" << tableCopy("pasazero") << qint64(2) << "LICZBA (Integer) = 12";
    QTest::newRow("SPRAWOZD.TXT, no rows") << "SPRAWOZD.TXT" << tableCopy("sprawozd") << qint64(0) << "";
    QTest::newRow("wyk_exp.txt") << "wyk_exp.txt" << package::wykExp(DispatchList) << qint64(2)
                                 << "NAZWA_STAT (String) = ŁADA GDAŃSKA";
}

// Each table travels whole, as Base64 without line breaks, and arrives as a table that an
// independent reader reads with its rows and Polish letters.
void TestPackage::tablesTravelAsBase64()
{
    QFETCH(QString, member);
    QFETCH(QByteArray, dbf);
    QFETCH(qint64, rows);
    QFETCH(QString, field);
    const QList<cab::Member> members = package::members(copies(), package::wykExp(DispatchList), variables(), Made);
    const QString path = decodedFile(member, members);
    QVERIFY(!path.isEmpty());
    for (const cab::Member &m : members) {
        if (m.name == member) {
            // Comparing with the encoding of the original bytes proves that the table was not
            // changed on its way into the package.
            QCOMPARE(m.data, dbf.toBase64());
            QVERIFY(!m.data.contains('\n') && !m.data.contains('\r'));
        }
    }

    dbf::Reader reader(path);
    // The count the reader reports and the number of rows it really yields are checked apart, as
    // one could be right without the other.
    QCOMPARE(qint64(reader.recordCount()), rows);
    QCOMPARE(qint64(rowsOf(reader).size()), rows);

    // Skipping ends the test at this point, so the checks with our own reader stand above it and
    // run on machines without GDAL too.
    if (QStandardPaths::findExecutable(QStringLiteral("ogrinfo")).isEmpty())
        QSKIP("GDAL's ogrinfo is not installed");
    const QString summary = ogrinfo({QStringLiteral("-al"), QStringLiteral("-so"), path});
    // The line break belongs to the text looked for: without it a count of 1 would also be found
    // in 12.
    QVERIFY2(summary.contains(QStringLiteral("Feature Count: %1\n").arg(rows)), qPrintable(summary));
    if (!field.isEmpty()) {
        const QString all = ogrinfo({QStringLiteral("-al"), path});
        // The two blanks in front and the line break behind pin the whole line, so a value of 12
        // is not found in 123.
        QVERIFY2(all.contains(QStringLiteral("  ") + field + u'\n'), qPrintable(all));
    }
}

void TestPackage::listTablesHaveTheirFields_data()
{
    // Both tables are made without rows, so the test sees their structure alone.
    QTest::addColumn<QByteArray>("dbf");
    QTest::addColumn<QList<Field>>("fields");
    QTest::addColumn<QStringList>("gdal"); // the fields as ogrinfo describes them

    // clang-format off
    QTest::newRow("wyk_exp") << package::wykExp({})
        << QList<Field>{{"KOD_PORTU", FieldType::Character, 5}, {"NR_FORM", FieldType::Character, 7},
                        {"ROK", FieldType::Character, 4}, {"MC", FieldType::Character, 2},
                        {"USUNIETY", FieldType::Character, 1}, {"ID_A", FieldType::Character, 16},
                        {"NR_FORKOR", FieldType::Character, 7}, {"NR_FOR_SPR", FieldType::Character, 7},
                        {"NAZWA_STAT", FieldType::Character, 35}, {"DATA_R", FieldType::Date, 8},
                        {"WYSLANY", FieldType::Character, 1}, {"IL_KOR", FieldType::Numeric, 1}}
        << QStringList{"KOD_PORTU: String (5.0)", "NR_FORM: String (7.0)", "ROK: String (4.0)", "MC: String (2.0)",
                       "USUNIETY: String (1.0)", "ID_A: String (16.0)", "NR_FORKOR: String (7.0)",
                       "NR_FOR_SPR: String (7.0)", "NAZWA_STAT: String (35.0)", "DATA_R: Date (10.0)",
                       "WYSLANY: String (1.0)", "IL_KOR: Integer (1.0)"};
    // GDAL picks the type by width: one digit is an Integer, fifteen need Integer64 because they
    // can pass the 32-bit range. It shows a date as ten wide although the table stores eight
    // characters.
    QTest::newRow("wyk_plik") << package::wykPlik({})
        << QList<Field>{{"NAZWA", FieldType::Character, 20}, {"ROZMIAR", FieldType::Numeric, 15},
                        {"DATAP", FieldType::Date, 8}}
        << QStringList{"NAZWA: String (20.0)", "ROZMIAR: Integer64 (15.0)", "DATAP: Date (10.0)"};
    // clang-format on
}

// The office's reader knows the two lists by their fields, in this order and of these widths.
void TestPackage::listTablesHaveTheirFields()
{
    QFETCH(QByteArray, dbf);
    QFETCH(QList<Field>, fields);
    QFETCH(QStringList, gdal);
    const QString path = m_root.filePath(QStringLiteral("lista.dbf"));
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(dbf);
    // Closing writes out what is still buffered, before the reader and ogrinfo open the same path.
    file.close();
    dbf::Reader reader(path);
    QCOMPARE(reader.fields(), fields);
    QCOMPARE(reader.codePage(), CodePage::Cp1250);
    QCOMPARE(reader.recordCount(), 0u);

    if (QStandardPaths::findExecutable(QStringLiteral("ogrinfo")).isEmpty())
        QSKIP("GDAL's ogrinfo is not installed");
    const QString summary = ogrinfo({QStringLiteral("-al"), QStringLiteral("-so"), path});
    QStringList described;
    const QStringList lines = summary.split(u'\n');
    for (const QString &line : lines) {
        // Field lines look like "ROK: String (4.0)". Others in the summary, such as "Feature
        // Count: 0", have the colon but no closing bracket and are passed over.
        if (line.contains(QStringLiteral(": ")) && line.contains(u'(') && line.endsWith(u')'))
            described << line;
    }
    QCOMPARE(described, gdal);
    QFile::remove(path);
}

void TestPackage::dispatchListRows()
{
    const QString path = m_root.filePath(QStringLiteral("wyk_exp.dbf"));
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(package::wykExp(DispatchList));
    file.close();
    // The expected rows are written out instead of taken from DispatchList, because values change
    // on the way: the seven blanks become an empty text and the int of the last field comes back
    // as qlonglong.
    dbf::Reader reader(path);
    // Blank texts come back empty.
    QCOMPARE(rowsOf(reader),
             QList<QVariantList>({{Port, "0000127", "2027", "03", "", "12345678901234", "", "", "ŁADA GDAŃSKA",
                                   QDate(2027, 3, 5), "X", qlonglong(0)},
                                  {Port, "0000227", "2027", "03", "", "12345678901234", "", "", "ŻÓŁTA ŁÓDŹ",
                                   QDate(2027, 3, 20), "X", qlonglong(1)}}));
    QFile::remove(path);
}

void TestPackage::fileListNamesTheTextMembers_data()
{
    QTest::addColumn<QStringList>("tables");
    QTest::addColumn<QStringList>("listed");

    QTest::newRow("the seven tables") << Tables
                                      << QStringList{"AGENCI.TXT",   "BALASTY.TXT",  "PASAZERO.TXT", "PORT_MELD.TXT",
                                                     "PRZEWOZY.TXT", "SPRAWOZD.TXT", "STATKI.TXT",   "wyk_exp.txt"};
    // As a folder listing orders them: by capitals, so '_' after the letters.
    QTest::newRow("given out of order") << QStringList{"statki", "port_meld", "agenci", "porty"}
                                        << QStringList{"AGENCI.TXT", "PORTY.TXT", "PORT_MELD.TXT", "STATKI.TXT",
                                                       "wyk_exp.txt"};
    // The dispatch list is always a member, so the file list has one row even when no table is
    // sent.
    QTest::newRow("no tables") << QStringList() << QStringList{"wyk_exp.txt"};
}

// One row per ".txt" member before the list: its name, its size, its date.
void TestPackage::fileListNamesTheTextMembers()
{
    QFETCH(QStringList, tables);
    QFETCH(QStringList, listed);
    const QList<cab::Member> members
        = package::members(copies(tables), package::wykExp(DispatchList), variables(), Made);
    // Sizes are looked up in the members themselves, so they need no change when a fixture table
    // does. The order comes from the names in the data row.
    QList<QVariantList> expected;
    for (const QString &name : listed) {
        for (const cab::Member &m : members) {
            if (m.name == name)
                expected.append({name, qlonglong(m.data.size()), Made.date()});
        }
    }
    // A name with no member adds nothing to the expected rows, so without this check a missing
    // member could go unnoticed.
    QCOMPARE(expected.size(), listed.size());
    dbf::Reader reader(decodedFile(QStringLiteral("wyk_plik.txt"), members));
    QCOMPARE(rowsOf(reader), expected);
}

void TestPackage::agentMemHoldsTheVariables_data()
{
    QTest::addColumn<QStringList>("tables");
    QTest::addColumn<double>("files");

    // The count is the table copies plus wyk_exp.txt: 7 and 1 make 8, 2 and 1 make 3. The file
    // list and agent.mem are not counted.
    QTest::newRow("seven copies") << Tables << 8.0;
    QTest::newRow("two copies") << QStringList{"statki", "agenci"} << 3.0;
}

void TestPackage::agentMemHoldsTheVariables()
{
    QFETCH(QStringList, tables);
    QFETCH(double, files);
    QList<cab::Member> members = package::members(copies(tables), package::wykExp(DispatchList), variables(), Made);
    const QByteArray file = member(members, QStringLiteral("agent.mem"))->data;
    // variables() passes 99 as zm__wys4, so finding the number of files here shows that
    // package::members replaced it.
    QCOMPARE(mem::read(file),
             QList<mem::Variable>({{"zm__wys1", Port},
                                   {"zm__wys2", "5842000000"},
                                   {"zm__wys3", QDate(2027, 3, 31)},
                                   {"zm__wys4", files},
                                   {"zm__wys5", "    2"},
                                   {"zm__wys6", "12345678901234"}}));
    // The stored names and types, read off the variable headers without the file's reader.
    QStringList stored;
    // Steps from one 32-byte header to the next. The name starts the header and ends at a zero
    // byte, and the value follows the header. A tail shorter than a header ends the walk.
    for (qsizetype at = 0; at + 32 <= file.size();) {
        // The top bit of the type byte is masked off to leave the plain letter C, D or N.
        const char type = char(file[at + 11] & 0x7F);
        stored << QString::fromLatin1(file.constData() + at) + u' ' + QLatin1Char(type);
        // The length is stored low byte first: 2C 01 gives 44 + 256 = 300. The casts matter where
        // char is signed, as a byte of 200 would otherwise count as -56.
        const int length = static_cast<unsigned char>(file[at + 16]) | static_cast<unsigned char>(file[at + 17]) << 8;
        // A text takes as many bytes as its header says; a number or a date takes 8, so such a
        // variable fills 40 bytes in all.
        at += 32 + (type == 'C' ? length : 8);
    }
    QCOMPARE(stored, QStringList({"ZM__WYS1 C", "ZM__WYS2 C", "ZM__WYS3 D", "ZM__WYS4 N", "ZM__WYS5 C", "ZM__WYS6 C"}));
}

void TestPackage::soundPackageIsRead()
{
    const QString path = writePackage({});
    const Reading reading = readPackage(path);
    QCOMPARE(reading.status, Reading::Status::Sound);
    QCOMPARE(reading.message, QString());
    package::Variables expected = variables();
    // The reading gives the count stored in the package, seven tables and the dispatch list, not
    // the 99 that variables() passes in.
    expected.zm__wys4 = 8;
    QCOMPARE(reading.variables, expected);

    QList<cab::Member> members = package::members(copies(), package::wykExp(DispatchList), variables(), Made);
    QStringList names;
    QList<QByteArray> tables;
    // The decoded members are plain tables with small names ending in .dbf. The file list comes
    // first, and agent.mem is absent because its contents are returned as the variables.
    for (const cab::Member &m : reading.decoded) {
        names << m.name;
        tables << m.data;
        QCOMPARE(m.modified, Made);
    }
    QCOMPARE(names,
             QStringList({"wyk_plik.dbf", "agenci.dbf", "balasty.dbf", "pasazero.dbf", "port_meld.dbf", "przewozy.dbf",
                          "sprawozd.dbf", "statki.dbf", "wyk_exp.dbf"}));
    // The file list depends on the sizes of all the text members, so its expected bytes are
    // decoded from a second package made of the same parts.
    QList<QByteArray> expectedTables{QByteArray::fromBase64(member(members, QStringLiteral("wyk_plik.txt"))->data)};
    for (const QString &table : Tables)
        expectedTables << tableCopy(table);
    expectedTables << package::wykExp(DispatchList);
    QCOMPARE(tables, expectedTables);
}

void TestPackage::portIsComparedTrimmedInCapitals_data()
{
    QTest::addColumn<QString>("packagePort");
    QTest::addColumn<QString>("port");

    QTest::newRow("blanks around the reporting port") << Port << "  PLGDY ";
    QTest::newRow("the package's port in small letters with blanks") << " plgdy  " << Port;
}

void TestPackage::portIsComparedTrimmedInCapitals()
{
    QFETCH(QString, packagePort);
    QFETCH(QString, port);
    // The lambda may hold packagePort by reference because writePackage() calls it before it
    // returns.
    const Reading reading
        = readPackage(writePackage({.parts = [&](Parts &parts) { parts.variables.zm__wys1 = packagePort; }}), port);
    QCOMPARE(reading.status, Reading::Status::Sound);
    // Trimming and capitals serve the comparison alone: the variable comes back as the package
    // holds it, blanks and small letters included.
    QCOMPARE(reading.variables.zm__wys1, packagePort);
}

void TestPackage::refusals_data()
{
    QTest::addColumn<Change>("change");
    QTest::addColumn<QString>("port");
    QTest::addColumn<Reading::Status>("status");
    QTest::addColumn<QString>("message"); // NAME for the package path
    // Some refusals come after the variables were read and still return them; in the others they
    // must be left at their defaults.
    QTest::addColumn<bool>("variablesRead");

    using S = Reading::Status;
    const QString again = QStringLiteral("\rProszę spróbować ponownie, albo wybrać inny plik.");
    const QString notCabinet = "Podany plik NAME nie zawiera archiwum." + again;
    const QString damaged = QStringLiteral("Podany plik NAME jest uszkodzony: ");
    // A package with nothing to report has an empty dispatch list as well as the NoData text, so
    // both are set together.
    const auto noData = [](Parts &parts) {
        parts.wykExp.clear();
        parts.variables.zm__wys5 = package::NoData;
    };
    const auto withoutAgenci
        = [](QList<cab::Member> &members) { QVERIFY(removeMember(members, QStringLiteral("AGENCI.TXT"))); };
    // The bytes are captured by value because the inner lambda is called when the test runs, after
    // this function and its arguments are gone.
    const auto file = [](const QByteArray &bytes) { return [bytes](const QList<cab::Member> &) { return bytes; }; };

    // clang-format off
    QTest::newRow("not a cabinet") << Change{.file = file("Lista statków\r\n")} << Port << S::NotCabinet
                                   << notCabinet << false;
    QTest::newRow("an empty file") << Change{.file = file({})} << Port << S::NotCabinet << notCabinet << false;
    // The four letters that open every cabinet decide between the two refusals: with them the file
    // is a damaged cabinet, without them it is none at all.
    QTest::newRow("a cabinet's mark and no more") << Change{.file = file("MSCF")} << Port << S::Damaged
        << damaged + "nagłówek archiwum jest niepełny." + again << false;
    // The cabinet itself is in order here, yet without its file list it gets the same answer as a
    // file that is no cabinet.
    QTest::newRow("no file list") << Change{.members = [](QList<cab::Member> &members) {
        QVERIFY(removeMember(members, QStringLiteral("wyk_plik.txt")));
    }} << Port << S::NotCabinet << notCabinet << false;
    QTest::newRow("no agent.mem") << Change{.members = [](QList<cab::Member> &members) {
        QVERIFY(removeMember(members, QStringLiteral("agent.mem")));
    }} << Port << S::NotPackage << "Podany plik NAME nie jest właściwym plikiem archiwum." + again << false;
    // The reporting port has blanks around it, but the message names it trimmed.
    QTest::newRow("another port") << Change{.parts = [](Parts &parts) { parts.variables.zm__wys1 = "PLSZC"; }}
        << " PLGDY " << S::OtherPort << "Podane archiwum z danymi nie dotyczy portu PLGDY" << true;
    // Both reasons to refuse hold at once. The answer is the other port, so the port is compared
    // before NoData is looked at.
    QTest::newRow("another port, nothing sent") << Change{.parts = [noData](Parts &parts) {
        noData(parts);
        parts.variables.zm__wys1 = "PLSZC";
    }} << Port << S::OtherPort << "Podane archiwum z danymi nie dotyczy portu PLGDY" << true;
    // The message shows the package's own port, trimmed but still in small letters, and the date
    // from zm__wys3. It gives the file name without its folder.
    QTest::newRow("nothing sent") << Change{.parts = [noData](Parts &parts) {
        noData(parts);
        parts.variables.zm__wys1 = " plgdy ";
    }} << Port << S::NoData << "W pliku pakiet.pak  brak danych dla portu plgdy do dnia 31.03.2027" << true;
    // NoData is answered before the files are counted, so the missing member does not matter.
    QTest::newRow("nothing sent, a member removed") << Change{.parts = noData, .members = withoutAgenci}
        << Port << S::NoData << "W pliku pakiet.pak  brak danych dla portu PLGDY do dnia 31.03.2027" << true;
    QTest::newRow("a member removed") << Change{.members = withoutAgenci}
        << Port << S::WrongFileCount << "Wybrane archiwum ma niewłaściwą liczbę plików" << true;
    // The mixed case of the ending shows that it is matched without case: the member counts as a
    // ninth text file against the 8 in agent.mem.
    QTest::newRow("a text member added") << Change{.members = [](QList<cab::Member> &members) {
        members.append({QStringLiteral("UWAGI.Txt"), QByteArrayLiteral("dXdhZ2k="), Made});
    }} << Port << S::WrongFileCount << "Wybrane archiwum ma niewłaściwą liczbę plików" << true;
    // Both names are eight characters long, as renamed() demands. The member would also make the
    // count wrong, but the answer is Damaged and the variables stay unread, so names are checked
    // earlier.
    QTest::newRow("a member outside the folder") << Change{
        .members = [](QList<cab::Member> &members) {
            members.append({QStringLiteral("QQQx.TXT"), QByteArrayLiteral("eA=="), Made});
        },
        .file = [](const QList<cab::Member> &members) { return renamed(members, "QQQx.TXT", "../x.TXT"); }}
        << Port << S::Damaged << damaged + "niedozwolona nazwa pliku „../x.TXT”." + again << false;
    QTest::newRow("a listed member not in Base64") << Change{.members = [](QList<cab::Member> &members) {
        member(members, QStringLiteral("STATKI.TXT"))->data = "S3#T\nA==";
        // The file list must tell the new size. Otherwise the member would be left out without a
        // word for its size, and its Base64 would not be what the test meets.
        relist(members, QString(), 0);
    }} << Port << S::Damaged << damaged + "plik „STATKI.TXT” nie jest zapisany w kodzie Base64." + again << true;
    // The line break at the end is enough for a refusal. The variables are not returned here,
    // though they are when a listed member such as STATKI.TXT is at fault.
    QTest::newRow("the file list not in Base64") << Change{.members = [](QList<cab::Member> &members) {
        member(members, QStringLiteral("wyk_plik.txt"))->data = "d3lrX3BsaWs=\r\n";
    }} << Port << S::Damaged << damaged + "plik „wyk_plik.txt” nie jest zapisany w kodzie Base64." + again << false;
    QTest::newRow("the file list cut short") << Change{.members = [](QList<cab::Member> &members) {
        cab::Member *list = member(members, QStringLiteral("wyk_plik.txt"));
        // The shortened table is encoded anew, so it passes as Base64 and fails only when it is
        // read as a table.
        list->data = QByteArray::fromBase64(list->data).chopped(10).toBase64();
    }} << Port << S::Damaged
        << damaged + "wykaz plików wyk_plik nie jest tabelą dBase albo jest niepełny." + again << true;
    QTest::newRow("a variable missing") << Change{.members = [](QList<cab::Member> &members) {
        member(members, QStringLiteral("agent.mem"))->data = mem::write(
            {{"zm__wys1", Port}, {"zm__wys2", "5842000000"}, {"zm__wys3", QDate(2027, 3, 31)}, {"zm__wys4", 8},
             {"zm__wys5", "    2"}});
    }} << Port << S::Damaged << damaged + "w pliku agent.mem brak zmiennej zm__wys6." + again << false;
    // The right name is not enough: a text "8" does not pass for the number 8, and no part of the
    // variables is returned.
    QTest::newRow("a variable of another type") << Change{.members = [](QList<cab::Member> &members) {
        member(members, QStringLiteral("agent.mem"))->data = mem::write(
            {{"zm__wys1", Port}, {"zm__wys2", "5842000000"}, {"zm__wys3", QDate(2027, 3, 31)}, {"zm__wys4", "8"},
             {"zm__wys5", "    2"}, {"zm__wys6", "12345678901234"}});
    }} << Port << S::Damaged << damaged + "zmienna zm__wys4 w pliku agent.mem jest innego typu." + again << false;
    // clang-format on
}

// Each refusal with its own message, in the order the listing checks; nothing is unpacked.
void TestPackage::refusals()
{
    QFETCH(Change, change);
    QFETCH(QString, port);
    QFETCH(Reading::Status, status);
    QFETCH(QString, message);
    QFETCH(bool, variablesRead);
    const QString path = writePackage(change);
    const Reading reading = readPackage(path, port);
    QCOMPARE(reading.status, status);
    // The path named is the file's own, its letters as they are: one the user can find.
    QVERIFY(QFileInfo(path).isFile());
    // Messages without NAME in them pass through unchanged.
    QCOMPARE(reading.message, QString(message).replace(QStringLiteral("NAME"), QDir::toNativeSeparators(path)));
    QVERIFY(reading.decoded.isEmpty());
    // The variables must equal a default set exactly when the row says they were not read, so both
    // directions are checked at once.
    QCOMPARE(reading.variables == package::Variables{}, !variablesRead);
}

void TestPackage::memberNotOfItsListedSizeStaysUndecoded_data()
{
    QTest::addColumn<Change>("change");
    QTest::addColumn<QStringList>("undecoded");

    const QStringList none;
    // clang-format off
    QTest::newRow("STATKI.TXT listed larger") << Change{.members = [](QList<cab::Member> &members) {
        // The member itself stays as it was and only the list says one byte more, so sizes must
        // agree exactly.
        relist(members, QStringLiteral("STATKI.TXT"), 1);
    }} << QStringList{"statki.dbf"};
    QTest::newRow("wyk_exp.txt listed smaller") << Change{.members = [](QList<cab::Member> &members) {
        relist(members, QStringLiteral("wyk_exp.txt"), -1);
    }} << QStringList{"wyk_exp.dbf"};
    QTest::newRow("STATKI.TXT grown after listing") << Change{.members = [](QList<cab::Member> &members) {
        cab::Member *statki = member(members, QStringLiteral("STATKI.TXT"));
        // The longer table is valid Base64 again, so nothing but its size gives it away: 300 more
        // bytes make the text 400 characters longer, while the list still holds the old size.
        statki->data = QByteArray::fromBase64(statki->data).append(QByteArray(300, ' ')).toBase64();
    }} << QStringList{"statki.dbf"};
    QTest::newRow("STATKI.TXT not listed") << Change{.members = [](QList<cab::Member> &members) {
        QList<package::ListedFile> files;
        for (const cab::Member &m : std::as_const(members)) {
            // The list keeps its number of rows, but one bears a name that belongs to no member.
            // STATKI.TXT then has no size to match and is treated like a member of the wrong size.
            if (m.name.endsWith(u".txt", Qt::CaseInsensitive) && m.name != u"wyk_plik.txt")
                files.append({m.name == u"STATKI.TXT" ? QStringLiteral("STATKI.DBF") : m.name, m.data.size(), Made.date()});
        }
        setFileList(members, files);
    }} << QStringList{"statki.dbf"};
    QTest::newRow("names listed in small letters after blanks") << Change{.members = [](QList<cab::Member> &members) {
        QList<package::ListedFile> files;
        for (const cab::Member &m : std::as_const(members)) {
            // Blanks before a listed name and its case do not count when it is matched with a
            // member, so nothing is left out.
            if (m.name.endsWith(u".txt", Qt::CaseInsensitive) && m.name != u"wyk_plik.txt")
                files.append({QStringLiteral("  ") + m.name.toLower(), m.data.size(), Made.date()});
        }
        setFileList(members, files);
    }} << none;
    // The first row of a name decides; a deleted row is no row.
    QTest::newRow("STATKI.TXT listed twice, first in another size") << Change{.members = [](QList<cab::Member> &members) {
        const qint64 size = member(members, QStringLiteral("STATKI.TXT"))->data.size();
        // The second row has the right size but comes too late. AGENCI.TXT is listed with a size
        // of 1 and the other members are not listed at all, so the file list alone is decoded.
        setFileList(members, {{"STATKI.TXT", size + 4, Made.date()}, {"STATKI.TXT", size, Made.date()},
                              {"AGENCI.TXT", 1, Made.date()}});
    }} << QStringList{"agenci.dbf", "balasty.dbf", "pasazero.dbf", "port_meld.dbf", "przewozy.dbf", "sprawozd.dbf",
                      "statki.dbf", "wyk_exp.dbf"};
    QTest::newRow("STATKI.TXT listed in a deleted row") << Change{.members = [](QList<cab::Member> &members) {
        QBuffer list;
        list.open(QIODevice::ReadWrite);
        // The table is written by hand because the second argument of append() marks a row as
        // deleted. Its fields must stay those that listTablesHaveTheirFields expects of wyk_plik.
        dbf::Writer writer(&list, {{"NAZWA", FieldType::Character, 20}, {"ROZMIAR", FieldType::Numeric, 15},
                                   {"DATAP", FieldType::Date, 8}});
        for (const cab::Member &m : std::as_const(members)) {
            if (m.name.endsWith(u".txt", Qt::CaseInsensitive) && m.name != u"wyk_plik.txt")
                writer.append({m.name, m.data.size(), Made.date()}, m.name == u"STATKI.TXT");
        }
        writer.finish();
        member(members, QStringLiteral("wyk_plik.txt"))->data = list.data().toBase64();
    }} << QStringList{"statki.dbf"};
    // clang-format on
}

// A member whose size is not the one the file list gives is left out, without a word; the rest
// of the package reads as sound.
void TestPackage::memberNotOfItsListedSizeStaysUndecoded()
{
    QFETCH(Change, change);
    QFETCH(QStringList, undecoded);
    const Reading reading = readPackage(writePackage(change));
    QCOMPARE(reading.status, Reading::Status::Sound);
    QCOMPARE(reading.message, QString());
    QStringList expected{"wyk_plik.dbf", "agenci.dbf",   "balasty.dbf", "pasazero.dbf", "port_meld.dbf",
                         "przewozy.dbf", "sprawozd.dbf", "statki.dbf",  "wyk_exp.dbf"};
    // The file list is in no data row's set, so it is expected every time; the members that remain
    // must keep their order.
    for (const QString &name : undecoded)
        expected.removeOne(name);
    QStringList names;
    for (const cab::Member &m : reading.decoded)
        names << m.name;
    QCOMPARE(names, expected);
}

void TestPackage::missingFileIsNoPackage()
{
    // One path leads to nothing and the other to a folder; both get the same message.
    for (const QString &path : {m_folder + QStringLiteral("/brak.pak"), m_folder}) {
        try {
            package::read(path, Port);
            // Reached only when read() returned instead of throwing. These cases are reported by
            // an exception, not by a Reading with a status.
            QFAIL("read");
        } catch (const package::Error &e) {
            QCOMPARE(e.message(), QStringLiteral("Niewłaściwa nazwa pliku\\Archiwum z danymi"));
        }
    }
}

void TestPackage::linkIsNoPackage()
{
    // A link planted under a package's name is not read, whatever it leads to.
    const QString sound = writePackage({});
    const QString link = m_folder + QStringLiteral("/dowiazanie.pak");
    // The link leads to a sound package, so the refusal can come only from its being a link.
    QVERIFY(QFile::link(sound, link));
    try {
        package::read(link, Port);
        QFAIL("read through a link");
    } catch (const package::Error &e) {
        // The message names the link itself, not the file it leads to.
        QCOMPARE(e.message(),
                 QStringLiteral("Plik %1 jest dowiązaniem symbolicznym; program go nie użyje.")
                     .arg(QDir::toNativeSeparators(link)));
    }
    // Removes the link and leaves the package it points to.
    QFile::remove(link);
}

// Runs the tests with a QCoreApplication, so no display is needed. The .moc file is included below
// because the class with Q_OBJECT is defined in this source file and not in a header.
QTEST_GUILESS_MAIN(TestPackage)
#include "tst_package.moc"
