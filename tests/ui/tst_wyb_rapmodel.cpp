/*
 * Exercises the dialog's model through its form, without widgets: fields are set with input(),
 * buttons pressed with click(), keys sent with press(). init() prepares a fixed clock, two agents,
 * a filled context, four layout files and a job; a test adjusts these, calls start() to read the
 * layouts, and then acts on the form. Results are read from the fake output, which records
 * previews, prints and file choices, or from real files in the database folder. Messages must be
 * announced to the prompter before the step that raises them, and cleanup() checks that account
 * after each test.
 */
#include "fakereportoutput.h"
#include "reports/layout.h"
#include "store/installer.h"
#include "store/schemasql.h"
#include "store/table.h"
#include "store/testdatabase.h"
#include "testsession.h"
#include "ui/wyb_rap/wyb_rapmodel.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTest>
#include <memory>

using namespace kalvestra;
using namespace kalvestra::store;
using ui::ReportFileKind;
using ui::ReportJob;
using ui::wyb_rapModel;

namespace {

// These names address the form's fields and buttons in input(), click(), isEnabled() and
// current(). They have to match the model's names exactly.
const QString Output = QStringLiteral("wyjscie");
const QString NameBox = QStringLiteral("nazwa_pliku");
const QString Choose = QStringLiteral("wybierz");
const QString Kind = QStringLiteral("rodzaj");
const QString Execute = QStringLiteral("Wykonaj");

// What the report "dane" reads: the context, the agent, today and a value of the caller's.
const char *const DaneLayout = "# the values the dialog adds\n"
                               "page 20 x 60\n"
                               "text\n"
                               "|{pelport} {pelport_naz} {pelrok}-{pelmies} {miesiac}\n"
                               "|{agenci.nazwisko_a} {sprawozd.nazwa} {pel_agent} {pel_nipag}\n"
                               "|{dzisiaj} {uwagi}\n"
                               "end\n";
// Has a page size of its own and reads {pelport}, so it also shows that the added values reach a
// second layout.
const char *const DrugiLayout = "page 10 x 40\n"
                                "text\n"
                                "|Strona druga {pelport}\n"
                                "end\n";
// Line 5 is no statement of a layout.
const char *const ZlyLayout = "page 20 x 60\n"
                              "text\n"
                              "|{pelport}\n"
                              "end\n"
                              "strona 3\n";
// Reads a value nobody gives.
const char *const PoleLayout = "text\n"
                               "|{nieznane}\n"
                               "end\n";

// "dane" with the session's context, the agent KOWALSKI and the caller's "Łódź".
const QString DaneText = QStringLiteral("PLGDY Gdynia 2027-04 kwiecień\r\n"
                                        "KOWALSKI BETA SHIPPING JAN KOWALSKI 111-111-11-11\r\n"
                                        "14.05.2027 Łódź\r\n");

Message notice(const QString &text)
{
    return plainMessage(text);
}

// The text carries the layout's name as the job gave it, without folder or ".kvr".
Message missing(const QString &name)
{
    return notice(QStringLiteral("Raport '") + name
                  + QStringLiteral("' nie istnieje.\r\rMusisz podać właściwą nazwę raportu"));
}

// One message serves three cases: an empty list of layouts, an empty name and a name of blanks
// only.
const Message NoName = notice(QStringLiteral("Musi być podana nazwa raportu"));
const Message NoFileName = notice(QStringLiteral("Musisz podać nazwę pliku."));
// Written out member by member because title and icon differ from what notice() gives.
const Message PrinterNotReady{QStringLiteral("Drukarka nie jest gotowa do pracy"), QStringLiteral("Stan drukarki"),
                              Buttons::Ok, Icon::Exclamation, 0};

QByteArray contents(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<none>");
}

// WriteOnly truncates, so old contents go. The file is closed on return, and the model can read or
// replace it straight away.
void write(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

} // namespace

// addColumn() and QFETCH carry their values by metatype, so both types are declared to Qt, outside
// any namespace as the macro requires.
Q_DECLARE_METATYPE(ReportFileKind)
Q_DECLARE_METATYPE(kalvestra::Message)

// The report output dialog without its widgets: opening on the job's layouts, the values it adds
// for them, the file options and each output, over the real layout engine and real files.
class TstWyb_rapModel : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();
    // Qt Test pairs a slot ending in _data with the slot of the same name and runs init(), the
    // test and cleanup() for each row, so rows do not share a session or a model.
    void openingRefused_data();
    void openingRefused();
    void faultyLayoutIsNamedWithItsLine();
    void opensOnThePreviewWithTheFileOptionsOff();
    void fileOptionsFollowTheOutput_data();
    void fileOptionsFollowTheOutput();
    void previewGetsTheAddedValues();
    void agentOfTheUser_data();
    void agentOfTheUser();
    void callersValuesStand();
    void layoutsFollowOneAnother();
    void printer_data();
    void printer();
    void emptyFileNameKeepsTheDialog_data();
    void emptyFileNameKeepsTheDialog();
    void textFileBytes_data();
    void textFileBytes();
    void characterOutsideCp1250WritesNothing();
    void pdfHoldsTheValues();
    void unwritableFileIsToldWithItsPath();
    void renderFailureOutputsNothing();
    void chosenFileGoesIntoTheBox();
    void escapeCancels();

private:
    // The dialog for the job; `opens`: whether its layouts are expected to be read.
    void start(const QStringList &layouts, bool opens = true);
    // Where a layout name of the job leads; init() writes the layouts there, and the fault message
    // quotes this path.
    QString layoutPath(const QString &name) const
    {
        return m_s->context.kat_glow + u'/' + name + QStringLiteral(".kvr");
    }
    // Output files go into the database folder, away from the layouts.
    QString file(const QString &name) const { return m_s->database.folder() + u'/' + name; }
    // "Do pliku" of that kind with the name, then "Wykonaj".
    void writeTo(const QString &path, ReportFileKind kind);

    // The model is built on the session and the output, so it is declared after both and destroyed
    // before them.
    std::unique_ptr<TestSession> m_s;
    std::unique_ptr<FakeReportOutput> m_output;
    std::unique_ptr<wyb_rapModel> m_model;
    // A member rather than a local of start(), so a test can add or replace the caller's values
    // between init() and start().
    ReportJob m_job;
};

void TstWyb_rapModel::initTestCase()
{
    if (const QString reason = TestDatabase::unavailableReason(); !reason.isEmpty())
        QSKIP(qPrintable(reason));
}

void TstWyb_rapModel::init()
{
    // The fixed moment makes {dzisiaj} print as 14.05.2027 whatever day the tests run.
    m_s = std::make_unique<TestSession>(QDateTime(QDate(2027, 5, 14), QTime(10, 0, 0)));
    {
        Transaction t(m_s->db());
        createAllTables(m_s->db());
        // The first agent in REGON order is not the user's.
        loadCsv(m_s->db(), QStringLiteral("agenci"),
                "id_a,imie_a,nazwisko_a,telefon,fax,email,nip_a\n"
                "12345678500000,ANNA,NOWAK,,,A@B.PL,222-222-22-22\n"
                "92345678900000,JAN,KOWALSKI,,,J@B.PL,111-111-11-11\n");
        // regon repeats id_a of the agents above, which ties each agent to a party: 92345678900000
        // leads to BETA SHIPPING, 12345678500000 to ALFA.
        loadCsv(m_s->db(), QStringLiteral("sprawozd"),
                "regon,nazwa,miasto\n"
                "12345678500000,ALFA,GDAŃSK\n"
                "92345678900000,BETA SHIPPING,GDYNIA\n");
        // Committed and out of scope before the test begins, so the model's queries find the rows
        // and no open transaction.
        t.commit();
    }
    Context &context = m_s->context;
    context.pelport = QStringLiteral("PLGDY");
    context.pelport_naz = QStringLiteral("Gdynia");
    context.pelrok = QStringLiteral("2027");
    // April, while the clock says May: "kwiecień" in the output proves that the month name comes
    // from the context and not from today's date.
    context.pelmies = QStringLiteral("04");
    context.pel_agent = QStringLiteral("JAN KOWALSKI");
    context.pel_nipag = QStringLiteral("111-111-11-11");
    QVERIFY(QDir().mkpath(context.kat_glow));
    // All four files exist in every test, the faulty ones too. They do no harm until a job names
    // them, since only the job's layouts are read.
    write(layoutPath(QStringLiteral("dane")), DaneLayout);
    write(layoutPath(QStringLiteral("drugi")), DrugiLayout);
    write(layoutPath(QStringLiteral("zly")), ZlyLayout);
    write(layoutPath(QStringLiteral("pole")), PoleLayout);

    // New for each test, so the recorded previews, prints and questions start empty.
    m_output = std::make_unique<FakeReportOutput>();
    m_job = ReportJob{{QStringLiteral("dane")}, {}};
    // The Polish letters exist in UTF-8 and in code page 1250 but have different bytes, which the
    // file tests rely on.
    m_job.data.setValue(QStringLiteral("uwagi"), QStringLiteral("Łódź"));
}

void TstWyb_rapModel::cleanup()
{
    // expect() only announces a message; this is where one that never came makes the test fail.
    if (m_s)
        QVERIFY2(m_s->prompter.done(), qPrintable(m_s->prompter.problems()));
    m_model.reset();
    m_output.reset();
    m_s.reset();
}

// Set the job's values and the context before calling this, because open() reads the layouts and
// adds the values at once. Pass false for `opens` when a refusal is expected, and announce its
// message first.
void TstWyb_rapModel::start(const QStringList &layouts, bool opens)
{
    m_job.layouts = layouts;
    m_model = std::make_unique<wyb_rapModel>(m_s->session, m_job, *m_output);
    QCOMPARE(m_model->open(), opens);
}

// Needs a model opened by start(). The output is switched first because the kind and the name are
// disabled until "Do pliku" is chosen. The name is given with native separators, as a user would
// type it.
void TstWyb_rapModel::writeTo(const QString &path, ReportFileKind kind)
{
    fieldflow::FormModel &form = m_model->form();
    form.input(Output, int(wyb_rapModel::File));
    form.input(Kind, int(kind));
    form.input(NameBox, QDir::toNativeSeparators(path));
    form.click(Execute);
}

void TstWyb_rapModel::openingRefused_data()
{
    QTest::addColumn<QStringList>("layouts");
    QTest::addColumn<Message>("shown");

    QTest::newRow("no layout") << QStringList() << NoName;
    QTest::newRow("empty name") << QStringList{QString()} << NoName;
    QTest::newRow("blank name") << QStringList{QStringLiteral("   ")} << NoName;
    QTest::newRow("not installed") << QStringList{QStringLiteral("brak")} << missing(QStringLiteral("brak"));
    // The first layout is sound, so the message must name the second: one missing layout refuses
    // the whole job.
    QTest::newRow("second not installed")
        << QStringList{QStringLiteral("dane"), QStringLiteral("zestawik")} << missing(QStringLiteral("zestawik"));
}

void TstWyb_rapModel::openingRefused()
{
    QFETCH(QStringList, layouts);
    QFETCH(Message, shown);

    m_s->prompter.expect(shown);
    start(layouts, false);
    // Never shown: no field took the focus.
    QVERIFY(m_model->form().current().isEmpty());
    QVERIFY(m_output->previewed.isEmpty());
}

void TstWyb_rapModel::faultyLayoutIsNamedWithItsLine()
{
    const QString path = layoutPath(QStringLiteral("zly"));
    QString expected;
    // The expected text is taken from the loader itself, so only its beginning, with path and
    // line, is fixed here. If load() threw nothing, `expected` would stay empty and the check
    // below would fail.
    try {
        reports::Layout::load(path);
    } catch (const reports::LayoutError &error) {
        expected = error.message();
    }
    QVERIFY(expected.startsWith(QStringLiteral("Błąd w układzie raportu ") + QDir::toNativeSeparators(path)
                                + QStringLiteral(", wiersz 5: ")));

    // After a sound one: every layout is read before the dialog shows.
    m_s->prompter.expect(notice(expected));
    start({QStringLiteral("dane"), QStringLiteral("zly")}, false);
    QVERIFY(m_model->form().current().isEmpty());
}

void TstWyb_rapModel::opensOnThePreviewWithTheFileOptionsOff()
{
    start({QStringLiteral("dane")});
    fieldflow::FormModel &form = m_model->form();
    QCOMPARE(form.current(), Output);
    QCOMPARE(form.value(Output).toInt(), int(wyb_rapModel::Preview));
    QCOMPARE(form.caption(QStringLiteral("lbl_wyjscie")), QStringLiteral("Wyjście raportu"));
    QCOMPARE(form.caption(QStringLiteral("wyjscie1")), QStringLiteral("Podgląd raportu"));
    QCOMPARE(form.caption(QStringLiteral("wyjscie2")), QStringLiteral("Na drukarkę"));
    QCOMPARE(form.caption(QStringLiteral("wyjscie3")), QStringLiteral("Do pliku"));
    QCOMPARE(form.caption(QStringLiteral("lbl_nazwa_pliku")), QStringLiteral("Nazwa pliku"));
    QCOMPARE(form.caption(QStringLiteral("lbl_rodzaj")), QStringLiteral("Rodzaj pliku"));
    QCOMPARE(form.choiceText(Kind), QStringLiteral("tekst (UTF-8)"));
    QStringList kinds;
    // A choice may have several columns; joining them gives one text per choice to compare, in
    // list order.
    for (const fieldflow::Choice &choice : form.choices(Kind))
        kinds << choice.columns.join(u' ');
    QCOMPARE(kinds,
             (QStringList{QStringLiteral("tekst (UTF-8)"), QStringLiteral("tekst (CP1250)"), QStringLiteral("PDF")}));
    for (const QString &field : {NameBox, Choose, Kind})
        QVERIFY2(!form.isEnabled(field), qPrintable(field));
    // Tab passes the file options by.
    form.leave();
    QCOMPARE(form.current(), Execute);
}

void TstWyb_rapModel::fileOptionsFollowTheOutput_data()
{
    // The numbers are those of the radio buttons: 1 preview, 2 printer, 3 file. They are entered
    // in turn, and the last one decides the state.
    QTest::addColumn<QList<int>>("chosen");
    QTest::addColumn<bool>("enabled");
    QTest::addColumn<QString>("afterTab");

    QTest::newRow("file") << QList<int>{3} << true << NameBox;
    QTest::newRow("printer") << QList<int>{2} << false << Execute;
    QTest::newRow("file, then preview") << QList<int>{3, 1} << false << Execute;
    QTest::newRow("file, then printer") << QList<int>{3, 2} << false << Execute;
    QTest::newRow("printer, then file") << QList<int>{2, 3} << true << NameBox;
}

void TstWyb_rapModel::fileOptionsFollowTheOutput()
{
    QFETCH(QList<int>, chosen);
    QFETCH(bool, enabled);
    QFETCH(QString, afterTab);

    start({QStringLiteral("dane")});
    fieldflow::FormModel &form = m_model->form();
    for (const int option : chosen)
        form.input(Output, option);
    for (const QString &field : {NameBox, Choose, Kind})
        QVERIFY2(form.isEnabled(field) == enabled, qPrintable(field));
    // Leaving the output field moves to the next enabled one: the name box for a file, otherwise
    // straight to "Wykonaj".
    form.leave();
    QCOMPARE(form.current(), afterTab);
}

void TstWyb_rapModel::previewGetsTheAddedValues()
{
    start({QStringLiteral("dane")});
    m_model->form().click(Execute);
    // Traced through the layout: pelmies "04" becomes "kwiecień", pel_nipag picks the agent, the
    // agent's REGON picks BETA SHIPPING, and the clock gives the date. Only "uwagi" came from the
    // caller.
    QCOMPARE(m_output->previewed, QStringList{DaneText});
    QVERIFY(m_output->printed.isEmpty());
    QVERIFY(m_model->form().isClosed());
    QVERIFY(m_model->form().isAccepted());
}

// A number that matches no agent, or none at all, falls back to the lowest REGON: 12345678500000
// comes before 92345678900000, so the party is ALFA. The party follows the agent in each row.
void TstWyb_rapModel::agentOfTheUser_data()
{
    QTest::addColumn<QString>("nipag");
    QTest::addColumn<QString>("surname");
    QTest::addColumn<QString>("party");
    QTest::addColumn<QString>("town");

    QTest::newRow("the user's agent") << "111-111-11-11"
                                      << "KOWALSKI"
                                      << "BETA SHIPPING"
                                      << "GDYNIA";
    QTest::newRow("the other agent") << "222-222-22-22"
                                     << "NOWAK"
                                     << "ALFA"
                                     << "GDAŃSK";
    QTest::newRow("unknown number: the first by REGON") << "999-999-99-99"
                                                        << "NOWAK"
                                                        << "ALFA"
                                                        << "GDAŃSK";
    QTest::newRow("no number: the first by REGON") << ""
                                                   << "NOWAK"
                                                   << "ALFA"
                                                   << "GDAŃSK";
}

void TstWyb_rapModel::agentOfTheUser()
{
    QFETCH(QString, nipag);
    QFETCH(QString, surname);
    QFETCH(QString, party);
    QFETCH(QString, town);

    m_s->context.pel_nipag = nipag;
    start({QStringLiteral("dane")});
    // Read without pressing "Wykonaj": the values are already there once open() has returned.
    const reports::ReportData &data = m_model->data();
    // value() may hold nothing; value_or() turns that into an empty text, which then fails against
    // the expected surname.
    QCOMPARE(data.value(QStringLiteral("agenci.nazwisko_a")).value_or(QVariant()).toString(), surname);
    QCOMPARE(data.value(QStringLiteral("sprawozd.nazwa")).value_or(QVariant()).toString(), party);
    QCOMPARE(data.value(QStringLiteral("sprawozd.miasto")).value_or(QVariant()).toString(), town);
    QCOMPARE(data.value(QStringLiteral("pel_nipag")).value_or(QVariant()).toString(), nipag);
}

void TstWyb_rapModel::callersValuesStand()
{
    // Written in capitals while the layout says {pelport}: names match without regard to case, and
    // the caller's value wins over the context's.
    m_job.data.setValue(QStringLiteral("PELPORT"), QStringLiteral("PLSZZ"));
    m_job.data.setValue(QStringLiteral("miesiac"), QStringLiteral("maj"));
    m_job.data.setValue(QStringLiteral("dzisiaj"), QDate(2027, 1, 2));
    // Replaces a single column only. The party is still looked up through the agent in the
    // database, so BETA SHIPPING stays in the expected text.
    m_job.data.setValue(QStringLiteral("agenci.nazwisko_a"), QStringLiteral("ZIELIŃSKI"));
    // The caller named the month: no name is made, so a month out of range tells nothing.
    m_s->context.pelmies = QStringLiteral("13");
    start({QStringLiteral("dane")});
    m_model->form().click(Execute);
    // pelrok and pelmies were not given by the caller, so "2027-13" still comes from the context,
    // beside the caller's "maj".
    QCOMPARE(m_output->previewed,
             QStringList{QStringLiteral("PLSZZ Gdynia 2027-13 maj\r\n"
                                        "ZIELIŃSKI BETA SHIPPING JAN KOWALSKI 111-111-11-11\r\n"
                                        "02.01.2027 Łódź\r\n")});
}

void TstWyb_rapModel::layoutsFollowOneAnother()
{
    start({QStringLiteral("dane"), QStringLiteral("drugi")});
    m_model->form().click(Execute);
    // Both layouts reach the output as one text. The form feed stands directly after the first
    // one's last CR LF and starts the second one's page.
    QCOMPARE(m_output->previewed, QStringList{DaneText + u'\f' + QStringLiteral("Strona druga PLGDY\r\n")});
}

void TstWyb_rapModel::printer_data()
{
    QTest::addColumn<bool>("ready");

    QTest::newRow("ready") << true;
    QTest::newRow("not ready") << false;
}

void TstWyb_rapModel::printer()
{
    QFETCH(bool, ready);

    m_output->ready = ready;
    start({QStringLiteral("dane")});
    fieldflow::FormModel &form = m_model->form();
    form.input(Output, int(wyb_rapModel::Printer));
    // Announced only for the printer that is not ready; in the other row a message would be
    // unexpected.
    if (!ready)
        m_s->prompter.expect(PrinterNotReady);
    form.click(Execute);
    QCOMPARE(m_output->printed, ready ? QStringList{DaneText} : QStringList());
    QVERIFY(m_output->previewed.isEmpty());
    // A printer that is not ready leaves the dialog open, so the user can try again or choose
    // another output.
    QCOMPARE(form.isClosed(), ready);
}

// A name of blanks counts as no name, and Enter in the name box must meet the same check as the
// button.
void TstWyb_rapModel::emptyFileNameKeepsTheDialog_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("byEnter");

    QTest::newRow("nothing, Wykonaj") << "" << false;
    QTest::newRow("blanks, Wykonaj") << "   " << false;
    QTest::newRow("nothing, Enter in the options") << "" << true;
}

void TstWyb_rapModel::emptyFileNameKeepsTheDialog()
{
    QFETCH(QString, name);
    QFETCH(bool, byEnter);

    start({QStringLiteral("dane")});
    fieldflow::FormModel &form = m_model->form();
    form.input(Output, int(wyb_rapModel::File));
    form.input(NameBox, name);
    m_s->prompter.expect(NoFileName);
    if (byEnter)
        QVERIFY(form.press(Qt::Key_Return));
    else
        form.click(Execute);
    // After a click on "Wykonaj" the focus has to be brought back to the box that needs filling.
    QCOMPARE(form.current(), NameBox);
    QVERIFY(!form.isClosed());
    QVERIFY(m_output->previewed.isEmpty());
}

// In code page 1250 "Łódź" takes the four bytes A3 F3 64 9F, against seven in UTF-8. The literal
// is split before "d" because a hex escape takes in every hex digit that follows, so "\xf3d" would
// be read as one number.
void TstWyb_rapModel::textFileBytes_data()
{
    QTest::addColumn<ReportFileKind>("kind");
    QTest::addColumn<QByteArray>("bytes");

    QTest::newRow("UTF-8") << ReportFileKind::TextUtf8 << DaneText.toUtf8();
    // Code page 1250: ń 0xF1, Ł 0xA3, ó 0xF3, ź 0x9F.
    QTest::newRow("CP1250") << ReportFileKind::TextCp1250
                            << QByteArray("PLGDY Gdynia 2027-04 kwiecie\xf1\r\n"
                                          "KOWALSKI BETA SHIPPING JAN KOWALSKI 111-111-11-11\r\n"
                                          "14.05.2027 \xa3\xf3"
                                          "d\x9f\r\n");
}

void TstWyb_rapModel::textFileBytes()
{
    QFETCH(ReportFileKind, kind);
    QFETCH(QByteArray, bytes);

    start({QStringLiteral("dane")});
    const QString path = file(QStringLiteral("raport.txt"));
    // An existing file is overwritten.
    write(path, "stary raport, dłuższy niż nowy\r\n" + QByteArray(500, 'x'));
    writeTo(path, kind);
    // The old file was longer than the new text, so a missing truncation would show as a tail of
    // x's.
    QCOMPARE(contents(path), bytes);
    QVERIFY(m_model->form().isClosed());
    QVERIFY(m_model->form().isAccepted());
}

void TstWyb_rapModel::characterOutsideCp1250WritesNothing()
{
    // Replaces the value set in init(). This letter has no code in page 1250, so the text cannot
    // be encoded as asked.
    m_job.data.setValue(QStringLiteral("uwagi"), QStringLiteral("Ж"));
    start({QStringLiteral("dane")});
    const QString path = file(QStringLiteral("raport.txt"));
    write(path, "stary");
    m_s->prompter.expect(
        notice(QStringLiteral("Znak 'Ж' nie istnieje w stronie kodowej 1250 - wybierz zapis w UTF-8.")));
    writeTo(path, ReportFileKind::TextCp1250);
    // The old contents survive because the text is encoded before the target is opened for
    // writing.
    QCOMPARE(contents(path), QByteArray("stary"));
    QVERIFY(!m_model->form().isClosed());
    // The focus goes to the kind of file, the field whose change solves the problem, and not to
    // the name.
    QCOMPARE(m_model->form().current(), Kind);

    // In UTF-8 it goes.
    m_model->form().input(Kind, int(ReportFileKind::TextUtf8));
    m_model->form().click(Execute);
    // The same dialog carries on with the name already entered; D0 96 is the letter in UTF-8.
    QVERIFY(contents(path).endsWith("14.05.2027 \xd0\x96\r\n"));
    QVERIFY(m_model->form().isClosed());
}

void TstWyb_rapModel::pdfHoldsTheValues()
{
    // The PDF is read back with an outside program; where it is not installed the test is skipped,
    // not failed.
    const QString pdftotext = QStandardPaths::findExecutable(QStringLiteral("pdftotext"));
    if (pdftotext.isEmpty())
        QSKIP("pdftotext is not installed");
    start({QStringLiteral("dane"), QStringLiteral("drugi")});
    const QString path = file(QStringLiteral("raport.pdf"));
    writeTo(path, ReportFileKind::Pdf);
    QVERIFY(m_model->form().isClosed());
    QVERIFY(contents(path).startsWith("%PDF-"));

    QProcess reader;
    // "-layout" keeps words of a line together as they stand on the page, and the final "-" sends
    // the text to standard output.
    reader.start(pdftotext, {QStringLiteral("-layout"), path, QStringLiteral("-")});
    QVERIFY(reader.waitForFinished(30000));
    QCOMPARE(reader.exitCode(), 0);
    // pdftotext ends each page with a form feed, the last one too. Skipping empty parts drops the
    // piece after it, so two layouts give two pages.
    const QStringList pages = QString::fromUtf8(reader.readAllStandardOutput()).split(u'\f', Qt::SkipEmptyParts);
    QCOMPARE(pages.size(), 2);
    QVERIFY2(pages.at(0).contains(QStringLiteral("KOWALSKI BETA SHIPPING")), qPrintable(pages.at(0)));
    QVERIFY2(pages.at(0).contains(QStringLiteral("kwiecień")), qPrintable(pages.at(0)));
    QVERIFY2(pages.at(1).contains(QStringLiteral("Strona druga PLGDY")), qPrintable(pages.at(1)));
}

void TstWyb_rapModel::unwritableFileIsToldWithItsPath()
{
    start({QStringLiteral("dane")});
    // The folder "brak" is not created, so opening the file for writing fails.
    const QString path = file(QStringLiteral("brak/raport.txt"));
    m_s->prompter.expect(
        plainMessage(QStringLiteral("Nie można zapisać pliku ") + QDir::toNativeSeparators(path)
                         + QStringLiteral(".\rSprawdź, czy folder istnieje i czy można w nim zapisywać."),
                     {}, Icon::Exclamation));
    writeTo(path, ReportFileKind::TextUtf8);
    QVERIFY(!QFile::exists(path));
    // The dialog stays open with the focus in the name box, since another path can still put this
    // right.
    QVERIFY(!m_model->form().isClosed());
    QCOMPARE(m_model->form().current(), NameBox);
}

void TstWyb_rapModel::renderFailureOutputsNothing()
{
    QString expected;
    try {
        // The layout loads without error; the unknown {nieznane} on its second line is noticed
        // only in rendering. That is why open() succeeds below and the message comes with
        // "Wykonaj".
        reports::Layout::load(layoutPath(QStringLiteral("pole"))).render(reports::ReportData());
    } catch (const reports::LayoutError &error) {
        expected = error.message();
    }
    QVERIFY(expected.contains(QStringLiteral("wiersz 2")));

    // The first layout renders, the second does not: nothing of either goes out.
    start({QStringLiteral("dane"), QStringLiteral("pole")});
    const QString path = file(QStringLiteral("raport.txt"));
    m_s->prompter.expect(notice(expected));
    writeTo(path, ReportFileKind::TextUtf8);
    // No file appears even though the first layout was fine: all layouts are rendered before the
    // target is opened.
    QVERIFY(!QFile::exists(path));
    // Unlike a file that cannot be written, a layout that cannot be rendered closes the dialog,
    // and as not accepted.
    QVERIFY(m_model->form().isClosed());
    QVERIFY(!m_model->form().isAccepted());
}

void TstWyb_rapModel::chosenFileGoesIntoTheBox()
{
    start({QStringLiteral("dane")});
    fieldflow::FormModel &form = m_model->form();
    form.input(Output, int(wyb_rapModel::File));
    form.input(Kind, int(ReportFileKind::Pdf));
    form.input(NameBox, QStringLiteral("stary.pdf"));

    // Cancelled: the box keeps its name.
    form.click(Choose);
    QCOMPARE(form.text(NameBox), QStringLiteral("stary.pdf"));

    const QString path = file(QStringLiteral("nowy.pdf"));
    m_output->chosen = path;
    form.click(Choose);
    // The box's present name is offered each time. It is the same twice because the cancelled
    // first choice changed nothing.
    QCOMPARE(m_output->asked, (QStringList{QStringLiteral("stary.pdf"), QStringLiteral("stary.pdf")}));
    QCOMPARE(m_output->askedKind, ReportFileKind::Pdf);
    // The chosen path comes with forward slashes and is put into the box with native separators.
    QCOMPARE(form.text(NameBox), QDir::toNativeSeparators(path));
    QCOMPARE(form.current(), NameBox);
    // Enter in the box presses "Wykonaj".
    QVERIFY(form.press(Qt::Key_Return));
    QVERIFY(form.isClosed());
    QVERIFY(contents(path).startsWith("%PDF-"));
}

void TstWyb_rapModel::escapeCancels()
{
    start({QStringLiteral("dane")});
    fieldflow::FormModel &form = m_model->form();
    // With file output and a valid name filled in, "Wykonaj" would succeed, so the missing file
    // below shows that Escape wrote nothing.
    form.input(Output, int(wyb_rapModel::File));
    form.input(NameBox, file(QStringLiteral("raport.txt")));
    QVERIFY(form.press(Qt::Key_Escape));
    QVERIFY(form.isClosed());
    QVERIFY(!form.isAccepted());
    QVERIFY(!QFile::exists(file(QStringLiteral("raport.txt"))));
    QVERIFY(m_output->previewed.isEmpty());
}

// Supplies main() with the application object. The .moc file has to be included after it because
// the Q_OBJECT class is defined in this source and not in a header.
QTEST_MAIN(TstWyb_rapModel)
#include "tst_wyb_rapmodel.moc"
