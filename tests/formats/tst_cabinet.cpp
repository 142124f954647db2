/*
 * Checks that cabinets are written and read correctly and that bad ones are refused with the right
 * message. Packages go back through the reader and, where installed, through cabextract and gcab;
 * gcab also makes cabinets for the reader. The refusal tests take a good cabinet, change bytes at
 * fixed offsets and compare the error's kind and text. Those offsets assume a 36-byte header, one
 * 8-byte folder entry and file entries of 16 bytes plus a name, without reserved parts. The sample
 * data are the same on each call, as tests that write the package twice rely on.
 */
#include "formats/cab/cabinet.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QtEndian>
#include <algorithm>

using kalvestra::cab::Error;
using kalvestra::cab::Member;

namespace {

// The second is even because a cabinet stores time in steps of two seconds; an odd one would come
// back one less and break the round-trip comparisons.
const QDateTime kWritten(QDate(2024, 3, 31), QTime(14, 5, 36));

// Text that compresses well, over several 32 KiB blocks, as the Base64 table copies are.
QByteArray base64Text(int size)
{
    // Joins the Base64 of 0, 7919, 15838 and so on as decimal text ("MA==", "NzkxOQ==", ...) until
    // there is enough, then cuts to the exact size. The same size gives the same text each time.
    QByteArray text;
    for (int i = 0; text.size() < size; ++i)
        text += QByteArray::number(i * 7919).toBase64();
    return text.left(size);
}

// Bytes that do not compress at all.
QByteArray noise(int size)
{
    QByteArray bytes(size, '\0');
    // A linear congruential generator in 32 bits that wraps on overflow. The top byte is taken
    // because the low bits of such a generator repeat after short periods. The fixed start makes
    // each call return the same bytes: 12345 becomes 3554416254, whose top byte is 211.
    quint32 state = 12345;
    for (char &byte : bytes) {
        state = state * 1103515245 + 12345;
        byte = char(state >> 24);
    }
    return bytes;
}

// The members of a package, in the order a dispatch writes them (not alphabetical).
QList<Member> packageMembers()
{
    // Together 270033 bytes, which take nine 32 KiB blocks. The set covers a member spanning
    // several blocks, an empty one, one that does not compress, a two-second step and an earlier
    // day. agent.mem gives its length, 13, because the literal holds zero bytes at which a plain C
    // string would end.
    return {{"STATKI.TXT", base64Text(200000), kWritten},
            {"AGENCI.TXT", QByteArray("QUdFTkNJ"), kWritten},
            {"EMPTY.TXT", QByteArray(), kWritten},
            {"wyk_exp.txt", noise(70000), kWritten},
            {"wyk_plik.txt", QByteArray("d3lrX3BsaWs="), kWritten.addSecs(2)},
            {"agent.mem", QByteArray("ZM__WYS1\0\0\0\xC3\x1A", 13), kWritten.addDays(-1)}};
}

QByteArray readFile(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("(unreadable)");
}

bool writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

// Runs a program we did not write; its standard output, or a description of its failure.
QString run(const QString &program, const QStringList &arguments, const QString &folder = {})
{
    // Failures come back as text in parentheses, so a caller can test for a leading "(" or let the
    // comparison with the expected output show it.
    QProcess process;
    if (!folder.isEmpty())
        process.setWorkingDirectory(folder);
    process.start(program, arguments);
    if (!process.waitForFinished(60000))
        return QStringLiteral("(%1 did not finish)").arg(program);
    if (process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0)
        return QStringLiteral("(%1 failed: %2)").arg(program, QString::fromUtf8(process.readAllStandardError()));
    return QString::fromUtf8(process.readAllStandardOutput());
}

// What a refused call reported. The helpers below also use it for a call that wrongly succeeded,
// with a kind and a text in parentheses that match no expected refusal.
struct Refusal
{
    Error::Kind kind = Error::Kind::Io;
    QString message;
};

Refusal readRefusal(const QByteArray &file, const kalvestra::cab::Limits &limits = {})
{
    try {
        const QList<Member> members = kalvestra::cab::read(file, limits);
        // Io here, because the reading tests expect Damaged or NotCabinet; an accepted file
        // therefore fails on the kind as well as on the text.
        return {Error::Kind::Io, QStringLiteral("(read %1 members)").arg(members.size())};
    } catch (const Error &error) {
        return {error.kind(), error.message()};
    }
}

Refusal writeRefusal(const QList<Member> &members)
{
    try {
        kalvestra::cab::write(members);
        // The opposite choice to readRefusal: refused writes are expected to report Io, so a
        // success is marked Damaged.
        return {Error::Kind::Damaged, QStringLiteral("(written)")};
    } catch (const Error &error) {
        return {error.kind(), error.message()};
    }
}

// A cabinet of ours with the stored name `from` changed byte for byte into `to` (same length).
QByteArray renamed(const QList<Member> &members, const QByteArray &from, const QByteArray &to)
{
    QByteArray file = kalvestra::cab::write(members);
    // The search starts after the 36-byte header, and the added zero byte makes the match end
    // where a stored name ends. Equal lengths matter because the header and folder hold offsets to
    // what follows. Names lie outside the data blocks, so no checksum needs setting again. An
    // empty result means the name was not found or the lengths differ.
    const qsizetype at = file.indexOf(from + '\0', 36);
    if (at < 0 || from.size() != to.size())
        return {};
    file.replace(at, to.size(), to);
    return file;
}

// The first data block of a cabinet of ours (one folder, no reserved parts).
qsizetype firstBlock(const QByteArray &file)
{
    // The folder entry starts at byte 36, right after the header, and its first four bytes are the
    // offset of its first data block.
    return qsizetype(qFromLittleEndian<quint32>(file.constData() + 36));
}

// A data block's checksum set anew after its data were changed.
void fixChecksum(QByteArray &file, qsizetype block)
{
    const auto *header = reinterpret_cast<const uchar *>(file.constData() + block);
    // A block header is eight bytes: checksum at 0, packed size at 4, unpacked size at 6; the data
    // follow.
    const quint16 packed = qFromLittleEndian<quint16>(header + 4);
    quint32 sum = 0;
    qsizetype at = 0;
    const uchar *data = header + 8;
    // Whole little-endian words are combined by XOR. The one to three bytes left over are joined
    // with the first as the highest: for six packed bytes, one word from bytes 0 to 3, then a tail
    // of byte 4 shifted by 8 plus byte 5.
    for (; at + 4 <= packed; at += 4)
        sum ^= qFromLittleEndian<quint32>(data + at);
    quint32 tail = 0;
    for (; at < packed; ++at)
        tail = tail << 8 | data[at];
    sum ^= tail ^ qFromLittleEndian<quint32>(header + 4); // the two sizes
    // data() may detach the array and move its bytes, so it is called once nothing more is read
    // through header.
    qToLittleEndian<quint32>(sum, file.data() + block);
}

// A package-like cabinet whose MSZIP block claims a block type deflate does not have, its
// checksum right: the block fails only when it is unpacked.
QByteArray damagedMszipBlock()
{
    QByteArray file = kalvestra::cab::write({{"STATKI.TXT", "U1RBVEtJ", kWritten},
                                             {"wyk_exp.txt", "d3lrX2V4cA==", kWritten},
                                             {"wyk_plik.txt", "d3lrX3BsaWs=", kWritten},
                                             {"agent.mem", QByteArray("ZM__WYS1\0\0\0\xC3\x1A", 13), kWritten}});
    const qsizetype block = firstBlock(file);
    // Of 0x07, binary 111, the lowest bit marks the last block and the two above it give type 3.
    // Offset 8 skips the block header and 2 the letters CK.
    file[block + 8 + 2] = char(0x07); // after "CK": the last deflate block, of the reserved type 3
    fixChecksum(file, block);
    return file;
}

// A package of 231 bytes whose wyk_plik.txt is said to start 100 bytes into STATKI.TXT, which
// spans two data blocks: libgcab went back to the folder's start for it and lost its
// decompressor (39 928 bytes) each time.
QByteArray overlappingMembers()
{
    QByteArray file = kalvestra::cab::write({{"STATKI.TXT", QByteArray(33933, 'A'), kWritten},
                                             {"wyk_plik.txt", "d3lrX3BsaWs=", kWritten},
                                             {"agent.mem", QByteArray("ZM__WYS1\0\0\0\xC3\x1A", 13), kWritten}});
    // The second file entry starts at 36 + 8 + 16 + 11 = 71, sizeof counting the zero byte after
    // the name. Four bytes in, at 75, lies the member's offset within the unpacked folder, which
    // was 33933 and becomes 100.
    const qsizetype second = 36 + 8 + 16 + qsizetype(sizeof "STATKI.TXT");
    qToLittleEndian<quint32>(100, file.data() + second + 4);
    return file;
}

// The members a reading hands on, by name; none when it is refused.
QStringList handedOn(const QByteArray &file, const kalvestra::cab::Limits &limits = {})
{
    // A name added before a later refusal stays in the list, so an empty list shows that the
    // refusal came before the first member.
    QStringList names;
    try {
        kalvestra::cab::read(file, limits, [&names](const kalvestra::cab::Unpacked &member) { names << member.name; });
    } catch (const Error &) { }
    return names;
}

} // namespace

// All tests share one temporary folder, which lives as long as the test object. Files made by one
// test are still there for the next, so a test that makes a folder uses a name no other takes.
class TestCabinet : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init() { QVERIFY(m_dir.isValid()); }
    void listedByCabextract();
    void listedByGcab();
    void extractedByCabextract();
    void readBack();
    void memberReadFromItsFile();
    void compressedWithMszip();
    void emptyCabinet();
    void unsetTimeIsTimeOfWriting();
    void polishName();
    void readsGcabCabinet_data();
    void readsGcabCabinet();
    void notCabinet_data();
    void notCabinet();
    void truncated_data();
    void truncated();
    void damagedContent_data();
    void damagedContent();
    void unsafeNameRefused_data();
    void unsafeNameRefused();
    void folderFromGcabRefused();
    void repeatedNameRefused_data();
    void repeatedNameRefused();
    void sizeLimit();
    void membersHandedOnOneByOne();
    void refusedBeforeUnpacking_data();
    void refusedBeforeUnpacking();
    void zeroChecksumMeansNone();
    void writeRefused_data();
    void writeRefused();

private:
    QString path(const QString &name) const { return m_dir.filePath(name); }
    QString package()
    {
        const QString file = path("package.pak");
        return writeFile(file, kalvestra::cab::write(packageMembers())) ? file : QString();
    }

    QTemporaryDir m_dir;
};

void TestCabinet::listedByCabextract()
{
    // A missing program skips the test instead of failing it, so the suite also runs where the
    // tool is not installed.
    const QString cabextract = QStandardPaths::findExecutable(QStringLiteral("cabextract"));
    if (cabextract.isEmpty())
        QSKIP("cabextract is not installed");
    const QString file = package();
    QVERIFY(!file.isEmpty());

    const QString listing = run(cabextract, {"-l", file});
    const QString expected = QStringLiteral(" File size | Date       Time     | Name\n"
                                            "-----------+---------------------+-------------\n"
                                            "    200000 | 31.03.2024 14:05:36 | STATKI.TXT\n"
                                            "         8 | 31.03.2024 14:05:36 | AGENCI.TXT\n"
                                            "         0 | 31.03.2024 14:05:36 | EMPTY.TXT\n"
                                            "     70000 | 31.03.2024 14:05:36 | wyk_exp.txt\n"
                                            "        12 | 31.03.2024 14:05:38 | wyk_plik.txt\n"
                                            "        13 | 30.03.2024 14:05:36 | agent.mem\n"
                                            "\n"
                                            "All done, no errors.\n");
    QVERIFY2(listing.endsWith(expected), qPrintable(listing));
}

void TestCabinet::listedByGcab()
{
    const QString gcab = QStandardPaths::findExecutable(QStringLiteral("gcab"));
    if (gcab.isEmpty())
        QSKIP("gcab is not installed");
    const QString file = package();
    QVERIFY(!file.isEmpty());

    QCOMPARE(run(gcab, {"-l", file}),
             QStringLiteral("STATKI.TXT 200000 2024-03-31 14:05:36 0x20\n"
                            "AGENCI.TXT 8 2024-03-31 14:05:36 0x20\n"
                            "EMPTY.TXT 0 2024-03-31 14:05:36 0x20\n"
                            "wyk_exp.txt 70000 2024-03-31 14:05:36 0x20\n"
                            "wyk_plik.txt 12 2024-03-31 14:05:38 0x20\n"
                            "agent.mem 13 2024-03-30 14:05:36 0x20\n"));
}

void TestCabinet::extractedByCabextract()
{
    const QString cabextract = QStandardPaths::findExecutable(QStringLiteral("cabextract"));
    if (cabextract.isEmpty())
        QSKIP("cabextract is not installed");
    const QString file = package();
    QVERIFY(!file.isEmpty());
    const QString target = path("out");
    QVERIFY(QDir().mkdir(target));

    const QString output = run(cabextract, {"-q", "-d", target, file});
    QVERIFY2(!output.startsWith(u'('), qPrintable(output));
    QStringList expectedNames;
    for (const Member &member : packageMembers()) {
        expectedNames.append(member.name);
        QCOMPARE(readFile(QDir(target).filePath(member.name)), member.data);
    }
    // entryList() with QDir::Name returns names in case-sensitive order, capitals first, while the
    // members are in package order, so the expected list is sorted the same way. QDir::Hidden
    // makes an extra hidden file show up.
    expectedNames.sort();
    QCOMPARE(QDir(target).entryList(QDir::Files | QDir::Hidden, QDir::Name), expectedNames);
}

void TestCabinet::readBack()
{
    const QList<Member> members = packageMembers();
    const QList<Member> read = kalvestra::cab::read(kalvestra::cab::write(members));
    QCOMPARE(read.size(), members.size());
    for (qsizetype i = 0; i < members.size(); ++i) {
        QCOMPARE(read[i].name, members[i].name);
        QCOMPARE(read[i].data, members[i].data);
        QCOMPARE(read[i].modified, members[i].modified);
    }
}

// A member whose data lie in a file makes the cabinet the same member held in memory does; a
// file that is not there makes none.
void TestCabinet::memberReadFromItsFile()
{
    QList<Member> members = packageMembers();
    const QByteArray held = kalvestra::cab::write(members);
    for (qsizetype i = 0; i < members.size(); ++i) {
        QFile file(m_dir.filePath(QStringLiteral("member%1").arg(i)));
        QVERIFY(file.open(QIODevice::WriteOnly));
        QCOMPARE(file.write(members[i].data), members[i].data.size());
        // QFile buffers what is written; closing puts it in the file before write() below reads it
        // by name.
        file.close();
        members[i].data.clear();
        members[i].file = file.fileName();
    }
    QCOMPARE(kalvestra::cab::write(members), held);

    members.last().file = m_dir.filePath(QStringLiteral("missing"));
    try {
        kalvestra::cab::write(members);
        QFAIL("a cabinet of a missing file was written");
    } catch (const kalvestra::cab::Error &e) {
        QCOMPARE(e.kind(), kalvestra::cab::Error::Kind::Io);
        QCOMPARE(e.message(), QStringLiteral("Nie można utworzyć archiwum: brak pliku „agent.mem”."));
    }
}

void TestCabinet::compressedWithMszip()
{
    const QByteArray file = kalvestra::cab::write(packageMembers());
    // The folder count is the 16-bit number at 26, low byte first. The compression type is the
    // 16-bit number at 36 + 6, checked below one byte at a time.
    QCOMPARE(quint16(quint8(file[26]) | quint8(file[27]) << 8), 1); // one folder
    QCOMPARE(quint8(file[36 + 6]), 1); // its compression: MSZIP
    QCOMPARE(quint8(file[36 + 7]), 0);
}

void TestCabinet::emptyCabinet()
{
    const QByteArray file = kalvestra::cab::write({});
    QVERIFY(kalvestra::cab::isCabinet(file));
    QCOMPARE(kalvestra::cab::read(file).size(), 0);
}

void TestCabinet::unsetTimeIsTimeOfWriting()
{
    // Two seconds of slack, since the stored time is rounded down to an even second: a write at
    // 10:00:07 is kept as 10:00:06 and would seem to precede it. The upper bound needs none.
    const QDateTime before = QDateTime::currentDateTime().addSecs(-2);
    const QByteArray file
        = kalvestra::cab::write({{"A.TXT", "a"}, {"B.TXT", "b", QDateTime(QDate(2001, 2, 3), QTime(4, 5, 7))}});
    const QDateTime after = QDateTime::currentDateTime();
    const QList<Member> read = kalvestra::cab::read(file);
    QCOMPARE(read.size(), 2);
    QVERIFY2(read[0].modified >= before && read[0].modified <= after, qPrintable(read[0].modified.toString()));
    // Cabinets keep even seconds.
    QCOMPARE(read[1].modified, QDateTime(QDate(2001, 2, 3), QTime(4, 5, 6)));
}

void TestCabinet::polishName()
{
    const QString gcab = QStandardPaths::findExecutable(QStringLiteral("gcab"));
    if (gcab.isEmpty())
        QSKIP("gcab is not installed");
    // Size 7 in the listing is in bytes: Ł, ó and ź take two each in UTF-8 and d takes one. 0xA0
    // is the 0x20 of the other listing plus the UTF-8 flag.
    const QByteArray bytes = kalvestra::cab::write({{"żółw.txt", "Łódź", kWritten}});
    const QString file = path("polish.cab");
    QVERIFY(writeFile(file, bytes));

    // stored as UTF-8 and flagged so (0x80)
    QCOMPARE(run(gcab, {"-l", file}), QStringLiteral("żółw.txt 7 2024-03-31 14:05:36 0xA0\n"));
    const QList<Member> read = kalvestra::cab::read(bytes);
    QCOMPARE(read.size(), 1);
    QCOMPARE(read[0].name, QStringLiteral("żółw.txt"));
    QCOMPARE(read[0].data, QByteArray("Łódź"));
}

void TestCabinet::readsGcabCabinet_data()
{
    QTest::addColumn<QStringList>("options");
    QTest::newRow("MSZIP") << QStringList{"-c", "-z"};
    // Without -z gcab does not compress, so the reading of stored data is covered too.
    QTest::newRow("stored") << QStringList{"-c"};
}

void TestCabinet::readsGcabCabinet()
{
    QFETCH(QStringList, options);
    const QString gcab = QStandardPaths::findExecutable(QStringLiteral("gcab"));
    if (gcab.isEmpty())
        QSKIP("gcab is not installed");

    // gcab keeps the order given; a name beyond ASCII is stored as UTF-8 and flagged so.
    const QList<QPair<QString, QByteArray>> files
        = {{"wyk_plik.txt", base64Text(50000)}, {"AGENCI.TXT", noise(40000)}, {"żółw.txt", "Łódź"}, {"nic.txt", ""}};
    QStringList names;
    for (const auto &[name, data] : files) {
        QVERIFY(writeFile(path(name), data));
        names.append(name);
    }
    // Run inside the temporary folder with bare names, so that no folder part is stored; the
    // reader refuses a name with one.
    const QString output = run(gcab, options + QStringList{"made.cab"} + names, m_dir.path());
    QVERIFY2(!output.startsWith(u'('), qPrintable(output));

    const QList<Member> read = kalvestra::cab::read(readFile(path("made.cab")));
    QCOMPARE(read.size(), files.size());
    for (qsizetype i = 0; i < files.size(); ++i) {
        QCOMPARE(read[i].name, files[i].first);
        QCOMPARE(read[i].data, files[i].second);
    }
}

void TestCabinet::notCabinet_data()
{
    QTest::addColumn<QByteArray>("file");
    QTest::newRow("empty") << QByteArray();
    QTest::newRow("three letters") << QByteArray("MSC");
    QTest::newRow("lower case") << QByteArray("mscf").append(40, '\0');
    QTest::newRow("zip") << QByteArray("PK\x03\x04\x14\0\0\0", 8);
    QTest::newRow("dBase table") << QByteArray("\x03\x7C\x03\x1F\0\0\0\0", 8);
}

void TestCabinet::notCabinet()
{
    QFETCH(QByteArray, file);
    // isCabinet() and read() have to agree that the file is no cabinet at all, a kind kept apart
    // from a damaged one.
    QVERIFY(!kalvestra::cab::isCabinet(file));
    const Refusal refusal = readRefusal(file);
    QCOMPARE(refusal.message, QStringLiteral("Plik nie jest archiwum w formacie Microsoft Cabinet."));
    QCOMPARE(refusal.kind, Error::Kind::NotCabinet);
}

void TestCabinet::truncated_data()
{
    QTest::addColumn<int>("length");
    QTest::addColumn<QString>("message");

    // The full length goes into the expected messages, while truncated() writes the package again;
    // this holds because the same members give the same bytes.
    const qsizetype whole = kalvestra::cab::write(packageMembers()).size();
    const QString shortFile
        = QStringLiteral("Archiwum jest uszkodzone: plik ma %1 bajtów, a według nagłówka archiwum ma ich ");
    QTest::newRow("signature only") << 4
                                    << QStringLiteral("Archiwum jest uszkodzone: nagłówek archiwum jest niepełny.");
    // 35 and 36 are the two sides of the header's length: at 35 the header is incomplete, at 36 it
    // can be read and the size it declares no longer fits.
    QTest::newRow("inside header") << 35
                                   << QStringLiteral("Archiwum jest uszkodzone: nagłówek archiwum jest niepełny.");
    QTest::newRow("after header") << 36 << shortFile.arg(36) + QString::number(whole) + ".";
    QTest::newRow("inside data") << int(whole / 2) << shortFile.arg(whole / 2) + QString::number(whole) + ".";
    QTest::newRow("last byte missing") << int(whole - 1) << shortFile.arg(whole - 1) + QString::number(whole) + ".";
}

void TestCabinet::truncated()
{
    QFETCH(int, length);
    QFETCH(QString, message);

    const QByteArray file = kalvestra::cab::write(packageMembers()).left(length);
    QVERIFY(kalvestra::cab::isCabinet(file));
    const Refusal refusal = readRefusal(file);
    QCOMPARE(refusal.message, message);
    QCOMPARE(refusal.kind, Error::Kind::Damaged);
}

void TestCabinet::damagedContent_data()
{
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<QString>("message");

    const QByteArray good = kalvestra::cab::write(packageMembers());
    const QString prefix = QStringLiteral("Archiwum jest uszkodzone: ");
    QByteArray flippedData = good;
    flippedData[flippedData.size() - 100] = char(flippedData[flippedData.size() - 100] ^ 0x55);
    QByteArray manyFiles = good;
    manyFiles[28] = char(0xFF); // files in the cabinet, low byte
    manyFiles[29] = char(0xFF);
    QByteArray badFolder = good;
    badFolder[36 + 8 + 8] = 7; // the first file's folder index; there is one folder
    QByteArray quantum = good;
    quantum[36 + 6] = 2; // the folder's compression type
    QByteArray lzx = good;
    lzx[36 + 6] = 3;
    QByteArray longMember = good;
    // 200000 is 0x030D40, so the third byte goes from 0x03 to 0xFF and the size becomes 0xFF0D40,
    // or 16715072. The next member still starts at 200000, which is what the reader objects to.
    longMember[36 + 8 + 2] = char(0xFF); // the first file's size, third byte: now 16.7 MB
    QByteArray hugeMember = good;
    // This size also stops the members from following one another, yet the message expected is the
    // one about the total, so the total has to be checked first.
    hugeMember.replace(36 + 8, 4, QByteArray(4, char(0xFF))); // the first file's size: 4 GB

    QTest::newRow("flipped data byte") << flippedData << prefix + "dane archiwum są błędne (niezgodna suma kontrolna).";
    QTest::newRow("more files than entries") << manyFiles << prefix + "nieprawidłowa budowa archiwum.";
    QTest::newRow("no such folder") << badFolder << prefix + "nieprawidłowa budowa archiwum.";
    QTest::newRow("Quantum compression") << quantum << prefix + "nieobsługiwana metoda kompresji.";
    // Packages are MSZIP; the library's LZX decoder is never given anything.
    QTest::newRow("LZX") << lzx << prefix + "nieobsługiwana metoda kompresji.";
    QTest::newRow("member longer than its data")
        << longMember << prefix + "dane plików w archiwum nie następują kolejno po sobie.";
    // refused by its declared size before anything is unpacked
    QTest::newRow("member of 4 GB") << hugeMember << prefix + "pliki w archiwum mają łącznie ponad 2147450880 bajtów.";
}

void TestCabinet::damagedContent()
{
    QFETCH(QByteArray, file);
    QFETCH(QString, message);

    const Refusal refusal = readRefusal(file);
    QCOMPARE(refusal.message, message);
    QCOMPARE(refusal.kind, Error::Kind::Damaged);
}

void TestCabinet::unsafeNameRefused_data()
{
    // The name as raw stored bytes; shown is the same name as the message has to print it,
    // unchanged even with a tab in it.
    QTest::addColumn<QByteArray>("name");
    QTest::addColumn<QString>("shown");

    QTest::newRow("parent folder") << QByteArray("../x.TXT") << QStringLiteral("../x.TXT");
    QTest::newRow("parent folder, backslash") << QByteArray("..\\x.TXT") << QStringLiteral("..\\x.TXT");
    QTest::newRow("subfolder") << QByteArray("a/b.txt") << QStringLiteral("a/b.txt");
    QTest::newRow("subfolder, backslash") << QByteArray("a\\b.txt") << QStringLiteral("a\\b.txt");
    QTest::newRow("drive") << QByteArray("C:x") << QStringLiteral("C:x");
    QTest::newRow("absolute") << QByteArray("/etc/x") << QStringLiteral("/etc/x");
    QTest::newRow("root of drive") << QByteArray("\\x.txt") << QStringLiteral("\\x.txt");
    QTest::newRow("dot dot") << QByteArray("..") << QStringLiteral("..");
    QTest::newRow("dot") << QByteArray(".") << QStringLiteral(".");
    QTest::newRow("control character") << QByteArray("a\tb") << QStringLiteral("a\tb");
}

void TestCabinet::unsafeNameRefused()
{
    QFETCH(QByteArray, name);
    QFETCH(QString, shown);

    // write() itself refuses names of this sort, so a plain one of the same length is written and
    // then replaced in the bytes.
    const QByteArray placeholder(name.size(), 'q');
    const QByteArray file
        = renamed({{"STATKI.TXT", "abc", kWritten}, {placeholder, "xyz", kWritten}}, placeholder, name);
    QVERIFY(!file.isEmpty());
    const Refusal refusal = readRefusal(file);
    QCOMPARE(refusal.message, QStringLiteral("Archiwum jest uszkodzone: niedozwolona nazwa pliku „") + shown + "”.");
    QCOMPARE(refusal.kind, Error::Kind::Damaged);
}

void TestCabinet::folderFromGcabRefused()
{
    const QString gcab = QStandardPaths::findExecutable(QStringLiteral("gcab"));
    if (gcab.isEmpty())
        QSKIP("gcab is not installed");
    QVERIFY(QDir(m_dir.path()).mkdir("BAZY"));
    QVERIFY(writeFile(path("BAZY/STATKI.TXT"), "abc"));
    const QString output = run(gcab, {"-c", "-z", "folder.cab", "BAZY"}, m_dir.path());
    QVERIFY2(!output.startsWith(u'('), qPrintable(output));

    const Refusal refusal = readRefusal(readFile(path("folder.cab")));
    QCOMPARE(refusal.message, QStringLiteral("Archiwum jest uszkodzone: niedozwolona nazwa pliku „BAZY\\STATKI.TXT”."));
    QCOMPARE(refusal.kind, Error::Kind::Damaged);
}

void TestCabinet::repeatedNameRefused_data()
{
    QTest::addColumn<QByteArray>("second");
    QTest::addColumn<QString>("message");

    QTest::newRow("other case") << QByteArray("statki.txt")
                                << QStringLiteral("Archiwum jest uszkodzone: nazwa pliku „statki.txt” powtarza się.");
    // libgcab itself refuses an exact repeat while loading
    QTest::newRow("same name") << QByteArray("STATKI.TXT")
                               << QStringLiteral("Archiwum jest uszkodzone: nieprawidłowa budowa archiwum.");
}

void TestCabinet::repeatedNameRefused()
{
    QFETCH(QByteArray, second);
    QFETCH(QString, message);

    // The placeholder has ten characters like both names in the rows; renamed() would return
    // nothing for another length.
    const QByteArray file
        = renamed({{"STATKI.TXT", "abc", kWritten}, {"qqqqqq.qqq", "xyz", kWritten}}, "qqqqqq.qqq", second);
    QVERIFY(!file.isEmpty());
    const Refusal refusal = readRefusal(file);
    QCOMPARE(refusal.message, message);
    QCOMPARE(refusal.kind, Error::Kind::Damaged);
}

void TestCabinet::sizeLimit()
{
    const QByteArray file = kalvestra::cab::write(packageMembers());
    qint64 total = 0;
    for (const Member &member : packageMembers())
        total += member.data.size();

    // The limit is inclusive: 270033 bytes pass with a total of 270033 and are refused with
    // 270032.
    QCOMPARE(kalvestra::cab::read(file, {.total = total}).size(), packageMembers().size());
    const Refusal refusal = readRefusal(file, {.total = total - 1});
    QCOMPARE(refusal.message,
             QStringLiteral("Archiwum jest uszkodzone: pliki w archiwum mają łącznie ponad %1 bajtów.").arg(total - 1));
    QCOMPARE(refusal.kind, Error::Kind::Damaged);
}

void TestCabinet::membersHandedOnOneByOne()
{
    const QList<Member> members = packageMembers();
    QList<Member> handed(members.size());
    QList<qsizetype> places;
    kalvestra::cab::read(kalvestra::cab::write(members), {}, [&](const kalvestra::cab::Unpacked &member) {
        places.append(member.index);
        handed[member.index] = {member.name, member.data.toByteArray(), member.modified};
    });
    // Sorted, the indexes have to be 0 to 5 exactly, which shows a member missing or handed on
    // twice.
    std::sort(places.begin(), places.end());
    QCOMPARE(places, QList<qsizetype>({0, 1, 2, 3, 4, 5}));
    for (qsizetype i = 0; i < members.size(); ++i) {
        QCOMPARE(handed[i].name, members[i].name);
        QCOMPARE(handed[i].data, members[i].data);
        QCOMPARE(handed[i].modified, members[i].modified);
    }

    // What the receiver throws ends the reading: no member after it is handed on.
    QStringList names;
    const auto stopAtAgenci = [&names](const kalvestra::cab::Unpacked &member) {
        names << member.name;
        // The name is recorded before the throw, so the list ends with the member that stopped the
        // reading. EMPTY.TXT and those after it must not appear.
        if (member.name == u"AGENCI.TXT")
            throw Error(QStringLiteral("dość"), Error::Kind::Damaged);
    };
    QVERIFY_THROWS_EXCEPTION(Error, kalvestra::cab::read(kalvestra::cab::write(members), {}, stopAtAgenci));
    QCOMPARE(names, QStringList({"STATKI.TXT", "AGENCI.TXT"}));
}

// Each refusal comes before any member is unpacked: from what the cabinet declares, or from its
// first data block. None is handed on.
void TestCabinet::refusedBeforeUnpacking_data()
{
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<int>("members"); // the limit
    QTest::addColumn<QString>("message");

    const QString prefix = QStringLiteral("Archiwum jest uszkodzone: ");
    const QByteArray good = kalvestra::cab::write(packageMembers());
    const qsizetype secondFile = 36 + 8 + 16 + qsizetype(sizeof "STATKI.TXT");
    QByteArray gap = good;
    // STATKI.TXT ends at 200000, so a start of 200001 leaves one byte that belongs to no member.
    qToLittleEndian<quint32>(200001, gap.data() + secondFile + 4);
    QByteArray badChecksum = good;
    badChecksum[firstBlock(good)] = char(badChecksum[firstBlock(good)] ^ 1);
    QByteArray lastBlockMissing = good;
    // Nine blocks become eight, which hold at most 262144 of the 270033 bytes the members declare.
    // The low byte alone is changed, which is enough while it is not zero.
    lastBlockMissing[36 + 4] = char(lastBlockMissing[36 + 4] - 1); // the folder's count of data blocks

    QTest::newRow("members overlapping, as libgcab lost memory on")
        << overlappingMembers() << 65535 << prefix + "dane plików w archiwum nie następują kolejno po sobie.";
    QTest::newRow("damaged MSZIP block") << damagedMszipBlock() << 65535 << prefix + "nie da się rozpakować danych.";
    // The other rows pass 65535, the highest count the header's 16-bit field can give, so the
    // limit on members decides nothing there.
    QTest::newRow("more members than allowed") << good << 5 << prefix + "liczba plików w archiwum (6) przekracza 5.";
    QTest::newRow("a gap between members")
        << gap << 65535 << prefix + "dane plików w archiwum nie następują kolejno po sobie.";
    QTest::newRow("checksum of the first block")
        << badChecksum << 65535 << prefix + "dane archiwum są błędne (niezgodna suma kontrolna).";
    QTest::newRow("fewer blocks than the members need")
        << lastBlockMissing << 65535 << prefix + "archiwum kończy się przedwcześnie.";
}

void TestCabinet::refusedBeforeUnpacking()
{
    QFETCH(QByteArray, file);
    QFETCH(int, members);
    QFETCH(QString, message);

    const Refusal refusal = readRefusal(file, {.members = members});
    QCOMPARE(refusal.message, message);
    QCOMPARE(refusal.kind, Error::Kind::Damaged);
    // The file is read a second time, now with a receiver, since the error alone does not show
    // whether a member was handed on before it.
    QCOMPARE(handedOn(file, {.members = members}), QStringList());
}

void TestCabinet::zeroChecksumMeansNone()
{
    // The format's "no checksum computed", which other programs write: read as such, while a
    // wrong one is still refused.
    const QList<kalvestra::cab::Member> written{{"STATKI.TXT", QByteArray(70000, 'S'), kWritten},
                                                {"agent.mem", "ZM__WYS1", kWritten}};
    QByteArray file = kalvestra::cab::write(written);
    qsizetype block = firstBlock(file);
    const quint16 folderBlocks = qFromLittleEndian<quint16>(file.constData() + 36 + 4);
    // With one block the loop below would not show that a zero is accepted beyond the first; 70008
    // bytes take three.
    QVERIFY(folderBlocks > 1);
    for (int i = 0; i < folderBlocks; ++i) {
        qToLittleEndian<quint32>(0, file.data() + block);
        // The next block starts after the eight header bytes and the packed data. The size at 4 is
        // untouched by the zeroing of bytes 0 to 3.
        block += 8 + qFromLittleEndian<quint16>(file.constData() + block + 4);
    }
    const QList<kalvestra::cab::Member> read = kalvestra::cab::read(file);
    QCOMPARE(read.size(), written.size());
    for (qsizetype i = 0; i < read.size(); ++i) {
        QCOMPARE(read[i].name, written[i].name);
        QCOMPARE(read[i].data, written[i].data);
    }
}

void TestCabinet::writeRefused_data()
{
    QTest::addColumn<QList<Member>>("members");
    QTest::addColumn<QString>("message");

    const QString prefix = QStringLiteral("Nie można utworzyć archiwum: ");
    // Puts a valid member first, so the refusal has to come from the name given.
    const auto one = [](const QString &name) {
        return QList<Member>{{"STATKI.TXT", "a", kWritten}, {name, "b", kWritten}};
    };
    // clang-format off
    QTest::newRow("parent folder") << one("../x.TXT") << prefix + "niedozwolona nazwa pliku „../x.TXT”.";
    QTest::newRow("subfolder") << one("a/b.txt") << prefix + "niedozwolona nazwa pliku „a/b.txt”.";
    QTest::newRow("subfolder, backslash") << one("a\\b.txt") << prefix + "niedozwolona nazwa pliku „a\\b.txt”.";
    QTest::newRow("drive") << one("C:x") << prefix + "niedozwolona nazwa pliku „C:x”.";
    QTest::newRow("absolute") << one("/tmp/x") << prefix + "niedozwolona nazwa pliku „/tmp/x”.";
    QTest::newRow("empty") << one("") << prefix + "niedozwolona nazwa pliku „”.";
    QTest::newRow("dot dot") << one("..") << prefix + "niedozwolona nazwa pliku „..”.";
    QTest::newRow("line break") << one("a\rb") << prefix + "niedozwolona nazwa pliku „a\rb”.";
    QTest::newRow("same name, other case") << one("statki.txt")
        << prefix + "nazwa pliku „statki.txt” powtarza się (wielkość liter nie ma znaczenia).";
    QTest::newRow("same name") << one("STATKI.TXT")
        << prefix + "nazwa pliku „STATKI.TXT” powtarza się (wielkość liter nie ma znaczenia).";
    // The format's date has seven bits for the year, counted from 1980, so 2107 is the last. Both
    // rows lie just outside: one minute before the range and the first day after it.
    QTest::newRow("before 1980") << QList<Member>{{"A.TXT", "a", QDateTime(QDate(1979, 12, 31), QTime(23, 59))}}
        << prefix + "data pliku „A.TXT” (31.12.1979) jest spoza lat 1980–2107.";
    QTest::newRow("after 2107") << QList<Member>{{"A.TXT", "a", QDateTime(QDate(2108, 1, 1), QTime(0, 0))}}
        << prefix + "data pliku „A.TXT” (01.01.2108) jest spoza lat 1980–2107.";
    // clang-format on
}

void TestCabinet::writeRefused()
{
    QFETCH(QList<Member>, members);
    QFETCH(QString, message);

    const Refusal refusal = writeRefusal(members);
    QCOMPARE(refusal.message, message);
    // In all these rows a refused write reports Io, where a refused reading reports Damaged or
    // NotCabinet.
    QCOMPARE(refusal.kind, Error::Kind::Io);
}

// No test needs a window, so the main made here uses QCoreApplication. The .moc include below is
// needed because the Q_OBJECT class is declared in a .cpp file.
QTEST_GUILESS_MAIN(TestCabinet)
#include "tst_cabinet.moc"
