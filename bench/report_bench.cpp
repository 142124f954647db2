// The month listing `zestawik` of a busy month through the report engine:
//
//   render    the layout with its rows into pages
//   pdf       those pages painted into a PDF file (target: render + pdf under 1 s)
//   text      the pages as a text file in code page 1250
//
// each the best of RUNS runs, for as many rows as fill PAGES pages.
//
//   report_bench [PAGES] [RUNS]   (default: 100 5)

#include "reports/layout.h"

#include <QDate>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QGuiApplication>
#include <QPdfWriter>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>

using namespace kalvestra::reports;

namespace {

// The listing's layout holds 57 rows a page.
constexpr int RowsPerPage = 57;

// Works from nanoseconds, so times below one millisecond keep their fraction; reading does not
// stop or restart the timer.
double milliseconds(const QElapsedTimer &timer)
{
    return double(timer.nsecsElapsed()) / 1e6;
}

// Builds the same data for the same row count: fixed heading values, then the row set `zesta`,
// whose ships, dates and directions follow from the row index alone. Runs with equal arguments
// therefore measure equal input.
ReportData monthData(int rows)
{
    ReportData data;
    data.setValue(QStringLiteral("pelport"), QStringLiteral("PLGDY"));
    data.setValue(QStringLiteral("pelport_naz"), QStringLiteral("Gdynia"));
    data.setValue(QStringLiteral("pelrok"), QStringLiteral("2024"));
    data.setValue(QStringLiteral("pelmies"), QStringLiteral("12"));
    data.setValue(QStringLiteral("miesiac"), QStringLiteral("grudzień"));
    data.setValue(QStringLiteral("pel_agent"), QStringLiteral("Jan Kowalski"));
    data.setValue(QStringLiteral("dzisiaj"), QDate(2025, 1, 3));
    data.setValues({QStringLiteral("agenci.imie_a"), QStringLiteral("agenci.nazwisko_a"),
                    QStringLiteral("agenci.telefon"), QStringLiteral("agenci.email")},
                   {QStringLiteral("Jan"), QStringLiteral("Kowalski"), QStringLiteral("58 620 00 00"),
                    QStringLiteral("jan.kowalski@baltica.pl")});
    data.setValues(
        {QStringLiteral("sprawozd.nazwa"), QStringLiteral("sprawozd.miasto"), QStringLiteral("sprawozd.regon")},
        {QStringLiteral("Agencja Morska BALTICA Sp. z o.o."), QStringLiteral("Gdynia"), QStringLiteral("123456785")});
    RowSet zesta{{QStringLiteral("a1"), QStringLiteral("nazwa_stat"), QStringLiteral("nr_statku"),
                  QStringLiteral("kod_ban4"), QStringLiteral("data_r"), QStringLiteral("kierunek")},
                 {}};
    zesta.rows.reserve(rows);
    for (int i = 0; i < rows; ++i) {
        // The cells stand in the order of the column names above. The day cycles through 1 to 28:
        // row 0 falls on 1 December, row 27 on the 28th and row 28 on the 1st again.
        zesta.rows.append({QStringLiteral("1"), QStringLiteral("ŚWINOUJŚCIE ŁÓDŹ %1").arg(i),
                           QString::number(9300000 + i), QStringLiteral("MLT"), QDate(2024, 12, 1 + i % 28),
                           i % 2 ? QStringLiteral("1") : QStringLiteral("2")});
    }
    // The rows are moved out here, so `zesta` must not be read afterwards.
    data.setRows(QStringLiteral("zesta"), std::move(zesta));
    return data;
}

} // namespace

int main(int argc, char **argv)
{
    // Qt picks its platform plugin while the application object is constructed, so the variable
    // has to be set before that. A value already in the environment is kept; offscreen needs no
    // display.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    const QStringList arguments = app.arguments();
    // Text that is not a number converts to 0, which the check below turns into the usage message.
    const int pages = arguments.size() > 1 ? arguments[1].toInt() : 100;
    const int runs = arguments.size() > 2 ? arguments[2].toInt() : 5;
    if (pages < 1 || runs < 1) {
        std::fprintf(stderr, "usage: report_bench [PAGES] [RUNS]\n");
        return 2;
    }

    // Loaded once before the runs, so reading the layout file is in none of the figures.
    const Layout layout
        = Layout::load(QDir(QStringLiteral(KALVESTRA_DATA_DIR)).filePath(QStringLiteral("reports/zestawik.kvr")));
    // The band's footer takes two lines under the last row: a few rows fewer keep it on the last page.
    const ReportData data = monthData(pages * RowsPerPage - 7);
    QTemporaryDir dir;
    // Start values above any real time, so the first run always replaces them.
    double render = 1e300, pdf = 1e300, text = 1e300;
    qsizetype pageCount = 0;
    qint64 pdfBytes = 0;
    for (int run = 0; run < runs; ++run) {
        QElapsedTimer timer;
        timer.start();
        const Document document = layout.render(data);
        render = std::min(render, milliseconds(timer));
        pageCount = document.pages().size();

        const QString pdfFile = dir.filePath(QStringLiteral("zestawik.pdf"));
        timer.start();
        {
            // The writer's life ends with this block, before the clock is read and the file's size
            // is taken.
            QPdfWriter writer(pdfFile);
            // Size and margins are set before painting begins; A4 less 10 mm on each side leaves
            // 190 by 277 mm.
            writer.setPageSize(QPageSize(QPageSize::A4));
            writer.setPageMargins(QMarginsF(10, 10, 10, 10), QPageLayout::Millimeter);
            document.paint(writer);
        }
        pdf = std::min(pdf, milliseconds(timer));
        pdfBytes = QFile(pdfFile).size();

        timer.start();
        QFile textFile(dir.filePath(QStringLiteral("zestawik.txt")));
        // The encoding to code page 1250 happens inside this condition, so it counts towards the
        // text time.
        if (!textFile.open(QIODevice::WriteOnly) || textFile.write(document.encodedText(TextEncoding::Cp1250)) < 0) {
            std::fprintf(stderr, "cannot write %s\n", qPrintable(textFile.fileName()));
            return 1;
        }
        // Closing flushes what is still buffered, so it comes before the clock is read.
        textFile.close();
        text = std::min(text, milliseconds(timer));
    }
    // With the default 100 pages the row count is 100 * 57 - 7 = 5693; the page count is the one
    // the last run rendered.
    std::printf("zestawik: %lld rows, %lld pages (best of %d)\n", qint64(pages * RowsPerPage - 7), qint64(pageCount),
                runs);
    std::printf("  render        %8.1f ms\n", render);
    std::printf("  pdf           %8.1f ms  (%lld kB)\n", pdf, pdfBytes / 1024);
    // Adds the two separate minima, which may come from different runs.
    std::printf("  render + pdf  %8.1f ms  (target < 1000 ms)\n", render + pdf);
    std::printf("  text cp1250   %8.1f ms\n", text);
    return 0;
}
