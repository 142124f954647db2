/*
 * Clicks through the base window, its navigation buttons and the print dialog of a listing as real
 * widgets over a test database. Before each test init() creates the tables, puts three rows into
 * kategori and makes a scripted prompter; open() then builds a model over a table, sorted by its
 * first field. A click has to show in the model's current record, in the texts a recording form
 * collected, or in a message the prompter was told to expect beforehand. The models are locals of
 * the tests, so they are gone before cleanup() frees the prompter and the database they were
 * given.
 */
#include "store/schemasql.h"
#include "store/table.h"
#include "store/testdatabase.h"
#include "support/scriptedprompter.h"
#include "ui/base/nawig.h"
#include "ui/base/wydruk.h"

#include <QApplication>
#include <QPrintPreviewDialog>
#include <QPrintPreviewWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QTimer>

using namespace kalvestra;
using namespace kalvestra::store;
using kalvestra::reports::Document;
using kalvestra::reports::Line;
using kalvestra::test::ScriptedPrompter;
using kalvestra::ui::mform;
using kalvestra::ui::mformModel;
using kalvestra::ui::nawig;
using kalvestra::ui::wydruk;

namespace {

// A window that notes what its controls were shown and whether drawing was stopped meanwhile.
class RecordingForm : public mform
{
public:
    using mform::mform;
    // One entry per refresh, the kod current at that moment, so a refresh without a move shows as
    // a repeated text.
    QStringList shown;
    // Stays true once a single refresh ran with updates enabled; a later refresh cannot clear it.
    bool drawnWhileRefreshing = false;

protected:
    void refreshControls() override
    {
        drawnWhileRefreshing = drawnWhileRefreshing || updatesEnabled();
        shown << (table() ? table()->current().text(u"kod") : QString());
    }
};

} // namespace

// The base window's defaults, the navigation container and the print dialog of a listing.
class TstWydruk : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Qt Test calls initTestCase() once, and init() and cleanup() around each test below. Other
    // private slots run as tests, which is why helpers are declared outside this section.
    void initTestCase();
    void init();
    void cleanup();
    void baseWindowIsCentredWithTheProgramsCaption();
    void refreshformRefreshesWithDrawingStopped();
    void containerMovesAndDisablesItsButtons();
    void containerMovesInTheTableItNames();
    void dialogOffersScreenAndPrinter();
    void emptyTableShowsOnlyTheNotice();
    void screenShowsTheLayoutInThePreview();
    void printerThatIsNotReadyIsReported();

private:
    std::unique_ptr<mformModel> open(const QString &table);

    std::unique_ptr<TestDatabase> m_test;
    std::unique_ptr<ScriptedPrompter> m_prompter;
};

// A skip raised here skips the tests of the class as a whole, so init() can count on a database.
void TstWydruk::initTestCase()
{
    if (const QString reason = TestDatabase::unavailableReason(); !reason.isEmpty())
        QSKIP(qPrintable(reason));
}

void TstWydruk::init()
{
    m_test = std::make_unique<TestDatabase>();
    m_prompter = std::make_unique<ScriptedPrompter>();
    Transaction t(m_test->db());
    createAllTables(m_test->db());
    t.commit();
    Table kategori(m_test->db(), u"kategori");
    // Three rows are the fewest that give a first, a middle and a last record, which the button
    // states are checked on.
    for (const char *kod : {"01", "02", "03"}) {
        Record row(kategori.def());
        row.set(u"kod", QString::fromLatin1(kod)).set(u"opis", QStringLiteral("Kategoria ") + QString::fromLatin1(kod));
        kategori.insert(row);
    }
}

void TstWydruk::cleanup()
{
    m_prompter.reset();
    m_test.reset();
}

// The caller owns the model. Sorting by the first field fixes what first and last mean: in
// kategori the tests count on 01, 02, 03.
std::unique_ptr<mformModel> TstWydruk::open(const QString &table)
{
    return std::make_unique<mformModel>(m_test->db(), schema::table(table), *m_prompter,
                                        Query().order({schema::table(table).fields.first().name}));
}

void TstWydruk::baseWindowIsCentredWithTheProgramsCaption()
{
    QWidget main;
    // With no window frame the centre of main is (499, 349), as QRect spans 100 to 899 and 50 to
    // 649. A form of 200 by 100 then has to cover 400 to 599 and 300 to 399.
    main.setGeometry(100, 50, 800, 600);
    main.show();
    mform form(&main);
    QCOMPARE(form.windowTitle(), QStringLiteral("KALVESTRA"));
    QVERIFY(form.lallownew());
    QVERIFY(form.lallowedits());
    QCOMPARE(form.ctoolbar(), QStringLiteral("przesuw"));
    // Resizing keeps the top left corner, so a resize after the window was placed would move its
    // centre away.
    form.resize(200, 100);
    form.show();
    QCOMPARE(form.frameGeometry().center(), main.frameGeometry().center());
}

void TstWydruk::refreshformRefreshesWithDrawingStopped()
{
    auto table = open(QStringLiteral("kategori"));
    RecordingForm form;
    form.setTable(table.get());
    QCOMPARE(form.next(), kalvestra::ui::Navigation::Moved);
    // The single entry shows that binding the table did not refresh the controls; the move from 01
    // to 02 did.
    QCOMPARE(form.shown, QStringList{QStringLiteral("02")});
    QVERIFY(!form.drawnWhileRefreshing);
    // Drawing has to be on again afterwards, or the window would stop repainting.
    QVERIFY(form.updatesEnabled());
}

void TstWydruk::containerMovesAndDisablesItsButtons()
{
    auto table = open(QStringLiteral("kategori"));
    RecordingForm form;
    form.setTable(table.get());
    auto *buttons = new nawig(&form);
    form.show();
    // One digit per button in the order first, previous, next, last, close. On the last record
    // "11001" means that both ways forward are off.
    const auto states = [buttons] {
        QString s;
        for (QPushButton *b : {buttons->cmdp(), buttons->cmdpop(), buttons->cmdn(), buttons->cmdo(), buttons->cmdz()})
            s += b->isEnabled() ? u'1' : u'0';
        return s;
    };
    QCOMPARE(buttons->cmdp()->text(), QStringLiteral("|<"));
    QCOMPARE(buttons->cmdpop()->text(), QStringLiteral("<"));
    QCOMPARE(buttons->cmdn()->text(), QStringLiteral(">"));
    QCOMPARE(buttons->cmdo()->text(), QStringLiteral(">|"));
    QCOMPARE(buttons->cmdz()->text(), QStringLiteral("Zakończ"));

    QTest::mouseClick(buttons->cmdo(), Qt::LeftButton);
    QCOMPARE(table->current().text(u"kod"), QStringLiteral("03"));
    QCOMPARE(states(), QStringLiteral("11001"));
    QTest::mouseClick(buttons->cmdpop(), Qt::LeftButton);
    QCOMPARE(table->current().text(u"kod"), QStringLiteral("02"));
    QCOMPARE(states(), QStringLiteral("11111"));
    QTest::mouseClick(buttons->cmdp(), Qt::LeftButton);
    QCOMPARE(table->current().text(u"kod"), QStringLiteral("01"));
    QCOMPARE(states(), QStringLiteral("00111"));
    // Qt ignores clicks on a disabled button, so it is enabled by hand to try a step back from the
    // first record. The record stays 01 and the button goes off again.
    buttons->cmdpop()->setEnabled(true);
    QTest::mouseClick(buttons->cmdpop(), Qt::LeftButton);
    QCOMPARE(table->current().text(u"kod"), QStringLiteral("01"));
    QCOMPARE(states(), QStringLiteral("00111"));
    QTest::mouseClick(buttons->cmdn(), Qt::LeftButton);
    QTest::mouseClick(buttons->cmdn(), Qt::LeftButton);
    // Two steps from 01 end on 03, yet the forward buttons are still enabled. They go off with the
    // next click, which finds no further record.
    QCOMPARE(states(), QStringLiteral("11111"));
    QTest::mouseClick(buttons->cmdn(), Qt::LeftButton);
    QCOMPARE(table->current().text(u"kod"), QStringLiteral("03"));
    QCOMPARE(states(), QStringLiteral("11001"));
    // Seven moving clicks, seven refreshes: the repeated 01 and 03 come from the two steps that
    // had nowhere to go.
    QCOMPARE(form.shown, (QStringList{"03", "02", "01", "01", "02", "03", "03"}));
    QTest::mouseClick(buttons->cmdz(), Qt::LeftButton);
    QVERIFY(!form.isVisible());
}

void TstWydruk::containerMovesInTheTableItNames()
{
    auto categories = open(QStringLiteral("kategori"));
    auto goods = open(QStringLiteral("towary"));
    RecordingForm form;
    form.setTable(goods.get());
    // Both tables get bound to the form, and the container is tied to kategori by name. goods is
    // then made current again, so the click has to switch the form back to categories before
    // moving there.
    form.setTable(categories.get());
    auto *buttons = new nawig(&form);
    buttons->setTabzr(QStringLiteral("kategori"));
    form.setTable(goods.get());
    QTest::mouseClick(buttons->cmdo(), Qt::LeftButton);
    QCOMPARE(form.table(), categories.get());
    QCOMPARE(categories->current().text(u"kod"), QStringLiteral("03"));
}

void TstWydruk::dialogOffersScreenAndPrinter()
{
    auto table = open(QStringLiteral("kategori"));
    wydruk dialog(*table, [] { return Document(); });
    QCOMPARE(dialog.windowTitle(), QStringLiteral("Zestawienie"));
    auto *screen = dialog.findChild<QRadioButton *>(QStringLiteral("ekran"));
    auto *printer = dialog.findChild<QRadioButton *>(QStringLiteral("drukarka"));
    QVERIFY(screen && printer);
    QCOMPARE(screen->text(), QStringLiteral("Ekran"));
    QCOMPARE(printer->text(), QStringLiteral("Drukarka"));
    QVERIFY(screen->isChecked());
    QCOMPARE(dialog.findChild<QPushButton *>(QStringLiteral("cmdWydruk"))->text(), QStringLiteral("Wydruk"));
    auto *close = dialog.findChild<QPushButton *>(QStringLiteral("cmdZakoncz"));
    QCOMPARE(close->text(), QStringLiteral("Zakończ"));
    // Shown first, so that being invisible afterwards proves the button closed it.
    dialog.show();
    QTest::mouseClick(close, Qt::LeftButton);
    QVERIFY(!dialog.isVisible());
}

void TstWydruk::emptyTableShowsOnlyTheNotice()
{
    // The empty query marks the three rows as deleted. They stay stored, so the dialog has to
    // treat a table with nothing but deleted rows as empty.
    Table(m_test->db(), u"kategori").markDeleted({});
    auto table = open(QStringLiteral("kategori"));
    bool built = false;
    wydruk dialog(*table, [&built] {
        built = true;
        return Document();
    });
    dialog.show();
    bool dialogOpened = false;
    // A modal window would hold the click until somebody closed it. The timer closes one within
    // about 10 ms and notes it, so a wrongly opened window fails the test instead of hanging it.
    QTimer watch;
    connect(&watch, &QTimer::timeout, &watch, [&dialogOpened] {
        if (QWidget *modal = QApplication::activeModalWidget()) {
            dialogOpened = true;
            modal->close();
        }
    });
    watch.start(10);
    m_prompter->expectNotice(QStringLiteral("Brak danych do wydruku"), 2000);
    QTest::mouseClick(dialog.findChild<QPushButton *>(QStringLiteral("cmdWydruk")), Qt::LeftButton);
    QVERIFY(m_prompter->done());
    QVERIFY(!built);
    QVERIFY(!dialogOpened);
}

void TstWydruk::screenShowsTheLayoutInThePreview()
{
    auto table = open(QStringLiteral("kategori"));
    // One page per listed row, so that the preview's page count shows the rows reached it.
    wydruk dialog(*table, [this] {
        QList<kalvestra::reports::Page> pages;
        for (const Record &row : Table(m_test->db(), u"kategori").select())
            pages.append({Line{row.text(u"kod") + u' ' + row.text(u"opis")}});
        return Document(pages);
    });
    dialog.show();
    QString previewTitle;
    int previewPages = 0;
    // The click further down does not return while the preview is open, so the inspection is
    // queued first and runs inside the preview's own event loop. It waits for the pages to be laid
    // out, copies title and count, and closes the preview to let the click return.
    QTimer::singleShot(0, this, [&previewTitle, &previewPages] {
        QTRY_VERIFY(qobject_cast<QPrintPreviewDialog *>(QApplication::activeModalWidget()));
        QWidget *preview = QApplication::activeModalWidget();
        previewTitle = preview->windowTitle();
        auto *pages = preview->findChild<QPrintPreviewWidget *>();
        QTRY_VERIFY(pages && pages->pageCount() > 0);
        previewPages = pages->pageCount();
        preview->close();
    });
    QTest::mouseClick(dialog.findChild<QPushButton *>(QStringLiteral("cmdWydruk")), Qt::LeftButton);
    QCOMPARE(previewTitle, QStringLiteral("Zestawienie"));
    // Three rows in kategori, one page per row.
    QCOMPARE(previewPages, 3);
}

void TstWydruk::printerThatIsNotReadyIsReported()
{
    // The message can be provoked only where no printer is ready, so elsewhere the test is
    // skipped.
    if (wydruk::printerReady())
        QSKIP("a printer is installed on this system");
    auto table = open(QStringLiteral("kategori"));
    wydruk dialog(*table, [] { return Document(); });
    dialog.show();
    QTest::mouseClick(dialog.findChild<QRadioButton *>(QStringLiteral("drukarka")), Qt::LeftButton);
    m_prompter->expect(Message{QStringLiteral("Drukarka nie jest gotowa do pracy"), QStringLiteral("Stan drukarki"),
                               Buttons::Ok, Icon::Exclamation, 0});
    QTest::mouseClick(dialog.findChild<QPushButton *>(QStringLiteral("cmdWydruk")), Qt::LeftButton);
    QVERIFY(m_prompter->done());
}

// The widgets need a QApplication, which this macro creates. The moc output is included below
// because the Q_OBJECT class is defined in a source file.
QTEST_MAIN(TstWydruk)
#include "tst_wydruk.moc"
