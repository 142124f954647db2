#include "editorsession.h"
#include "fakereportlookups.h"
#include "store/reportrepository.h"
#include "store/schemasql.h"
#include "store/sqlreportlookups.h"
#include "store/table.h"
#include "testsession.h"
#include "ui/nowy_forma/editornames.h"
#include "ui/nowy_forma/nowy_formamodel.h"

#include <QTest>

using namespace kalvestra;
using namespace kalvestra::ui::editor;
using kalvestra::ui::nowy_formaModel;

namespace {

// The ports of the look-ups, in the order of the Polish country name.
struct PortData
{
    // Read as UTF-8, since "Gdańsk" is not plain ASCII.
    const char *name;
    // Other values are cut from this id: in "DEHAM0001" the first two characters are the country
    // "DE" and the first five the port code "DEHAM". A new port has to keep that shape.
    const char *id;
    // Expected again in the column kraj_p of a row added for the port, for example "Niemcy" for
    // Hamburg.
    const char *country;
    const char *countryEn;
};
// Tests depend on this make-up. Norway has a single port, so choosing the country is enough;
// Gdańsk stands before Gdynia, so it is the first port offered for Poland; and the name of
// Wilhelmshaven is longer than the 20 characters the replace question shows.
const QList<PortData> Ports{
    {"Bremerhaven", "DEBRV0001", "Niemcy", "Germany"},
    {"Hamburg", "DEHAM0001", "Niemcy", "Germany"},
    {"Wilhelmshaven Jade-Weser-Port", "DEWVN0001", "Niemcy", "Germany"},
    {"Oslo", "NOOSL0001", "Norwegia", "Norway"},
    {"Gdańsk", "PLGDN0001", "Polska", "Poland"},
    {"Gdynia", "PLGDY0001", "Polska", "Poland"},
};

Message exclamation(const QString &text)
{
    return dorventa(text, Buttons::Ok, Icon::Exclamation);
}

Message information(const QString &text)
{
    return dorventa(text, Buttons::Ok, Icon::Information);
}

// Builds the expected yes/no message. The answer to give is not part of it; tests pass it to the
// prompter's expect() as a second argument.
Message question(const QString &text)
{
    return Message{text, Dorventa, Buttons::YesNo, Icon::Question, 0};
}

// Takes the name as the question shows it, not as the look-ups hold it: "Wilhelmshaven
// Jade-Weser-Port" has to be passed as "Wilhelmshaven Jade-W", its first 20 characters.
Message replaceQuestion(const QString &name)
{
    return question(QStringLiteral("Dane dla portu ") + name
                    + QStringLiteral(" już istnieją\rCzy chcesz je zmienić ?"));
}

// The two spaces at the end belong to the expected text.
const Message Incomplete = exclamation(QStringLiteral("Proszę uzupełnić informacje  "));
const Message RestoreQuestion
    = question(QStringLiteral("Ta pozycja jest już zaznaczona do usunięcia\rCzy chcesz ją przywrócić ?"));

// Page 1 of a call: the direction (1 arrival, 2 departure), the kinds ticked ("bal_lad,lad_lad"),
// the two counts and the ship type.
struct Voyage
{
    // Also used in arithmetic: 3 - kier gives the other direction, 1 for 2 and 2 for 1.
    int kier;
    // The first half of a kind is the state on arrival, the second the state on departure. So
    // "bal_lad" is a call in ballast for an arrival but a call with cargo for a departure, and the
    // same string allows different options on page 2.
    QString kinds;
    qint64 withCargo;
    qint64 inBallast;
    // "10" is the cargo ship of these tests; "35" is used for a passenger ship and "36" for a
    // cruise ship. The default lets most tests give four values only.
    QString type = QStringLiteral("10");
};

// A stored pasazero row: port, count, a ballast row.
struct StoredRow
{
    // The full nine-character id, as in Ports, so that the editor can find the port's name and
    // country.
    const char *id;
    qint64 count;
    // True: count is a number of calls in ballast. False: it is a number of passengers.
    bool bal;
};

// The editor over Gdynia's processed month with the ports above in the look-ups.
class Fixture : public EditorSession
{
public:
    // Fills the look-ups before an editor is made from them. Tests that need more, such as a
    // passenger limit, add it to the same look-ups before calling onPage2().
    Fixture()
    {
        for (const PortData &port : Ports) {
            const QString id = QString::fromUtf8(port.id);
            const QString name = QString::fromUtf8(port.name);
            // The choice is identified by the full id and carries the name, the id and the
            // five-letter code as its texts.
            lookups.portList << fieldflow::Choice{id, {name, id, id.left(5)}};
            // The details behind an id: a row added on page 2 is expected to take its port name,
            // port code and Polish country name from here.
            lookups.portsById.insert(
                id, {name, id.left(5), QString::fromUtf8(port.country), QString::fromUtf8(port.countryEn)});
        }
        // The keys are the first two characters of the port ids. choosePort() types such a key, so
        // a port of a further country needs an entry here as well.
        lookups.portCountriesPl = {{QStringLiteral("DE"), {QStringLiteral("Niemcy"), QStringLiteral("DE")}},
                                   {QStringLiteral("NO"), {QStringLiteral("Norwegia"), QStringLiteral("NO")}},
                                   {QStringLiteral("PL"), {QStringLiteral("Polska"), QStringLiteral("PL")}}};
    }

    // New mode with page 1 of the voyage complete and "Następna strona" pressed: page 1's check
    // has passed and set page 2 up, which is in front.
    std::unique_ptr<nowy_formaModel> onPage2(const Voyage &voyage)
    {
        // The editor is made per call and handed to the test, which owns it. It works on the
        // fixture's session and look-ups, so the fixture is declared first in each test and
        // outlives it.
        auto editor = std::make_unique<nowy_formaModel>(session.session, Mode::New, lookups);
        // A null result stands for a failed start here and below; callers check it with QVERIFY
        // before touching the form.
        if (!editor->open())
            return nullptr;
        fieldflow::FormModel &form = editor->form();
        // The values page 1 needs in order to pass its check. They are set directly, not typed,
        // because these tests are about page 2.
        form.setValue(Sygnal, QStringLiteral("SPAB"));
        form.setValue(Nazwa_statku, QStringLiteral("NORD"));
        form.setValue(Kod_bandery, QStringLiteral("PL"));
        form.setValue(Typ_kod, voyage.type);
        form.setValue(Poj_brutto, QStringLiteral("1000"));
        form.setValue(Poj_netto, QStringLiteral("800"));
        form.setValue(Kod_kraju_p, QStringLiteral("PL"));
        // For "bal_lad,lad_lad" the list has two entries, so ruch1 and ruch3 are ticked and ruch2
        // and ruch4 are unticked. An empty string ticks none.
        const QStringList kinds = voyage.kinds.split(u',', Qt::SkipEmptyParts);
        // The numbers do not follow the order of the words: ruch1 is bal_lad, ruch2 lad_bal, ruch3
        // lad_lad and ruch4 bal_bal. Tests that untick a kind by its field name rely on this
        // mapping.
        form.setValue(ruch1, kinds.contains(QStringLiteral("bal_lad")));
        form.setValue(ruch2, kinds.contains(QStringLiteral("lad_bal")));
        form.setValue(ruch3, kinds.contains(QStringLiteral("lad_lad")));
        form.setValue(ruch4, kinds.contains(QStringLiteral("bal_bal")));
        // The counts go in as text, as a user would leave them in the field. A zero is written as
        // "0", not left empty.
        form.setValue(l_lad, QString::number(voyage.withCargo));
        form.setValue(l_bal, QString::number(voyage.inBallast));
        form.setValue(dzien, QStringLiteral("01"));
        form.setValue(mc, QStringLiteral("12"));
        // Chosen as the user does: the captions of page 2 follow the direction.
        form.input(kier, voyage.kier);
        // Pressing the button runs the check of page 1. If the check refuses the voyage, page 1
        // stays in front, which the next line turns into a null result.
        form.click(dalej);
        if (form.currentPage() != Strona2)
            return nullptr;
        return editor;
    }

    // A stored arrival of type `type` ("balast / ładunek" and "ładunek / ładunek": one call with
    // cargo, `inBallast` in ballast) with its pasazero rows, opened in an update mode.
    std::unique_ptr<nowy_formaModel> stored(Mode mode, const QList<StoredRow> &rows, qint64 inBallast = 2,
                                            const QString &type = QStringLiteral("10"))
    {
        // The stored counterpart of onPage2(): an arrival in Gdynia in December 2026, written to
        // the database and read back by the editor. The kind bal_lad is ticked only when inBallast
        // is above 0, so kinds and counts agree; the one call with cargo is there in either case.
        store::Report report;
        report.statki.set(u"kod_portu", QStringLiteral("PLGDY"))
            .set(u"rok", QStringLiteral("2026"))
            .set(u"mc", QStringLiteral("12"))
            .set(u"nr_statku", QStringLiteral("1234567"))
            .set(u"nazwa_stat", QStringLiteral("DAR POMORZA"))
            .set(u"kod_ban4", QStringLiteral("PL"))
            .set(u"typ_statku", type)
            .set(u"poj_brutto", 1000)
            .set(u"poj_netto", 800)
            .set(u"nosnosc", 1500)
            .set(u"kod_ban2", QStringLiteral("PL"))
            .set(u"kierunek", QStringLiteral("1"))
            .set(u"bal_lad", inBallast > 0)
            .set(u"lad_lad", true)
            .set(u"liczba_lad", 1)
            .set(u"liczba_bal", inBallast)
            .set(u"data_r", QDate(2026, 12, 3));
        // The order of the list is kept, and tests count on it: the first entry is record 0 of the
        // work table, the second record 1.
        for (const StoredRow &row : rows) {
            store::Record passengers(store::schema::table(u"pasazero"));
            passengers.set(u"id_kod_por", QString::fromUtf8(row.id)).set(u"liczba_pas", row.count).set(u"bal", row.bal);
            report.pasazero << passengers;
        }
        // The number append() returns has to be in the context before the editor opens, since that
        // is how the editor is told which report to load.
        session.context.pel_nrform = store::ReportRepository(session.db()).append(report, QStringLiteral("2026"));
        auto editor = std::make_unique<nowy_formaModel>(session.session, mode, lookups);
        // Opening loads the report but leaves the user on another page; tests call
        // showPage(Strona2) themselves where they need page 2.
        if (!editor->open())
            return nullptr;
        return editor;
    }
};

// Chooses an option of the group, as a click or an arrow key does: the choice acts at once.
void choose(fieldflow::FormModel &form, int option)
{
    // A failing QVERIFY returns from this helper only, and the calling test runs on. The group is
    // not left here, so the focus is still on it afterwards unless the choice itself moves on, as
    // the cargo option does.
    QVERIFY(form.enter(wprowadza));
    form.type(option);
}

// The user's way to a port: the country chosen and left, the port chosen (unless it is the
// country's only one) and left.
void choosePort(fieldflow::FormModel &form, const QString &portId)
{
    // May raise questions on the way, for instance when the port is the reporting port or already
    // has a row. They must be scripted before the call.
    QVERIFY(form.enter(kraj));
    // "DEHAM0001" gives "DE", the key of the country list.
    form.type(portId.left(2));
    form.leave();
    // Leaving a country with several ports leads to the port list. With one port, as for
    // "NOOSL0001", the form has chosen it and gone on to the count, so there is nothing left to
    // type.
    if (form.current() != Port)
        return;
    form.type(portId);
    // Leaving the list is what accepts the port: it fills port_id and kod_portu and may ask a
    // question.
    form.leave();
}

// A port and its count entered and "Dopisz" pressed; the messages on the way scripted first.
void addRow(fieldflow::FormModel &form, const QString &portId, const QString &count)
{
    // Adds under whichever option is chosen at the time, so a test calls choose() first, unless
    // the form has already set the option it wants.
    choosePort(form, portId);
    // Getting here means the port was accepted. A refused port would keep the focus in the list.
    QCOMPARE(form.current(), ilosc);
    form.type(count);
    // Leaving the field checks this one count; pressing the button below checks it together with
    // the rows already there. A scripted refusal can therefore come from either step.
    form.leave();
    form.click(Dopisz);
}

// The live work rows as "port:count:bal:balast:tourists".
QStringList liveRows(const store::WorkTable &table)
{
    // Goes through the rows that are not deleted, in table order, so one string list compares
    // contents, order and number at once. The work table names its columns id_kod_p and liczba,
    // unlike the stored rows with id_kod_por and liczba_pas. Two calls in ballast to Hamburg read
    // "DEHAM0001:2:1:1:0"; a row of tourists has no port and reads ":0:0:0:1000".
    QStringList rows;
    for (const store::Record &row : table.live()) {
        rows << QStringLiteral("%1:%2:%3:%4:%5")
                    .arg(row.text(u"id_kod_p"))
                    .arg(row.integer(u"liczba"))
                    .arg(row.flag(u"bal") ? 1 : 0)
                    .arg(row.flag(u"balast") ? 1 : 0)
                    .arg(row.integer(u"liczba_4a"));
    }
    return rows;
}

QString countHeader(const store::WorkTable &table)
{
    // Columns are counted from 0, so this is the fourth one, "column 4" in the test data. Its
    // header changes with direction and option, which is why tests read it again after each step.
    return table.columns().at(3).header;
}

} // namespace

// Page 2 of the report editor over the real frame: the option group, the country and port
// lists, the count and tourists fields, "Dopisz", Delete and "Edycja wiersza", with their
// messages, marks, sums and the rows they leave in the work table.
class tst_page2model : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Runs before the tests. Skipping here skips the whole class, so a machine without the test
    // database reports a reason, not failures.
    void initTestCase()
    {
        // An empty reason means that the database can be used.
        if (const QString why = TestDatabase::unavailableReason(); !why.isEmpty())
            QSKIP(qPrintable(why));
    }

    // A departure in ballast after an arrival in ballast, with no call with cargo: passengers and
    // cargo are ruled out and option 2 is the only one left. One row is then added and followed
    // into the table, the sums and the cleared entry.
    void ballastBothWaysDeparture()
    {
        Fixture f;
        auto editor = f.onPage2({2, QStringLiteral("bal_bal"), 0, 2});
        QVERIFY(editor);
        fieldflow::FormModel &form = editor->form();
        QCOMPARE(form.caption(Strona2), QStringLiteral("STATKI POD BALASTEM"));
        // The options are numbered from 1: passengers, ballast, cargo.
        QVERIFY(!form.isOptionEnabled(wprowadza, 1));
        QVERIFY(form.isOptionEnabled(wprowadza, 2));
        QVERIFY(!form.isOptionEnabled(wprowadza, 3));
        QCOMPARE(form.current(), wprowadza);
        // A disabled option cannot be chosen.
        form.type(1);
        // 0 means that no option is chosen.
        QCOMPARE(form.value(wprowadza).toInt(), 0);
        form.type(2);
        form.leave();
        QCOMPARE(form.current(), kraj);
        QCOMPARE(form.caption(lbl_Port), QStringLiteral("Port przeznaczenia"));
        QCOMPARE(form.caption(lbl_ilosc), QStringLiteral("Liczba wyjść pod balastem"));
        // The total is right-aligned in six places, here five spaces and the 0. The tests compare
        // captions exactly, so the spaces count.
        QCOMPARE(form.caption(lbl_suma), QStringLiteral("Liczba wyjść razem     0"));
        QCOMPARE(countHeader(editor->state().pom_pasazer), QStringLiteral("Liczba wyjść statku"));

        // Two is the number of calls in ballast declared on page 1, so the row uses it up without
        // going over.
        addRow(form, QStringLiteral("DEHAM0001"), QStringLiteral("2"));
        const EditorState &state = editor->state();
        // The fourth figure, balast, is 1 for this bal_bal voyage. Rows in ballast of a voyage
        // ticked bal_lad and lad_lad are expected with 0 there, although bal is 1 in both.
        QCOMPARE(liveRows(state.pom_pasazer), QStringList{QStringLiteral("DEHAM0001:2:1:1:0")});
        const store::Record &row = state.pom_pasazer.at(0);
        // The test typed only the country and the id; name, country and code were filled in from
        // the look-ups.
        QCOMPARE(row.text(u"nazwa_port"), QStringLiteral("Hamburg"));
        QCOMPARE(row.text(u"kraj_p"), QStringLiteral("Niemcy"));
        QCOMPARE(row.text(u"kod_portu"), QStringLiteral("DEHAM"));
        QCOMPARE(state.sums.sumabal, 2);
        QCOMPARE(form.caption(lbl_suma), QStringLiteral("Liczba wyjść razem     2"));
        // The entry is cleared for the next port; new mode goes on in the grid.
        for (const QString &field : {kraj, Port, port_id, kod_portu})
            QVERIFY2(form.text(field).isEmpty(), qPrintable(field));
        QCOMPARE(form.text(ilosc), QStringLiteral("0"));
        QCOMPARE(form.current(), grid_pasazer);
        // No cargo: page 3 cannot be reached.
        QVERIFY(!form.isPageEnabled(Strona3));
        // A refused page change returns false and leaves the current page in front.
        QVERIFY(!form.showPage(Strona3));
        QCOMPARE(form.currentPage(), Strona2);
        QVERIFY2(f.session.prompter.done(), qPrintable(f.session.prompter.problems()));
    }

    // Two sorts of rows are entered, then page 1 is changed so that only one sort is still
    // allowed. Rows that no longer fit have to go together with their sum, while the others stay
    // untouched.
    void passengersOnlyRemovesTheBallastRows()
    {
        Fixture f;
        auto editor = f.onPage2({1, QStringLiteral("bal_lad,lad_lad"), 1, 2});
        QVERIFY(editor);
        fieldflow::FormModel &form = editor->form();
        QCOMPARE(form.caption(Strona2), QStringLiteral("STATKI POD BALASTEM/PASAŻEROWIE"));
        choose(form, 2);
        addRow(form, QStringLiteral("DEHAM0001"), QStringLiteral("2"));
        choose(form, 1);
        addRow(form, QStringLiteral("PLGDN0001"), QStringLiteral("30"));
        // Calls in ballast and passengers are summed apart: 2 and 30, never 32.
        QCOMPARE(editor->state().sums.sumabal, 2);
        QCOMPARE(editor->state().sums.sumapas, 30);

        // Page 1 no longer declares a call in ballast.
        QVERIFY(form.showPage(Strona1));
        // With bal_lad gone, lad_lad is left, which on arrival is a call with cargo. Given as user
        // input, so that the form reacts to it.
        form.input(ruch1, false);
        // Going back to page 2 has to succeed before its caption, options and rows are looked at
        // again.
        QVERIFY(form.showPage(Strona2));
        QCOMPARE(form.caption(Strona2), QStringLiteral("PASAŻEROWIE"));
        QVERIFY(!form.isOptionEnabled(wprowadza, 2));
        QVERIFY(form.isOptionEnabled(wprowadza, 1));
        QCOMPARE(liveRows(editor->state().pom_pasazer), QStringList{QStringLiteral("PLGDN0001:30:0:0:0")});
        // The removed row is no longer shown in the grid either.
        QCOMPARE(editor->state().pom_pasazer.rowCount(), 1);
        QCOMPARE(editor->state().sums.sumabal, 0);
        QCOMPARE(editor->state().sums.sumapas, 30);
        QVERIFY2(f.session.prompter.done(), qPrintable(f.session.prompter.problems()));
    }

    // Page 1 declares two calls in ballast and the first row takes one. A second row of 1 gives 2,
    // which is allowed; a second row of 2 gives 3, which is not.
    void ballastTotalAgainstThePageOneCount_data()
    {
        QTest::addColumn<int>("mode");
        QTest::addColumn<QString>("second");
        QTest::addColumn<QString>("refusal"); // empty: accepted
        // The tail shared by both refusals, with the rejected total 1 + 2 = 3 right-aligned in six
        // places.
        const QString above = QStringLiteral("jest mniejsza od sumy dla formularza (     3) ");
        QTest::newRow("new, up to the count") << int(Mode::New) << QStringLiteral("1") << QString();
        // New and edit mode word the first half differently, down to the spaces around the
        // figures, so each has its own text. The + binds tighter than <<, so both halves form a
        // single column value.
        QTest::newRow("new, one above") << int(Mode::New) << QStringLiteral("2")
                                        << QStringLiteral(
                                               "Liczba wejść/wyjść ujętych w formularzu pod balastem na str.1( 2)\r")
                + above;
        QTest::newRow("edit, up to the count") << int(Mode::Edit) << QStringLiteral("1") << QString();
        QTest::newRow("edit, one above") << int(Mode::Edit) << QStringLiteral("2")
                                         << QStringLiteral(
                                                "Liczba wejść ujętych w formularzu pod balastem na str. 1 ( 2) \r")
                + above;
    }

    // The same sequence is run on a report being entered and on a stored one, because the two
    // modes refuse with different texts.
    void ballastTotalAgainstThePageOneCount()
    {
        QFETCH(int, mode);
        QFETCH(QString, second);
        QFETCH(QString, refusal);
        Fixture f;
        std::unique_ptr<nowy_formaModel> editor;
        // The mode travels through the data table as an int and is turned back here.
        if (Mode(mode) == Mode::New) {
            editor = f.onPage2({1, QStringLiteral("bal_lad,lad_lad"), 1, 2});
        } else {
            // Stored without rows, so the sum starts at 0 as in new mode. The default of stored()
            // declares the same two calls in ballast.
            editor = f.stored(Mode(mode), {});
            QVERIFY(editor && editor->form().showPage(Strona2));
        }
        QVERIFY(editor);
        fieldflow::FormModel &form = editor->form();
        choose(form, 2);
        addRow(form, QStringLiteral("DEHAM0001"), QStringLiteral("1"));
        if (!refusal.isEmpty())
            f.session.prompter.expect(exclamation(refusal));
        // A count of 2 alone does not exceed the two declared calls, so leaving the field lets it
        // pass. It is refused when the button adds it to the 1 already there.
        addRow(form, QStringLiteral("PLGDN0001"), second);
        QVERIFY2(f.session.prompter.done(), qPrintable(f.session.prompter.problems()));
        const EditorState &state = editor->state();
        if (refusal.isEmpty()) {
            // An accepted row also has to leave the count label unmarked.
            QCOMPARE(state.sums.sumabal, 2);
            QCOMPARE(liveRows(state.pom_pasazer),
                     (QStringList{QStringLiteral("DEHAM0001:1:1:0:0"), QStringLiteral("PLGDN0001:1:1:0:0")}));
            QCOMPARE(form.caption(lbl_suma), QStringLiteral("Liczba wejść razem     2"));
            QVERIFY(!form.isMarked(ilosc));
        } else {
            // The total as before, no row, the count label red.
            QCOMPARE(state.sums.sumabal, 1);
            QCOMPARE(liveRows(state.pom_pasazer), QStringList{QStringLiteral("DEHAM0001:1:1:0:0")});
            QCOMPARE(form.caption(lbl_suma), QStringLiteral("Liczba wejść razem     1"));
            QVERIFY(form.isMarked(ilosc));
        }
    }

    // The limit is 100 passengers a voyage and page 1 declares two voyages. 100 + 100 gives an
    // average of exactly 100 and no question; 100 + 101 gives 100.5 and a question. Without a
    // limit even 5100 passengers, an average of 2550, pass unasked.
    void passengerAverageAgainstTheLimit_data()
    {
        QTest::addColumn<bool>("limited");
        QTest::addColumn<QString>("second");
        QTest::addColumn<int>("answer"); // -1: no question
        QTest::addColumn<qint64>("total");
        QTest::addColumn<int>("rows");
        // clang-format off
        QTest::newRow("average equal to the limit") << true  << "100" << -1               << qint64(200) << 2;
        QTest::newRow("above, accepted")            << true  << "101" << int(Answer::Yes) << qint64(201) << 2;
        // Refusing drops the second row, so the total falls back to the 100 of the first.
        QTest::newRow("above, refused")             << true  << "101" << int(Answer::No)  << qint64(100) << 1;
        QTest::newRow("no limit for the port")      << false << "5000" << -1              << qint64(5100) << 2;
        // clang-format on
    }

    // Adds two passenger rows and looks at the second. Unlike the ballast check, this one does not
    // forbid anything: the user may confirm the figure.
    void passengerAverageAgainstTheLimit()
    {
        QFETCH(bool, limited);
        QFETCH(QString, second);
        QFETCH(int, answer);
        QFETCH(qint64, total);
        QFETCH(int, rows);
        Fixture f;
        // The key joins ship type and reporting port. The limit is that of Gdynia, where the
        // report is made, not of Gdańsk or Hamburg, which are the ports of the journey.
        if (limited)
            f.lookups.passengerLimits.insert(QStringLiteral("10:PLGDY"), 100);
        auto editor = f.onPage2({1, QStringLiteral("lad_lad"), 2, 0});
        QVERIFY(editor);
        fieldflow::FormModel &form = editor->form();
        choose(form, 1);
        // 100 passengers on two voyages: 50 on average.
        addRow(form, QStringLiteral("PLGDN0001"), QStringLiteral("100"));
        // Scripted here because the question comes up inside the addRow() below.
        if (answer >= 0) {
            // 201 on two voyages: 100.5, shown rounded.
            f.session.prompter.expect(
                question(QStringLiteral("Czy średnia liczba pasażerów -   101 - kończących podróż\r"
                                        "w porcie meldunkowym podczas jednego rejsu jest "
                                        "poprawna ?")),
                Answer(answer));
        }
        addRow(form, QStringLiteral("DEHAM0001"), second);
        QVERIFY2(f.session.prompter.done(), qPrintable(f.session.prompter.problems()));
        QCOMPARE(editor->state().sums.sumapas, total);
        QCOMPARE(int(editor->state().pom_pasazer.live().size()), rows);
        // After No the count is back at 0 and the sum label shows the old total; after Yes, or
        // with no question, both row and total stand.
        if (answer == int(Answer::No)) {
            QCOMPARE(form.text(ilosc), QStringLiteral("0"));
            QCOMPARE(form.caption(lbl_suma), QStringLiteral("Liczba pasażerów razem   100"));
        } else {
            // rightAligned(200, 6) gives three spaces and "200", the same layout as the literal
            // texts elsewhere.
            QCOMPARE(form.caption(lbl_suma), QStringLiteral("Liczba pasażerów razem") + report::rightAligned(total, 6));
        }
    }

    // Both counts of page 1 are 1, so there are two calls. 1000 tourists make 500 a call and pass;
    // 1001 make 500.5 and raise the question.
    void touristsAgainstTheCalls_data()
    {
        QTest::addColumn<QString>("tourists");
        QTest::addColumn<int>("answer"); // -1: no question
        QTest::addColumn<QStringList>("rows");
        // Tourists get a row of their own with no port, count 0 and both flags off; only the last
        // figure is filled.
        const QStringList added{QStringLiteral(":0:0:0:1001")};
        QTest::newRow("500 a call") << QStringLiteral("1000") << -1 << QStringList{QStringLiteral(":0:0:0:1000")};
        QTest::newRow("more, accepted") << QStringLiteral("1001") << int(Answer::Yes) << added;
        // Refused: no row at all is left.
        QTest::newRow("more, refused") << QStringLiteral("1001") << int(Answer::No) << QStringList{};
    }

    // Goes straight to the tourists field without choosing an option or a port first, which the
    // form allows for a cruise ship leaving.
    void touristsAgainstTheCalls()
    {
        QFETCH(QString, tourists);
        QFETCH(int, answer);
        QFETCH(QStringList, rows);
        Fixture f;
        // A cruise ship leaving: one departure with passengers, one in ballast.
        auto editor = f.onPage2({2, QStringLiteral("bal_lad,lad_bal"), 1, 1, QStringLiteral("36")});
        QVERIFY(editor);
        fieldflow::FormModel &form = editor->form();
        QVERIFY(form.isEnabled(liczba_4a));
        QVERIFY(!form.isGrey(lbl_liczba_4a) && !form.isGrey(lbl_liczba_4a2));
        QVERIFY(form.enter(liczba_4a));
        // The field belongs to the ballast option while page 1 declares calls in ballast.
        QCOMPARE(form.value(wprowadza).toInt(), 2);
        form.type(tourists);
        form.leave();
        // The question about the average does not come up here yet; it waits for the button,
        // unlike the one in touristsGivenAgain().
        QCOMPARE(form.current(), Dopisz);
        if (answer >= 0) {
            f.session.prompter.expect(question(QStringLiteral("Czy liczba pasażerów wracających na statek po zejściu "
                                                              "na ląd \rw celach turystycznych przekraczała średnio "
                                                              "500 osób \rdla jednego wyjścia statku z portu "
                                                              "meldunkowego ?")),
                                      Answer(answer));
        }
        form.click(Dopisz);
        QVERIFY2(f.session.prompter.done(), qPrintable(f.session.prompter.problems()));
        QCOMPARE(liveRows(editor->state().pom_pasazer), rows);
        // The row was entered under the ballast option, yet it does not count as a call in
        // ballast.
        QCOMPARE(editor->state().sums.sumabal, 0);
        if (!rows.isEmpty()) {
            // Skipped for the refused case, where the table has no record 0 to read.
            QVERIFY(editor->state().pom_pasazer.at(0).text(u"nazwa_port").isEmpty());
            QCOMPARE(form.text(liczba_4a), QStringLiteral("0"));
        }
    }

    // A first figure of 300 is already in the table when 400 is given. Yes has to leave one row
    // with 400, not two rows and not 700; No has to leave the 300.
    void touristsGivenAgain_data()
    {
        QTest::addColumn<int>("answer");
        QTest::addColumn<QStringList>("rows");
        QTest::newRow("changed") << int(Answer::Yes) << QStringList{QStringLiteral(":0:0:0:400")};
        QTest::newRow("kept") << int(Answer::No) << QStringList{QStringLiteral(":0:0:0:300")};
    }

    // One call only, and both figures stay below 500 a call, so the question about the average
    // does not interfere.
    void touristsGivenAgain()
    {
        QFETCH(int, answer);
        QFETCH(QStringList, rows);
        Fixture f;
        auto editor = f.onPage2({2, QStringLiteral("bal_lad"), 1, 0, QStringLiteral("36")});
        QVERIFY(editor);
        fieldflow::FormModel &form = editor->form();
        QVERIFY(form.enter(liczba_4a));
        // With no calls in ballast declared, the field belongs to the passengers option. In
        // touristsAgainstTheCalls(), where there is one, it is option 2.
        QCOMPARE(form.value(wprowadza).toInt(), 1);
        form.type(QStringLiteral("300"));
        form.leave();
        form.click(Dopisz);
        QVERIFY(form.enter(liczba_4a));
        form.type(QStringLiteral("400"));
        // This question is raised by leaving the field, so it is scripted before leave() and not
        // before the button.
        f.session.prompter.expect(question(QStringLiteral("Informacja o liczbie pasażerów wycieczkowca wracających na "
                                                          "statek \rpo zejściu na ląd w celach turystycznych została "
                                                          "już podana\rCzy chcesz ją zmienić ?")),
                                  Answer(answer));
        form.leave();
        QCOMPARE(form.current(), Dopisz);
        // No clears the new figure at once, so there is nothing left to add. Yes keeps it in the
        // field, and the button then writes it.
        QCOMPARE(form.text(liczba_4a), answer == int(Answer::Yes) ? QStringLiteral("400") : QStringLiteral("0"));
        if (answer == int(Answer::Yes))
            form.click(Dopisz);
        QVERIFY2(f.session.prompter.done(), qPrintable(f.session.prompter.problems()));
        QCOMPARE(liveRows(editor->state().pom_pasazer), rows);
    }

    // The tourists field needs both conditions: ship type "36" and a departure. Each of the other
    // two rows fails one of them.
    void directionCaptionsAndTheTouristsField_data()
    {
        QTest::addColumn<int>("direction");
        QTest::addColumn<QString>("type");
        QTest::addColumn<QStringList>("captions"); // the three options, the port and count labels
        QTest::addColumn<bool>("tourists");
        // The texts stand in the order in which the test collects them. Spaces at their ends are
        // part of the captions and are compared.
        const QStringList arrival{QStringLiteral("Pasażerów kończących podróż w porcie meldunkowym "),
                                  QStringLiteral("Wejścia statku pod balastem "),
                                  QStringLiteral("Wyładunku ładunków - rejestracja na następnej stronie"),
                                  QStringLiteral("Port z którego statek przybył"),
                                  QStringLiteral("Liczba wejść statku")};
        const QStringList departure{QStringLiteral("Pasażerów rozpoczynających podróż w porcie meldunkowym"),
                                    QStringLiteral("Wyjścia statku pod balastem "),
                                    QStringLiteral("Załadunku ładunków - rejestracja na następnej stronie"),
                                    QStringLiteral("Port przeznaczenia"), QStringLiteral("Liczba wyjść statku")};
        QTest::newRow("cruise ship arriving") << 1 << QStringLiteral("36") << arrival << false;
        QTest::newRow("cruise ship leaving") << 2 << QStringLiteral("36") << departure << true;
        QTest::newRow("cargo ship leaving") << 2 << QStringLiteral("10") << departure << false;
    }

    // The editor is opened but page 1 is not completed: the captions of page 2 follow the
    // direction as soon as it is chosen.
    void directionCaptionsAndTheTouristsField()
    {
        QFETCH(int, direction);
        QFETCH(QString, type);
        QFETCH(QStringList, captions);
        QFETCH(bool, tourists);
        Fixture f;
        auto editor = std::make_unique<nowy_formaModel>(f.session.session, Mode::New, f.lookups);
        QVERIFY(editor->open());
        fieldflow::FormModel &form = editor->form();
        // Set before the direction is chosen, so that the type is known when the form decides
        // about the tourists field.
        form.setValue(Typ_kod, type);
        // The other direction first: the captions follow every choice.
        form.input(kier, 3 - direction);
        // With direction 1 the form sees 2 and then 1. Captions that were set once and not updated
        // would show up here.
        form.input(kier, direction);
        const QStringList shown{form.caption(wprowadza1), form.caption(wprowadza2), form.caption(wprowadza3),
                                form.caption(lbl_Port), form.caption(lbl_ilosc)};
        QCOMPARE(shown, captions);
        QCOMPARE(form.isEnabled(liczba_4a), tourists);
        // The two labels turn grey exactly when the field is disabled.
        QCOMPARE(form.isGrey(lbl_liczba_4a), !tourists);
        QCOMPARE(form.isGrey(lbl_liczba_4a2), !tourists);
    }

    // The question names the start of the journey for an arrival and its end for a departure. The
    // word keeps the space after it because the test joins it directly to the rest.
    void reportingPortAsJourneyPort_data()
    {
        QTest::addColumn<int>("direction");
        QTest::addColumn<QString>("kinds");
        QTest::addColumn<QString>("journey");
        QTest::addColumn<int>("answer");
        // The kinds differ because each has to be a call with cargo in its direction: lad_bal
        // arrives loaded, bal_lad leaves loaded. Otherwise option 1 would not be open.
        QTest::newRow("arrival, kept") << 1 << QStringLiteral("lad_bal") << QStringLiteral("rozpoczęcia ")
                                       << int(Answer::Yes);
        QTest::newRow("arrival, cleared")
            << 1 << QStringLiteral("lad_bal") << QStringLiteral("rozpoczęcia ") << int(Answer::No);
        QTest::newRow("departure, cleared")
            << 2 << QStringLiteral("bal_lad") << QStringLiteral("zakończenia ") << int(Answer::No);
    }

    // Choosing Gdynia, the port that makes the report, as the port of the journey is allowed but
    // has to be confirmed. The steps of choosePort() are written out here because the state
    // between them is checked too.
    void reportingPortAsJourneyPort()
    {
        QFETCH(int, direction);
        QFETCH(QString, kinds);
        QFETCH(QString, journey);
        QFETCH(int, answer);
        Fixture f;
        auto editor = f.onPage2({direction, kinds, 1, 0});
        QVERIFY(editor);
        fieldflow::FormModel &form = editor->form();
        choose(form, 1);
        QVERIFY(form.enter(kraj));
        form.type(QStringLiteral("PL"));
        form.leave();
        QCOMPARE(form.current(), Port);
        // Entering the list selects its first port.
        QCOMPARE(form.text(Port), QStringLiteral("PLGDN0001"));
        form.type(QStringLiteral("PLGDY0001"));
        f.session.prompter.expect(question(QStringLiteral("Czy port ") + journey
                                           + QStringLiteral("podróży jest taki sam jak port meldunkowy ?")),
                                  Answer(answer));
        // The question comes from leaving the list, before port_id and kod_portu are taken as
        // final.
        form.leave();
        QVERIFY2(f.session.prompter.done(), qPrintable(f.session.prompter.problems()));
        // Yes takes the port over, with "PLGDY" cut from "PLGDY0001", and moves on to the count.
        if (answer == int(Answer::Yes)) {
            QCOMPARE(form.text(port_id), QStringLiteral("PLGDY0001"));
            QCOMPARE(form.text(kod_portu), QStringLiteral("PLGDY"));
            QCOMPARE(form.current(), ilosc);
        } else {
            // No empties the three port fields and keeps the focus in the list, so that another
            // port can be chosen right away.
            for (const QString &field : {Port, port_id, kod_portu})
                QVERIFY2(form.text(field).isEmpty(), qPrintable(field));
            QCOMPARE(form.current(), Port);
        }
    }

    // The form can ask twice about a port that already has a row: when the port is chosen and
    // again when the new row is added. Yes at the first point makes the second question needless;
    // after No there, the answer at the button decides.
    void samePortAgain_data()
    {
        QTest::addColumn<QString>("portId");
        QTest::addColumn<QString>("name"); // as the question shows it
        QTest::addColumn<int>("atList");
        QTest::addColumn<int>("atAdd"); // -1: no question
        QTest::addColumn<QString>("kept"); // the live row afterwards
        QTest::newRow("changed when the port is chosen")
            << QStringLiteral("DEWVN0001") << QStringLiteral("Wilhelmshaven Jade-W") << int(Answer::Yes) << -1
            << QStringLiteral("DEWVN0001:15:0:0:0");
        // No, then Yes: the old 10 stays until the button is pressed and is then replaced by 15.
        QTest::newRow("changed when added")
            << QStringLiteral("DEHAM0001") << QStringLiteral("Hamburg") << int(Answer::No) << int(Answer::Yes)
            << QStringLiteral("DEHAM0001:15:0:0:0");
        // No twice: the old 10 stays and the 15 is dropped.
        QTest::newRow("kept") << QStringLiteral("DEWVN0001") << QStringLiteral("Wilhelmshaven Jade-W")
                              << int(Answer::No) << int(Answer::No) << QStringLiteral("DEWVN0001:10:0:0:0");
    }

    // Enters a port with 10 passengers, then the same port with 15. Whatever the answers, one live
    // row and a matching sum must remain, never 25.
    void samePortAgain()
    {
        QFETCH(QString, portId);
        QFETCH(QString, name);
        QFETCH(int, atList);
        QFETCH(int, atAdd);
        QFETCH(QString, kept);
        Fixture f;
        auto editor = f.onPage2({1, QStringLiteral("lad_bal"), 1, 0});
        QVERIFY(editor);
        fieldflow::FormModel &form = editor->form();
        const EditorState &state = editor->state();
        choose(form, 1);
        addRow(form, portId, QStringLiteral("10"));
        QCOMPARE(state.sums.sumapas, 10);

        f.session.prompter.expect(replaceQuestion(name), Answer(atList));
        choosePort(form, portId);
        QCOMPARE(form.current(), ilosc);
        // Either way the count is entered anew; Yes has taken the old row and its count away.
        QCOMPARE(form.text(ilosc), QStringLiteral("0"));
        // Checked before the second count is typed: after Yes the sum is already down to 0, after
        // No it is still 10.
        QCOMPARE(state.sums.sumapas, atList == int(Answer::Yes) ? 0 : 10);
        QCOMPARE(int(liveRows(state.pom_pasazer).size()), atList == int(Answer::Yes) ? 0 : 1);
        form.type(QStringLiteral("15"));
        form.leave();
        // With -1 nothing is scripted, so a second question would show up as a problem of the
        // prompter.
        if (atAdd >= 0)
            f.session.prompter.expect(replaceQuestion(name), Answer(atAdd));
        form.click(Dopisz);
        QVERIFY2(f.session.prompter.done(), qPrintable(f.session.prompter.problems()));
        QCOMPARE(liveRows(state.pom_pasazer), QStringList{kept});
        // The second part of the expected row is its count, so "DEWVN0001:15:0:0:0" gives 15,
        // which the sum and its label must show.
        const qint64 total = kept.section(u':', 1, 1).toLongLong();
        QCOMPARE(state.sums.sumapas, total);
        QCOMPARE(form.caption(lbl_suma), QStringLiteral("Liczba pasażerów razem") + report::rightAligned(total, 6));
        // Declining at the button discards the whole entry, the country included, as after a
        // successful add.
        if (atAdd == int(Answer::No)) {
            for (const QString &field : {Port, port_id, kod_portu, kraj})
                QVERIFY2(form.text(field).isEmpty(), qPrintable(field));
            QCOMPARE(form.text(ilosc), QStringLiteral("0"));
        }
    }

    // Norway has one port, so leaving the country fills in the port and skips the list. The test
    // also follows the red labels: set by a failed add, then cleared one by one as the data is
    // supplied.
    void countryOfOnePortChoosesIt()
    {
        Fixture f;
        auto editor = f.onPage2({1, QStringLiteral("lad_bal"), 1, 0});
        QVERIFY(editor);
        fieldflow::FormModel &form = editor->form();
        choose(form, 1);
        // Nothing entered yet: both labels red.
        f.session.prompter.expect(Incomplete);
        // Pressed with an option but neither port nor count, so one message covers both and marks
        // both labels.
        form.click(Dopisz);
        QVERIFY(form.isMarked(Port));
        QVERIFY(form.isMarked(ilosc));

        QVERIFY(form.enter(kraj));
        form.type(QStringLiteral("NO"));
        // One list for both pages.
        QCOMPARE(form.choices(Port).size(), 1);
        QCOMPARE(form.choices(Port3).size(), 1);
        // The list is filled and passed over in this step; the checks below show the same fields
        // set as if the user had chosen the port.
        form.leave();
        QCOMPARE(form.current(), ilosc);
        QCOMPARE(form.text(Port), QStringLiteral("NOOSL0001"));
        QCOMPARE(form.choiceText(Port), QStringLiteral("Oslo"));
        QCOMPARE(form.text(port_id), QStringLiteral("NOOSL0001"));
        QCOMPARE(form.text(kod_portu), QStringLiteral("NOOSL"));
        // The port that the form chose by itself clears its mark too, while the mark on the count
        // has to wait for a number.
        QVERIFY(!form.isMarked(Port));
        form.type(QStringLiteral("7"));
        form.leave();
        QVERIFY(!form.isMarked(ilosc));
        form.click(Dopisz);
        QCOMPARE(liveRows(editor->state().pom_pasazer), QStringList{QStringLiteral("NOOSL0001:7:0:0:0")});
        QCOMPARE(editor->state().pom_pasazer.at(0).text(u"kraj_p"), QStringLiteral("Norwegia"));
        QVERIFY2(f.session.prompter.done(), qPrintable(f.session.prompter.problems()));
    }

    // What leaving the count field does in four cases. A missing port sends the user back to the
    // list. A count of 0 marks the label but raises no message and does not hold the user. One
    // call in ballast fits the one declared; two do not, and the focus stays on the field.
    void countChecks_data()
    {
        QTest::addColumn<int>("option");
        QTest::addColumn<bool>("port");
        QTest::addColumn<QString>("count");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QStringList>("marked");
        QTest::addColumn<QString>("focus");
        QTest::newRow("no port") << 1 << false << QStringLiteral("5") << QStringLiteral("Proszę wybrać port ")
                                 << QStringList{Port} << Port;
        // An empty message means that nothing may be shown.
        QTest::newRow("none") << 1 << true << QStringLiteral("0") << QString() << QStringList{ilosc} << Dopisz;
        QTest::newRow("ballast up to the count")
            << 2 << true << QStringLiteral("1") << QString() << QStringList{} << Dopisz;
        QTest::newRow("ballast above the count")
            << 2 << true << QStringLiteral("2")
            << QStringLiteral("Liczba wejść ujętych w formularzu pod balastem na str. 1 ( 1) jest mniejsza od "
                              "podanej wartości")
            << QStringList{ilosc} << ilosc;
    }

    // The button is not pressed: these checks belong to leaving the field.
    void countChecks()
    {
        QFETCH(int, option);
        QFETCH(bool, port);
        QFETCH(QString, count);
        QFETCH(QString, message);
        QFETCH(QStringList, marked);
        QFETCH(QString, focus);
        Fixture f;
        auto editor = f.onPage2({1, QStringLiteral("bal_lad,lad_lad"), 1, 1});
        QVERIFY(editor);
        fieldflow::FormModel &form = editor->form();
        choose(form, option);
        // Without a port the count field is entered directly, past the list, which the form
        // permits.
        if (port)
            choosePort(form, QStringLiteral("DEHAM0001"));
        else
            QVERIFY(form.enter(ilosc));
        QCOMPARE(form.current(), ilosc);
        form.type(count);
        if (!message.isEmpty())
            f.session.prompter.expect(exclamation(message));
        form.leave();
        QVERIFY2(f.session.prompter.done(), qPrintable(f.session.prompter.problems()));
        QCOMPARE(form.current(), focus);
        // Collected in the order Port, ilosc, which the lists in the data have to follow.
        QStringList shown;
        for (const QString &field : {Port, ilosc}) {
            if (form.isMarked(field))
                shown << field;
        }
        QCOMPARE(shown, marked);
    }

    // On arrival lad_lad is the call with cargo and bal_lad the one in ballast. Unticking one
    // leaves a voyage of the other sort, which the chosen option no longer suits.
    void kindAgainstTheVoyage_data()
    {
        QTest::addColumn<int>("option");
        QTest::addColumn<QString>("unticked");
        QTest::addColumn<QString>("portId");
        QTest::addColumn<QString>("message");
        // Page 1 changed after its check: the kind that allowed the option is gone.
        QTest::newRow("passengers of a voyage in ballast")
            << 1 << ruch3 << QStringLiteral("PLGDN0001")
            << QStringLiteral("Zaznaczono rejs pod balastem - nie można zarejestrować pasażerów");
        QTest::newRow("ballast of a voyage with cargo")
            << 2 << ruch1 << QStringLiteral("DEHAM0001")
            << QStringLiteral("Zaznaczono rejs z ładunkiem - nie można zarejestrować rejsu pod balastem");
    }

    // The option is chosen while it is still allowed, and the tick is removed afterwards. The add
    // then has to check the voyage again and not rely on the options that were enabled when page 2
    // was set up.
    void kindAgainstTheVoyage()
    {
        QFETCH(int, option);
        QFETCH(QString, unticked);
        QFETCH(QString, portId);
        QFETCH(QString, message);
        Fixture f;
        auto editor = f.onPage2({1, QStringLiteral("bal_lad,lad_lad"), 1, 1});
        QVERIFY(editor);
        fieldflow::FormModel &form = editor->form();
        choose(form, option);
        // Set directly and without changing pages. Going through page 1, as
        // passengersOnlyRemovesTheBallastRows() does, would disable the option and hide the case
        // tested here.
        form.setValue(unticked, false);
        f.session.prompter.expect(information(message));
        addRow(form, portId, QStringLiteral("1"));
        QVERIFY2(f.session.prompter.done(), qPrintable(f.session.prompter.problems()));
        QVERIFY(editor->state().pom_pasazer.live().isEmpty());
        // Neither sum may move for a row that was refused; Sums{} is the starting state.
        QCOMPARE(editor->state().sums, Sums{});
    }

    // The port, count and sum labels follow option and direction. The column header also depends
    // on the counts of page 1: with both above 0 it names passengers and calls joined by " / ",
    // with one of them it names that one alone.
    void optionCaptions_data()
    {
        QTest::addColumn<int>("direction");
        QTest::addColumn<QString>("kinds");
        QTest::addColumn<qint64>("withCargo");
        QTest::addColumn<qint64>("inBallast");
        QTest::addColumn<int>("option");
        QTest::addColumn<QStringList>("captions"); // port label, count label, sum label, column 4
        QTest::newRow("arrival, passengers, both counts")
            << 1 << QStringLiteral("bal_lad,lad_lad") << qint64(1) << qint64(1) << 1
            << QStringList{QStringLiteral("Port rozpoczęcia podróży"),
                           QStringLiteral("Liczba pasażerów kończących podróż"),
                           QStringLiteral("Liczba pasażerów razem     0"),
                           QStringLiteral("Liczba pasażerów kończących podróż / Liczba wejść statku")};
        QTest::newRow("departure, ballast, both counts")
            << 2 << QStringLiteral("bal_lad,lad_bal") << qint64(1) << qint64(1) << 2
            << QStringList{QStringLiteral("Port przeznaczenia"), QStringLiteral("Liczba wyjść pod balastem"),
                           QStringLiteral("Liczba wyjść razem     0"),
                           QStringLiteral("Liczba pasażerów rozpoczynających podróż / Liczba wyjść statku")};
        QTest::newRow("departure, passengers only")
            << 2 << QStringLiteral("bal_lad") << qint64(1) << qint64(0) << 1
            << QStringList{QStringLiteral("Port zakończenia podróży"),
                           QStringLiteral("Liczba pasażerów rozpoczynających podróż"),
                           QStringLiteral("Liczba pasażerów razem     0"),
                           QStringLiteral("Liczba pasażerów rozpoczynających podróż")};
        // The same kind as in the row before, but for an arrival it means ballast, so option 2
        // takes the place of option 1.
        QTest::newRow("arrival, ballast only")
            << 1 << QStringLiteral("bal_lad") << qint64(0) << qint64(1) << 2
            << QStringList{QStringLiteral("Port z którego statek przybył"), QStringLiteral("Liczba wejść pod balastem"),
                           QStringLiteral("Liczba wejść razem     0"), QStringLiteral("Liczba wejść statku")};
    }

    // Also checks that choosing an option takes the red off the group's labels, without leaving
    // the group.
    void optionCaptions()
    {
        QFETCH(int, direction);
        QFETCH(QString, kinds);
        QFETCH(qint64, withCargo);
        QFETCH(qint64, inBallast);
        QFETCH(int, option);
        QFETCH(QStringList, captions);
        Fixture f;
        auto editor = f.onPage2({direction, kinds, withCargo, inBallast});
        QVERIFY(editor);
        fieldflow::FormModel &form = editor->form();
        // Red from a save that found data missing.
        for (const QString &label : {lbl_wprowadza, wprowadza1, wprowadza2})
            form.mark(label);
        choose(form, option);
        QCOMPARE(form.current(), wprowadza);
        // The first three are form captions; the last is the header in the work table, which the
        // same choice has to update.
        const QStringList shown{form.caption(lbl_Port), form.caption(lbl_ilosc), form.caption(lbl_suma),
                                countHeader(editor->state().pom_pasazer)};
        QCOMPARE(shown, captions);
        for (const QString &label : {lbl_wprowadza, wprowadza1, wprowadza2})
            QVERIFY2(!form.isMarked(label), qPrintable(label));
    }

    // Cargo is refused for the types "35" and "36", where the choice falls back to passengers, and
    // for a voyage without calls with cargo, where it falls back to none.
    void cargoOption_data()
    {
        QTest::addColumn<QString>("type");
        QTest::addColumn<QString>("withCargo");
        QTest::addColumn<QString>("message"); // empty: page 3 takes over
        QTest::addColumn<int>("option");
        QTest::newRow("cargo ship") << QStringLiteral("10") << QStringLiteral("1") << QString() << 3;
        QTest::newRow("passenger ship") << QStringLiteral("35") << QStringLiteral("1")
                                        << QStringLiteral("Statek pasażerski nie służy do przewozu ładunków.") << 1;
        QTest::newRow("cruise ship") << QStringLiteral("36") << QStringLiteral("1")
                                     << QStringLiteral("Wycieczkowiec nie służy do przewozu ładunków.") << 1;
        QTest::newRow("no call with cargo")
            << QStringLiteral("10") << QStringLiteral("0")
            << QStringLiteral("Proszę wpisać liczbę wyjść z ładunkiem na stronie 1   ") << 0;
    }

    // Option 3 has no entry fields on page 2: it acts the moment it is chosen and leads to page 3.
    void cargoOption()
    {
        QFETCH(QString, type);
        QFETCH(QString, withCargo);
        QFETCH(QString, message);
        QFETCH(int, option);
        Fixture f;
        auto editor = f.onPage2({1, QStringLiteral("lad_lad"), 1, 0});
        QVERIFY(editor);
        fieldflow::FormModel &form = editor->form();
        // Page 1 changed after its check passed for a cargo ship with a call with cargo.
        form.setValue(Typ_kod, type);
        // Changed directly and without a new check of page 1, so option 3 is still enabled and the
        // refusal has to come from the choice itself.
        form.setValue(l_lad, withCargo);
        if (!message.isEmpty())
            f.session.prompter.expect(exclamation(message));
        choose(form, 3);
        QVERIFY2(f.session.prompter.done(), qPrintable(f.session.prompter.problems()));
        QCOMPARE(form.value(wprowadza).toInt(), option);
        if (message.isEmpty()) {
            // Page 3 becomes reachable through this choice and opens with the focus on its country
            // field.
            QVERIFY(form.isPageEnabled(Strona3));
            QCOMPARE(form.currentPage(), Strona3);
            QCOMPARE(form.current(), kraj3);
        } else {
            QCOMPARE(form.currentPage(), Strona2);
            QCOMPARE(form.current(), wprowadza);
            // After a refusal the user stays on the option group, and page 3 stays closed.
            QVERIFY(!form.isPageEnabled(Strona3));
        }
    }

    // The column count holds the name of the page 1 field that is set to 0: l_lad for passengers,
    // l_bal for ballast.
    void departureFollowUpNeedsTheCount_data()
    {
        QTest::addColumn<int>("option");
        QTest::addColumn<QString>("count");
        QTest::addColumn<QString>("message");
        QTest::newRow("passengers") << 1 << l_lad
                                    << QStringLiteral("Proszę wpisać liczbę wyjść z ładunkiem na stronie 1   ");
        QTest::newRow("ballast") << 2 << l_bal
                                 << QStringLiteral("Proszę wpisać liczbę wyjść pod balastem na stronie 1   ");
    }

    // In a departure that follows a saved arrival, an option whose count is 0 is refused on
    // choice, and the group goes back to nothing chosen.
    void departureFollowUpNeedsTheCount()
    {
        QFETCH(int, option);
        QFETCH(QString, count);
        QFETCH(QString, message);
        Fixture f;
        auto editor = f.onPage2({2, QStringLiteral("bal_lad,lad_bal"), 1, 1});
        QVERIFY(editor);
        fieldflow::FormModel &form = editor->form();
        // The departure of a ship whose arrival was just saved, its count changed to 0 since.
        editor->state().wychodzi = true;
        // Set after page 2 is in front, so the check of page 1 has passed with both counts at 1.
        form.setValue(count, QStringLiteral("0"));
        f.session.prompter.expect(exclamation(message));
        choose(form, option);
        QVERIFY2(f.session.prompter.done(), qPrintable(f.session.prompter.problems()));
        QCOMPARE(form.value(wprowadza).toInt(), 0);
        QCOMPARE(form.current(), wprowadza);
    }

    // The header of the count column depends on what happened last. With no option it names the
    // calls, choosing an option while both counts are above 0 gives the joined text, and coming
    // back to the page shortens it to the chosen option's own text.
    void activationSetsTheCountHeader()
    {
        Fixture f;
        auto editor = f.onPage2({1, QStringLiteral("bal_lad,lad_lad"), 1, 1});
        QVERIFY(editor);
        fieldflow::FormModel &form = editor->form();
        // A reference to the editor's own table, so each countHeader() below sees the header as it
        // is at that moment.
        const store::WorkTable &rows = editor->state().pom_pasazer;
        // Brought to the front by the user with no option chosen: the count of calls.
        QVERIFY(form.showPage(Strona1));
        QVERIFY(form.showPage(Strona2));
        QCOMPARE(form.current(), wprowadza);
        QCOMPARE(countHeader(rows), QStringLiteral("Liczba wejść statku"));
        choose(form, 1);
        QCOMPARE(countHeader(rows), QStringLiteral("Liczba pasażerów kończących podróż / Liczba wejść statku"));
        // New mode's activation names the option's count alone.
        QVERIFY(form.showPage(Strona1));
        QVERIFY(form.showPage(Strona2));
        QCOMPARE(countHeader(rows), QStringLiteral("Liczba pasażerów kończących podróż"));
        QCOMPARE(form.current(), wprowadza);
        QVERIFY2(f.session.prompter.done(), qPrintable(f.session.prompter.problems()));
    }

    void viewedPassengerShipNamesThePresetCount()
    {
        Fixture f;
        auto editor = f.stored(Mode::View, {{"DEHAM0001", 12, false}}, 0, QStringLiteral("35"));
        QVERIFY(editor);
        editor->activated();
        fieldflow::FormModel &form = editor->form();
        QCOMPARE(form.value(wprowadza).toInt(), 1);
        // View mode runs no page activation: the window's own sets what the preset option shows.
        QVERIFY(form.showPage(Strona2));
        QCOMPARE(form.caption(lbl_ilosc), QStringLiteral("Liczba pasażerów kończących podróż"));
        QVERIFY2(f.session.prompter.done(), qPrintable(f.session.prompter.problems()));
    }

    // The option set on opening: ballast if the report has calls in ballast, otherwise passengers
    // for type "35" and cargo for type "10". The sum label then shows the stored rows, 2 calls or
    // 12 passengers.
    void storedReportPresetsTheOption_data()
    {
        QTest::addColumn<qint64>("inBallast");
        QTest::addColumn<QString>("type");
        QTest::addColumn<int>("option");
        QTest::addColumn<QStringList>("captions"); // count label, sum label, column 4 once the page is in front
        QTest::newRow("calls in ballast")
            << qint64(2) << QStringLiteral("10") << 2
            << QStringList{QStringLiteral("Liczba wejść statku"), QStringLiteral("Liczba wejść/wyjść razem -      2"),
                           QStringLiteral("Liczba pasażerów kończących podróż / Liczba wejść statku")};
        QTest::newRow("passenger ship") << qint64(0) << QStringLiteral("35") << 1
                                        << QStringList{QStringLiteral("Liczba pasażerów kończących podróż"),
                                                       QStringLiteral("Liczba pasażerów razem    12"),
                                                       QStringLiteral("Liczba pasażerów kończących podróż")};
        // The sum label has a dash and one more space before the six places of the number here,
        // unlike the passenger ship's. The texts are compared as they stand.
        QTest::newRow("cargo ship") << qint64(0) << QStringLiteral("10") << 3
                                    << QStringList{QStringLiteral("Liczba wejść statku"),
                                                   QStringLiteral("Liczba pasażerów razem -     12"),
                                                   QStringLiteral("Liczba wejść statku")};
    }

    // Opens a stored report and does not choose anything, so what is seen is the preset alone.
    void storedReportPresetsTheOption()
    {
        QFETCH(qint64, inBallast);
        QFETCH(QString, type);
        QFETCH(int, option);
        QFETCH(QStringList, captions);
        Fixture f;
        QList<StoredRow> rows{{"DEHAM0001", 12, false}};
        // The second row is stored only if calls in ballast are declared, and its 2 equals that
        // count.
        if (inBallast > 0)
            rows.append({"DEBRV0001", 2, true});
        auto editor = f.stored(Mode::Edit, rows, inBallast, type);
        QVERIFY(editor);
        fieldflow::FormModel &form = editor->form();
        // Already set before page 2 is brought to the front.
        QCOMPARE(form.value(wprowadza).toInt(), option);
        QVERIFY(form.showPage(Strona2));
        const QStringList shown{form.caption(lbl_ilosc), form.caption(lbl_suma),
                                countHeader(editor->state().pom_pasazer)};
        QCOMPARE(shown, captions);
        QVERIFY2(f.session.prompter.done(), qPrintable(f.session.prompter.problems()));
    }

    // Records are numbered in the order of adding: 0 is the passengers row, 1 the row in ballast.
    // The column left holds the row that must survive.
    void newModeDeletesAtOnce_data()
    {
        QTest::addColumn<int>("record");
        QTest::addColumn<int>("option");
        QTest::addColumn<QString>("sum");
        QTest::addColumn<QString>("left");
        QTest::newRow("passengers") << 0 << 1 << QStringLiteral("Liczba pasażerów razem -      0")
                                    << QStringLiteral("DEHAM0001:2:1:0:0");
        QTest::newRow("ballast") << 1 << 2 << QStringLiteral("Liczba wejść/ wyjść razem -      0")
                                 << QStringLiteral("PLGDN0001:30:0:0:0");
    }

    // In new mode the button deletes without asking and picks the option that fits the deleted
    // row. The update modes keep such a row visible and can restore it.
    void newModeDeletesAtOnce()
    {
        QFETCH(int, record);
        QFETCH(int, option);
        QFETCH(QString, sum);
        QFETCH(QString, left);
        Fixture f;
        auto editor = f.onPage2({1, QStringLiteral("bal_lad,lad_lad"), 1, 2});
        QVERIFY(editor);
        fieldflow::FormModel &form = editor->form();
        store::WorkTable &rows = editor->state().pom_pasazer;
        choose(form, 1);
        addRow(form, QStringLiteral("PLGDN0001"), QStringLiteral("30"));
        choose(form, 2);
        addRow(form, QStringLiteral("DEHAM0001"), QStringLiteral("2"));
        // The other option, so that the choice the button makes shows.
        form.setValue(wprowadza, 3 - option);
        // The current row is a row of the grid, not a record number, so the record is translated
        // first. The two drift apart once deleted records are hidden.
        rows.setCurrent(rows.rowOf(record));
        form.click(Usun);
        QVERIFY2(f.session.prompter.done(), qPrintable(f.session.prompter.problems()));
        QCOMPARE(liveRows(rows), QStringList{left});
        // The record stays in the table under its number, only flagged as deleted; the grid leaves
        // it out and rowOf() gives -1.
        QVERIFY(rows.at(record).isDeleted());
        // Gone from the grid: nothing can bring it back.
        QCOMPARE(rows.rowCount(), 1);
        QCOMPARE(rows.rowOf(record), -1);
        QCOMPARE(form.value(wprowadza).toInt(), option);
        QCOMPARE(form.caption(lbl_suma), sum);
        // The two sums together must equal the count of the surviving row: 2 after the passengers
        // are deleted, 30 after the ballast row is.
        QCOMPARE(editor->state().sums.sumapas + editor->state().sums.sumabal, left.section(u':', 1, 1).toLongLong());
        QCOMPARE(form.current(), grid_pasazer);
    }

    // Both answers end in the same state. Yes adds a second message that names the row in the way.
    void restoreRefusedWhileTheSamePortIsLive_data()
    {
        QTest::addColumn<int>("answer");
        QTest::newRow("restore asked for") << int(Answer::Yes);
        QTest::newRow("left deleted") << int(Answer::No);
    }

    // A port may have one live passenger row. Hamburg is deleted and entered anew, so bringing the
    // old row back would make two, and it is refused until the new one is deleted.
    void restoreRefusedWhileTheSamePortIsLive()
    {
        QFETCH(int, answer);
        Fixture f;
        auto editor = f.stored(Mode::Edit, {{"DEHAM0001", 12, false}, {"DEBRV0001", 2, true}});
        QVERIFY(editor);
        fieldflow::FormModel &form = editor->form();
        store::WorkTable &rows = editor->state().pom_pasazer;
        const Sums &sums = editor->state().sums;
        QVERIFY(form.showPage(Strona2));
        // Grid rows and records still coincide here, but going through rowOf() keeps the test
        // independent of that.
        rows.setCurrent(rows.rowOf(0));
        form.click(Usun);
        QVERIFY(rows.at(0).isDeleted());
        QCOMPARE(sums.sumapas, 0);
        // The report opened with option 2, as it has calls in ballast. Deleting a passengers row
        // has switched the group to option 1, so the addRow() below enters passengers.
        QCOMPARE(form.value(wprowadza).toInt(), 1);
        QCOMPARE(form.caption(lbl_suma), QStringLiteral("Liczba pasażerów razem -      0"));
        // The update modes show the deleted row.
        QCOMPARE(rows.rowCount(), 2);
        QCOMPARE(form.current(), grid_pasazer);

        // Hamburg anew, as the third row.
        addRow(form, QStringLiteral("DEHAM0001"), QStringLiteral("5"));
        // The deleted record still counts towards size(). No question came up about Hamburg: a
        // deleted row does not count as existing data.
        QCOMPARE(rows.size(), 3);
        QCOMPARE(sums.sumapas, 5);
        rows.setCurrent(rows.rowOf(0));
        // On a row already deleted the same button asks about restoring it. The refusal comes
        // after the answer Yes, so the order of the two expectations matters.
        f.session.prompter.expect(RestoreQuestion, Answer(answer));
        if (answer == int(Answer::Yes))
            f.session.prompter.expect(exclamation(QStringLiteral("Przed przywróceniem tej pozycji należy zaznaczyć do "
                                                                 "usunięcia \rwiersz nr    3")));
        form.click(Usun);
        QVERIFY2(f.session.prompter.done(), qPrintable(f.session.prompter.problems()));
        QVERIFY(rows.at(0).isDeleted());
        // Had the old row come back, the sum would be 5 + 12 = 17.
        QCOMPARE(sums.sumapas, 5);
        QCOMPARE(form.current(), grid_pasazer);
    }

    // Two calls in ballast are declared and the stored row uses both. Deleted and restored it fits
    // again, 0 + 2 = 2; with one call added in between it would make 1 + 2 = 3.
    void restoreOfBallastAgainstTheCount_data()
    {
        QTest::addColumn<bool>("addedMeanwhile");
        QTest::newRow("restored") << false;
        QTest::newRow("would exceed the count") << true;
    }

    // The counterpart for ballast rows: here the declared count stands in the way of restoring,
    // not a second row for the port.
    void restoreOfBallastAgainstTheCount()
    {
        QFETCH(bool, addedMeanwhile);
        Fixture f;
        auto editor = f.stored(Mode::Correction, {{"DEHAM0001", 12, false}, {"DEBRV0001", 2, true}});
        QVERIFY(editor);
        fieldflow::FormModel &form = editor->form();
        store::WorkTable &rows = editor->state().pom_pasazer;
        const Sums &sums = editor->state().sums;
        QVERIFY(form.showPage(Strona2));
        QCOMPARE(form.value(wprowadza).toInt(), 2);
        rows.setCurrent(rows.rowOf(1));
        form.click(Usun);
        QCOMPARE(sums.sumabal, 0);
        QCOMPARE(form.caption(lbl_suma), QStringLiteral("Liczba wejść/wyjść razem -      0"));
        // A ballast row leaves the option as it was.
        QCOMPARE(form.value(wprowadza).toInt(), 2);
        // Entered under option 2, which the deletion left in place, so Gdańsk becomes a row in
        // ballast with 1 call.
        if (addedMeanwhile)
            addRow(form, QStringLiteral("PLGDN0001"), QStringLiteral("1"));
        rows.setCurrent(rows.rowOf(1));
        // The question comes in both cases; the limit is checked only once the user has said Yes.
        f.session.prompter.expect(RestoreQuestion, Answer::Yes);
        if (addedMeanwhile)
            f.session.prompter.expect(information(QStringLiteral("Nie można przywrócić tej pozycji, ponieważ suma "
                                                                 "wejść/wyjść dla formularza \rprzekroczy wartość "
                                                                 "zadeklarowaną na str. 1 ( 2) ")));
        form.click(Usun);
        QVERIFY2(f.session.prompter.done(), qPrintable(f.session.prompter.problems()));
        QCOMPARE(rows.at(1).isDeleted(), addedMeanwhile);
        // Refused, the sum is the 1 of the added row; restored, it is back at 2.
        QCOMPARE(sums.sumabal, addedMeanwhile ? 1 : 2);
        if (!addedMeanwhile)
            QCOMPARE(form.caption(lbl_suma), QStringLiteral("Liczba wejść/wyjść razem -      2"));
    }

    // Each case changes one row and leaves the other: passengers from 12 to 20 with ballast still
    // at 2, or ballast from 2 to 1 with passengers still at 12.
    void editChangesTheRowInPlace_data()
    {
        QTest::addColumn<int>("record");
        QTest::addColumn<int>("option");
        QTest::addColumn<QString>("portLabel");
        QTest::addColumn<QString>("count");
        QTest::addColumn<QStringList>("rows");
        QTest::addColumn<qint64>("sumapas");
        QTest::addColumn<qint64>("sumabal");
        QTest::newRow("passengers") << 0 << 1 << QStringLiteral("Port rozpoczęcia podróży") << QStringLiteral("12")
                                    << QStringList{QStringLiteral("DEHAM0001:20:0:0:0"),
                                                   QStringLiteral("DEBRV0001:2:1:0:0")}
                                    << qint64(20) << qint64(2);
        QTest::newRow("ballast") << 1 << 2 << QStringLiteral("Port z którego statek przybył") << QStringLiteral("2")
                                 << QStringList{QStringLiteral("DEHAM0001:12:0:0:0"),
                                                QStringLiteral("DEBRV0001:1:1:0:0")}
                                 << qint64(12) << qint64(1);
    }

    // The edit button loads the current row into the entry fields, and "Dopisz" then writes over
    // that row instead of adding one.
    void editChangesTheRowInPlace()
    {
        QFETCH(int, record);
        QFETCH(int, option);
        QFETCH(QString, portLabel);
        QFETCH(QString, count);
        QFETCH(QStringList, rows);
        QFETCH(qint64, sumapas);
        QFETCH(qint64, sumabal);
        Fixture f;
        auto editor = f.stored(Mode::Edit, {{"DEHAM0001", 12, false}, {"DEBRV0001", 2, true}});
        QVERIFY(editor);
        fieldflow::FormModel &form = editor->form();
        EditorState &state = editor->state();
        QVERIFY(form.showPage(Strona2));
        // The other option first: the row chooses its own.
        form.setValue(wprowadza, 3 - option);
        state.pom_pasazer.setCurrent(state.pom_pasazer.rowOf(record));
        // Picks the option from the row itself, then fills in country, port and count and puts the
        // focus on the port list.
        form.click(Edycja);
        QCOMPARE(form.value(wprowadza).toInt(), option);
        QCOMPARE(form.caption(lbl_Port), portLabel);
        QCOMPARE(form.text(ilosc), count);
        QCOMPARE(form.text(kraj), QStringLiteral("DE"));
        QCOMPARE(form.text(port_id), state.pom_pasazer.at(record).text(u"id_kod_p"));
        QCOMPARE(form.current(), Port);
        QCOMPARE(form.text(Port), state.pom_pasazer.at(record).text(u"id_kod_p"));
        // edy says that a row is being changed and rekpa says which one, counted from 1: record 0
        // gives 1, so 0 is free to mean none.
        QVERIFY(state.edy);
        QCOMPARE(state.rekpa, record + 1);
        // The row's own port asks nothing: the row being changed is not a second one.
        form.leave();
        QCOMPARE(form.current(), ilosc);
        form.type(option == 1 ? QStringLiteral("20") : QStringLiteral("1"));
        form.leave();
        form.click(Dopisz);
        QVERIFY2(f.session.prompter.done(), qPrintable(f.session.prompter.problems()));
        // Still two records: the row was changed in place and kept its position.
        QCOMPARE(state.pom_pasazer.size(), 2);
        QCOMPARE(liveRows(state.pom_pasazer), rows);
        QCOMPARE(state.pom_pasazer.at(record).text(u"nazwa_port"),
                 record == 0 ? QStringLiteral("Hamburg") : QStringLiteral("Bremerhaven"));
        // The old count has to leave the sum before the new one enters it: 12 - 12 + 20 = 20, not
        // 32.
        QCOMPARE(state.sums.sumapas, sumapas);
        QCOMPARE(state.sums.sumabal, sumabal);
        // Both are reset after writing, so that the next "Dopisz" adds a row and does not
        // overwrite this one.
        QCOMPARE(state.rekpa, 0);
        QVERIFY(!state.edy);
    }

    // A row is loaded for editing and deleted before the entry is written. The entry must then
    // turn the same record into a live row again, not add a third one or leave it deleted.
    void editedRowDeletedMeanwhileIsWrittenLive()
    {
        Fixture f;
        auto editor = f.stored(Mode::Edit, {{"DEHAM0001", 12, false}, {"DEBRV0001", 2, true}});
        QVERIFY(editor);
        fieldflow::FormModel &form = editor->form();
        EditorState &state = editor->state();
        QVERIFY(form.showPage(Strona2));
        state.pom_pasazer.setCurrent(state.pom_pasazer.rowOf(0));
        form.click(Edycja);
        // The current row has not changed since the edit button, so this deletes the very row
        // being edited. The entry fields keep the loaded port.
        form.click(Usun);
        QVERIFY(state.pom_pasazer.at(0).isDeleted());
        QVERIFY(form.enter(ilosc));
        form.type(QStringLiteral("20"));
        form.leave();
        form.click(Dopisz);
        QVERIFY2(f.session.prompter.done(), qPrintable(f.session.prompter.problems()));
        // The entry is the row's new content, counted in the sum as a live row.
        QCOMPARE(state.pom_pasazer.size(), 2);
        QCOMPARE(liveRows(state.pom_pasazer),
                 (QStringList{QStringLiteral("DEHAM0001:20:0:0:0"), QStringLiteral("DEBRV0001:2:1:0:0")}));
        // The deletion had already taken the 12 off the sum. Taking them off again when writing
        // would give 0 - 12 + 20 = 8.
        QCOMPARE(state.sums.sumapas, 20);
        QCOMPARE(state.sums.sumabal, 2);
    }

    // The edit button is a matter of visibility as well: in new mode it is enabled but hidden, in
    // view mode it is shown but disabled like the other two.
    void rowButtonsByMode_data()
    {
        QTest::addColumn<int>("mode");
        QTest::addColumn<bool>("enabled");
        QTest::addColumn<bool>("edit");
        QTest::addColumn<QString>("heading");
        QTest::newRow("new") << int(Mode::New) << true << false
                             << QStringLiteral("Wprowadzanie informacji dotyczących:");
        QTest::newRow("edit") << int(Mode::Edit) << true << true
                              << QStringLiteral("Edycja/ dopisanie informacji dotyczących:");
        QTest::newRow("view") << int(Mode::View) << false << true
                              << QStringLiteral("Edycja/ dopisanie informacji dotyczących:");
    }

    void rowButtonsByMode()
    {
        QFETCH(int, mode);
        QFETCH(bool, enabled);
        QFETCH(bool, edit);
        QFETCH(QString, heading);
        Fixture f;
        // New mode is opened here without filling in page 1, since the state of the buttons is set
        // on opening. stored() opens its editor itself, so only the new one needs open() below.
        auto editor = Mode(mode) == Mode::New
            ? std::make_unique<nowy_formaModel>(f.session.session, Mode::New, f.lookups)
            : f.stored(Mode(mode), {{"DEHAM0001", 12, false}});
        QVERIFY(editor);
        if (Mode(mode) == Mode::New)
            QVERIFY(editor->open());
        fieldflow::FormModel &form = editor->form();
        for (const QString &button : {Dopisz, Usun, Edycja})
            QCOMPARE(form.isEnabled(button), enabled);
        QCOMPARE(form.isVisible(Edycja), edit);
        QCOMPARE(form.caption(lbl_wprowadza), heading);
    }

    // The other tests use the look-ups of the fixture; this one reads the limit from the database
    // table grupypas, which has a row for each ship type and a column for each port.
    void sqlLookupsReadThePassengerLimit()
    {
        Fixture f;
        store::Database &db = f.session.db();
        store::Table grupypas(db, u"grupypas");
        store::Record row(grupypas.def());
        // One row is enough for type "35": 900 in Gdynia's own column and 40 in the column pl011.
        row.set(u"typ_statku", QStringLiteral("35")).set(u"plgdy", 900).set(u"pl011", 40);
        grupypas.insert(row);
        const store::SqlReportLookups lookups(db);
        // The port code is given in capitals while the column was set as plgdy.
        QCOMPARE(lookups.passengerLimit(QStringLiteral("35"), QStringLiteral("PLGDY")), std::optional<qint64>(900));
        // PLFBK keeps its limits in the column PL011.
        QCOMPARE(lookups.passengerLimit(QStringLiteral("35"), QStringLiteral("PLFBK")), std::optional<qint64>(40));
        // No row for the type, and below no limit for the port: both give an empty optional, not
        // 0, so that "no limit" cannot be mistaken for a limit of zero passengers.
        QCOMPARE(lookups.passengerLimit(QStringLiteral("36"), QStringLiteral("PLGDY")), std::optional<qint64>());
        QCOMPARE(lookups.passengerLimit(QStringLiteral("35"), QStringLiteral("DEHAM")), std::optional<qint64>());
    }
};

// Runs on a core application without a GUI, which is enough because the tests talk to the form
// model and not to widgets. The moc output is included below because the Q_OBJECT class is defined
// in a .cpp file.
QTEST_GUILESS_MAIN(tst_page2model)
#include "tst_page2model.moc"
