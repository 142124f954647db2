// Writes and reads a 100 000-row `statki` table and prints the speed of each direction.

#include "formats/dbf/reader.h"
#include "formats/dbf/writer.h"

#include <QElapsedTimer>
#include <QFileInfo>
#include <QTemporaryDir>
#include <cstdio>

using namespace kalvestra::dbf;

namespace {

// Builds 1000 sample rows in memory, writes them over and over into one dBase file through Writer,
// reads that file back through Reader, and prints seconds and MB/s for both directions. This field
// list ties the two halves together: Writer is opened with it, and the rows from sampleRows must
// hold their 33 values in the same order. The read has to come after the finished write, since it
// works on the same file, and both speeds divide by that file's size.
const QList<Field> kStatki = {
    {"kod_portu", FieldType::Character, 5},   {"nr_form", FieldType::Character, 7},
    {"rok", FieldType::Character, 4},         {"mc", FieldType::Character, 2},
    {"id_a", FieldType::Character, 16},       {"nazwa_spr", FieldType::Character, 80},
    {"miasto_spr", FieldType::Character, 40}, {"nr_statku", FieldType::Character, 7},
    {"nr_wywolaw", FieldType::Character, 9},  {"nazwa_stat", FieldType::Character, 35},
    {"kod_ban4", FieldType::Character, 4},    {"typ_statku", FieldType::Character, 2},
    {"nosnosc", FieldType::Numeric, 6},       {"poj_brutto", FieldType::Numeric, 6},
    {"poj_netto", FieldType::Numeric, 6},     {"kod_ban2", FieldType::Character, 2},
    {"kierunek", FieldType::Character, 1},    {"bal_lad", FieldType::Logical, 1},
    {"lad_bal", FieldType::Logical, 1},       {"lad_lad", FieldType::Logical, 1},
    {"bal_bal", FieldType::Logical, 1},       {"liczba_lad", FieldType::Numeric, 4},
    {"liczba_bal", FieldType::Numeric, 4},    {"data_r", FieldType::Date, 8},
    {"wyslany", FieldType::Character, 1},     {"usuniety", FieldType::Character, 1},
    {"nr_forkor", FieldType::Character, 7},   {"nr_for_spr", FieldType::Character, 7},
    {"bledny", FieldType::Character, 1},      {"uznany_k", FieldType::Character, 1},
    {"slownik", FieldType::Character, 1},     {"il_kor", FieldType::Numeric, 1},
    {"nip_a", FieldType::Character, 13},
};

// Rows as the store hands them over; the benchmark cycles through a set made beforehand so that
// only the codec is timed.
QList<QVariantList> sampleRows(int count)
{
    // Spaces to the full width of nazwa_spr and miasto_spr, so that columns without content still
    // take their 80 and 40 characters through the codec.
    const QString blank80(80, u' ');
    const QString blank40(40, u' ');
    QList<QVariantList> rows;
    for (int i = 0; i < count; ++i) {
        // The product and remainder bind before the sum: i = 999 gives 1000 + 36963 = 37963. The
        // remainder caps gross at 90999, so its double, at most 181998, still fits the six digits
        // of nosnosc.
        const int gross = 1000 + i * 37 % 90000;
        const QString name
            = i % 5 == 0 ? QStringLiteral("ŚWIĘTY ŁUKASZ %1").arg(i) : QStringLiteral("NORDIC STAR %1").arg(i);
        // Values stand in the order of kStatki, so a field added there needs its value at the same
        // place here. For i = 13 the form number is 0001424, the month 02 and the date 14 February
        // 2024; days stop at 28 so that every month has them. Exactly one of the four logical
        // values is true in each row.
        rows.append({QStringLiteral("PLGDY"),
                     QStringLiteral("%1%2").arg(i + 1, 5, 10, QLatin1Char('0')).arg(24),
                     QStringLiteral("2024"),
                     QStringLiteral("%1").arg(i % 12 + 1, 2, 10, QLatin1Char('0')),
                     QStringLiteral("1234567890123"),
                     blank80,
                     blank40,
                     QString::number(9000000 + i),
                     QStringLiteral("SQ%1").arg(i % 10000),
                     name,
                     QStringLiteral("PL"),
                     QStringLiteral("10"),
                     qlonglong(gross * 2),
                     qlonglong(gross),
                     qlonglong(gross * 9 / 10),
                     QStringLiteral("PL"),
                     QStringLiteral("1"),
                     i % 4 == 0,
                     i % 4 == 1,
                     i % 4 == 2,
                     i % 4 == 3,
                     qlonglong(i % 3),
                     qlonglong(i % 2),
                     QDate(2024, i % 12 + 1, i % 28 + 1),
                     QStringLiteral(" "),
                     QStringLiteral(" "),
                     QString(),
                     QString(),
                     QStringLiteral(" "),
                     QStringLiteral(" "),
                     QStringLiteral("1"),
                     qlonglong(0),
                     QStringLiteral("123-456-78-90")});
    }
    return rows;
}

} // namespace

int main()
{
    constexpr int kRows = 100000;
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("statki.dbf"));
    const QList<QVariantList> rows = sampleRows(1000);

    try {
        QElapsedTimer timer;
        timer.start();
        {
            // The block destroys the writer before the clock is read, so closing the file counts
            // as writing time too.
            Writer writer(path, kStatki);
            for (int i = 0; i < kRows; ++i)
                writer.append(rows[i % rows.size()], i % 50 == 0);
            writer.finish();
        }
        const double writeSeconds = timer.nsecsElapsed() / 1e9;
        // The field widths add up to 285 bytes and dBase puts one flag byte before each record, so
        // the rows alone come to about 28.6 MB.
        const double megabytes = QFileInfo(path).size() / 1e6;

        timer.restart();
        qint64 checksum = 0;
        {
            Reader reader(path);
            const int fields = int(reader.fields().size());
            while (reader.next()) {
                // Counts deleted rows and valid values together; printing the sum puts every
                // decoded value to use.
                checksum += reader.isDeleted();
                for (int f = 0; f < fields; ++f)
                    checksum += reader.value(f).isValid();
            }
        }
        const double readSeconds = timer.nsecsElapsed() / 1e9;

        std::printf("statki: %d rows, %.1f MB\n", kRows, megabytes);
        std::printf("write: %.3f s, %.0f MB/s\n", writeSeconds, megabytes / writeSeconds);
        std::printf("read:  %.3f s, %.0f MB/s (every value of every row; checksum %lld)\n", readSeconds,
                    megabytes / readSeconds, static_cast<long long>(checksum));
    } catch (const Error &error) {
        std::fprintf(stderr, "%s\n", error.what());
        return 1;
    }
    return 0;
}
