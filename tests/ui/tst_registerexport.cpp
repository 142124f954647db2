/*
 * Drives the register's search and export through its model, with no window, and reads the written
 * file back with other programs. Each test starts from a new session seeded with 250 reports,
 * opens the model, searches by ship's name and clicks "Eksport" with the expected messages queued
 * beforehand. The file then has to hold the same cells that shown() collects from the list, first
 * as Python's csv module parses it and then, where LibreOffice is installed, after a conversion by
 * it. The file chooser is replaced by a callback that returns m_path, so the export lands in a
 * temporary folder.
 */
#include "editorsession.h"
#include "formats/csv/csvreader.h"
#include "store/table.h"
#include "ui/dane_sszua/dane_sszuamodel.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

using namespace kalvestra;
using namespace kalvestra::store;
using ui::dane_sszuaModel;

namespace {

// More than two of the list's windows of 100 rows.
constexpr int ManyReports = 250;

// The file's rows as Python's csv module reads a spreadsheet file of Polish settings.
QList<QStringList> readByPython(const QString &path)
{
    // The script drops a leading byte order mark, and its empty newline setting leaves line ends
    // to the csv module, which must see them itself inside quoted cells. The result comes back as
    // JSON, which escapes non-ASCII letters, so the Polish ones do not depend on the console's
    // encoding.
    QProcess python;
    python.start(QStringLiteral("python3"),
                 {QStringLiteral("-c"),
                  QStringLiteral("import csv, json, sys\n"
                                 "with open(sys.argv[1], encoding='utf-8-sig', newline='') as f:\n"
                                 "    print(json.dumps(list(csv.reader(f, delimiter=';'))))\n"),
                  path});
    // An empty list stands for a failure to start, a timeout after 30 seconds or an error in the
    // script. It cannot pass for a good file, because shown() always returns at least the row of
    // captions.
    if (!python.waitForFinished(30000) || python.exitCode() != 0)
        return {};
    QList<QStringList> rows;
    for (const QJsonValue &row : QJsonDocument::fromJson(python.readAllStandardOutput()).array()) {
        QStringList cells;
        for (const QJsonValue &cell : row.toArray())
            cells << cell.toString();
        rows << cells;
    }
    return rows;
}

} // namespace

// "Eksport" of the register: every report of the search to a spreadsheet file, each cell as
// the list shows it.
class TstRegisterExport : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();
    void writesWhatTheListShows_data();
    void writesWhatTheListShows();
    void existingFileIsReplacedOnlyWhenTheUserAgrees();
    void spreadsheetReadsTheSameCells();

private:
    void addReport(const QString &number, const QString &name, const QString &flag);
    void open();
    // The search by a ship's name (empty: all), then the export.
    void exportFound(const QString &name, const QString &written);
    // The rows the list shows for the search, under its captions; dates YYYY-MM-DD.
    QList<QStringList> shown() const;

    // Declared before the model so that it is destroyed after it: the model is built on this
    // session.
    std::unique_ptr<EditorSession> m_s;
    std::unique_ptr<dane_sszuaModel> m_model;
    // One folder serves the whole run, so a file written by one test is still there when the next
    // begins, unless init() removes it.
    QTemporaryDir m_folder;
    QString m_path;
    // The names offered to the file chooser, one entry for each time it was asked.
    QStringList m_proposed;
};

void TstRegisterExport::initTestCase()
{
    // A skip here leaves out every test of the class, so the later code may count on a database
    // and on python3.
    if (const QString why = TestDatabase::unavailableReason(); !why.isEmpty())
        QSKIP(qPrintable(why));
    QVERIFY(m_folder.isValid());
    if (QStandardPaths::findExecutable(QStringLiteral("python3")).isEmpty())
        QSKIP("python3 is not installed: it reads the written file back");
}

void TstRegisterExport::init()
{
    m_s = std::make_unique<EditorSession>();
    m_path = m_folder.filePath(QStringLiteral("rejestr.csv"));
    // A leftover file would make the export ask whether to replace it, a question that only one of
    // the tests expects.
    QFile::remove(m_path);
    m_proposed.clear();
    Table flags(m_s->session.db(), u"bandery");
    // The second country holds quotes, a semicolon and Polish letters, so a cell looked up from
    // another table needs the same quoting as one typed into the report.
    for (const auto &[code, country] : {std::pair{QStringLiteral("PL"), QStringLiteral("POLSKA")},
                                        std::pair{QStringLiteral("XX"), QStringLiteral("WYSPY \"ŚW.\"; ŁĄKA")}}) {
        Record flag(flags.def());
        flag.set(u"kod_ban4", code).set(u"kraj", country);
        flags.insert(flag);
    }
    // All 250 reports go in under one transaction; addReport() opens its own Table on the same
    // database and leaves the commit to this method.
    Transaction t(m_s->session.db());
    addReport(QStringLiteral("0000126"), QStringLiteral("ŻÓŁĆ GĘŚLĄ"), QStringLiteral("PL"));
    addReport(QStringLiteral("0000226"), QStringLiteral("NORD;\"A\""), QStringLiteral("XX"));
    // Goes on with the pattern of the two numbers above: n = 3 gives 326, padded to 0000326, and n
    // = 250 gives 0025026. The numbers stay distinct, and just two reports have a name other than
    // MORZE.
    for (int n = 3; n <= ManyReports; ++n)
        addReport(QStringLiteral("%1").arg(n * 100 + 26, 7, 10, QLatin1Char('0')), QStringLiteral("MORZE"),
                  QStringLiteral("PL"));
    t.commit();
}

void TstRegisterExport::cleanup()
{
    // The model goes first, while its session still exists. It may be null here, when a test was
    // skipped before open().
    m_model.reset();
    QVERIFY2(m_s->session.prompter.done(), qPrintable(m_s->session.prompter.problems()));
    m_s.reset();
}

void TstRegisterExport::addReport(const QString &number, const QString &name, const QString &flag)
{
    // Apart from the number, name and flag, the reports are alike, so a check on bal_lad or data_r
    // holds for whichever report a search finds first.
    Table statki(m_s->session.db(), u"statki");
    Record r(statki.def());
    r.set(u"kod_portu", QStringLiteral("PLGDY"))
        .set(u"nr_form", number)
        .set(u"rok", QStringLiteral("2026"))
        .set(u"mc", QStringLiteral("12"))
        .set(u"nip_a", m_s->session.context.pel_nipag)
        .set(u"nr_statku", QStringLiteral("1234567"))
        .set(u"nr_wywolaw", QStringLiteral("SPAB"))
        .set(u"nazwa_stat", name)
        .set(u"kod_ban4", flag)
        .set(u"typ_statku", QStringLiteral("10"))
        .set(u"kierunek", QStringLiteral("2"))
        .set(u"bal_lad", true)
        .set(u"data_r", QDate(2026, 12, 3));
    statki.insert(r);
}

void TstRegisterExport::open()
{
    m_model = std::make_unique<dane_sszuaModel>(
        m_s->session.session, dane_sszuaModel::Hooks{.openEditor = [] {}, .print = [](ui::ReportJob) {}});
    // Stands in for the file dialog: it notes the proposed name and then answers with the test's
    // own path, whatever was proposed.
    m_model->setExportFileChooser([this](const QString &proposed) {
        m_proposed << proposed;
        return m_path;
    });
    m_model->open();
}

void TstRegisterExport::exportFound(const QString &name, const QString &written)
{
    m_model->form().input(QStringLiteral("nazwa_stat"), name);
    m_model->form().click(QStringLiteral("Szukaj"));
    // The message has to be expected before the click, since the export reports its result while
    // the click is being handled. A test that expects an earlier question queues it before calling
    // this method.
    m_s->session.prompter.expect(
        dorventa(QStringLiteral("Zapisano %1 do pliku %2").arg(written, m_path), Buttons::Ok, Icon::Information));
    m_model->form().click(QStringLiteral("Eksport"));
}

QList<QStringList> TstRegisterExport::shown() const
{
    ui::RegisterList &list = m_model->list();
    QStringList captions;
    for (const fieldflow::GridColumn &column : list.columns())
        captions << column.header;
    // The captions form the first row, as in the file, and are left out of the date conversion
    // below.
    QList<QStringList> rows{captions};
    // Walks all rows by index, so with 250 of them the list has to fetch further windows. Column
    // 13 is the date: 03.12.2026 in the list becomes 2026-12-03, and a text that is no such date
    // would become empty and fail the comparison.
    for (int row = 0; row < list.rowCount(); ++row) {
        QStringList cells;
        for (int column = 0; column < captions.size(); ++column)
            cells << list.cell(row, column).toString();
        // The list writes the date dd.MM.yyyy, the file as spreadsheets take a date.
        cells[13] = QDate::fromString(cells[13], QStringLiteral("dd.MM.yyyy")).toString(Qt::ISODate);
        rows << cells;
    }
    return rows;
}

void TstRegisterExport::writesWhatTheListShows_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("reports");
    QTest::addColumn<QString>("written");
    QTest::newRow("all, past the list's windows") << QString() << ManyReports << QStringLiteral("250 formularzy");
    QTest::newRow("polish letters") << QStringLiteral("ŻÓŁĆ GĘŚLĄ") << 1 << QStringLiteral("1 formularz");
    QTest::newRow("quotes and semicolons") << QStringLiteral("NORD;\"A\"") << 1 << QStringLiteral("1 formularz");
    // An export without reports still writes a file, with the captions as its only row.
    QTest::newRow("nothing found") << QStringLiteral("BRAK") << 0 << QStringLiteral("0 formularzy");
}

void TstRegisterExport::writesWhatTheListShows()
{
    QFETCH(QString, name);
    QFETCH(int, reports);
    QFETCH(QString, written);
    open();
    exportFound(name, written);

    // Comparing the whole list also proves that the chooser was asked exactly once.
    QCOMPARE(m_proposed,
             QStringList{QDir(QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation))
                             .filePath(QStringLiteral("rejestr_PLGDY_20261222.csv"))});
    QCOMPARE(m_model->list().rowCount(), reports);
    const QList<QStringList> read = readByPython(m_path);
    const QList<QStringList> expected = shown();
    // The sizes are compared first, because at() and first() below need the rows to exist.
    QCOMPARE(read.size(), expected.size());
    for (qsizetype row = 0; row < expected.size(); ++row)
        QCOMPARE(read.at(row), expected.at(row));
    QCOMPARE(read.first().at(7), QStringLiteral("Typ ")); // the caption as the list has it
    // Row 0 holds the captions, so row 1 is the first report; a search that finds nothing has no
    // such row.
    if (reports > 0) {
        QCOMPARE(read.at(1).at(9), QStringLiteral("TAK"));
        QCOMPARE(read.at(1).at(13), QStringLiteral("2026-12-03"));
    }
}

void TstRegisterExport::existingFileIsReplacedOnlyWhenTheUserAgrees()
{
    open();
    const QString question = QStringLiteral("Plik %1 już istnieje.\rCzy chcesz go zastąpić?").arg(m_path);
    // The old content is recognisable, so the test can tell an untouched file from one that was
    // emptied or rewritten.
    QFile old(m_path);
    QVERIFY(old.open(QIODevice::WriteOnly));
    old.write("stary");
    old.close();

    // After Cancel no message about a saved file is expected, and the old bytes must still be
    // there.
    m_s->session.prompter.expect(dorventa(question, Buttons::OkCancel, Icon::Exclamation), Answer::Cancel);
    m_model->form().click(QStringLiteral("Eksport"));
    QFile kept(m_path);
    QVERIFY(kept.open(QIODevice::ReadOnly));
    QCOMPARE(kept.readAll(), QByteArray("stary"));
    kept.close();

    m_s->session.prompter.expect(dorventa(question, Buttons::OkCancel, Icon::Exclamation), Answer::Ok);
    // The question is queued above, and this call adds the message about the saved file behind it,
    // which is the order in which the export shows them.
    exportFound(QStringLiteral("ŻÓŁĆ GĘŚLĄ"), QStringLiteral("1 formularz"));
    QCOMPARE(readByPython(m_path), shown());
}

void TstRegisterExport::spreadsheetReadsTheSameCells()
{
    // Only this test needs LibreOffice, so its absence skips this one and not the class.
    const QString soffice = QStandardPaths::findExecutable(QStringLiteral("soffice"));
    if (soffice.isEmpty())
        QSKIP("LibreOffice (soffice) is not installed: the file is not opened in a spreadsheet");
    open();
    exportFound(QString(), QStringLiteral("250 formularzy"));

    // Read with the settings of a Polish spreadsheet, every column as text so that the cells are
    // compared as written, and written again comma-separated for the program's own reader.
    QTemporaryDir out;
    // A profile of its own keeps the user's settings, and a LibreOffice that is already running,
    // out of the conversion.
    QTemporaryDir profile;
    QVERIFY(out.isValid() && profile.isValid());
    QProcess office;
    // 59 and 44 are the character codes of the semicolon read and the comma written. The pairs
    // that follow name columns 1 to 15 as text; without them a number such as 0000126 would lose
    // its zeros. A further column in the register would need a further pair.
    office.start(
        soffice,
        {QStringLiteral("-env:UserInstallation=file://") + profile.path(), QStringLiteral("--headless"),
         QStringLiteral(
             "--infilter=CSV:59,34,76,1,1/2/2/2/3/2/4/2/5/2/6/2/7/2/8/2/9/2/10/2/11/2/12/2/13/2/14/2/15/2,1045"),
         QStringLiteral("--convert-to"), QStringLiteral("csv:Text - txt - csv (StarCalc):44,34,76,1"),
         QStringLiteral("--outdir"), out.path(), m_path});
    QVERIFY(office.waitForFinished(120000));
    QCOMPARE(office.exitCode(), 0);
    // The converted file keeps the base name of m_path, so it needs a folder other than m_folder.
    // Opening it is a check too: the exit code alone does not prove that a file was written.
    QFile converted(out.filePath(QStringLiteral("rejestr.csv")));
    QVERIFY2(converted.open(QIODevice::ReadOnly), qPrintable(office.readAllStandardError()));
    QCOMPARE(csv::parse(converted.readAll()), shown());
}

QTEST_GUILESS_MAIN(TstRegisterExport)
#include "tst_registerexport.moc"
