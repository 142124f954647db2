/*
 * Drives the navigation toolbar with a real main window, form and table model, and checks which
 * buttons are enabled, what they do, and how the toolbar's place travels to and from the INI file.
 * Before a test, init() builds a database with the rows 01, 02 and 03, a temporary folder for the
 * INI file and the windows on top; cleanup() takes them down so that users go before what they
 * use. The button tests read the enabled states as one string from moveStates(). The position
 * tests write the file with writeIni() before the toolbar reads or saves it.
 */
#include "core/context.h"
#include "store/schemasql.h"
#include "store/table.h"
#include "store/testdatabase.h"
#include "support/scriptedprompter.h"
#include "ui/base/mform.h"
#include "ui/base/przesuw.h"

#include <QAction>
#include <QFile>
#include <QMainWindow>
#include <QTemporaryDir>
#include <QTest>

using namespace kalvestra;
using namespace kalvestra::store;
using kalvestra::test::ScriptedPrompter;
using kalvestra::ui::mform;
using kalvestra::ui::mformModel;
using kalvestra::ui::przesuw;

namespace {

// The order fixes the meaning of the digits in moveStates(): in "0011" the first two, cmdFirst and
// cmdPrior, are disabled.
const QStringList moveButtons{QStringLiteral("cmdFirst"), QStringLiteral("cmdPrior"), QStringLiteral("cmdNext"),
                              QStringLiteral("cmdLast")};

// A section that has nothing to do with the toolbar. It stands in front of [WindowPositions] to
// show that the entry is found behind other sections, stands alone where no position is stored,
// and must come through a save unchanged.
const QByteArray peleSection = "[Pele]\r\npelport=PLGDY\r\npelrok=2026\r\n";

} // namespace

// The navigation toolbar: its buttons, their enabled states at the beginning and end of the
// active window's table, the buttons' actions, and its place kept in the INI file.
class TstPrzesuw : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();
    void buttonsInOrderWithTooltipsAndSeparators();
    void refreshEnablesTheMovesByBeginningAndEnd_data();
    void refreshEnablesTheMovesByBeginningAndEnd();
    void refreshFollowsTheWindowsPermissions();
    void firstOnTheFirstRowLeavesTheToolbarUnchanged();
    void buttonsMoveTheActiveWindow();
    void newAddsARowAndCloseClosesTheWindow();
    void oktosendNeedsAWindowWithAToolbar();
    void storedPositionIsTaken_data();
    void storedPositionIsTaken();
    void unreadablePositionIsIgnored_data();
    void unreadablePositionIsIgnored();
    void initDocksAtTheTopWithoutAStoredPosition();
    void positionIsWrittenBackKeepingTheOtherSections_data();
    void positionIsWrittenBackKeepingTheOtherSections();

private:
    QString moveStates() const; // "1111": cmdFirst, cmdPrior, cmdNext, cmdLast enabled
    void writeIni(const QByteArray &bytes);

    std::unique_ptr<TestDatabase> m_test;
    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<Context> m_context;
    // The table model is built on this prompter, so it has to live until the model is gone;
    // cleanup() deletes it after the main window.
    ScriptedPrompter *m_prompter = nullptr;
    std::unique_ptr<QMainWindow> m_main;
    // Not deleted by hand: the form is made with the main window as parent and the model with the
    // form, so both go when m_main is reset. The pointers are stale from then until the next
    // init().
    mform *m_form = nullptr;
    mformModel *m_table = nullptr;
    przesuw *m_toolbar = nullptr;
};

void TstPrzesuw::initTestCase()
{
    // A skip here, and not in init(), passes over the whole class when no test database can be
    // had.
    if (const QString reason = TestDatabase::unavailableReason(); !reason.isEmpty())
        QSKIP(qPrintable(reason));
}

void TstPrzesuw::init()
{
    m_test = std::make_unique<TestDatabase>();
    Transaction t(m_test->db());
    createAllTables(m_test->db());
    t.commit();
    Table kategori(m_test->db(), u"kategori");
    // The kod values double as positions: ordered by kod, 01 is position 0 and 03 is position 2,
    // and the tests count on that.
    for (const char *kod : {"01", "02", "03"}) {
        Record row(kategori.def());
        row.set(u"kod", QString::fromLatin1(kod)).set(u"opis", QStringLiteral("Kategoria"));
        kategori.insert(row);
    }
    m_dir = std::make_unique<QTemporaryDir>();
    m_context = std::make_unique<Context>(m_dir->path());
    m_context->inifile = QStringLiteral("kalvestra_jan.ini");
    m_main = std::make_unique<QMainWindow>();
    m_main->resize(800, 600);
    m_form = new mform(m_main.get());
    m_prompter = new ScriptedPrompter;
    m_table = new mformModel(m_test->db(), kategori.def(), *m_prompter, Query().order({QStringLiteral("kod")}), m_form);
    m_form->setTable(m_table);
    // The lambda reads m_form at the time of the call, so the form has to be in place before the
    // toolbar may ask for the active window.
    m_toolbar = new przesuw(*m_main, *m_context, [this] { return m_form; });
}

void TstPrzesuw::cleanup()
{
    // The main window goes first, because the form and model under it are built on the prompter
    // and the database, and the toolbar on the context. The folder goes last and takes the INI
    // file with it.
    m_main.reset();
    delete m_prompter;
    m_prompter = nullptr;
    m_test.reset();
    m_context.reset();
    m_dir.reset();
}

QString TstPrzesuw::moveStates() const
{
    QString states;
    for (const QString &name : moveButtons)
        states += m_toolbar->button(name)->isEnabled() ? u'1' : u'0';
    return states;
}

// A failed QVERIFY marks the test as failed but returns from this helper only, so the caller runs
// on. The bytes are on disk when the function returns, since the QFile closes as it goes out of
// scope.
void TstPrzesuw::writeIni(const QByteArray &bytes)
{
    QFile file(m_context->iniFilePath());
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

void TstPrzesuw::buttonsInOrderWithTooltipsAndSeparators()
{
    QCOMPARE(m_toolbar->windowTitle(), QStringLiteral("Nawigacja"));
    // clang-format off
    const QList<std::pair<QString, QString>> expected{
        {"cmdFirst", "Pierwszy"}, {"cmdPrior", "Poprzedni"}, {"cmdNext", "Następny"}, {"cmdLast", "Ostatni"},
        {"cmdNew", "Nowy"}, {"cmdSave", "Zapisz"}, {"cmdRestore", "Przywróć"}, {"cmdClose", "Zamknij"},
    };
    // clang-format on
    const QList<QAction *> actions = m_toolbar->actions();
    // A separator stands before each button, so eight buttons make sixteen actions, with button i
    // at 2 * i + 1. The size is compared first because the loop indexes the list without checking.
    QCOMPARE(actions.size(), 2 * expected.size());
    for (qsizetype i = 0; i < expected.size(); ++i) {
        QVERIFY(actions[2 * i]->isSeparator());
        QCOMPARE(actions[2 * i + 1]->objectName(), expected[i].first);
        QCOMPARE(actions[2 * i + 1]->toolTip(), expected[i].second);
        QVERIFY(!actions[2 * i + 1]->icon().isNull());
    }
}

// The position counts from 0 in kod order, and the condition is the text handed to Refresh(). BOF
// or EOF closes its side even where the row itself would not: on the last row the end already
// disables cmdNext and cmdLast, and BOF takes the other two, which gives 0000.
void TstPrzesuw::refreshEnablesTheMovesByBeginningAndEnd_data()
{
    QTest::addColumn<int>("rows");
    QTest::addColumn<int>("position");
    QTest::addColumn<QString>("condition");
    QTest::addColumn<QString>("states");
    // clang-format off
    QTest::newRow("middle row")              << 3 << 1 << ""    << "1111";
    QTest::newRow("middle row, BOF")         << 3 << 1 << "BOF" << "0011";
    QTest::newRow("middle row, EOF")         << 3 << 1 << "EOF" << "1100";
    QTest::newRow("first row")               << 3 << 0 << ""    << "0011";
    QTest::newRow("last row")                << 3 << 2 << ""    << "1100";
    QTest::newRow("last row, BOF")           << 3 << 2 << "BOF" << "0000";
    QTest::newRow("only row")                << 1 << 0 << ""    << "0000";
    // Without rows the table counts as being at its beginning and its end at once, just as with a
    // single row.
    QTest::newRow("empty table")             << 0 << 0 << ""    << "0000";
    // clang-format on
}

void TstPrzesuw::refreshEnablesTheMovesByBeginningAndEnd()
{
    QFETCH(int, rows);
    QFETCH(int, position);
    QFETCH(QString, condition);
    QFETCH(QString, states);
    Table kategori(m_test->db(), u"kategori");
    // mid(0, rows) keeps the front of the list: 1 keeps 01, so 02 and 03 are marked deleted below,
    // and 0 keeps nothing.
    const QStringList kept = QStringList{QStringLiteral("01"), QStringLiteral("02"), QStringLiteral("03")}.mid(0, rows);
    for (const Record &row : kategori.select()) {
        if (!kept.contains(row.text(u"kod")))
            kategori.markDeleted(Query().eq(QStringLiteral("kod"), row.text(u"kod")));
    }
    // The model was made in init(), before the rows were marked, so the position is set afresh
    // from the top after the deletions.
    m_table->goTop();
    m_table->skip(position);
    m_toolbar->Refresh(condition);
    QCOMPARE(moveStates(), states);
}

// Runs Refresh() twice on the same form, and the second result builds on the first: cmdNew is
// still disabled although new rows are allowed again, while cmdClose follows setClosable() even
// without edits.
void TstPrzesuw::refreshFollowsTheWindowsPermissions()
{
    QAction *cmdNew = m_toolbar->button(QStringLiteral("cmdNew"));
    QAction *cmdSave = m_toolbar->button(QStringLiteral("cmdSave"));
    QAction *cmdRestore = m_toolbar->button(QStringLiteral("cmdRestore"));
    QAction *cmdClose = m_toolbar->button(QStringLiteral("cmdClose"));
    m_form->setLallownew(false);
    m_toolbar->Refresh();
    QVERIFY(!cmdNew->isEnabled());
    QVERIFY(cmdSave->isEnabled());
    QVERIFY(cmdRestore->isEnabled());
    QVERIFY(cmdClose->isEnabled());

    // A window without edits leaves the three buttons as they were.
    m_form->setLallownew(true);
    m_form->setLallowedits(false);
    m_form->setClosable(false);
    m_toolbar->Refresh();
    QVERIFY(!cmdNew->isEnabled());
    QVERIFY(cmdSave->isEnabled());
    QVERIFY(!cmdClose->isEnabled());
}

// The step to 02 gives cmdFirst something to do: from there it leads back to 01 and ends up
// disabled. The repeated move is then made on the form itself, as the button is no longer
// available for it.
void TstPrzesuw::firstOnTheFirstRowLeavesTheToolbarUnchanged()
{
    QAction *cmdFirst = m_toolbar->button(QStringLiteral("cmdFirst"));
    m_toolbar->button(QStringLiteral("cmdNext"))->trigger();
    QCOMPARE(moveStates(), QStringLiteral("1111"));
    cmdFirst->trigger();
    QCOMPARE(m_table->current().text(u"kod"), QStringLiteral("01"));
    QCOMPARE(moveStates(), QStringLiteral("0011"));
    QVERIFY(!cmdFirst->isEnabled());
    // The first row again: code 3, and the toolbar's refresh after it finds the same states.
    QCOMPARE(m_form->first(), kalvestra::ui::Navigation::Cancelled);
    m_toolbar->Refresh();
    QCOMPARE(moveStates(), QStringLiteral("0011"));
    QCOMPARE(m_table->current().text(u"kod"), QStringLiteral("01"));
}

// The cursor runs 01, 03, 02, 01, 02, 03. The states are compared with no Refresh() in between, so
// the button actions themselves have to bring the toolbar up to date.
void TstPrzesuw::buttonsMoveTheActiveWindow()
{
    m_toolbar->Refresh();
    m_toolbar->button(QStringLiteral("cmdLast"))->trigger();
    QCOMPARE(m_table->current().text(u"kod"), QStringLiteral("03"));
    QCOMPARE(moveStates(), QStringLiteral("1100"));
    m_toolbar->button(QStringLiteral("cmdPrior"))->trigger();
    QCOMPARE(m_table->current().text(u"kod"), QStringLiteral("02"));
    QCOMPARE(moveStates(), QStringLiteral("1111"));
    m_toolbar->button(QStringLiteral("cmdPrior"))->trigger();
    QCOMPARE(m_table->current().text(u"kod"), QStringLiteral("01"));
    QCOMPARE(moveStates(), QStringLiteral("0011"));
    m_toolbar->button(QStringLiteral("cmdNext"))->trigger();
    m_toolbar->button(QStringLiteral("cmdNext"))->trigger();
    QCOMPARE(m_table->current().text(u"kod"), QStringLiteral("03"));
    QCOMPARE(moveStates(), QStringLiteral("1100"));
}

// One row is added, filled, saved, changed and restored. The order matters, since a step starts
// from the state the one before it left.
void TstPrzesuw::newAddsARowAndCloseClosesTheWindow()
{
    m_form->show();
    m_toolbar->button(QStringLiteral("cmdNext"))->trigger();
    m_toolbar->button(QStringLiteral("cmdNew"))->trigger();
    QVERIFY(m_table->isnewandempty());
    // The states put the new row at the end of the table, although cmdNew was triggered on 02.
    QCOMPARE(moveStates(), QStringLiteral("1100"));
    m_table->setValue(u"kod", QStringLiteral("04"));
    // The notice has to be in the script before cmdSave is triggered, because the save shows it
    // during that call.
    m_prompter->expectNotice(QStringLiteral("Informacje zostały zapisane"), 0);
    m_toolbar->button(QStringLiteral("cmdSave"))->trigger();
    QCOMPARE(Table(m_test->db(), u"kategori").count(), 4);
    m_table->setValue(u"opis", QStringLiteral("Porzucony"));
    m_toolbar->button(QStringLiteral("cmdRestore"))->trigger();
    // The row was saved without an opis, so restoring brings back an empty text and not the
    // "Kategoria" of the other rows.
    QCOMPARE(m_table->value(u"opis").toString(), QString());
    m_toolbar->button(QStringLiteral("cmdClose"))->trigger();
    QVERIFY(!m_form->isVisible());
}

void TstPrzesuw::oktosendNeedsAWindowWithAToolbar()
{
    QVERIFY(m_toolbar->oktosend());
    // Clearing the form's ctoolbar is enough for a no, although the window itself is still there.
    m_form->setCtoolbar({});
    QVERIFY(!m_toolbar->oktosend());
    // The function may return null when no window is active, and that has to give a no as well.
    przesuw without(*m_main, *m_context, [] { return nullptr; });
    QVERIFY(!without.oktosend());
}

// A pair is stored as top,left while QPoint takes x first, so "120,300" is expected at QPoint(300,
// 120). A lone number names an edge: 0 top, 1 left, 3 bottom. For the docked rows topLeft is only
// a filler that the test does not compare.
void TstPrzesuw::storedPositionIsTaken_data()
{
    QTest::addColumn<QByteArray>("stored");
    QTest::addColumn<int>("dock");
    QTest::addColumn<QPoint>("topLeft");
    // clang-format off
    QTest::newRow("floating")          << QByteArray("120,300")    << przesuw::Floating   << QPoint(300, 120);
    QTest::newRow("floating, blanks")  << QByteArray(" 40 , 75 ")  << przesuw::Floating   << QPoint(75, 40);
    // Four digits, the comma and five digits make exactly ten characters, the longest value that
    // is still read whole.
    QTest::newRow("ten characters")    << QByteArray("1234,56789") << przesuw::Floating   << QPoint(56789, 1234);
    QTest::newRow("top")               << QByteArray("0")          << przesuw::DockTop    << QPoint();
    QTest::newRow("left")              << QByteArray("1")          << przesuw::DockLeft   << QPoint();
    QTest::newRow("bottom")            << QByteArray("3")          << przesuw::DockBottom << QPoint();
    // clang-format on
}

void TstPrzesuw::storedPositionIsTaken()
{
    QFETCH(QByteArray, stored);
    QFETCH(int, dock);
    QFETCH(QPoint, topLeft);
    // Starts at the right edge, which no row expects, so a stored value that was not taken shows
    // up as a failure.
    m_toolbar->dock(przesuw::DockRight);
    writeIni(peleSection + "\r\n[WindowPositions]\r\nNawigacja=" + stored + "\r\n");
    QVERIFY(m_toolbar->restorewindowpos());
    QCOMPARE(m_toolbar->dockPosition(), dock);
    QCOMPARE(m_toolbar->isFloating(), dock == przesuw::Floating);
    if (dock == przesuw::Floating)
        QCOMPARE(m_toolbar->pos(), topLeft);
}

void TstPrzesuw::unreadablePositionIsIgnored_data()
{
    QTest::addColumn<QByteArray>("stored");
    // clang-format off
    QTest::newRow("letters")             << QByteArray("abc");
    QTest::newRow("half a pair")         << QByteArray("120,");
    QTest::newRow("unknown edge")        << QByteArray("7");
    // Only "0123456789" is read: no comma, and no edge of that number.
    QTest::newRow("beyond ten")          << QByteArray("0123456789,5");
    // clang-format on
}

// The entry exists, so restorewindowpos() reports true although nothing moves. Init() must then
// not fall back to the top edge, as it does when there is no entry, and the toolbar stays at the
// bottom. The file has bare line feeds here, where the other position tests write CR LF.
void TstPrzesuw::unreadablePositionIsIgnored()
{
    QFETCH(QByteArray, stored);
    m_toolbar->dock(przesuw::DockBottom);
    writeIni("[WindowPositions]\nNawigacja=" + stored + "\n");
    QVERIFY(m_toolbar->restorewindowpos());
    QCOMPARE(m_toolbar->dockPosition(), przesuw::DockBottom);
    m_toolbar->Init();
    QCOMPARE(m_toolbar->dockPosition(), przesuw::DockBottom);
}

void TstPrzesuw::initDocksAtTheTopWithoutAStoredPosition()
{
    // Floating at the start makes both steps visible: restorewindowpos() finds no entry, returns
    // false and leaves the toolbar where it is, and Init() is what docks it.
    m_toolbar->floatAt(10, 20);
    writeIni(peleSection);
    QVERIFY(!m_toolbar->restorewindowpos());
    QVERIFY(m_toolbar->isFloating());
    m_toolbar->Init();
    QVERIFY(!m_toolbar->isFloating());
    QCOMPARE(m_toolbar->dockPosition(), przesuw::DockTop);
    QCOMPARE(m_main->toolBarArea(m_toolbar), Qt::TopToolBarArea);
}

void TstPrzesuw::positionIsWrittenBackKeepingTheOtherSections_data()
{
    QTest::addColumn<QString>("place");
    QTest::addColumn<QByteArray>("written");
    // clang-format off
    QTest::newRow("floating") << "floating" << QByteArray("Nawigacja=120,300");
    QTest::newRow("top")      << "top"      << QByteArray("Nawigacja=0");
    QTest::newRow("left")     << "left"     << QByteArray("Nawigacja=1");
    // clang-format on
}

void TstPrzesuw::positionIsWrittenBackKeepingTheOtherSections()
{
    QFETCH(QString, place);
    QFETCH(QByteArray, written);
    // The stored 3 is a value no row writes, so the old line has to be replaced where it stands. A
    // second line or a leftover would break the comparison at the end.
    writeIni(peleSection + "pelmies=03\r\n\r\n[WindowPositions]\r\nNawigacja=3\r\n");
    if (place == u"floating")
        m_toolbar->floatAt(120, 300);
    else
        m_toolbar->dock(place == u"top" ? przesuw::DockTop : przesuw::DockLeft);
    // Destroy() both saves the position and hides the toolbar, so the file is read only after it.
    m_toolbar->Destroy();
    QVERIFY(!m_toolbar->isVisible());
    QFile file(m_context->iniFilePath());
    // Opened without text mode, so the CR LF ends and the blank line between the sections are
    // compared byte for byte.
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(file.readAll(), peleSection + "pelmies=03\r\n\r\n[WindowPositions]\r\n" + written + "\r\n");
}

QTEST_MAIN(TstPrzesuw)
#include "tst_przesuw.moc"
