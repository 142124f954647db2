/*
 * Checks how the cargo rows of page 3 are added, deleted, restored and edited in place, by driving
 * the editor's form model without a window. A fixture fills the lookups, builds an editor either
 * for a new report or over one stored in the test database, and then types entries and presses
 * buttons. Each test queues the messages it expects, with their answers, before the action, and
 * asks the prompter afterwards whether it is done. The outcome is read from the work table, the
 * running sums, the totals label and the marked fields. A deleted row stays in the work table, so
 * its size and its live rows are checked separately.
 */
#include "editorsession.h"
#include "fakereportlookups.h"
#include "store/reportrepository.h"
#include "store/schemasql.h"
#include "testsession.h"
#include "ui/nowy_forma/editornames.h"
#include "ui/nowy_forma/nowy_formamodel.h"

#include <QTest>

using namespace kalvestra;
using namespace kalvestra::ui::editor;
using kalvestra::ui::nowy_formaModel;

namespace {

// The first two characters of a port id are the country and the first five the port code; enter()
// cuts both out, so DEHAM0001 gives DE and DEHAM.
const QString Hamburg = QStringLiteral("DEHAM0001");
const QString Bremen = QStringLiteral("DEBRE0001");

// A cargo row as the grid holds it: port, country, port id, goods, goods code, weight, group,
// units in total, empty, loaded, port code.
QString shown(const store::Record &row)
{
    // Numbers go in unpadded and a zero is written as 0. A row without a port code therefore ends
    // in a bare "|", which is how the rows of a stored report look in the expectations.
    return QStringList{row.text(u"port"),
                       row.text(u"kraj"),
                       row.text(u"port_id"),
                       row.text(u"towar"),
                       row.text(u"kod_tow"),
                       QString::number(row.integer(u"waga_tow")),
                       row.text(u"kod_lad"),
                       QString::number(row.integer(u"licz_o")),
                       QString::number(row.integer(u"licz_p")),
                       QString::number(row.integer(u"licz_w")),
                       row.text(u"kod_portu")}
        .join(u'|');
}

// Rows marked as deleted are left out here although size() still counts them. After a replaced
// entry this list has one row while the table holds two.
QStringList liveRows(const store::WorkTable &rows)
{
    QStringList shownRows;
    for (const store::Record &row : rows.live())
        shownRows << shown(row);
    return shownRows;
}

Message warning(const QString &text)
{
    return dorventa(text, Buttons::Ok, Icon::Exclamation);
}

Message question(const QString &text)
{
    return Message{text, Dorventa, Buttons::YesNo, Icon::Question, 0};
}

// The two spaces at the end belong to the expected text, like the "\r" line breaks in the messages
// below.
const QString Incomplete = QStringLiteral("Proszę uzupełnić informacje  ");
const QString Duplicate = QStringLiteral("Dane dla tego zestawu (port+towar+grupa ładunkowa) już istnieją. \r"
                                         "Czy chcesz je zmienić ?");
const QString AboveDeadweight = QStringLiteral("Łączna waga brutto towarów w tonach powinna być mniejsza \r"
                                               "lub równa nośności (DWT) statku w tonach.\rCzy chcesz poprawić ?");
const QString RestoreQuestion
    = QStringLiteral("Ta pozycja jest już zaznaczona do usunięcia\rCzy chcesz ją przywrócić ?");

// The caller passes the percentage already padded to three characters, such as " 10" or "100",
// because the padding is part of the expected text.
QString excessOf(const QString &percent)
{
    return QStringLiteral("Łączna waga brutto towarów w tonach przekracza nośność statku w tonach o ") + percent
        + QStringLiteral("% \rNależy skorygować nośność statku lub wagę towaru.");
}

// What the user entered on page 3 before "Dopisz".
struct Entry
{
    // The defaults make a valid port, goods and group, so a test names just the fields it is
    // about. The loaded units are left at 0 in the tests, which lets them show that the Add works
    // the number out itself.
    QString port = Hamburg;
    QString goods = QStringLiteral("111");
    QString group = QStringLiteral("11");
    qint64 weight = 0;
    qint64 total = 0;
    qint64 empty = 0;
    qint64 loaded = 0;
};

// A stored cargo row: port id, goods, group, weight, total, empty, loaded.
struct StoredCargo
{
    QString port;
    QString goods;
    QString group;
    // The rows are written as plain brace lists, so the order matters: 60, 5, 2, 3 means weight 60
    // and 5 units, of which 2 are empty and 3 loaded. Swapping two of these fields would still
    // compile.
    qint64 weight, total, empty, loaded;
};

// The editor over a database of PLGDY and dictionaries of two German ports, a few goods and
// groups, ship types with their categories. The groups' limits are generous unless a test sets
// its own; the ship of new mode carries every group and has room for any cargo.
class Fixture : public EditorSession
{
public:
    // The lookups are complete before an editor exists. A test that needs other limits or goods
    // rules changes them after constructing the fixture and before calling newEditor() or
    // updateEditor().
    Fixture()
    {
        lookups.portCountriesPl = {{QStringLiteral("DE"), {QStringLiteral("Niemcy"), QStringLiteral("DE")}}};
        lookups.portCountriesEn = {{QStringLiteral("DE"), {QStringLiteral("Germany"), QStringLiteral("DE")}}};
        lookups.portList = {{Bremen, {QStringLiteral("Brema"), Bremen, QStringLiteral("DEBRE")}},
                            {Hamburg, {QStringLiteral("Hamburg"), Hamburg, QStringLiteral("DEHAM")}}};
        lookups.portsById.insert(
            Hamburg,
            {QStringLiteral("Hamburg"), QStringLiteral("DEHAM"), QStringLiteral("Niemcy"), QStringLiteral("Germany")});
        lookups.portsById.insert(
            Bremen,
            {QStringLiteral("Brema"), QStringLiteral("DEBRE"), QStringLiteral("Niemcy"), QStringLiteral("Germany")});
        // Each code is entered twice below, once as a choice of the goods list and once in the map
        // from code to name. A test that adds goods has to keep the two in step.
        const QList<std::pair<QString, QString>> goods{
            {QStringLiteral("016"), QStringLiteral("Ryby")},
            {QStringLiteral("050"), QStringLiteral("Węgiel")},
            {QStringLiteral("111"), QStringLiteral("Maszyny rolnicze")},
            {QStringLiteral("161"), QStringLiteral("Kontenery puste")},
        };
        for (const auto &[code, name] : goods) {
            lookups.goodsRows << fieldflow::Choice{code, {name, code}};
            lookups.goods.insert(code, name);
        }
        // Group 53 is absent from this list; incompleteEntry() adds it to the choices for itself,
        // without any rule.
        for (const char *group : {"11", "21", "32", "52", "54", "59"}) {
            const QString code = QString::fromLatin1(group);
            lookups.groupRows << fieldflow::Choice{code, {code, QStringLiteral("Grupa ") + code}};
            lookups.groupRules.insert(code, {QStringLiteral("ALL"), QString(), 99999, 99999, true});
        }
        // Type 77 is left out on purpose of this dictionary's users: shipTypeAndGroup() takes it
        // as the type that cannot be found. XX is listed here but gets no categories below.
        lookups.types = {{QStringLiteral("10"), {QStringLiteral("Drobnicowiec"), QStringLiteral("10"), QString()}},
                         {QStringLiteral("20"), {QStringLiteral("Masowiec"), QStringLiteral("20"), QString()}},
                         {QStringLiteral("35"), {QStringLiteral("Pasażerski"), QStringLiteral("35"), QString()}},
                         {QStringLiteral("43"), {QStringLiteral("Holownik"), QStringLiteral("43"), QString()}},
                         {QStringLiteral("XX"), {QStringLiteral("Inny"), QStringLiteral("XX"), QString()}}};
        // Types 20 and 35 carry only groups "1.".
        for (const char *type : {"10", "43"})
            lookups.categories.insert(QString::fromLatin1(type), QStringLiteral("12356"));
        // Each character stands for the first digit of a group code. Group 32 needs a "3", which
        // "12356" has and "1" lacks, so types 20 and 35 raise a question for it in new mode while
        // type 10 does not.
        for (const char *type : {"20", "35"})
            lookups.categories.insert(QString::fromLatin1(type), QStringLiteral("1"));
    }

    // New mode with page 1 entered (an arrival of `calls` calls with cargo of a ship of the type
    // and deadweight) and page 3 reached through option 3 of page 2.
    nowy_formaModel &newEditor(const QString &type = QStringLiteral("10"), qint64 deadweight = 100000, int calls = 1)
    {
        // Assigning a second editor destroys the first, so references taken earlier from form(),
        // state() or the return value must not be used after another call.
        m_editor = std::make_unique<nowy_formaModel>(session.session, Mode::New, lookups);
        m_editor->open();
        fieldflow::FormModel &f = form();
        f.setValue(Nr_kodowy, QStringLiteral("9074729"));
        f.setValue(Nazwa_statku, QStringLiteral("NORD"));
        f.setValue(Kod_bandery, QStringLiteral("PL"));
        f.setValue(Typ_kod, type);
        f.setValue(Nosnosc, QString::number(deadweight));
        f.setValue(kier, 1);
        f.setValue(ruch3, true);
        // The number of calls is the divisor of the deadweight check: a cargo of 2200 over 2 calls
        // is compared as 1100.
        f.setValue(l_lad, QString::number(calls));
        f.setValue(wprowadza, 3);
        // Page 3 is enabled by hand and entered() is called directly, so a test starts there
        // without paging through the form.
        f.setPageEnabled(Strona3, true);
        m_editor->page3().entered();
        return *m_editor;
    }

    // A stored report of PLGDY with its cargo rows, opened in an update mode.
    nowy_formaModel &updateEditor(Mode mode, const QList<StoredCargo> &cargo,
                                  const QString &type = QStringLiteral("10"))
    {
        store::Report report;
        // The stored report is an arrival with one call with cargo, which lets page 3 accept rows.
        // storedReportWithoutCallWithCargo() takes that call away again. With a deadweight of
        // 100000, a cargo of 200000 is 100 % too heavy.
        report.statki.set(u"kod_portu", QStringLiteral("PLGDY"))
            .set(u"rok", QStringLiteral("2026"))
            .set(u"mc", QStringLiteral("12"))
            .set(u"nr_statku", QStringLiteral("1234567"))
            .set(u"nazwa_stat", QStringLiteral("DAR POMORZA"))
            .set(u"kod_ban4", QStringLiteral("PL"))
            .set(u"typ_statku", type)
            .set(u"nosnosc", 100000)
            .set(u"kod_ban2", QStringLiteral("PL"))
            .set(u"kierunek", QStringLiteral("1"))
            .set(u"lad_lad", true)
            .set(u"liczba_lad", 1)
            .set(u"data_r", QDate(2026, 12, 3));
        for (const StoredCargo &row : cargo) {
            // The stored table names its fields differently from the work table: l_jed_o,
            // l_jed_pus and l_jed_wyp are read back as licz_o, licz_p and licz_w. Neither the
            // port's name nor its port code is set here.
            store::Record stored(store::schema::table(u"przewozy"));
            stored.set(u"id_kod_por", row.port)
                .set(u"kod_tow", row.goods)
                .set(u"kod_lad", row.group)
                .set(u"waga_tow", row.weight)
                .set(u"l_jed_o", row.total)
                .set(u"l_jed_pus", row.empty)
                .set(u"l_jed_wyp", row.loaded);
            report.przewozy << stored;
        }
        // The value append() returns has to be in the context before the model opens, because the
        // constructor is given just the session, the mode and the lookups and no report.
        session.context.pel_nrform = store::ReportRepository(session.db()).append(report, QStringLiteral("2026"));
        m_editor = std::make_unique<nowy_formaModel>(session.session, mode, lookups);
        // Unlike newEditor(), this neither enables page 3 nor calls entered(); the tests go
        // straight to its fields and buttons after open().
        m_editor->open();
        return *m_editor;
    }

    // Valid only after newEditor() or updateEditor(), since there is no editor before that; the
    // same holds for state().
    fieldflow::FormModel &form() { return m_editor->form(); }
    EditorState &state() { return m_editor->state(); }
    // The entry typed into page 3, as its lists and fields leave it.
    void enter(const Entry &e)
    {
        // Both the lists and the code fields beside them are set, because the Add reads the codes
        // as well. Every field is written, zeros included, so nothing of an earlier entry is left
        // over.
        fieldflow::FormModel &f = form();
        f.setValue(kraj3, e.port.left(2));
        f.setValue(Port3, e.port);
        f.setValue(port_id3, e.port);
        f.setValue(kod_portu3, e.port.left(5));
        f.setValue(Towar, e.goods);
        f.setValue(kod_tow, e.goods);
        f.setValue(kod_lad, e.group);
        f.setValue(waga_tow, QString::number(e.weight));
        f.setValue(liczba_o, QString::number(e.total));
        f.setValue(liczba_p, QString::number(e.empty));
        f.setValue(liczba_w, QString::number(e.loaded));
    }

    // "Dopisz" pressed from the keyboard: the focus on the button, then the key.
    void add()
    {
        // When the button cannot take the focus, QVERIFY records the failure and returns from this
        // helper, so the click is skipped while the calling test continues with its own checks.
        QVERIFY(form().focus(Dopisz3));
        form().click(Dopisz3);
    }

    void add(const Entry &e)
    {
        // Use this overload for a fresh entry. It overwrites all fields of page 3, so a test that
        // has changed single fields by hand calls add() without an argument.
        enter(e);
        add();
    }

    // The Delete button or "Edycja wiersza" on the grid's row of a record.
    void onRow(int record, const QString &button)
    {
        // The record is a zero-based index into the work table, deleted rows included, and rowOf()
        // turns it into the grid's row. The row has to be current before the click, as the buttons
        // are not told which record is meant.
        state().pom_przewozy.setCurrent(state().pom_przewozy.rowOf(record));
        QVERIFY(form().focus(button));
        form().click(button);
    }

    QStringList marks()
    {
        // Sorting makes the comparison independent of the order in which the labels were marked.
        // Expected lists must be in sorted order too, and the comparison is case sensitive, so a
        // capital comes before small letters, as in Towar before kod_lad.
        QStringList names = form().marks();
        names.sort();
        return names;
    }

private:
    // As a member of the derived class it is destroyed before the session and lookups inherited
    // from EditorSession, with which the model was built.
    std::unique_ptr<nowy_formaModel> m_editor;
};

} // namespace

// "Dopisz", delete and restore, and "Edycja wiersza" of page 3 over the editor's frame.
class tst_page3rows : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Skipping here skips every test of the class, so a machine without the test database reports
    // a skip with its reason and not a series of failures.
    void initTestCase()
    {
        if (const QString why = TestDatabase::unavailableReason(); !why.isEmpty())
            QSKIP(qPrintable(why));
    }

    void addedRowClearsTheEntry()
    {
        Fixture f;
        f.newEditor();
        // No loaded units are typed: the 7 expected below come from 10 in total less 3 empty.
        f.add({.group = QStringLiteral("32"), .weight = 150, .total = 10, .empty = 3});
        QVERIFY(f.session.prompter.done());
        // Loaded units are the units in total less the empty ones.
        QCOMPARE(liveRows(f.state().pom_przewozy),
                 QStringList{QStringLiteral("Hamburg|Niemcy|DEHAM0001|Maszyny rolnicze|111|150|32|10|3|7|DEHAM")});
        // The last four numbers are weight, units in total, empty and loaded. The first two stay 0
        // in all the tests here.
        QCOMPARE(f.state().sums, (Sums{0, 0, 150, 10, 3, 7}));
        // After the dash the four numbers are right-aligned in 8, 8, 6 and 6 characters, so the
        // spaces in the expected captions are significant.
        QCOMPARE(f.form().caption(lbl_razem), QStringLiteral("Razem -     150      10     3     7"));
        // The port and country stay for the next goods; the rest is entered anew.
        QCOMPARE(f.form().text(Port3), Hamburg);
        QCOMPARE(f.form().text(kraj3), QStringLiteral("DE"));
        // Cleared lists and codes are empty, whereas the number fields go back to "0"; the two
        // loops check the two kinds apart.
        for (const QString &field : {Towar, kod_tow, kod_lad})
            QVERIFY2(f.form().text(field).isEmpty(), qPrintable(field));
        for (const QString &field : {waga_tow, liczba_o, liczba_p, liczba_w})
            QCOMPARE(f.form().text(field), QStringLiteral("0"));
        // The focus moves from the button to the grid after a successful Add. After an incomplete
        // entry it stays on the button, as incompleteEntry() checks.
        QCOMPARE(f.form().current(), grid_przewozy);
    }

    void incompleteEntry_data()
    {
        QTest::addColumn<QString>("port");
        QTest::addColumn<QString>("goods");
        QTest::addColumn<QString>("group");
        QTest::addColumn<qint64>("weight");
        QTest::addColumn<qint64>("total");
        QTest::addColumn<qint64>("empty");
        // One missing part is reported at a time, in the order port, goods, group, numbers. The
        // first row lacks everything and yet marks just the port.
        QTest::addColumn<QStringList>("marked");
        const QString g32 = QStringLiteral("32");
        const QString goods = QStringLiteral("111");
        // clang-format off
        QTest::newRow("no port") << QString() << QString() << QString() << qint64(0) << qint64(0) << qint64(0)
                                 << QStringList{Port3};
        // The group is missing as well, but the check stops at the goods.
        QTest::newRow("no goods") << Hamburg << QString() << QString() << qint64(5) << qint64(0) << qint64(0)
                                  << QStringList{Towar};
        QTest::newRow("no group") << Hamburg << goods << QString() << qint64(5) << qint64(0) << qint64(0)
                                  << QStringList{kod_lad};
        // With neither weight nor units there is no telling which was forgotten, so both fields
        // are marked.
        QTest::newRow("no weight, no units") << Hamburg << goods << g32 << qint64(0) << qint64(0) << qint64(0)
                                             << QStringList{liczba_o, waga_tow};
        QTest::newRow("group 52 without units") << Hamburg << goods << QStringLiteral("52") << qint64(0) << qint64(0)
                                                << qint64(0) << QStringList{liczba_o, waga_tow};
        // Only the units are marked, since group 53 is not meant to have a weight. The missing
        // total is reported before the question about a weight on such a group, which
        // weightOnUnitsWithoutWeight() covers.
        QTest::newRow("group 53 of no units, weight given") << Hamburg << goods << QStringLiteral("53") << qint64(7)
                                                            << qint64(0) << qint64(0) << QStringList{liczba_o};
        // Units typed for a weight-only group are dropped first: neither weight nor units are left.
        QTest::newRow("weight-only group without weight") << Hamburg << goods << QStringLiteral("11") << qint64(0)
                                                          << qint64(4) << qint64(0)
                                                          << QStringList{liczba_o, waga_tow};
        // 5 units less 2 empty leave 3 loaded ones, and loaded units need a weight.
        QTest::newRow("loaded units without weight") << Hamburg << goods << g32 << qint64(0) << qint64(5)
                                                     << qint64(2) << QStringList{liczba_o, waga_tow};
        // Group 32 without a total gets the short message about incomplete data. Group 54 with a
        // weight and no units gets the longer one tested in weightGoesWithUnits().
        QTest::newRow("weight without units in total") << Hamburg << goods << g32 << qint64(9) << qint64(0)
                                                       << qint64(2) << QStringList{liczba_o, waga_tow};
        // clang-format on
    }

    // Every row of the table must end in the same refusal: one message, the listed fields marked,
    // no row appended and the sums untouched.
    void incompleteEntry()
    {
        QFETCH(QString, port);
        QFETCH(QString, goods);
        QFETCH(QString, group);
        QFETCH(qint64, weight);
        QFETCH(qint64, total);
        QFETCH(qint64, empty);
        QFETCH(QStringList, marked);
        Fixture f;
        // The group is added to the choices only, before the editor is built; it has no entry in
        // groupRules.
        f.lookups.groupRows << fieldflow::Choice{QStringLiteral("53"), {QStringLiteral("53"), QString()}};
        f.newEditor();
        f.session.prompter.expect(warning(Incomplete));
        f.enter({.goods = goods, .group = group, .weight = weight, .total = total, .empty = empty});
        // Just the port id is replaced, while the port list and the country keep Hamburg. The
        // check thus goes by port_id3 even though the field it marks is Port3.
        f.form().setValue(port_id3, port);
        f.add();
        QVERIFY(f.session.prompter.done());
        QCOMPARE(f.marks(), marked);
        QCOMPARE(f.state().pom_przewozy.size(), 0);
        // A refused entry must not leave its numbers behind in the sums, or the next Add would
        // start from a wrong total.
        QCOMPARE(f.state().sums, Sums{});
        // Nothing of the entry is lost.
        QCOMPARE(f.form().text(kod_lad), group);
        QCOMPARE(f.form().current(), Dopisz3);
    }

    // Group 32 with 10 units, 3 of them empty: the weight is shared among the 7 loaded units.
    void weightPerUnit_data()
    {
        QTest::addColumn<QString>("group");
        QTest::addColumn<qint64>("weight");
        // A weight per unit above the hard limit is refused with a warning. One above the usual
        // limit alone is a question, where Yes means going back to correct and No stores the row.
        QTest::addColumn<double>("hard");
        QTest::addColumn<double>("usual");
        QTest::addColumn<QString>("message"); // empty: none
        QTest::addColumn<bool>("asked"); // the message is the question
        QTest::addColumn<int>("answer");
        QTest::addColumn<bool>("stored");
        const QString g32 = QStringLiteral("32");
        // The limit follows the bracket without decimals, padded to five characters: 21.42 is
        // shown as "   21".
        const QString hard = QStringLiteral("Należy poprawić wagę brutto towaru w tonach dla grupy ładunkowej 32 \r"
                                            "przekracza ona przyjętą dopuszczalną wagę (");
        // In the question the limit takes three characters, so 20 is passed as " 20". The hard
        // message pads the same number to five.
        const auto usual = [](const QString &group, const QString &limit) {
            return QStringLiteral("Należy sprawdzić wagę brutto towaru w tonach, ponieważ dla grupy ładunkowej ")
                + group + QStringLiteral(" \rprzekracza ona przyjętą dopuszczalną wagę (") + limit
                + QStringLiteral("),która może znaleźć się \rw jednej jednostce ładunkowej. Nie należy uwzględniać "
                                 "wagi jednostki ładunkowej.\rCzy chcesz poprawić ?");
        };
        const int yes = int(Answer::Yes);
        const int no = int(Answer::No);
        // clang-format off
        QTest::newRow("150 / 7 within both") << g32 << qint64(150) << 30.0 << 25.0 << QString() << false << 0 << true;
        // 150 / 7 is 21.4286, so limits of 21.43 and 21.42 lie on either side of it. This shows
        // that the quotient is compared with its decimals and not rounded first.
        QTest::newRow("150 / 7 just within 21.43") << g32 << qint64(150) << 21.43 << 21.43 << QString() << false << 0
                                                   << true;
        // The usual limit of 20 is exceeded too, but a single message is expected: the refusal
        // comes first and the question is never reached.
        QTest::newRow("150 / 7 above 21.42") << g32 << qint64(150) << 21.42 << 20.0 << hard + QStringLiteral("   21) !")
                                             << false << 0 << false;
        QTest::newRow("150 / 7 above the usual, corrected") << g32 << qint64(150) << 30.0 << 20.0
                                                            << usual(g32, QStringLiteral(" 20")) << true << yes
                                                            << false;
        // The same numbers as the row before, answered with No, which keeps the weight and stores
        // the row.
        QTest::newRow("150 / 7 above the usual, kept") << g32 << qint64(150) << 30.0 << 20.0
                                                       << usual(g32, QStringLiteral(" 20")) << true << no << true;
        // 140 / 7 is exactly 20, and a weight equal to the limit passes both checks.
        QTest::newRow("140 / 7 equal to both") << g32 << qint64(140) << 20.0 << 20.0 << QString() << false << 0 << true;
        // 141 / 7 is 20.14, just over both limits, and the hard one decides.
        QTest::newRow("141 / 7 above 20") << g32 << qint64(141) << 20.0 << 20.0 << hard + QStringLiteral("   20) !")
                                          << false << 0 << false;
        // The limit is rounded for the message only: 9.5 appears as " 10".
        QTest::newRow("the usual limit rounded") << g32 << qint64(150) << 30.0 << 9.5
                                                 << usual(g32, QStringLiteral(" 10")) << true << no << true;
        // Group 54 shares the weight among the units in total: 10.
        QTest::newRow("54: 200 / 10 equal") << QStringLiteral("54") << qint64(200) << 20.0 << 20.0 << QString() << false
                                            << 0 << true;
        // 201 / 10 is 20.1, above the usual 20 and below the hard 25. The 3 empty units typed in
        // the test are dropped for this group and do not reduce the divisor.
        QTest::newRow("54: 201 / 10 above the usual") << QStringLiteral("54") << qint64(201) << 25.0 << 20.0
                                                      << usual(QStringLiteral("54"), QStringLiteral(" 20")) << true
                                                      << yes << false;
        // clang-format on
    }

    void weightPerUnit()
    {
        QFETCH(QString, group);
        QFETCH(qint64, weight);
        QFETCH(double, hard);
        QFETCH(double, usual);
        QFETCH(QString, message);
        QFETCH(bool, asked);
        QFETCH(int, answer);
        QFETCH(bool, stored);
        Fixture f;
        // The limits have to be set before newEditor(), which hands the lookups to the model.
        f.lookups.groupRules[group].waga_jed_k = hard;
        f.lookups.groupRules[group].waga_jed_u = usual;
        f.newEditor();
        // An empty message means that nothing may be shown; then no expectation is queued.
        if (!message.isEmpty())
            f.session.prompter.expect(asked ? question(message) : warning(message), Answer(answer));
        f.add({.group = group, .weight = weight, .total = 10, .empty = 3});
        QVERIFY(f.session.prompter.done());
        QCOMPARE(f.state().pom_przewozy.size(), stored ? 1 : 0);
        if (stored) {
            // Group 54 stores the total alone, so the 3 empty units typed are dropped and no
            // loaded ones are worked out. Group 32 keeps 3 empty and 7 loaded.
            const qint64 loaded = group == QStringLiteral("54") ? 0 : 7;
            const qint64 empty = group == QStringLiteral("54") ? 0 : 3;
            QCOMPARE(f.state().sums, (Sums{0, 0, weight, 10, empty, loaded}));
            QCOMPARE(f.marks(), QStringList());
        } else {
            // Refusing and choosing to correct have the same effect: the sums are back at zero,
            // group and weight are marked, and the typed weight is still there to be changed.
            QCOMPARE(f.state().sums, Sums{});
            QCOMPARE(f.marks(), (QStringList{kod_lad, waga_tow}));
            QCOMPARE(f.form().text(waga_tow), QString::number(weight));
        }
    }

    // The average cargo of a call with cargo against the deadweight of the ship.
    void deadweight_data()
    {
        QTest::addColumn<QString>("type");
        QTest::addColumn<int>("calls");
        QTest::addColumn<qint64>("weight");
        // The refusal and the question exclude each other: up to 10 % above the deadweight the
        // user is asked, beyond that the row is refused. The numbers below are for the deadweight
        // of 1000 that deadweight() sets.
        QTest::addColumn<QString>("refusal"); // empty: none
        QTest::addColumn<bool>("asked");
        QTest::addColumn<int>("answer");
        QTest::addColumn<bool>("stored");
        const QString type = QStringLiteral("10");
        const int yes = int(Answer::Yes);
        const int no = int(Answer::No);
        // clang-format off
        QTest::newRow("equal to the deadweight") << type << 1 << qint64(1000) << QString() << false << 0 << true;
        // 1100 is exactly 10 % above 1000, which still counts as a question.
        QTest::newRow("10 % above, kept") << type << 1 << qint64(1100) << QString() << true << no << true;
        QTest::newRow("10 % above, corrected") << type << 1 << qint64(1100) << QString() << true << yes << false;
        // 1101 is 10.1 % above and refused, although the rounded message says 10.
        QTest::newRow("above 10 %") << type << 1 << qint64(1101) << excessOf(QStringLiteral(" 10")) << false << 0
                                    << false;
        // 155 over 1000 is 15.5 %, which is rounded up to 16 for the message.
        QTest::newRow("15.5 % shown as 16") << type << 1 << qint64(1155) << excessOf(QStringLiteral(" 16")) << false
                                            << 0 << false;
        // 5000 is 400 % above the deadweight, far past the bound of refusal, yet for type 43 the
        // question remains the only check.
        QTest::newRow("type 43 is only asked") << QStringLiteral("43") << 1 << qint64(5000) << QString() << true << no
                                               << true;
        QTest::newRow("two calls, 10 % above") << type << 2 << qint64(2200) << QString() << true << no << true;
        // 2201 over 2 calls is 1100.5, or 10.05 % above. The half counts: dropping it would leave
        // 1100, which is merely asked about.
        QTest::newRow("two calls, above 10 %") << type << 2 << qint64(2201) << excessOf(QStringLiteral(" 10")) << false
                                               << 0 << false;
        // clang-format on
    }

    void deadweight()
    {
        QFETCH(QString, type);
        QFETCH(int, calls);
        QFETCH(qint64, weight);
        QFETCH(QString, refusal);
        QFETCH(bool, asked);
        QFETCH(int, answer);
        QFETCH(bool, stored);
        Fixture f;
        f.newEditor(type, 1000, calls);
        if (!refusal.isEmpty())
            f.session.prompter.expect(warning(refusal));
        if (asked)
            f.session.prompter.expect(question(AboveDeadweight), Answer(answer));
        // The default group 11 goes by weight alone, so no limit per unit gets in the way of the
        // deadweight check.
        f.add({.weight = weight});
        QVERIFY(f.session.prompter.done());
        QCOMPARE(f.state().pom_przewozy.size(), stored ? 1 : 0);
        // A refused Add takes its weight back off the total.
        QCOMPARE(f.state().sums.sumawag, stored ? weight : 0);
        // The weight is marked both after a refusal and after the user chose to correct it.
        QCOMPARE(f.marks(), stored ? QStringList() : QStringList{waga_tow});
    }

    void deadweightZeroAsksOnEveryAdd()
    {
        Fixture f;
        // With a deadweight of 0 no percentage can be worked out, so even a cargo far too heavy
        // for it leads to the question and not to a refusal.
        f.newEditor(QStringLiteral("10"), 0);
        f.session.prompter.expect(question(AboveDeadweight), Answer::No);
        f.add({.weight = 100});
        f.session.prompter.expect(question(AboveDeadweight), Answer::No);
        // Other goods are used so that the second row is not taken for the same set, which would
        // bring up a different question first.
        f.add({.goods = QStringLiteral("050"), .weight = 200});
        QVERIFY(f.session.prompter.done());
        QCOMPARE(f.state().pom_przewozy.live().size(), 2);
        QCOMPARE(f.state().sums.sumawag, 300);
        QCOMPARE(f.form().caption(lbl_razem), QStringLiteral("Razem -     300       0     0     0"));
    }

    void weightOnUnitsWithoutWeight_data()
    {
        // The rule is checked in both kinds of editor, because new and update modes differ in
        // other checks of page 3.
        QTest::addColumn<int>("mode");
        QTest::addColumn<int>("answer");
        QTest::newRow("new, correct the group") << int(Mode::New) << int(Answer::Yes);
        QTest::newRow("new, weight dropped") << int(Mode::New) << int(Answer::No);
        QTest::newRow("edit, correct the group") << int(Mode::Edit) << int(Answer::Yes);
        QTest::newRow("edit, weight dropped") << int(Mode::Edit) << int(Answer::No);
    }

    void weightOnUnitsWithoutWeight()
    {
        QFETCH(int, mode);
        QFETCH(int, answer);
        Fixture f;
        if (Mode(mode) == Mode::New)
            f.newEditor();
        else
            f.updateEditor(Mode(mode), {});
        // Yes means that the user will correct the group, so nothing is stored. No keeps the group
        // and gives up the weight instead.
        f.session.prompter.expect(
            question(QStringLiteral("Jeżeli kod grupy ładunkowej = 52,53 lub 64 to waga towaru powinna być = 0. \r"
                                    "Samochody, będące przedmiotem handlu (dla których wprowadzamy wagę)\r"
                                    "należy wprowadzić z grupą ładunkową 54. \r"
                                    "Czy chcesz poprawić grupę ładunkową ? ")),
            Answer(answer));
        // The entry breaks the group's rule twice: it has a weight of 40 and an empty unit.
        f.add({.group = QStringLiteral("52"), .weight = 40, .total = 3, .empty = 1});
        QVERIFY(f.session.prompter.done());
        if (Answer(answer) == Answer::Yes) {
            QCOMPARE(f.state().pom_przewozy.size(), 0);
            QCOMPARE(f.form().text(waga_tow), QStringLiteral("40"));
            QCOMPARE(f.form().text(kod_lad), QStringLiteral("52"));
            // The group carries no empty units: they were dropped before the question.
            QCOMPARE(f.form().text(liczba_p), QStringLiteral("0"));
        } else {
            // The row is stored with weight 0 and 3 units in total. No loaded units are worked out
            // for group 52, so both other counts are 0 and not 3.
            QCOMPARE(liveRows(f.state().pom_przewozy),
                     QStringList{QStringLiteral("Hamburg|Niemcy|DEHAM0001|Maszyny rolnicze|111|0|52|3|0|0|DEHAM")});
            QCOMPARE(f.state().sums, (Sums{0, 0, 0, 3, 0, 0}));
        }
    }

    void allUnitsEmpty_data()
    {
        QTest::addColumn<QString>("goods");
        QTest::addColumn<bool>("stored");
        QTest::newRow("empty containers") << QStringLiteral("161") << true;
        QTest::newRow("other goods") << QStringLiteral("111") << false;
    }

    void allUnitsEmpty()
    {
        QFETCH(QString, goods);
        QFETCH(bool, stored);
        Fixture f;
        f.newEditor();
        if (!stored)
            f.session.prompter.expect(warning(
                QStringLiteral("Jeżeli liczba jednostek ładunkowych ogółem jest równa liczbie jednostek pustych "
                               "\rto waga towaru powinna być = 0 i grupa towarowa dla tej grupy ładunkowej \r"
                               "musi być = 161 - kontenery i nadwozia wymienne, puste ")));
        // 10 units less 10 empty leave none loaded, and the weight is 0. Such a row is accepted
        // for goods 161 and refused for other goods.
        f.add({.goods = goods, .group = QStringLiteral("32"), .total = 10, .empty = 10});
        QVERIFY(f.session.prompter.done());
        if (stored) {
            QCOMPARE(liveRows(f.state().pom_przewozy),
                     QStringList{QStringLiteral("Hamburg|Niemcy|DEHAM0001|Kontenery puste|161|0|32|10|10|0|DEHAM")});
            // The empty units count in the total and in the empty column, so both are 10.
            QCOMPARE(f.state().sums, (Sums{0, 0, 0, 10, 10, 0}));
        } else {
            QCOMPARE(f.state().pom_przewozy.size(), 0);
            QCOMPARE(f.form().text(kod_tow), goods);
        }
    }

    void allUnitsEmptyWithAWeight()
    {
        // The weight of empty units goes: the Add refuses and leaves it 0.
        Fixture f;
        f.newEditor();
        f.session.prompter.expect(
            warning(QStringLiteral("Jeżeli liczba jednostek ładunkowych ogółem jest równa liczbie jednostek pustych "
                                   "\rto waga towaru powinna być = 0 i grupa towarowa dla tej grupy ładunkowej \r"
                                   "musi być = 161 - kontenery i nadwozia wymienne, puste ")));
        // The goods are not 161, so the message about empty units appears and the weight of 80 is
        // reset. With goods 161 and a weight, weightGoesWithUnits() expects a different message
        // and both number fields marked.
        f.add({.goods = QStringLiteral("050"), .group = QStringLiteral("32"), .weight = 80, .total = 4, .empty = 4});
        QVERIFY(f.session.prompter.done());
        QCOMPARE(f.form().text(waga_tow), QStringLiteral("0"));
        QCOMPARE(f.state().pom_przewozy.size(), 0);
    }

    // Group 59 whose units carry no goods: a total, no empty, no loaded units, weight 0.
    void unitsCarryingNoGoods_data()
    {
        QTest::addColumn<QString>("goods");
        QTest::addColumn<bool>("stored");
        // 111 is among the goods the message below allows for such units, and 016 is not.
        QTest::newRow("agricultural machines") << QStringLiteral("111") << true;
        QTest::newRow("fish") << QStringLiteral("016") << false;
    }

    void unitsCarryingNoGoods()
    {
        QFETCH(QString, goods);
        QFETCH(bool, stored);
        Fixture f;
        f.newEditor();
        if (!stored)
            f.session.prompter.expect(
                warning(QStringLiteral("Jeżeli jednostka ładunkowa nie służy do przewozu towarów, \r"
                                       "to waga towaru powinna być = 0 i grupa towarowa musi być następująca: \r"
                                       "111 - maszyny rolnicze i leśne,  LUB \r"
                                       "121 - produkty przemysłu samochodowego,  LUB \r"
                                       "122 - pozostały sprzęt transportowy,  LUB \r"
                                       "173 - pojazdy do naprawy ")));
        // Unlike group 32, where 10 units with 3 empty give 7 loaded, group 59 leaves the loaded
        // units at 0 when there is no weight: 5 in total, none empty, none loaded.
        f.add({.goods = goods, .group = QStringLiteral("59"), .total = 5});
        QVERIFY(f.session.prompter.done());
        if (stored) {
            QCOMPARE(liveRows(f.state().pom_przewozy),
                     QStringList{QStringLiteral("Hamburg|Niemcy|DEHAM0001|Maszyny rolnicze|111|0|59|5|0|0|DEHAM")});
            QCOMPARE(f.state().sums, (Sums{0, 0, 0, 5, 0, 0}));
        } else {
            QCOMPARE(f.state().pom_przewozy.size(), 0);
        }
    }

    void weightGoesWithUnits_data()
    {
        QTest::addColumn<QString>("goods");
        QTest::addColumn<QString>("group");
        QTest::addColumn<qint64>("weight");
        QTest::addColumn<qint64>("total");
        QTest::addColumn<qint64>("empty");
        // The word that differs in the message: it names the units in total or the loaded ones,
        // whichever the weight lacks.
        QTest::addColumn<QString>("units");
        // Group 54 is measured by its total, so that is the number found missing.
        QTest::newRow("54 with weight, no units") << QStringLiteral("111") << QStringLiteral("54") << qint64(30)
                                                  << qint64(0) << qint64(0) << QStringLiteral("ogółem ");
        // Group 32 is measured by its loaded units, and 5 less 5 empty leaves 0 of them to carry
        // the weight of 30.
        QTest::newRow("32 with weight, all units empty") << QStringLiteral("161") << QStringLiteral("32") << qint64(30)
                                                         << qint64(5) << qint64(5) << QStringLiteral("z ładunkiem ");
    }

    void weightGoesWithUnits()
    {
        QFETCH(QString, goods);
        QFETCH(QString, group);
        QFETCH(qint64, weight);
        QFETCH(qint64, total);
        QFETCH(qint64, empty);
        QFETCH(QString, units);
        Fixture f;
        f.newEditor();
        f.session.prompter.expect(warning(QStringLiteral("Jeśli podano wagę towaru dla grupy ładunkowej ") + group
                                          + QStringLiteral(" \rto liczba jednostek ładunkowych ") + units
                                          + QStringLiteral("powinna być też wypełniona \ri na odwrót - jeśli podano "
                                                           "liczbę jednostek należy uzupełnić wagę towaru.")));
        f.add({.goods = goods, .group = group, .weight = weight, .total = total, .empty = empty});
        QVERIFY(f.session.prompter.done());
        // Either number may be the wrong one, so the total and the weight are marked together in
        // both cases.
        QCOMPARE(f.marks(), (QStringList{liczba_o, waga_tow}));
        QCOMPARE(f.state().pom_przewozy.size(), 0);
    }

    void goodsAllowedInTheGroup_data()
    {
        QTest::addColumn<QString>("group");
        QTest::addColumn<QString>("goods");
        QTest::addColumn<bool>("stored");
        QTest::newRow("goods listed") << QStringLiteral("11") << QStringLiteral("111") << true;
        QTest::newRow("goods not listed") << QStringLiteral("11") << QStringLiteral("050") << false;
        // Goods 050 are not listed for group 21 either, but this rule does not stop the Add there.
        QTest::newRow("group 21 goes on") << QStringLiteral("21") << QStringLiteral("050") << true;
    }

    void goodsAllowedInTheGroup()
    {
        QFETCH(QString, group);
        QFETCH(QString, goods);
        QFETCH(bool, stored);
        Fixture f;
        // The allowed goods are three-digit codes written one after the other: this string lists
        // 016 and 111, but not 050.
        f.lookups.groupRules[group].tow_tak = QStringLiteral("016111");
        f.newEditor();
        if (!stored)
            f.session.prompter.expect(warning(QStringLiteral("Wybrano złą grupę ładunkową dla podanego towaru")));
        f.add({.goods = goods, .group = group, .weight = 10});
        QVERIFY(f.session.prompter.done());
        QCOMPARE(f.state().pom_przewozy.size(), stored ? 1 : 0);
        // A stored row leaves the labels black again.
        QCOMPARE(f.marks(), stored ? QStringList() : QStringList{kod_lad});
    }

    void goodsOfTheGroupAreNotCheckedAgainOnAStoredReport()
    {
        Fixture f;
        // In new mode goods 050 would be refused for this group, as goodsAllowedInTheGroup()
        // shows. In edit mode no message is queued and the row must still be stored.
        f.lookups.groupRules[QStringLiteral("11")].tow_tak = QStringLiteral("016");
        f.updateEditor(Mode::Edit, {});
        f.add({.goods = QStringLiteral("050"), .weight = 10});
        QVERIFY(f.session.prompter.done());
        QCOMPARE(f.state().pom_przewozy.size(), 1);
    }

    void shipTypeAndGroup_data()
    {
        QTest::addColumn<QString>("type");
        QTest::addColumn<QString>("asked"); // empty: no question
        // The answers work the other way round than in the questions about weight: here Yes
        // confirms the entry and stores it, while No goes back to correct it.
        QTest::addColumn<int>("answer");
        QTest::addColumn<QStringList>("marked"); // after No
        const QString passenger = QStringLiteral("Należy sprawdzić wprowadzenie informacji o typie statku i o ładunku. "
                                                 "\rCzy na pewno statkiem pasażerskim przewieziono ten ładunek ");
        const QString category = QStringLiteral("Należy sprawdzić wprowadzenie informacji o typie statku i o grupie "
                                                "ładunkowej. \rCzy na pewno takim statkiem przewieziono ten ładunek ?");
        const int yes = int(Answer::Yes);
        const int no = int(Answer::No);
        // Group 32 with goods 111.
        QTest::newRow("carried") << QStringLiteral("10") << QString() << 0 << QStringList();
        QTest::newRow("not carried, kept") << QStringLiteral("20") << category << yes << QStringList();
        QTest::newRow("not carried, corrected") << QStringLiteral("20") << category << no << QStringList{kod_lad};
        // Type 35 lacks the group's category just as type 20 does, but a single question is
        // expected: the one about passenger ships takes its place.
        QTest::newRow("passenger ship, kept") << QStringLiteral("35") << passenger << yes << QStringList();
        // The question concerns the cargo as a whole, so the goods are marked together with the
        // group.
        QTest::newRow("passenger ship, corrected")
            << QStringLiteral("35") << passenger << no << QStringList{Towar, kod_lad};
        // Neither XX nor 77 has an entry in the categories, and without one there is nothing to
        // compare the group with, so no question comes up.
        QTest::newRow("any ship") << QStringLiteral("XX") << QString() << 0 << QStringList();
        QTest::newRow("type outside the dictionary") << QStringLiteral("77") << QString() << 0 << QStringList();
    }

    void shipTypeAndGroup()
    {
        QFETCH(QString, type);
        QFETCH(QString, asked);
        QFETCH(int, answer);
        QFETCH(QStringList, marked);
        Fixture f;
        f.newEditor(type);
        if (!asked.isEmpty())
            f.session.prompter.expect(question(asked), Answer(answer));
        f.add({.group = QStringLiteral("32"), .weight = 70, .total = 7});
        QVERIFY(f.session.prompter.done());
        // Rows without a question carry the answer 0 and must count as stored, which relies on No
        // having another value.
        const bool stored = Answer(answer) != Answer::No;
        QCOMPARE(f.state().pom_przewozy.size(), stored ? 1 : 0);
        QCOMPARE(f.marks(), marked);
    }

    void sameSetTwice_data()
    {
        QTest::addColumn<int>("mode");
        QTest::addColumn<int>("answer");
        QTest::newRow("new, replaced") << int(Mode::New) << int(Answer::Yes);
        QTest::newRow("new, entry cleared") << int(Mode::New) << int(Answer::No);
        QTest::newRow("correction, replaced") << int(Mode::Correction) << int(Answer::Yes);
        QTest::newRow("correction, entry cleared") << int(Mode::Correction) << int(Answer::No);
    }

    void sameSetTwice()
    {
        QFETCH(int, mode);
        QFETCH(int, answer);
        Fixture f;
        // Written without a port code, as a stored row shows it; for new mode DEHAM is appended
        // below.
        const QString first = QStringLiteral("Hamburg|Niemcy|DEHAM0001|Maszyny rolnicze|111|500|11|0|0|0|");
        if (Mode(mode) == Mode::New) {
            f.newEditor();
            f.add({.weight = 500});
        } else {
            // In the update mode the first row comes from the stored report, so the check is shown
            // to cover rows the user did not type in this session.
            f.updateEditor(Mode(mode), {{Hamburg, QStringLiteral("111"), QStringLiteral("11"), 500, 0, 0, 0}});
        }
        // Rows of a stored report have no port code of their own.
        const QString firstShown = Mode(mode) == Mode::New ? first + QStringLiteral("DEHAM") : first;
        f.session.prompter.expect(question(Duplicate), Answer(answer));
        // Port, goods and group are the defaults again. These three make up the set, so the
        // different weight does not prevent the question.
        f.add({.weight = 800});
        QVERIFY(f.session.prompter.done());
        if (Answer(answer) == Answer::Yes) {
            QCOMPARE(liveRows(f.state().pom_przewozy),
                     QStringList{QStringLiteral("Hamburg|Niemcy|DEHAM0001|Maszyny rolnicze|111|800|11|0|0|0|DEHAM")});
            // Replacing marks the old row as deleted and appends a new one: two rows in the table,
            // one of them live. The sum is 800 and not 1300, so the old weight has been taken off.
            QCOMPARE(f.state().pom_przewozy.size(), 2);
            QVERIFY(f.state().pom_przewozy.at(0).isDeleted());
            QCOMPARE(f.state().sums.sumawag, 800);
            QCOMPARE(f.form().caption(lbl_razem), QStringLiteral("Razem -     800       0     0     0"));
        } else {
            QCOMPARE(liveRows(f.state().pom_przewozy), QStringList{firstShown});
            QCOMPARE(f.state().sums.sumawag, 500);
            // Answering No counts as being finished with the entry: it is cleared as after a
            // successful Add, and the port stays.
            for (const QString &field : {Towar, kod_tow, kod_lad})
                QVERIFY2(f.form().text(field).isEmpty(), qPrintable(field));
            for (const QString &field : {waga_tow, liczba_o, liczba_p, liczba_w})
                QCOMPARE(f.form().text(field), QStringLiteral("0"));
            QCOMPARE(f.form().text(Port3), Hamburg);
        }
    }

    // The row given up for the new entry stays deleted when a later step refuses the entry.
    void replacedRowStaysDeletedWhenRefused_data()
    {
        QTest::addColumn<int>("mode");
        QTest::addColumn<QString>("totals"); // the label after the refusal
        // New mode shows the totals as the last Add left them; the update modes show them anew.
        QTest::newRow("new") << int(Mode::New) << QStringLiteral("Razem -     500       0     0     0");
        QTest::newRow("edit") << int(Mode::Edit) << QStringLiteral("Razem -       0       0     0     0");
    }

    void replacedRowStaysDeletedWhenRefused()
    {
        QFETCH(int, mode);
        QFETCH(QString, totals);
        Fixture f;
        if (Mode(mode) == Mode::New) {
            f.newEditor();
            f.add({.weight = 500});
        } else {
            f.updateEditor(Mode(mode), {{Hamburg, QStringLiteral("111"), QStringLiteral("11"), 500, 0, 0, 0}});
        }
        f.session.prompter.expect(question(Duplicate), Answer::Yes);
        // The order of the two expectations is the order of the checks: the old row is given up
        // first, and only then is the new weight held against the deadweight.
        f.session.prompter.expect(warning(excessOf(QStringLiteral("100"))));
        // 200000 against a deadweight of 100000 is 100 % above, which fills the three characters
        // of the message without padding.
        f.add({.weight = 200000});
        QVERIFY(f.session.prompter.done());
        // Just the old row is in the table, marked as deleted. Its 500 was taken off when it was
        // given up and the 200000 when the Add was refused, so the sums are zero.
        QCOMPARE(f.state().pom_przewozy.size(), 1);
        QVERIFY(f.state().pom_przewozy.at(0).isDeleted());
        QCOMPARE(f.state().sums, Sums{});
        QCOMPARE(f.form().caption(lbl_razem), totals);
        QCOMPARE(f.form().text(waga_tow), QStringLiteral("200000"));
    }

    void passengerShipOfAStoredReport()
    {
        Fixture f;
        f.updateEditor(Mode::Edit, {}, QStringLiteral("35"));
        // In new mode type 35 is asked about and can be confirmed. On a stored report it is a
        // plain warning without a choice, even for group 11, whose category the type has.
        f.session.prompter.expect(
            warning(QStringLiteral("Należy sprawdzić wprowadzenie informacji o typie statku i o ładunku. \r"
                                   "Statek pasażerski nie służy do przewozu ładunków ")));
        f.add({.weight = 10});
        QVERIFY(f.session.prompter.done());
        QCOMPARE(f.state().pom_przewozy.size(), 0);
        // The user is sent back to the ship's type on page 1, and page 3 stays closed to further
        // entries.
        QVERIFY(!f.form().isPageEnabled(Strona3));
        QCOMPARE(f.form().currentPage(), Strona1);
        QCOMPARE(f.form().current(), statek_typ);
    }

    void storedReportWithoutCallWithCargo()
    {
        Fixture f;
        f.updateEditor(Mode::Edit, {});
        // updateEditor() stores one call with cargo. Setting it to 0 afterwards imitates a user
        // who changed page 1 before adding a row.
        f.form().setValue(l_lad, QStringLiteral("0"));
        f.session.prompter.expect(
            warning(QStringLiteral("Nie zaznaczono rejsu z ładunkiem - informacje nie będą zapisane. ")));
        f.add({.weight = 10});
        QVERIFY(f.session.prompter.done());
        QCOMPARE(f.state().pom_przewozy.size(), 0);
        QCOMPARE(f.state().sums.sumawag, 0);
    }

    void newModeDeletesAtOnce()
    {
        Fixture f;
        f.newEditor();
        f.add({.weight = 100});
        f.add({.goods = QStringLiteral("050"), .weight = 200});
        f.add({.goods = QStringLiteral("161"), .group = QStringLiteral("32"), .total = 4, .empty = 4});
        // Index 1 is the second row, with weight 200. In new mode it goes without a question.
        f.onRow(1, Usun3);
        QVERIFY(f.session.prompter.done());
        QCOMPARE(f.state().pom_przewozy.live().size(), 2);
        QVERIFY(f.state().pom_przewozy.at(1).isDeleted());
        // 100 is left of the weight, and the 4 empty units of the third row still count in the
        // total and the empty column.
        QCOMPARE(f.state().sums, (Sums{0, 0, 100, 4, 4, 0}));
        QCOMPARE(f.form().caption(lbl_razem), QStringLiteral("Razem -     100       4     4     0"));
        QCOMPARE(f.form().current(), grid_przewozy);
    }

    void updateModeDeletesAndRestores()
    {
        Fixture f;
        f.updateEditor(Mode::Edit,
                       {{Hamburg, QStringLiteral("111"), QStringLiteral("32"), 60, 5, 2, 3},
                        {Bremen, QStringLiteral("050"), QStringLiteral("11"), 900, 0, 0, 0}});
        // Marking a live row for deletion asks nothing in the update mode either; the question
        // comes when the button is pressed on a row already marked.
        f.onRow(0, Usun3);
        QVERIFY(f.state().pom_przewozy.at(0).isDeleted());
        QCOMPARE(f.state().sums, (Sums{0, 0, 900, 0, 0, 0}));
        QCOMPARE(f.form().caption(lbl_razem), QStringLiteral("Razem -     900       0     0     0"));
        QCOMPARE(f.form().current(), grid_przewozy);
        // A marked row is restored only when the user says so.
        f.session.prompter.expect(question(RestoreQuestion), Answer::No);
        f.onRow(0, Usun3);
        QVERIFY(f.state().pom_przewozy.at(0).isDeleted());
        f.session.prompter.expect(question(RestoreQuestion), Answer::Yes);
        f.onRow(0, Usun3);
        QVERIFY(f.session.prompter.done());
        QVERIFY(!f.state().pom_przewozy.at(0).isDeleted());
        // The restored row is counted again with all its numbers: 900 + 60 gives 960, and its 5, 2
        // and 3 units return.
        QCOMPARE(f.state().sums, (Sums{0, 0, 960, 5, 2, 3}));
        QCOMPARE(f.form().caption(lbl_razem), QStringLiteral("Razem -     960       5     2     3"));
    }

    void restoreRefusedWhileTheSameSetLives()
    {
        Fixture f;
        f.updateEditor(Mode::Edit,
                       {{Hamburg, QStringLiteral("111"), QStringLiteral("11"), 500, 0, 0, 0},
                        {Bremen, QStringLiteral("050"), QStringLiteral("11"), 900, 0, 0, 0}});
        f.onRow(0, Usun3);
        // The same port, goods and group entered anew: the third row of the work table.
        f.add({.weight = 700});
        QCOMPARE(f.state().pom_przewozy.size(), 3);
        // After the user agrees to restore, the search for a live row of the same set still stops
        // it, since two such rows must not be live together. The message counts rows from 1, so it
        // names 3 for index 2.
        f.session.prompter.expect(question(RestoreQuestion), Answer::Yes);
        f.session.prompter.expect(warning(QStringLiteral("Przed przywróceniem tej pozycji należy zaznaczyć do "
                                                         "usunięcia \rwiersz nr    3")));
        f.onRow(0, Usun3);
        QVERIFY(f.session.prompter.done());
        QVERIFY(f.state().pom_przewozy.at(0).isDeleted());
        // 900 from Bremen and 700 from the new row; the deleted 500 stays out.
        QCOMPARE(f.state().sums.sumawag, 1600);
    }

    void editInPlace_data()
    {
        QTest::addColumn<int>("rekpa");
        QTest::newRow("nothing pending on page 2") << 0;
        QTest::newRow("page 2's edit still pending") << 1;
    }

    void editInPlace()
    {
        QFETCH(int, rekpa);
        Fixture f;
        f.updateEditor(Mode::Edit,
                       {{Bremen, QStringLiteral("050"), QStringLiteral("11"), 900, 0, 0, 0},
                        {Hamburg, QStringLiteral("111"), QStringLiteral("32"), 60, 5, 2, 3}});
        // The second row is edited, so a mix-up with the first row or with the zero-based index
        // would show in the fields below.
        f.onRow(1, Edycja3);
        fieldflow::FormModel &form = f.form();
        QCOMPARE(form.text(kraj3), QStringLiteral("DE"));
        QCOMPARE(form.choiceText(Port3), QStringLiteral("Hamburg"));
        QCOMPARE(form.text(port_id3), Hamburg);
        QCOMPARE(form.choiceText(Towar), QStringLiteral("Maszyny rolnicze"));
        QCOMPARE(form.text(kod_tow), QStringLiteral("111"));
        QCOMPARE(form.text(kod_lad), QStringLiteral("32"));
        QCOMPARE(form.text(waga_tow), QStringLiteral("60"));
        QCOMPARE(form.text(liczba_o), QStringLiteral("5"));
        QCOMPARE(form.text(liczba_p), QStringLiteral("2"));
        QCOMPARE(form.text(liczba_w), QStringLiteral("3"));
        // The edited record is remembered counting from 1, so index 1 gives 2, and 0 means that no
        // row is being edited.
        QCOMPARE(f.state().rekp, 2);
        QVERIFY(f.state().edy);
        QCOMPARE(form.current(), Port3);
        // The same set as the edited row asks nothing: the row itself is changed.
        f.state().rekpa = rekpa;
        form.setValue(waga_tow, QStringLiteral("90"));
        // One empty unit less has to raise the loaded ones from 3 to 4, although the field still
        // holds the 3 loaded from the row.
        form.setValue(liczba_p, QStringLiteral("1"));
        f.add();
        QVERIFY(f.session.prompter.done());
        QCOMPARE(f.state().pom_przewozy.size(), 2);
        // The row keeps its place and its port code, which a stored row does not have.
        QCOMPARE(shown(f.state().pom_przewozy.at(1)),
                 QStringLiteral("Hamburg|Niemcy|DEHAM0001|Maszyny rolnicze|111|90|32|5|1|4|"));
        // The old numbers of the row are taken off before the new ones are added: 900 + 90 is 990,
        // and the units are 5, 1 and 4.
        QCOMPARE(f.state().sums, (Sums{0, 0, 990, 5, 1, 4}));
        QCOMPARE(f.state().rekp, 0);
        // The edit flag covers page 2 as well, so it is lowered only when nothing is pending
        // there. rekp is reset in either case.
        QCOMPARE(f.state().edy, rekpa != 0);
        // The next Add appends.
        f.add({.goods = QStringLiteral("016"), .weight = 5});
        QCOMPARE(f.state().pom_przewozy.size(), 3);
    }

    void editedDeletedRowCountsAgain()
    {
        Fixture f;
        f.updateEditor(Mode::Edit,
                       {{Bremen, QStringLiteral("050"), QStringLiteral("11"), 900, 0, 0, 0},
                        {Hamburg, QStringLiteral("111"), QStringLiteral("11"), 60, 0, 0, 0}});
        f.onRow(1, Usun3);
        // Editing opens a row marked as deleted without asking whether to restore it.
        f.onRow(1, Edycja3);
        f.form().setValue(waga_tow, QStringLiteral("75"));
        f.add();
        QVERIFY(f.session.prompter.done());
        QCOMPARE(f.state().pom_przewozy.size(), 2);
        // Storing the edit brings the row back to life in its own place, so the table still has
        // two rows.
        QVERIFY(!f.state().pom_przewozy.at(1).isDeleted());
        QCOMPARE(f.state().pom_przewozy.at(1).integer(u"waga_tow"), 75);
        // 900 + 75. The old 60 went off the sum with the deletion and must not be subtracted a
        // second time.
        QCOMPARE(f.state().sums.sumawag, 975);
    }
};

// The tests work on models alone, so an application object without a GUI is enough. The moc output
// has to be included after this because the class with Q_OBJECT is defined in a source file and
// not in a header.
QTEST_GUILESS_MAIN(tst_page3rows)
#include "tst_page3rows.moc"
