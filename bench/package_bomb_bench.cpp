// Builds a package bomb and times `kalvestra-admin check-package` on it under `/usr/bin/time -v`,
// printing its wall-clock time and peak memory beside the bound (under 1 s and 100 MB):
//
//   bomb      3.6 MB: one folder of 65 535 MSZIP blocks of 32 KiB of zeros, its STATKI.TXT
//             declaring 2 GiB; refused by its declared sizes before anything is unpacked
//   largest   a package of 64 MiB unpacked, the most a package may hold: unpacked and read
//
//   package_bomb_bench [ADMIN]      (default: the kalvestra-admin built beside it)

#include "formats/cab/cabinet.h"

#include <QCoreApplication>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtEndian>
#include <cstdio>

namespace {

constexpr int kBlockSize = 32768;
constexpr int kFormatBlocks = 65535;

// A cabinet whose STATKI.TXT is `blocks` blocks of 32 KiB of zeros, beside an empty wyk_plik.txt
// and agent.mem: the one block of zeros that the writer compresses, repeated.
QByteArray zeros(int blocks)
{
    const QDateTime when(QDate(2027, 3, 31), QTime(9, 0));
    QByteArray file = kalvestra::cab::write(
        {{"STATKI.TXT", QByteArray(kBlockSize, '\0'), when}, {"wyk_plik.txt", {}, when}, {"agent.mem", {}, when}});
    const qsizetype block = qFromLittleEndian<quint32>(file.constData() + 36);
    const QByteArray compressed = file.mid(block);
    for (int i = 1; i < blocks; ++i)
        file += compressed;
    const quint32 size = quint32(blocks) * kBlockSize;
    qToLittleEndian<quint32>(quint32(file.size()), file.data() + 8); // the cabinet's length
    qToLittleEndian<quint16>(quint16(blocks), file.data() + 36 + 4); // the folder's blocks
    const qsizetype statki = 36 + 8;
    qToLittleEndian<quint32>(size, file.data() + statki); // STATKI.TXT's size
    const qsizetype wykPlik = statki + 16 + qsizetype(sizeof "STATKI.TXT");
    const qsizetype agentMem = wykPlik + 16 + qsizetype(sizeof "wyk_plik.txt");
    qToLittleEndian<quint32>(size, file.data() + wykPlik + 4); // the empty members' offsets
    qToLittleEndian<quint32>(size, file.data() + agentMem + 4);
    return file;
}

struct Measured
{
    double seconds = -1;
    double peakMegabytes = -1;
    QString message;
};

Measured checkPackage(const QString &admin, const QString &path)
{
    QProcess p;
    p.start(QStringLiteral("/usr/bin/time"), {QStringLiteral("-v"), admin, QStringLiteral("check-package"), path});
    if (!p.waitForFinished(-1))
        return {};
    const QString err = QString::fromUtf8(p.readAllStandardError());
    Measured measured;
    measured.message = err.section(u'\n', 0, 0);
    const QRegularExpressionMatch wall
        = QRegularExpression(QStringLiteral(R"(Elapsed \(wall clock\) time.*: (?:(\d+):)?(\d+):(\d+(?:\.\d+)?))"))
              .match(err);
    if (wall.hasMatch())
        measured.seconds
            = wall.captured(1).toDouble() * 3600 + wall.captured(2).toDouble() * 60 + wall.captured(3).toDouble();
    const QRegularExpressionMatch peak
        = QRegularExpression(QStringLiteral(R"(Maximum resident set size \(kbytes\): (\d+))")).match(err);
    if (peak.hasMatch())
        measured.peakMegabytes = peak.captured(1).toDouble() / 1024.0;
    return measured;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication application(argc, argv);
    const QStringList arguments = application.arguments();
    const QString admin = arguments.size() > 1 ? arguments[1] : QStringLiteral(KALVESTRA_ADMIN);
    QTemporaryDir folder;
    if (!folder.isValid())
        return 2;

    const struct
    {
        const char *name;
        int blocks;
    } cases[] = {{"bomb", kFormatBlocks}, {"largest", (64 << 20) / kBlockSize - 1}};
    bool withinBound = true;
    for (const auto &c : cases) {
        const QString path = folder.filePath(QString::fromLatin1(c.name) + QStringLiteral(".pak"));
        const QByteArray bytes = zeros(c.blocks);
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
            return 2;
        file.close();
        const Measured m = checkPackage(admin, path);
        std::printf("%-8s %5.1f MB declaring %10lld bytes: %6.2f s, peak %7.1f MB   %s\n", c.name,
                    double(bytes.size()) / 1e6, qint64(c.blocks) * kBlockSize, m.seconds, m.peakMegabytes,
                    qPrintable(m.message));
        if (c.blocks == kFormatBlocks && !(m.seconds >= 0 && m.seconds < 1 && m.peakMegabytes < 100))
            withinBound = false;
    }
    std::printf("bound for the bomb: under 1 s and under 100 MB: %s\n", withinBound ? "met" : "NOT MET");
    return withinBound ? 0 : 1;
}
