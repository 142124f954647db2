#include "formats/cab/cabinet.h"
#include "formats/dbf/writer.h"
#include "formats/package/package.h"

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
    int code = -1;
    QString out;
    QString err;
};

Run admin(const QStringList &arguments, const QString &lang = QStringLiteral("C"))
{
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.remove(QStringLiteral("LC_ALL"));
    env.remove(QStringLiteral("LC_MESSAGES"));
    env.insert(QStringLiteral("LANG"), lang);
    p.setProcessEnvironment(env);
    p.start(QStringLiteral(KALVESTRA_ADMIN), arguments);
    if (!p.waitForFinished(60000))
        return {};
    return {p.exitCode(), QString::fromUtf8(p.readAllStandardOutput()), QString::fromUtf8(p.readAllStandardError())};
}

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

QList<package::TableFile> copies()
{
    QList<package::TableFile> all;
    for (const char *name : {"agenci", "balasty", "pasazero", "port_meld", "przewozy", "sprawozd"})
        all.append({QString::fromLatin1(name), table({{"KOD", FieldType::Character, 10}}, {{"A"}})});
    all.append({QStringLiteral("statki"),
                table({{"KOD_PORTU", FieldType::Character, 5}, {"NR_FORM", FieldType::Character, 7}},
                      {{"PLGDY", "0000127"}, {"PLGDY", "0000227"}})});
    return all;
}

QVariantList listed(const QString &number, const QString &month, const QString &ship, const QDate &date)
{
    return {"PLGDY", number, "2027", month, "", "12345678901234", "", "", ship, date, "X", 0};
}

struct Parts
{
    QList<package::TableFile> copies = ::copies();
    QList<QVariantList> wykExp{listed("0000127", "02", "ŁADA GDAŃSKA", QDate(2027, 2, 25)),
                               listed("0000227", "03", "NORDIC STAR", QDate(2027, 3, 20))};
    package::Variables variables{"PLGDY",         "5842000000", QDate(2027, 3, 31), 0, package::reportCount(2),
                                 "12345678901234"};
};

cab::Member &member(QList<cab::Member> &members, const QString &name)
{
    for (cab::Member &m : members) {
        if (m.name == name)
            return m;
    }
    qFatal("no member %s", qPrintable(name));
}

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
    constexpr int kBlocks = 65535;
    QList<cab::Member> zeros = members;
    for (cab::Member &m : zeros)
        m.data = m.name == u"STATKI.TXT" ? QByteArray(kBlockSize, '\0') : QByteArray();
    QByteArray file = cab::write(zeros);
    const qsizetype block = qFromLittleEndian<quint32>(file.constData() + 36);
    const QByteArray compressed = file.mid(block);
    for (int i = 1; i < kBlocks; ++i)
        file += compressed;
    qToLittleEndian<quint32>(quint32(file.size()), file.data() + 8); // the cabinet's length
    qToLittleEndian<quint16>(quint16(kBlocks), file.data() + 36 + 4); // the folder's blocks
    // Every member's entry: STATKI.TXT of the whole size, those after it at its end.
    const quint32 size = quint32(kBlocks) * kBlockSize;
    bool after = false;
    qsizetype at = qFromLittleEndian<quint32>(file.constData() + 16);
    for (const cab::Member &m : std::as_const(zeros)) {
        if (m.name == u"STATKI.TXT") {
            qToLittleEndian<quint32>(size, file.data() + at);
            after = true;
        } else if (after) {
            qToLittleEndian<quint32>(size, file.data() + at + 4);
        }
        at += 16 + m.name.size() + 1;
    }
    return file;
}

const QString SoundVariables = QStringLiteral("zm__wys1 = \"PLGDY\"\n"
                                              "zm__wys2 = \"5842000000\"\n"
                                              "zm__wys3 = 31.03.2027\n"
                                              "zm__wys4 = 8\n"
                                              "zm__wys5 = \"    2\"\n"
                                              "zm__wys6 = \"12345678901234\"\n");

} // namespace

Q_DECLARE_METATYPE(Change)

// check-package as support and the office use it: the variables and the reports of a sound
// package, and each refusal with the listing's message and its own exit code.
class TstCheckPackage : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { QVERIFY(m_dir.isValid()); }
    void soundPackageIsListed_data();
    void soundPackageIsListed();
    void refusedPackage_data();
    void refusedPackage();
    void wrongCommandLine_data();
    void wrongCommandLine();
    void helpNamesTheCommand();

private:
    QString writePackage(const Change &change);

    QTemporaryDir m_dir;
};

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
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
        qFatal("the package could not be written");
    return path;
}

void TstCheckPackage::soundPackageIsListed_data()
{
    QTest::addColumn<QStringList>("options");
    QTest::addColumn<QString>("packagePort");

    QTest::newRow("the package's own port") << QStringList() << "PLGDY";
    QTest::newRow("the port given") << QStringList{"--port", "plgdy"} << "PLGDY";
    QTest::newRow("the option first") << QStringList{"--port", "PLGDY", "@"} << "PLGDY";
    // Without --port any port the package names is the reporting one.
    QTest::newRow("another port, none given") << QStringList() << "PLSZC";
}

void TstCheckPackage::soundPackageIsListed()
{
    QFETCH(QStringList, options);
    QFETCH(QString, packagePort);
    const QString path
        = writePackage({.parts = [packagePort](Parts &parts) { parts.variables.zm__wys1 = packagePort; }});
    QStringList arguments{QStringLiteral("check-package")};
    if (!options.contains(QStringLiteral("@")))
        arguments << path;
    for (const QString &option : std::as_const(options))
        arguments << (option == u"@" ? path : option);
    const Run r = admin(arguments);
    QCOMPARE(r.err, QString());
    QCOMPARE(r.code, 0);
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
    QTest::newRow("no agent.mem") << Change{.members = [](QList<cab::Member> &members) {
        members.removeIf([](const cab::Member &m) { return m.name == u"agent.mem"; });
    }} << QStringList() << "" << "Podany plik NAME nie jest właściwym plikiem archiwum." + again;
    QTest::newRow("another port") << Change{} << QStringList{"--port", "PLSZC"} << SoundVariables
                                  << "Podane archiwum z danymi nie dotyczy portu PLSZC\n";
    QTest::newRow("nothing sent") << Change{.parts = [](Parts &parts) {
        parts.wykExp.clear();
        parts.variables.zm__wys5 = package::NoData;
    }} << QStringList() << QString(SoundVariables).replace("\"    2\"", "\"BRAK DANYCH\"")
       << "W pliku pakiet.pak  brak danych dla portu PLGDY do dnia 31.03.2027\n";
    QTest::newRow("a member removed") << Change{.members = [](QList<cab::Member> &members) {
        members.removeIf([](const cab::Member &m) { return m.name == u"BALASTY.TXT"; });
    }} << QStringList() << SoundVariables << "Wybrane archiwum ma niewłaściwą liczbę plików\n";
    QTest::newRow("STATKI.TXT of another size") << Change{.members = resized("STATKI.TXT")} << QStringList()
                                                << SoundVariables << noListOf.arg("statki.dbf");
    QTest::newRow("wyk_exp.txt of another size") << Change{.members = resized("wyk_exp.txt")} << QStringList()
                                                 << SoundVariables << noListOf.arg("wyk_exp.dbf");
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
        QByteArray bytes = cab::write(more);
        return bytes.replace("QQQx.TXT", "../x.TXT");
    }} << QStringList() << "" << "Podany plik NAME jest uszkodzony: niedozwolona nazwa pliku „../x.TXT”." + again;
    // Refused by the sizes it declares, before anything is unpacked: nothing of it is shown.
    QTest::newRow("bomb of 2 GiB") << Change{.file = bomb} << QStringList() << ""
        << "Podany plik NAME jest uszkodzony: pliki w archiwum mają łącznie ponad 67108864 bajtów." + again;
    QTest::newRow("too many members") << Change{.members = [](QList<cab::Member> &members) {
        for (int i = members.size(); i <= 32; ++i)
            members.append({QStringLiteral("X%1.BIN").arg(i), QByteArrayLiteral("x")});
    }} << QStringList() << "" << "Podany plik NAME jest uszkodzony: liczba plików w archiwum (33) przekracza 32." + again;
    QTest::newRow("damaged data block") << Change{.file = [](const QList<cab::Member> &members) {
        QByteArray bytes = cab::write(members);
        const qsizetype block = qFromLittleEndian<quint32>(bytes.constData() + 36);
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
    for (QString &a : arguments)
        a.replace(QLatin1Char('@'), m_dir.path());
    err.replace(QLatin1Char('@'), m_dir.path());
    const Run r = admin(arguments);
    QCOMPARE(r.code, code);
    QCOMPARE(r.out, QString());
    QCOMPARE(r.err.section(QLatin1Char('\n'), 0, 0), err);
}

void TstCheckPackage::helpNamesTheCommand()
{
    const Run en = admin({QStringLiteral("--help")});
    QCOMPARE(en.code, 0);
    QVERIFY(en.out.contains(QStringLiteral("  kalvestra-admin check-package FILE.pak [--port CODE]\n")));
    QVERIFY(en.out.contains(QStringLiteral("sound package, 2 with the reason of the refusal, 1 for a wrong command "
                                           "line.\n")));
    const Run pl = admin({QStringLiteral("--help")}, QStringLiteral("pl_PL.UTF-8"));
    QVERIFY(pl.out.contains(QStringLiteral("  kalvestra-admin check-package PLIK.pak [--port KOD]\n")));
    QVERIFY(pl.out.contains(QStringLiteral("--port za port sprawozdawczy przyjmuje port zapisany w pakiecie "
                                           "(zm__wys1).")));
}

QTEST_GUILESS_MAIN(TstCheckPackage)
#include "tst_checkpackage.moc"
