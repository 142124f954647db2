/*
 * Drives the editor's save, zapisz, against a real report repository on a fresh database, with
 * faked look-ups and a prompter that answers from a script. A Fixture holds the editor state that
 * a test fills with page 1 and the passenger and cargo work rows; save then runs the checks, asks
 * its questions and either stores the report or stops. Tests compare the returned Outcome, the
 * changed state and the rows read back. A stop is proved by equal text snapshots of the report
 * tables before and after. In the update modes open has to come before changes to page 1, because
 * it replaces that page.
 */
#include "editorcases.h"
#include "fakereportlookups.h"
#include "store/installer.h"
#include "store/reportrepository.h"
#include "store/schemasql.h"
#include "store/storeerror.h"
#include "store/table.h"
#include "store/testdatabase.h"
#include "support/scriptedprompter.h"
#include "ui/nowy_forma/editornames.h"
#include "ui/nowy_forma/zapis.h"

#include <QTest>
#include <functional>

using namespace kalvestra;
using namespace kalvestra::ui::editor;
using editorcases::completePage;
using editorcases::marked;
using editorcases::tick;
using report::Direction;
using report::Page1;

// QTest::addColumn and QFETCH pass values through Qt's meta-type system, so enums used as column
// types are declared to it here.
Q_DECLARE_METATYPE(kalvestra::ui::editor::Mode)
Q_DECLARE_METATYPE(kalvestra::ui::editor::Outcome::Kind)
Q_DECLARE_METATYPE(kalvestra::report::Direction)

namespace {

// Dates are judged against this day: the 10th used by the complete page lies before it, the 24th
// of the several-calls test after it.
const QDate Today(2024, 3, 15);
const QString ReportingPort = QStringLiteral("PLGDY");
const QStringList ReportTables{QStringLiteral("statki"), QStringLiteral("pasazero"), QStringLiteral("balasty"),
                               QStringLiteral("przewozy")};

// It hands back the database it was given so that it can stand in the initialiser of the fixture's
// repository, which makes the tables exist before the repository is built.
store::Database &withReportTables(store::Database &db)
{
    store::Transaction t(db);
    store::createAllTables(db);
    t.commit();
    return db;
}

// A save on a fresh database of the run's engine: the editor of a mode at PLGDY in March 2024
// with an arrival with cargo on page 1, the look-ups faked, the repository real.
struct Fixture
{
    // Page 1 is filled in whatever the mode. The update modes lose this page again when open reads
    // the stored row.
    explicit Fixture(Mode mode = Mode::New)
        : state(mode)
    {
        context.pelport = ReportingPort;
        context.pelport_naz = QStringLiteral("Gdynia");
        context.pelrok = QStringLiteral("2024");
        context.pelmies = QStringLiteral("03");
        context.pel_nipag = QStringLiteral("123-456-78-90");
        state.page1 = completePage();
    }

    // The result comes back in two places: the Outcome says where to send the user, while state
    // keeps flags such as blad1 and koniec and, after a successful save, the number in the work
    // rows. A second save on the same fixture would therefore start from changed state.
    Outcome save() { return zapisz(state, env, reports); }

    // A passenger, ballast or returning-passengers row of page 2.
    void passengers(const QString &id, qint64 count, bool bal = false, bool balast = false, qint64 returning = 0)
    {
        // The country and place code is the first five characters of the identifier, SEGOT for
        // SEGOT0001. An empty identifier gives an empty code, which is how a row of returning
        // passengers without a port is made.
        store::Record row = state.pom_pasazer.blank();
        row.set(u"id_kod_p", id)
            .set(u"kod_portu", id.left(5))
            .set(u"liczba", count)
            .set(u"bal", bal)
            .set(u"balast", balast)
            .set(u"liczba_4a", returning);
        state.pom_pasazer.append(row);
    }

    void cargo(const QString &id, qint64 weight, qint64 units = 0)
    {
        store::Record row = state.pom_przewozy.blank();
        // The units are split so that the two parts add up to the whole even for an odd count: 3
        // units give 1 in licz_p and 2 in licz_w.
        row.set(u"port_id", id)
            .set(u"kod_portu", id.left(5))
            .set(u"kod_tow", QStringLiteral("111"))
            .set(u"waga_tow", weight)
            .set(u"kod_lad", QStringLiteral("10"))
            .set(u"licz_o", units)
            .set(u"licz_p", units / 2)
            .set(u"licz_w", units - units / 2);
        state.pom_przewozy.append(row);
    }

    // A report of the port stored as the register finds it: the page's particulars, a passenger
    // row of 12 and a cargo row of 5 000 tonnes. Returns its number.
    QString storeReport(const Page1 &page, const QDate &date)
    {
        store::Report report;
        // Page 1 is written first, because the port, year, month and date set afterwards have to
        // win over what the page brings. The month is padded to two digits, so February becomes
        // 02. The year stays 2024 even for a date in another year, which one edit test relies on.
        writePage1(page, report.statki);
        report.statki.set(u"kod_portu", ReportingPort)
            .set(u"rok", QStringLiteral("2024"))
            .set(u"mc", QStringLiteral("%1").arg(date.month(), 2, 10, QLatin1Char('0')))
            .set(u"data_r", date);
        store::Record passengerRow(store::schema::table(u"pasazero"));
        passengerRow.set(u"id_kod_por", QStringLiteral("SEGOT0001")).set(u"liczba_pas", 12);
        report.pasazero << passengerRow;
        store::Record cargoRow(store::schema::table(u"przewozy"));
        cargoRow.set(u"id_kod_por", QStringLiteral("DEHAM0001"))
            .set(u"kod_tow", QStringLiteral("111"))
            .set(u"waga_tow", 5000);
        report.przewozy << cargoRow;
        // Reports are numbered in the order of storing: on an empty database the second one gets
        // 0000224.
        return reports.append(report, QStringLiteral("2024"));
    }

    void setFields(const QString &number, const QList<std::pair<QString, QVariant>> &values)
    {
        // This goes past the repository to give a stored report a state that a save would not,
        // such as sent or already corrected. It selects by number alone, which is enough while the
        // fixture's reports all belong to one port.
        store::Table(database.db(), u"statki").setFields(store::Query().eq(QStringLiteral("nr_form"), number), values);
    }

    // The update modes' opening as far as the save needs it: the stored row and page 1 from it.
    void open(const QString &number)
    {
        // The number must belong to a stored report of the port, since the result of find is used
        // unchecked. Passenger and cargo rows are not loaded into the work tables, so a test adds
        // those it wants saved.
        context.pel_nrform = number;
        state.stored = reports.find(ReportingPort, number)->statki;
        state.page1 = page1Of(*state.stored, context);
    }

    QList<store::Record> rows(const QString &table, const QString &number) const
    {
        // Deleted rows are left out here, unlike in snapshot, so an empty list can mean deleted as
        // well as never written.
        return store::Table(database.db(), table)
            .select(
                store::Query().eq(QStringLiteral("kod_portu"), ReportingPort).eq(QStringLiteral("nr_form"), number));
    }

    store::Record statki(const QString &number) const
    {
        // A report that is not found gives a blank record, so a test fails on a readable field
        // comparison instead of on access to an empty list.
        const QList<store::Record> found = rows(QStringLiteral("statki"), number);
        return found.isEmpty() ? store::Record(store::schema::table(u"statki")) : found.first();
    }

    // Every row of the four report tables, deleted ones too, as text.
    QStringList snapshot() const
    {
        QStringList all;
        for (const QString &table : ReportTables) {
            for (const store::Record &row : store::Table(database.db(), table).select(store::Query().withDeleted())) {
                QStringList values;
                for (const QVariant &value : row.values())
                    values << value.toString();
                // The record number and the deletion mark are part of the text, so a row rewritten
                // under another record number, or deleted, shows as a difference even when its
                // values are equal. The mark and the values go in through one arg call, so a
                // percent sign in a value is not taken for a placeholder.
                all << QStringLiteral("%1 %2%3 %4")
                           .arg(table)
                           .arg(row.recno())
                           .arg(row.isDeleted() ? QStringLiteral("*") : QString(), values.join(u'|'));
            }
        }
        return all;
    }

    // The database stands first because members are built in the order of declaration and the
    // repository needs it. It is mutable so that the const readers below and above can still call
    // db().
    mutable TestDatabase database;
    store::ReportRepository reports{withReportTables(database.db())};
    Context context{QStringLiteral("/tmp/PROG")};
    FakeReportLookups lookups;
    test::ScriptedPrompter prompter;
    EditorState state;
    // The environment comes last, as it is built from the context, look-ups and prompter declared
    // before it. A test may go on changing those up to the save.
    EditorEnv env{context, lookups, prompter, Today};
};

// "id:count" of the rows of a table: the port identifier and the count the table keeps.
QStringList counts(const QList<store::Record> &rows, QStringView count)
{
    // The caller names the field, liczba_pas for passengers, waga_tow for cargo and liczba for
    // ballast. The order of the rows is kept, so it counts in a comparison.
    QStringList texts;
    for (const store::Record &row : rows)
        texts << row.text(u"id_kod_por") + u':' + QString::number(row.integer(count));
    return texts;
}

Message arrivalsDepartures(const QString &figures, const QString &end)
{
    // The figures come in already padded, as the blanks are part of the text. The end differs by
    // mode: four blanks for a new report, three in the update modes.
    return dorventa(QStringLiteral("Liczba wejść i wyjść może różnić się dla tego samego statku nie więcej jak o 1 \r"
                                   "Różnica wynosi ")
                        + figures
                        + QStringLiteral(" \rPrzycisk : \r   Przerwij - oznacza rezygnację z rejestracji tego "
                                         "zestawienia, \r   Ponów próbę - zmianę liczby wejść/wyjść,\r"
                                         "   Ignoruj - akceptację danych.")
                        + end,
                    Buttons::AbortRetryIgnore, Icon::Information, 1);
}

// The edit and correction entries below expect this same text, whereas the ballast mismatch ends
// with "zapisu" instead of "wprowadzania" in edit mode.
const QString Incomplete = QStringLiteral("Informacje na stronie 1 nie są kompletne \r"
                                          "Należy je uzupełnić lub zrezygnować z wprowadzania ");
// Yes leads back to page 1. No leads to the Zakoncz button, and whether the editor is finished
// with it depends on the mode, as the correction and new entries below show.
const QString FinalGate = QStringLiteral("Informacje nie są kompletne lub zawierają błędy nie do uznania \r"
                                         "Zestawienie nie może być zapisane\rCzy chcesz poprawić ?");
const QString NoCargoData = QStringLiteral("Dla statku z ładunkiem musi być podana liczba pasażerów \r"
                                           "waga brutto towaru w tonach lub liczba jednostek ładunkowych. \r"
                                           "Bez tych danych zestawienie nie może być zapisane!\rCzy chcesz dopisać ?");
// This one informs and does not stop: after Ok the save goes on and leaves the cargo rows out.
const QString PassengerShipCargo
    = QStringLiteral("Statek pasażerski nie służy do przewozu towarów. Ładunki nie zostaną dopisane ");

// One way a save stops before anything is written: what the editor holds, the messages with
// the user's answers, and where the outcome sends the user.
struct Stop
{
    // The entries in stops fill these members by position, so a member added anywhere but at the
    // end would shift the values of the existing entries. Members left off an entry keep the
    // defaults: nothing marked, no field values and an editor that is not finished.
    Mode mode = Mode::New;
    std::function<void(Fixture &)> setup{};
    QList<std::pair<Message, Answer>> script{};
    Outcome::Kind kind = Outcome::Kind::Failed;
    QString page{};
    QString focus{};
    QStringList marks{};
    QList<std::pair<QString, QVariant>> values{};
    bool koniec = false;
};

// A stored arrival with cargo opened in edit mode, its passenger and cargo rows on pages 2 and 3.
void editStored(Fixture &f, const std::function<void(Page1 &)> &change)
{
    // The change is made before storing, so the flaw comes from the stored row by way of open, as
    // it would for a user. The rows added afterwards repeat what storeReport stored, 12 passengers
    // and 5 000 tonnes, so without the change nothing here would stop the save. The mode is the
    // fixture's, and a correction entry uses this too.
    Page1 page = completePage();
    change(page);
    f.open(f.storeReport(page, QDate(2024, 3, 10)));
    f.passengers(QStringLiteral("SEGOT0001"), 12);
    f.cargo(QStringLiteral("DEHAM0001"), 5000);
}

// The map is built anew at each call and its keys serve as the names of the test rows. A key used
// twice would silently replace the earlier entry, so names have to stay distinct.
QMap<QString, Stop> stops()
{
    using A = Answer;
    const auto retryCancel
        = [](const QString &text) { return dorventa(text, Buttons::RetryCancel, Icon::Information); };
    const auto question = [](const QString &text) { return dorventa(text, Buttons::YesNo, Icon::Question); };
    const QString moreBallast
        = QStringLiteral("Suma wejść pod balastem ( 3) jest większa niż liczba ze strony 1 ( 2) \r"
                         "Należy to poprawić lub zrezygnować z wprowadzania ");
    // Page 1 claims two calls in ballast while the rows add up to the given number, split over two
    // rows so that their sum is what counts. With 3 the rows hold 2 and 1, one too many; with 1
    // they hold 0 and 1, one too few. The day is cleared because several calls have no single day.
    const auto ballastMismatch = [](Fixture &f, qint64 entered) {
        tick(f.state.page1, QStringLiteral("lad_lad,bal_lad"));
        f.state.page1.liczba_bal = 2;
        f.state.page1.dzien.clear();
        f.passengers(QStringLiteral("SEGOT0001"), 12);
        f.passengers(QStringLiteral("DEHAM0001"), entered - 1, true);
        f.passengers(QStringLiteral("DKCPH0001"), 1, true);
        f.cargo(QStringLiteral("DEHAM0001"), 5000);
    };
    // Three arrivals and no departure are on record. This departure is the first, so the
    // difference is 3 - 1 = 2, one more than allowed. Passengers and cargo are given so that no
    // earlier question comes up.
    const auto departure = [](Fixture &f) {
        f.state.page1.kierunek = Direction::Departure;
        f.passengers(QStringLiteral("SEGOT0001"), 12);
        f.cargo(QStringLiteral("DEHAM0001"), 5000);
        f.lookups.callCounts = [](auto &&...) { return report::CallCounts{3, 0}; };
    };
    const auto ferry = [](Fixture &f) { f.state.page1.typ_statku = QStringLiteral("35"); };
    // One arrival against this departure balances, and 12 passengers begin their voyage, so the
    // sole thing left to ask about is the number of passengers returning aboard.
    const auto cruiseLeaving = [](Fixture &f) {
        f.state.page1.typ_statku = QStringLiteral("36");
        f.state.page1.kierunek = Direction::Departure;
        f.passengers(QStringLiteral("SEGOT0001"), 12);
        f.lookups.callCounts = [](auto &&...) { return report::CallCounts{1, 0}; };
    };
    const QString cruiseText = QStringLiteral("Jeśli pasażerowie wycieczkowca zeszli na ląd w celach turystycznych\r"
                                              "proszę wybrać TAK i wpisać liczbę osób wracających na statek");
    // The percentage is padded to three characters, hence the two blanks before 10. It fits 11 001
    // tonnes on a deadweight of 10 000, which the entries below reach.
    const Message heavy = dorventa(QStringLiteral("Łączna waga brutto towarów w tonach przekracza nośność statku w "
                                                  "tonach o  10% \rNależy skorygować nośność statku lub wagę towaru."),
                                   Buttons::Ok, Icon::Exclamation);

    QMap<QString, Stop> all;
    // No page is expected in the outcome, just the field to go to, which is also the one marked.
    all[QStringLiteral("page 1 incomplete")] = {Mode::New,
                                                [](Fixture &f) { f.state.page1.nazwa_stat.clear(); },
                                                {{retryCancel(Incomplete), A::Retry}},
                                                Outcome::Kind::Failed,
                                                {},
                                                Nazwa_statku,
                                                {Nazwa_statku}};
    all[QStringLiteral("more calls in ballast entered, Retry")] = {Mode::New,
                                                                   [=](Fixture &f) { ballastMismatch(f, 3); },
                                                                   {{retryCancel(moreBallast), A::Retry}},
                                                                   Outcome::Kind::Failed,
                                                                   Strona2,
                                                                   wprowadza};
    // Cancel closes the editor, so the entry gives no page or field, and the test does not compare
    // them for this kind.
    all[QStringLiteral("more calls in ballast entered, Cancel")] = {Mode::New,
                                                                    [=](Fixture &f) { ballastMismatch(f, 3); },
                                                                    {{retryCancel(moreBallast), A::Cancel}},
                                                                    Outcome::Kind::Closed};
    all[QStringLiteral("fewer calls in ballast entered")]
        = {Mode::New,
           [=](Fixture &f) { ballastMismatch(f, 1); },
           {{retryCancel(QStringLiteral("Suma wejść pod balastem ( 1) jest mniejsza niż liczba ze strony 1 ( 2) \r"
                                        "Należy to poprawić lub zrezygnować z wprowadzania ")),
             A::Retry}},
           Outcome::Kind::Failed,
           Strona2,
           wprowadza};
    // The update modes go on to the weight before they stop.
    all[QStringLiteral("edit: more calls in ballast entered and too heavy")]
        = {Mode::Edit,
           [](Fixture &f) {
               // The stored page has one call with cargo and one in ballast.
               editStored(f, [](Page1 &page) {
                   tick(page, QStringLiteral("lad_lad,bal_lad"));
                   page.liczba_bal = 1;
               });
               // The ballast row counts 2 against the 1 of page 1, and the cargo comes to 5 000 +
               // 6 001 = 11 001 tonnes. Both messages are therefore due, and the outcome joins
               // them: page and focus come from the ballast check, the mark from the weight check.
               f.passengers(QStringLiteral("DKCPH0001"), 2, true);
               f.cargo(QStringLiteral("DEHAM0001"), 6001);
           },
           {{retryCancel(QStringLiteral("Suma wejść pod balastem ( 2) jest większa niż liczba ze strony 1 ( 1) \r"
                                        "Należy to poprawić lub zrezygnować z zapisu ")),
             A::Retry},
            {heavy, A::Ok}},
           Outcome::Kind::Failed,
           Strona2,
           wprowadza,
           {waga_tow}};
    // The page still has its voyage with cargo, but for this ship type passengers are demanded and
    // cargo rows would not do instead.
    all[QStringLiteral("ferry without passengers, Retry")]
        = {Mode::New,
           ferry,
           {{retryCancel(QStringLiteral("Dla statku pasażerskiego z ładunkiem musi być podana liczba pasażerów \r"
                                        "kończących podróż w porcie meldunkowym.\r"
                                        "Proszę ją uzupełnić lub zrezygnować z wprowadzania ")),
             A::Retry}},
           Outcome::Kind::Failed,
           Strona2,
           wprowadza};
    // The text speaks of passengers beginning their voyage because the ship leaves. The counts of
    // 1 and 0 balance with this departure, so no question about arrivals is mixed in.
    all[QStringLiteral("cruise ship leaving without passengers, Cancel")]
        = {Mode::New,
           [](Fixture &f) {
               f.state.page1.typ_statku = QStringLiteral("36");
               f.state.page1.kierunek = Direction::Departure;
               f.lookups.callCounts = [](auto &&...) { return report::CallCounts{1, 0}; };
           },
           {{retryCancel(QStringLiteral("Dla statku pasażerskiego z ładunkiem musi być podana liczba pasażerów \r"
                                        "rozpoczynających podróż w porcie meldunkowym.\r"
                                        "Proszę ją uzupełnić lub zrezygnować z wprowadzania ")),
             A::Cancel}},
           Outcome::Kind::Closed};
    // For type 33 the lack of passengers is a question, not a demand. Yes means that there were
    // some and stops the save; No lets it go on, which informingAnswersGoOn covers.
    all[QStringLiteral("type 33 without passengers, Yes")]
        = {Mode::New,
           [](Fixture &f) {
               f.state.page1.typ_statku = QStringLiteral("33");
               f.cargo(QStringLiteral("DEHAM0001"), 5000);
           },
           {{dorventa(QStringLiteral("Liczba pasażerów powinna być > 0!\rCzy na statku byli pasażerowie kończący "
                                     "podróż w porcie meldunkowym ?"),
                      Buttons::YesNo, Icon::Stop),
             A::Yes}},
           Outcome::Kind::Failed,
           Strona2,
           wprowadza};
    // The update modes word this differently: a blank instead of the exclamation mark after the 0,
    // and another blank at the end.
    all[QStringLiteral("edit: type 33 leaving without passengers, Yes")]
        = {Mode::Edit,
           [](Fixture &f) {
               Page1 page = completePage();
               page.typ_statku = QStringLiteral("33");
               page.kierunek = Direction::Departure;
               f.open(f.storeReport(page, QDate(2024, 3, 10)));
               f.cargo(QStringLiteral("DEHAM0001"), 5000);
           },
           {{dorventa(QStringLiteral("Liczba pasażerów powinna być > 0 \rCzy na statku byli pasażerowie rozpoczynający "
                                     "podróż w porcie meldunkowym ? "),
                      Buttons::YesNo, Icon::Stop),
             A::Yes}},
           Outcome::Kind::Failed,
           Strona2,
           wprowadza};
    // One tonne over the limit: the deadweight of 10 000 plus 10 percent allows 11 000 on one
    // call. The weight is marked, but no page or focus is expected.
    all[QStringLiteral("too heavy")] = {Mode::New,
                                        [](Fixture &f) { f.cargo(QStringLiteral("DEHAM0001"), 11001); },
                                        {{heavy, A::Ok}},
                                        Outcome::Kind::Failed,
                                        {},
                                        {},
                                        {waga_tow}};
    // Retry sends the user to the count on page 1, the figure that can be changed, and not to the
    // rows of page 2.
    all[QStringLiteral("arrivals and departures, Retry")] = {
        Mode::New,
        departure,
        {{arrivalsDepartures(QStringLiteral(" 2 (wejścia -   3 ; wyjścia -   1)"), QStringLiteral("    ")), A::Retry}},
        Outcome::Kind::Failed,
        Strona1,
        l_lad};
    all[QStringLiteral("arrivals and departures, Abort")] = {
        Mode::New,
        departure,
        {{arrivalsDepartures(QStringLiteral(" 2 (wejścia -   3 ; wyjścia -   1)"), QStringLiteral("    ")), A::Abort}},
        Outcome::Kind::Closed};
    // Page 1 is complete, but there are neither passengers nor cargo, so both groups of page 2 are
    // marked as places where data could be added.
    all[QStringLiteral("cargo voyage without data, Yes")]
        = {Mode::New, [](Fixture &) {}, {{question(NoCargoData), A::Yes}},     Outcome::Kind::Failed,
           Strona2,   wprowadza,        {wprowadza1, Port3, Towar, wprowadza3}};
    // No does not close the editor. The save still counts as failed, and the focus moves to
    // Zakoncz with nothing marked.
    all[QStringLiteral("cargo voyage without data, No")]
        = {Mode::New, [](Fixture &) {}, {{question(NoCargoData), A::No}}, Outcome::Kind::Failed, {}, Zakoncz};
    // A failed page 1 of the update modes lets the later checks speak before the final gate.
    all[QStringLiteral("edit: ferry with a cargo kind and no count")]
        = {Mode::Edit,
           [](Fixture &f) {
               // The voyage is ticked as one with cargo, yet it counts no calls, which makes page
               // 1 incomplete. The mark set for that, lbl_liczba, stays beside those of the second
               // question, and the outcome follows that second question to page 2.
               Page1 page = completePage();
               page.typ_statku = QStringLiteral("35");
               page.liczba_lad = 0;
               page.liczba_bal = 0;
               f.open(f.storeReport(page, QDate(2024, 3, 10)));
           },
           {{retryCancel(Incomplete), A::Retry}, {question(NoCargoData), A::Yes}},
           Outcome::Kind::Failed,
           Strona2,
           {},
           {lbl_liczba, wprowadza1, Port, ilosc}};
    // The ferry's entry with an ordinary ship type: the marks now fall on the cargo fields Port3
    // and Towar instead of the passenger fields Port and ilosc.
    all[QStringLiteral("edit: cargo kind and no count")]
        = {Mode::Edit,
           [](Fixture &f) {
               Page1 page = completePage();
               page.liczba_lad = 0;
               f.open(f.storeReport(page, QDate(2024, 3, 10)));
           },
           {{retryCancel(Incomplete), A::Retry}, {question(NoCargoData), A::Yes}},
           Outcome::Kind::Failed,
           Strona2,
           {},
           {lbl_liczba, wprowadza1, Port3, Towar}};
    // Ticked as in ballast on the way in, the voyage needs a ballast row. The question therefore
    // asks for the port the ship came from, and the ballast entry wprowadza2 is marked.
    all[QStringLiteral("edit: ballast voyage without ballast rows")]
        = {Mode::Edit,
           [](Fixture &f) {
               Page1 page = completePage();
               tick(page, QStringLiteral("bal_lad"));
               page.liczba_lad = 0;
               page.liczba_bal = 0;
               f.open(f.storeReport(page, QDate(2024, 3, 10)));
           },
           {{retryCancel(Incomplete), A::Retry},
            {question(QStringLiteral("Dla rejsu pod balastem należy podać port i kraj z którego statek przybył.\r"
                                     "Bez tych danych zestawienie nie może być zapisane!\rCzy chcesz dopisać ?")),
             A::Yes}},
           Outcome::Kind::Failed,
           Strona2,
           wprowadza,
           {lbl_liczba, wprowadza2, Port, ilosc}};
    all[QStringLiteral("edit: ballast departure without ballast rows, No")]
        = {Mode::Edit,
           [](Fixture &f) {
               Page1 page = completePage();
               page.kierunek = Direction::Departure;
               tick(page, QStringLiteral("bal_bal"));
               page.liczba_lad = 0;
               page.liczba_bal = 0;
               f.open(f.storeReport(page, QDate(2024, 3, 10)));
               // With no calls on record this departure makes a difference of 1, which is allowed,
               // so the question about arrivals stays away.
               f.lookups.callCounts = [](auto &&...) { return report::CallCounts{0, 0}; };
           },
           {{retryCancel(Incomplete), A::Retry},
            {question(QStringLiteral("Dla rejsu pod balastem należy podać port i kraj przeznaczenia\r"
                                     "Bez tych danych zestawienie nie może być zapisane!\rCzy chcesz dopisać ?")),
             A::No}},
           Outcome::Kind::Failed,
           {},
           Zakoncz,
           {lbl_liczba}};
    // Besides leading to the count of returning passengers, the outcome carries values that empty
    // the port fields and set the passenger count to 0. The row to be entered next then holds
    // nothing but the number returning, as such a row has no port.
    all[QStringLiteral("cruise ship leaving without returning passengers, Yes")]
        = {Mode::New,
           cruiseLeaving,
           {{dorventa(cruiseText, Buttons::YesNo, Icon::Stop), A::Yes}},
           Outcome::Kind::Failed,
           Strona2,
           liczba_4a,
           {liczba_4a},
           {{Port, QString()},
            {port_id, QString()},
            {kod_portu, QString()},
            {kraj, QString()},
            {ilosc, QStringLiteral("0")}}};
    // The name is empty in the stored row. A new report would stop at the first message, but here
    // the save goes on and page 1's failure comes back at the final gate. The focus goes to
    // Nr_kodowy although the mark is on the name.
    all[QStringLiteral("edit: final gate, Yes")]
        = {Mode::Edit,
           [](Fixture &f) { editStored(f, [](Page1 &page) { page.nazwa_stat.clear(); }); },
           {{retryCancel(Incomplete), A::Retry}, {question(FinalGate), A::Yes}},
           Outcome::Kind::Failed,
           Strona1,
           Nr_kodowy,
           {Nazwa_statku}};
    // No in correction mode gives the whole correction up: the outcome is GivenUp and koniec is
    // set, whereas the new report in the next entry merely fails and can still be worked on.
    all[QStringLiteral("correction: final gate, No")]
        = {Mode::Correction,
           [](Fixture &f) { editStored(f, [](Page1 &page) { page.nazwa_stat.clear(); }); },
           {{retryCancel(Incomplete), A::Retry}, {question(FinalGate), A::No}},
           Outcome::Kind::GivenUp,
           {},
           Zakoncz,
           {Nazwa_statku},
           {},
           true};
    // One call on a day the month does not have makes no date to store.
    all[QStringLiteral("new: a day not in the month")] = {Mode::New,
                                                          [](Fixture &f) {
                                                              // The 30th of February with a single call, so the
                                                              // day is used and no valid date comes of it. No
                                                              // message tells of the date itself; the final gate
                                                              // is the first to speak.
                                                              f.state.page1.dzien = QStringLiteral("30");
                                                              f.state.page1.mc = QStringLiteral("02");
                                                              f.cargo(QStringLiteral("DEHAM0001"), 5000);
                                                          },
                                                          {{question(FinalGate), A::No}},
                                                          Outcome::Kind::Failed,
                                                          {},
                                                          Zakoncz};
    // Adding an entry above is enough to have it tested, as the data function takes its rows from
    // this map.
    return all;
}

} // namespace

// "Zapisz formularz": the whole-report checks with their messages and where they send the user,
// the numbering, the `statki` row and the child rows as they are read back from the database, in
// new, edit and correction mode.
class TstZapis : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void newReportIsStored();
    void severalCallsAreDatedTheFirst_data();
    void severalCallsAreDatedTheFirst();
    void numbering_data();
    void numbering();
    void editRewritesInPlace();
    void editKeepsTheYearOfTheStoredDate();
    void correctionLinksTheReports();
    void correctingACorrectedReportWritesNothing();
    void statkiRowByMode_data();
    void statkiRowByMode();
    void ballastRowByEitherFlag_data();
    void ballastRowByEitherFlag();
    void ballastStorage_data();
    void ballastStorage();
    void passengerShipsStoreNoCargo_data();
    void passengerShipsStoreNoCargo();
    void arrivalsAgainstDepartures_data();
    void arrivalsAgainstDepartures();
    void weightAgainstDeadweight_data();
    void weightAgainstDeadweight();
    void informingAnswersGoOn_data();
    void informingAnswersGoOn();
    void eachStopWritesNothing_data();
    void eachStopWritesNothing();
    void finishedEditorSavesNothing_data();
    void finishedEditorSavesNothing();
};

void TstZapis::initTestCase()
{
    // The fixture makes its database in a member initialiser, where a test can no longer be
    // skipped, so the engine is looked for once before the first fixture.
    if (const QString reason = TestDatabase::unavailableReason(); !reason.isEmpty())
        QSKIP(qPrintable(reason));
}

void TstZapis::newReportIsStored()
{
    Fixture f;
    // The choice of English must end up as "2" in slownik.
    f.state.page1.slownik = report::Language::English;
    f.passengers(QStringLiteral("SEGOT0001"), 12);
    f.passengers(QStringLiteral("DKCPH0001"), 99);
    // The second passenger row, and below it the second cargo row, are deleted before the save.
    // Their figures of 99 and 777 must not turn up among the stored rows.
    f.state.pom_pasazer.markDeleted(1);
    f.cargo(QStringLiteral("DEHAM0001"), 5000, 3);
    f.cargo(QStringLiteral("NLRTM0001"), 777, 1);
    f.state.pom_przewozy.markDeleted(1);

    const Outcome outcome = f.save();
    QCOMPARE(outcome.kind, Outcome::Kind::Passed);
    QCOMPARE(outcome.number, QStringLiteral("0000124"));
    QVERIFY(!f.state.blad1);

    // The row is read back from the database and not taken from the editor's state. The values are
    // compared through QVariant::toString, so the number 10000 and the text 10000 count as equal
    // whatever type a field holds.
    const store::Record row = f.statki(QStringLiteral("0000124"));
    // clang-format off
    const QList<std::pair<QString, QVariant>> expected{
        {"kod_portu", "PLGDY"}, {"nr_form", "0000124"}, {"rok", "2024"}, {"mc", "03"}, {"id_a", "AGENT1"},
        {"nazwa_spr", ""}, {"miasto_spr", ""}, {"nr_statku", "1234567"}, {"nr_wywolaw", "SPAB"},
        {"nazwa_stat", "DAR MŁODZIEŻY"}, {"kod_ban4", "PL"}, {"typ_statku", "10"}, {"nosnosc", 10000},
        {"poj_brutto", 1000}, {"poj_netto", 900}, {"kod_ban2", "PL"}, {"kierunek", "1"}, {"bal_lad", false},
        {"lad_bal", false}, {"lad_lad", true}, {"bal_bal", false}, {"liczba_lad", 1}, {"liczba_bal", 0},
        {"data_r", QDate(2024, 3, 10)}, {"wyslany", ""}, {"usuniety", ""}, {"nr_forkor", ""}, {"nr_for_spr", ""},
        {"bledny", ""}, {"uznany_k", ""}, {"slownik", "2"}, {"il_kor", 0}, {"nip_a", "123-456-78-90"}};
    // clang-format on
    for (const auto &[field, value] : expected)
        QCOMPARE(row.value(field).toString(), value.toString());

    const QList<store::Record> pasazero = f.rows(QStringLiteral("pasazero"), outcome.number);
    QCOMPARE(counts(pasazero, u"liczba_pas"), QStringList{"SEGOT0001:12"});
    QCOMPARE(pasazero.first().integer(u"liczba_4a"), 0);
    QVERIFY(!pasazero.first().flag(u"bal"));
    QVERIFY(f.rows(QStringLiteral("balasty"), outcome.number).isEmpty());
    const QList<store::Record> przewozy = f.rows(QStringLiteral("przewozy"), outcome.number);
    QCOMPARE(przewozy.size(), 1);
    const store::Record &cargo = przewozy.first();
    QCOMPARE(cargo.text(u"id_kod_por"), QStringLiteral("DEHAM0001"));
    QCOMPARE(cargo.text(u"kod_tow"), QStringLiteral("111"));
    QCOMPARE(cargo.integer(u"waga_tow"), 5000);
    QCOMPARE(cargo.text(u"kod_lad"), QStringLiteral("10"));
    // The 3 units given to the fixture arrive as 3 in all, 1 and 2, which shows that the work
    // fields licz_o, licz_p and licz_w go to the right columns.
    QCOMPARE(cargo.integer(u"l_jed_o"), 3);
    QCOMPARE(cargo.integer(u"l_jed_pus"), 1);
    QCOMPARE(cargo.integer(u"l_jed_wyp"), 2);

    // Every work row now carries the reporting port and the number.
    for (const store::WorkTable *table : {&f.state.pom_pasazer, &f.state.pom_przewozy}) {
        for (int i = 0; i < table->size(); ++i) {
            QCOMPARE(table->at(i).text(u"kod_portu"), ReportingPort);
            QCOMPARE(table->at(i).text(u"nr_form"), QStringLiteral("0000124"));
        }
    }
    QVERIFY(f.prompter.done());
}

void TstZapis::severalCallsAreDatedTheFirst_data()
{
    QTest::addColumn<Mode>("mode");

    QTest::newRow("new") << Mode::New;
    QTest::newRow("edit") << Mode::Edit;
}

void TstZapis::severalCallsAreDatedTheFirst()
{
    QFETCH(Mode, mode);

    // The day 24 (after today, the 15th) still held while the counts cover two calls.
    Fixture f(mode);
    // Opening has to come before the changes to the counts and the day, which it would otherwise
    // overwrite.
    if (mode != Mode::New)
        f.open(f.storeReport(completePage(), QDate(2024, 3, 10)));
    f.state.page1.liczba_lad = 2;
    f.state.page1.dzien = QStringLiteral("24");
    f.cargo(QStringLiteral("DEHAM0001"), 5000);

    const Outcome outcome = f.save();
    QCOMPARE(outcome.kind, Outcome::Kind::Passed);
    const store::Record row = f.statki(outcome.number);
    // With two calls the day does not matter: the date becomes the first of the month, in edit
    // mode in place of the stored 10th. That is also why the 24th, a day after today, raises no
    // message.
    QCOMPARE(row.date(u"data_r"), QDate(2024, 3, 1));
    QCOMPARE(row.integer(u"liczba_lad"), 2);
    QVERIFY(f.prompter.done());
}

void TstZapis::numbering_data()
{
    QTest::addColumn<QStringList>("stored"); // port and number; '*': deleted
    QTest::addColumn<QString>("number");

    // clang-format off
    QTest::newRow("first of the port")  << QStringList()                                  << "0000124";
    // A number is a five-digit count followed by the two digits of the year, so 0012024 is the
    // 120th of 2024. It is deleted but still counts, and the next is 121. The 500 of the other
    // port has no influence.
    QTest::newRow("after 119 and 120, deleted") << QStringList{"PLGDY 0011924", "PLGDY 0012024*", "PLGDN 0050024"}
                                        << "0012124";
    QTest::newRow("other ports only")   << QStringList{"PLGDN 0050024", "PLSZZ 0000324"} << "0000124";
    // The highest number, 9, belongs to a deleted report and is not given out again, so the new
    // one is 10 and not 5.
    QTest::newRow("the greatest deleted") << QStringList{"PLGDY 0000424", "PLGDY 0000924*"} << "0001024";
    // clang-format on
}

void TstZapis::numbering()
{
    QFETCH(QStringList, stored);
    QFETCH(QString, number);
    Fixture f;
    f.cargo(QStringLiteral("DEHAM0001"), 5000);
    {
        // The block ends the transaction before the save begins its own work on the same database.
        store::Transaction t(f.database.db());
        QByteArray csv = "kod_portu,nr_form\n";
        for (const QString &row : stored)
            csv += row.chopped(row.endsWith(u'*') ? 1 : 0).replace(u' ', u',').toUtf8() + '\n';
        // Rows go straight into the table because the fixture stores reports for one port alone
        // and lets the repository choose the number. The mark for a deleted row was cut off above:
        // "PLGDY 0012024*" becomes the line PLGDY,0012024.
        store::loadCsv(f.database.db(), QStringLiteral("statki"), csv);
        store::Table statki(f.database.db(), u"statki");
        for (const QString &row : stored) {
            // The number is the seven characters after the five-letter port and the blank, which
            // also leaves the closing star out.
            if (row.endsWith(u'*'))
                statki.markDeleted(store::Query().eq(QStringLiteral("nr_form"), row.mid(6, 7)));
        }
        t.commit();
    }

    const Outcome outcome = f.save();
    QCOMPARE(outcome.kind, Outcome::Kind::Passed);
    QCOMPARE(outcome.number, number);
    QCOMPARE(f.statki(number).text(u"nazwa_stat"), QStringLiteral("DAR MŁODZIEŻY"));
    QCOMPARE(f.rows(QStringLiteral("przewozy"), number).size(), 1);
    QVERIFY(f.prompter.done());
}

void TstZapis::editRewritesInPlace()
{
    Fixture f(Mode::Edit);
    const QString first = f.storeReport(completePage(), QDate(2024, 2, 20));
    Page1 correcting = completePage();
    correcting.dzien = QStringLiteral("20");
    const QString number = f.storeReport(correcting, QDate(2024, 2, 20));
    // A correcting report under edit keeps its link and status.
    f.setFields(number, {{QStringLiteral("nr_forkor"), first}, {QStringLiteral("bledny"), QStringLiteral("T")}});
    f.open(number);
    // The record number is taken before the save, so that the comparison below proves the row was
    // rewritten in place and not deleted and added again.
    const qint64 recno = f.state.stored->recno();
    f.state.page1.nazwa_stat = QStringLiteral("NOWA NAZWA");
    // One passenger row and no cargo row is entered, although the stored report has both. What is
    // stored afterwards must follow the work rows alone.
    f.passengers(QStringLiteral("SEGOT0001"), 7);

    const Outcome outcome = f.save();
    QCOMPARE(outcome.kind, Outcome::Kind::Passed);
    QCOMPARE(outcome.number, QStringLiteral("0000224"));
    // Still two reports, so the edit added none, and count leaves no room for a copy under another
    // number.
    QCOMPARE(store::Table(f.database.db(), u"statki").count(), 2);
    const store::Record row = f.statki(number);
    QCOMPARE(row.recno(), recno);
    QCOMPARE(row.text(u"nazwa_stat"), QStringLiteral("NOWA NAZWA"));
    // The month of the stored date, the processed year.
    QCOMPARE(row.text(u"mc"), QStringLiteral("02"));
    QCOMPARE(row.text(u"rok"), QStringLiteral("2024"));
    QCOMPARE(row.date(u"data_r"), QDate(2024, 2, 20));
    QCOMPARE(row.text(u"nr_forkor"), first);
    QCOMPARE(row.text(u"bledny"), QStringLiteral("T"));
    QCOMPARE(row.integer(u"il_kor"), 0);
    // The old passenger and cargo rows are gone, the work rows stored instead.
    QCOMPARE(counts(f.rows(QStringLiteral("pasazero"), number), u"liczba_pas"), QStringList{"SEGOT0001:7"});
    QVERIFY(f.rows(QStringLiteral("przewozy"), number).isEmpty());
    // The other report is untouched.
    QCOMPARE(f.statki(first).text(u"nazwa_stat"), QStringLiteral("DAR MŁODZIEŻY"));
    QCOMPARE(f.rows(QStringLiteral("przewozy"), first).size(), 1);
    QVERIFY(f.prompter.done());
}

void TstZapis::editKeepsTheYearOfTheStoredDate()
{
    Fixture f(Mode::Edit);
    // The stored date lies in 2023 while the processed year is 2024. The save has to keep the two
    // apart: the date stays as it was, and rok takes the processed year.
    const QString number = f.storeReport(completePage(), QDate(2023, 3, 10));
    f.open(number);
    f.cargo(QStringLiteral("DEHAM0001"), 5000);

    const Outcome outcome = f.save();
    QCOMPARE(outcome.kind, Outcome::Kind::Passed);
    const store::Record row = f.statki(number);
    QCOMPARE(row.date(u"data_r"), QDate(2023, 3, 10));
    QCOMPARE(row.text(u"rok"), QStringLiteral("2024"));
    QVERIFY(f.prompter.done());
}

void TstZapis::correctionLinksTheReports()
{
    Fixture f(Mode::Correction);
    const QString corrected = f.storeReport(completePage(), QDate(2024, 3, 10));
    // A second report takes 0000224, so the correction has to become 0000324: the next number of
    // the port, not the one after the corrected report.
    f.storeReport(completePage(), QDate(2024, 3, 11));
    // The corrected report is made a sent and listed one, so that the test can tell whether these
    // two fields are wrongly carried over to the new report.
    f.setFields(
        corrected,
        {{QStringLiteral("wyslany"), QStringLiteral("T")}, {QStringLiteral("nr_for_spr"), QStringLiteral("0000099")}});
    f.open(corrected);
    f.state.page1.poj_netto = 800;
    f.passengers(QStringLiteral("SEGOT0001"), 20);
    f.cargo(QStringLiteral("DEHAM0001"), 4000);

    const Outcome outcome = f.save();
    QCOMPARE(outcome.kind, Outcome::Kind::Passed);
    QCOMPARE(outcome.number, QStringLiteral("0000324"));

    const store::Record correcting = f.statki(outcome.number);
    // The link runs from the new report to the old one. Sending starts afresh, so wyslany and
    // nr_for_spr are empty, and the new report has no corrections of its own.
    QCOMPARE(correcting.text(u"nr_forkor"), corrected);
    QCOMPARE(correcting.integer(u"il_kor"), 0);
    QCOMPARE(correcting.text(u"wyslany"), QString());
    QCOMPARE(correcting.text(u"nr_for_spr"), QString());
    QCOMPARE(correcting.integer(u"poj_netto"), 800);
    QCOMPARE(correcting.text(u"mc"), QStringLiteral("03"));
    QCOMPARE(counts(f.rows(QStringLiteral("pasazero"), outcome.number), u"liczba_pas"), QStringList{"SEGOT0001:20"});
    QCOMPARE(counts(f.rows(QStringLiteral("przewozy"), outcome.number), u"waga_tow"), QStringList{"DEHAM0001:4000"});

    // The corrected report counts its correction and keeps its own rows.
    const store::Record old = f.statki(corrected);
    // The counter is the one thing changed in the corrected report. Its net tonnage is still 900
    // against the 800 of the correction, and its passenger and cargo rows keep their figures.
    QCOMPARE(old.integer(u"il_kor"), 1);
    QCOMPARE(old.text(u"wyslany"), QStringLiteral("T"));
    QCOMPARE(old.integer(u"poj_netto"), 900);
    QCOMPARE(counts(f.rows(QStringLiteral("pasazero"), corrected), u"liczba_pas"), QStringList{"SEGOT0001:12"});
    QCOMPARE(counts(f.rows(QStringLiteral("przewozy"), corrected), u"waga_tow"), QStringList{"DEHAM0001:5000"});
    QVERIFY(f.prompter.done());
}

void TstZapis::correctingACorrectedReportWritesNothing()
{
    Fixture f(Mode::Correction);
    const QString corrected = f.storeReport(completePage(), QDate(2024, 3, 10));
    f.open(corrected);
    // Another workstation corrected it meanwhile.
    f.setFields(corrected, {{QStringLiteral("il_kor"), 1}});
    f.cargo(QStringLiteral("DEHAM0001"), 4000);
    // The snapshot is taken after the other workstation's change, so the comparison covers the
    // failed save alone.
    const QStringList before = f.snapshot();

    // The editor still holds the row as it was opened, with no correction counted, but the
    // database now says 1. The save has to notice this while storing and throw, which leaves the
    // tables as they were.
    QVERIFY_THROWS_EXCEPTION(store::StoreError, f.save());
    QCOMPARE(f.snapshot(), before);
    // The work rows are still without a number, so the number reaches them only when the report
    // has really been stored.
    QCOMPARE(f.state.pom_przewozy.at(0).text(u"nr_form"), QString());
    QVERIFY(f.prompter.done());
}

void TstZapis::statkiRowByMode_data()
{
    QTest::addColumn<Mode>("mode");
    QTest::addColumn<QString>("nr_form");
    QTest::addColumn<QString>("mc");
    QTest::addColumn<QString>("wyslany");
    QTest::addColumn<QString>("nr_forkor");
    QTest::addColumn<QString>("nr_for_spr");

    // The stored row: 0000524, sent, correcting 0000124, listed as 0000099, dated in February.
    // clang-format off
    QTest::newRow("new")        << Mode::New        << ""        << "03" << ""  << ""        << "";
    QTest::newRow("edit")       << Mode::Edit       << "0000524" << "02" << "T" << "0000124" << "0000099";
    QTest::newRow("correction") << Mode::Correction << ""        << "02" << ""  << "0000524" << "";
    // clang-format on
}

void TstZapis::statkiRowByMode()
{
    QFETCH(Mode, mode);
    QFETCH(QString, nr_form);
    QFETCH(QString, mc);
    QFETCH(QString, wyslany);
    QFETCH(QString, nr_forkor);
    QFETCH(QString, nr_for_spr);
    Fixture f(mode);
    // This record is built in memory and never stored, as statkiRow works from the state and needs
    // no database row. Its fields are filled with values that each mode must either keep, replace
    // or drop.
    store::Record stored(store::schema::table(u"statki"));
    writePage1(completePage(), stored);
    stored.set(u"kod_portu", ReportingPort)
        .set(u"nr_form", QStringLiteral("0000524"))
        .set(u"rok", QStringLiteral("2023"))
        .set(u"mc", QStringLiteral("02"))
        .set(u"data_r", QDate(2024, 2, 20))
        .set(u"wyslany", QStringLiteral("T"))
        .set(u"nr_forkor", QStringLiteral("0000124"))
        .set(u"nr_for_spr", QStringLiteral("0000099"))
        .set(u"nazwa_spr", QStringLiteral("URZĄD"))
        .set(u"il_kor", 1);
    // A new report gets no stored row at all and keeps the complete page, so none of the values
    // above can reach it.
    if (isUpdate(mode)) {
        f.context.pel_nrform = QStringLiteral("0000524");
        f.state.stored = stored;
        f.state.page1 = page1Of(stored, f.context);
    }

    // The same February date is passed in all three modes. A new report still takes month 03 from
    // the context, while the update modes take 02 from the date. The year is 2024 throughout, even
    // though the stored row says 2023.
    const store::Record row = statkiRow(f.state, f.env, QDate(2024, 2, 20));
    QCOMPARE(row.text(u"nr_form"), nr_form);
    QCOMPARE(row.text(u"mc"), mc);
    QCOMPARE(row.text(u"rok"), QStringLiteral("2024"));
    QCOMPARE(row.text(u"wyslany"), wyslany);
    QCOMPARE(row.text(u"nr_forkor"), nr_forkor);
    QCOMPARE(row.text(u"nr_for_spr"), nr_for_spr);
    // The name and the correction count of the stored row are dropped even in edit mode, where the
    // number, the sent mark and the links are kept.
    QCOMPARE(row.text(u"nazwa_spr"), QString());
    QCOMPARE(row.integer(u"il_kor"), 0);
    QCOMPARE(row.date(u"data_r"), QDate(2024, 2, 20));
    QCOMPARE(row.text(u"id_a"), QStringLiteral("AGENT1"));
    QCOMPARE(row.text(u"nip_a"), QStringLiteral("123-456-78-90"));
    QCOMPARE(row.recno(), mode == Mode::Edit ? stored.recno() : 0);
}

void TstZapis::ballastRowByEitherFlag_data()
{
    QTest::addColumn<bool>("bal");
    QTest::addColumn<bool>("balast");
    QTest::addColumn<qint64>("sumabal");
    QTest::addColumn<qint64>("sumapas");

    QTest::newRow("passengers") << false << false << qint64(0) << qint64(5);
    QTest::newRow("ballast") << true << false << qint64(5) << qint64(0);
    QTest::newRow("ballast both ways") << true << true << qint64(5) << qint64(0);
    // The second flag alone is enough to make a ballast row. Testing bal by itself would count
    // these 5 calls as passengers.
    QTest::newRow("ballast both ways, bal not set") << false << true << qint64(5) << qint64(0);
}

void TstZapis::ballastRowByEitherFlag()
{
    QFETCH(bool, bal);
    QFETCH(bool, balast);
    QFETCH(qint64, sumabal);
    QFETCH(qint64, sumapas);

    // The sums count a row as page 2 and the page-1 check do.
    Fixture f;
    f.passengers(QStringLiteral("SEGOT0001"), 5, bal, balast);
    // The count of 5 must land in one sum and leave the other at 0, so that a row is never counted
    // twice.
    const Sums sums = sumsOf(f.state.pom_pasazer, f.state.pom_przewozy);
    QCOMPARE(sums.sumabal, sumabal);
    QCOMPARE(sums.sumapas, sumapas);
}

void TstZapis::ballastStorage_data()
{
    QTest::addColumn<Direction>("direction");
    QTest::addColumn<QString>("type");
    QTest::addColumn<QString>("kinds");
    QTest::addColumn<qint64>("withCargo");
    QTest::addColumn<qint64>("inBallast");
    QTest::addColumn<QStringList>("balasty");
    QTest::addColumn<QStringList>("pasazero"); // "id:liczba_pas:liczba_4a:bal"

    // Work rows: B ballast of 2 calls (DEHAM0001), R 7 passengers returning aboard (no port) and
    // a cargo row of 100 tonnes.
    // clang-format off
    QTest::newRow("balast / balast arrival") << Direction::Arrival << "10" << "bal_bal" << 0ll << 2ll
        << QStringList{"DEHAM0001:2"} << QStringList();
    // On a cruise ship that leaves, the returning passengers are kept as a row without a port, 0
    // passengers and 7 returning. The arrival above drops the same work row.
    QTest::newRow("balast / balast cruise ship leaving") << Direction::Departure << "36" << "bal_bal" << 0ll << 2ll
        << QStringList{"DEHAM0001:2"} << QStringList{":0:7:0"};
    // In ballast one way only, the ballast row goes to the passenger table with its bal flag set,
    // and balasty stays empty. The row of returning passengers is dropped here too.
    QTest::newRow("balast / ładunek arrival") << Direction::Arrival << "10" << "bal_lad" << 0ll << 2ll
        << QStringList() << QStringList{"DEHAM0001:2:0:1"};
    // clang-format on
}

void TstZapis::ballastStorage()
{
    QFETCH(Direction, direction);
    QFETCH(QString, type);
    QFETCH(QString, kinds);
    QFETCH(qint64, withCargo);
    QFETCH(qint64, inBallast);
    QFETCH(QStringList, balasty);
    QFETCH(QStringList, pasazero);
    Fixture f;
    Page1 &page = f.state.page1;
    page.kierunek = direction;
    page.typ_statku = type;
    tick(page, kinds);
    page.liczba_lad = withCargo;
    page.liczba_bal = inBallast;
    page.dzien.clear();
    // Two calls match the two of page 1, so the ballast sums agree and no message comes. The
    // second flag follows the voyage and is set when it is in ballast both ways.
    f.passengers(QStringLiteral("DEHAM0001"), 2, true, page.bal_bal);
    f.passengers(QString(), 0, false, false, 7);
    // Two arrivals keep the difference to the departing cruise ship within the 1 allowed.
    f.lookups.callCounts = [](auto &&...) { return report::CallCounts{2, 0}; };
    const bool cargoStored = !page.bal_bal;
    // Cargo is entered just for voyages in ballast both ways, to show that it is thrown away. The
    // cruise ship is told so, the other type is not.
    if (!cargoStored) {
        f.cargo(QStringLiteral("SEGOT0001"), 100);
        if (type == QStringLiteral("36"))
            f.prompter.expect(dorventa(PassengerShipCargo, Buttons::Ok, Icon::Exclamation));
    }

    const Outcome outcome = f.save();
    QCOMPARE(outcome.kind, Outcome::Kind::Passed);
    QCOMPARE(counts(f.rows(QStringLiteral("balasty"), outcome.number), u"liczba"), balasty);
    QStringList stored;
    for (const store::Record &row : f.rows(QStringLiteral("pasazero"), outcome.number)) {
        stored << QStringLiteral("%1:%2:%3:%4")
                      .arg(row.text(u"id_kod_por"))
                      .arg(row.integer(u"liczba_pas"))
                      .arg(row.integer(u"liczba_4a"))
                      .arg(int(row.flag(u"bal")));
    }
    QCOMPARE(stored, pasazero);
    QVERIFY(f.rows(QStringLiteral("przewozy"), outcome.number).isEmpty());
    // A voyage in ballast both ways leaves no cargo among the work rows either.
    QCOMPARE(f.state.pom_przewozy.live().size(), 0);
    QVERIFY(f.prompter.done());
}

void TstZapis::passengerShipsStoreNoCargo_data()
{
    QTest::addColumn<QString>("type");
    QTest::newRow("ferry") << QStringLiteral("35");
    QTest::newRow("cruise ship") << QStringLiteral("36");
}

void TstZapis::passengerShipsStoreNoCargo()
{
    QFETCH(QString, type);
    Fixture f;
    f.state.page1.typ_statku = type;
    // On arrival a cruise ship is not asked about returning passengers, so the message about the
    // cargo is the sole one in the script for both types.
    f.passengers(QStringLiteral("SEGOT0001"), 12);
    f.cargo(QStringLiteral("DEHAM0001"), 5000);
    // This row has units but no weight and is still cargo, so it must be left out as well.
    f.cargo(QStringLiteral("NLRTM0001"), 0, 4);
    // Told once, whatever the number of cargo rows.
    f.prompter.expect(dorventa(PassengerShipCargo, Buttons::Ok, Icon::Exclamation));

    const Outcome outcome = f.save();
    QCOMPARE(outcome.kind, Outcome::Kind::Passed);
    QVERIFY(f.rows(QStringLiteral("przewozy"), outcome.number).isEmpty());
    QCOMPARE(counts(f.rows(QStringLiteral("pasazero"), outcome.number), u"liczba_pas"), QStringList{"SEGOT0001:12"});
    QVERIFY(f.prompter.done());
}

void TstZapis::arrivalsAgainstDepartures_data()
{
    QTest::addColumn<Mode>("mode");
    QTest::addColumn<qint64>("arrivals");
    QTest::addColumn<qint64>("departures"); // stored before
    QTest::addColumn<QString>("figures"); // empty: no question
    QTest::addColumn<Answer>("answer");
    QTest::addColumn<Outcome::Kind>("kind");

    // The figures are the difference, the arrivals and the departures with this report included: 3
    // arrivals and none stored give 3 - (0 + 1) = 2.
    const QString twoMore = QStringLiteral(" 2 (wejścia -   3 ; wyjścia -   1)");
    // clang-format off
    QTest::newRow("3 arrivals, 1 departure stored") << Mode::New << 3ll << 1ll << "" << Answer::Ok << Outcome::Kind::Passed;
    QTest::newRow("1 arrival, none stored")    << Mode::New << 1ll << 0ll << "" << Answer::Ok << Outcome::Kind::Passed;
    // The difference is 0 - 1 = -1. One departure too many is as acceptable as one arrival too
    // many.
    QTest::newRow("none at all")               << Mode::New << 0ll << 0ll << "" << Answer::Ok << Outcome::Kind::Passed;
    QTest::newRow("3 arrivals, none stored, Ignore") << Mode::New << 3ll << 0ll << twoMore << Answer::Ignore << Outcome::Kind::Passed;
    QTest::newRow("3 arrivals, none stored, Retry")  << Mode::New << 3ll << 0ll << twoMore << Answer::Retry << Outcome::Kind::Failed;
    QTest::newRow("3 arrivals, none stored, Abort")  << Mode::New << 3ll << 0ll << twoMore << Answer::Abort << Outcome::Kind::Closed;
    // Here 0 - (1 + 1) = -2. The limit works in both directions, and the minus sign takes the
    // place of the padding blank.
    QTest::newRow("more departures")           << Mode::New << 0ll << 1ll << "-2 (wejścia -   0 ; wyjścia -   2)"
                                               << Answer::Retry << Outcome::Kind::Failed;
    QTest::newRow("edit, Ignore")              << Mode::Edit << 3ll << 0ll << twoMore << Answer::Ignore << Outcome::Kind::Passed;
    QTest::newRow("correction, 3 arrivals, 1 departure") << Mode::Correction << 3ll << 1ll << "" << Answer::Ok
                                               << Outcome::Kind::Passed;
    // clang-format on
}

void TstZapis::arrivalsAgainstDepartures()
{
    QFETCH(Mode, mode);
    QFETCH(qint64, arrivals);
    QFETCH(qint64, departures);
    QFETCH(QString, figures);
    QFETCH(Answer, answer);
    QFETCH(Outcome::Kind, kind);
    Fixture f(mode);
    Page1 departure = completePage();
    departure.kierunek = Direction::Departure;
    QString own;
    // The update modes start from a stored departure, whose number the save must pass to the
    // look-up. For a new report the number is empty.
    if (isUpdate(mode)) {
        own = f.storeReport(departure, QDate(2024, 3, 10));
        f.open(own);
    } else {
        f.state.page1 = departure;
    }
    f.passengers(QStringLiteral("SEGOT0001"), 12);
    f.cargo(QStringLiteral("DEHAM0001"), 5000);
    // The starting text differs from the empty number of a new report, so a save that never asks
    // for the counts fails the comparison further down.
    QString askedOwn = QStringLiteral("not asked");
    f.lookups.callCounts = [&](const QString &port, const Page1 &, const QString &ownNumber) {
        askedOwn = ownNumber;
        // Counts are given for the reporting port alone. Asked about another port, the look-up
        // would answer with zeros and the expected figures would not come up.
        return port == ReportingPort ? report::CallCounts{arrivals, departures} : report::CallCounts{};
    };
    if (!figures.isEmpty())
        f.prompter.expect(arrivalsDepartures(figures, isUpdate(mode) ? QStringLiteral("   ") : QStringLiteral("    ")),
                          answer);
    const QStringList before = f.snapshot();

    const Outcome outcome = f.save();
    QCOMPARE(outcome.kind, kind);
    QCOMPARE(askedOwn, own);
    if (kind == Outcome::Kind::Passed) {
        // The departure direction is stored as "2"; the arrival of the first test was stored as
        // "1".
        QCOMPARE(f.statki(outcome.number).text(u"kierunek"), QStringLiteral("2"));
    } else {
        QCOMPARE(f.snapshot(), before);
        if (kind == Outcome::Kind::Failed) {
            QCOMPARE(outcome.page, Strona1);
            QCOMPARE(outcome.focus, l_lad);
        }
    }
    QVERIFY(f.prompter.done());
}

void TstZapis::weightAgainstDeadweight_data()
{
    QTest::addColumn<QString>("type");
    QTest::addColumn<qint64>("deadweight");
    QTest::addColumn<qint64>("withCargo");
    QTest::addColumn<qint64>("weight");
    QTest::addColumn<QString>("excess"); // shown; empty: passes

    // clang-format off
    QTest::newRow("11 000 on one call")  << "10" << 10000ll << 1ll << 11000ll << "";
    // The excess is tested before rounding: 11 001 is 10.01 percent over and is refused, although
    // the message shows a plain 10. Exactly 11 000 passes.
    QTest::newRow("11 001 on one call")  << "10" << 10000ll << 1ll << 11001ll << " 10";
    QTest::newRow("11 049 on one call")  << "10" << 10000ll << 1ll << 11049ll << " 10";
    // The shown figure is rounded to the nearest whole: 11 049 is 10.49 percent over and shows 10,
    // while 11 050 is 10.5 and shows 11.
    QTest::newRow("11 050 on one call")  << "10" << 10000ll << 1ll << 11050ll << " 11";
    QTest::newRow("16 000 on one call")  << "10" << 10000ll << 1ll << 16000ll << " 60";
    QTest::newRow("22 000 on two calls") << "10" << 10000ll << 2ll << 22000ll << "";
    // The weight is averaged over the calls with cargo: 22 001 over two calls is 11 000.5 each,
    // just beyond the 11 000 allowed.
    QTest::newRow("22 001 on two calls") << "10" << 10000ll << 2ll << 22001ll << " 10";
    // Three times the deadweight passes, because this ship type is exempt from the check.
    QTest::newRow("type 43")             << "43" << 10000ll << 1ll << 30000ll << "";
    // Without a deadweight there is nothing to compare the weight with, so the check is left out.
    QTest::newRow("no deadweight")       << "10" << 0ll     << 1ll << 30000ll << "";
    // No call with cargo: the average has no value, and the weight is not checked.
    QTest::newRow("no call with cargo")  << "10" << 10000ll << 0ll << 30000ll << "";
    // clang-format on
}

void TstZapis::weightAgainstDeadweight()
{
    QFETCH(QString, type);
    QFETCH(qint64, deadweight);
    QFETCH(qint64, withCargo);
    QFETCH(qint64, weight);
    QFETCH(QString, excess);
    Fixture f;
    Page1 &page = f.state.page1;
    page.typ_statku = type;
    page.nosnosc = deadweight;
    page.liczba_lad = withCargo;
    if (withCargo == 0) {
        // In ballast on the way in, out with cargo.
        tick(page, QStringLiteral("bal_lad"));
        page.liczba_bal = 1;
        f.passengers(QStringLiteral("DKCPH0001"), 1, true);
    }
    // Several calls have no single day, so the day is cleared as the editor's page would be
    // without one.
    if (page.calls() > 1)
        page.dzien.clear();
    // The weight is split over two rows so that the check has to add them up: 11 001 becomes 5 501
    // and 5 500, neither of them too heavy alone. An odd tonne goes to the first row.
    f.cargo(QStringLiteral("DEHAM0001"), weight - weight / 2);
    f.cargo(QStringLiteral("NLRTM0001"), weight / 2);
    if (!excess.isEmpty()) {
        f.prompter.expect(dorventa(QStringLiteral("Łączna waga brutto towarów w tonach przekracza nośność statku w "
                                                  "tonach o ")
                                       + excess
                                       + QStringLiteral("% \rNależy skorygować nośność statku lub wagę towaru."),
                                   Buttons::Ok, Icon::Exclamation));
    }
    const QStringList before = f.snapshot();

    const Outcome outcome = f.save();
    if (excess.isEmpty()) {
        QCOMPARE(outcome.kind, Outcome::Kind::Passed);
        QCOMPARE(f.rows(QStringLiteral("przewozy"), outcome.number).size(), 2);
    } else {
        QCOMPARE(outcome.kind, Outcome::Kind::Failed);
        QCOMPARE(marked(outcome), QStringList{waga_tow});
        // The failure is also kept in the state, where blad2 stays set after the save has
        // returned.
        QVERIFY(f.state.blad2);
        QCOMPARE(f.snapshot(), before);
    }
    QVERIFY(f.prompter.done());
}

void TstZapis::informingAnswersGoOn_data()
{
    QTest::addColumn<QString>("type");
    QTest::addColumn<Direction>("direction");
    QTest::addColumn<QString>("message");
    QTest::addColumn<int>("passengers");

    // clang-format off
    QTest::newRow("type 33 without passengers, No") << "33" << Direction::Arrival
        << "Liczba pasażerów powinna być > 0!\rCzy na statku byli pasażerowie kończący podróż w porcie meldunkowym ?" << 0;
    // Twelve passengers are on board here, so the question is about those returning and not about
    // passengers as such.
    QTest::newRow("no returning passengers, No")    << "36" << Direction::Departure
        << "Jeśli pasażerowie wycieczkowca zeszli na ląd w celach turystycznych\r"
           "proszę wybrać TAK i wpisać liczbę osób wracających na statek" << 12;
    // clang-format on
}

void TstZapis::informingAnswersGoOn()
{
    QFETCH(QString, type);
    QFETCH(Direction, direction);
    QFETCH(QString, message);
    QFETCH(int, passengers);
    Fixture f;
    f.state.page1.typ_statku = type;
    f.state.page1.kierunek = direction;
    f.lookups.callCounts = [](auto &&...) { return report::CallCounts{1, 0}; };
    // Each case gets just enough data to pass the other checks: cargo for type 33, so that its
    // lack of passengers is the sole question, and passengers for the cruise ship.
    if (passengers > 0)
        f.passengers(QStringLiteral("SEGOT0001"), passengers);
    else
        f.cargo(QStringLiteral("DEHAM0001"), 5000);
    f.prompter.expect(dorventa(message, Buttons::YesNo, Icon::Stop), Answer::No);

    const Outcome outcome = f.save();
    QCOMPARE(outcome.kind, Outcome::Kind::Passed);
    QCOMPARE(f.statki(outcome.number).text(u"typ_statku"), type);
    QVERIFY(f.prompter.done());
}

void TstZapis::eachStopWritesNothing_data()
{
    QTest::addColumn<QString>("stop");
    // The row carries a name and not the Stop itself, which holds functions and is not declared as
    // a meta-type. The list of keys is a value of its own, so it outlives the temporary map during
    // the loop.
    for (const QString &name : stops().keys())
        QTest::newRow(qPrintable(name)) << name;
}

void TstZapis::eachStopWritesNothing()
{
    QFETCH(QString, stop);
    const Stop s = stops().value(stop);
    Fixture f(s.mode);
    // Another report of the port is there to be left alone.
    f.storeReport(completePage(), QDate(2024, 3, 1));
    // Setup may store a report of its own, so it has to run before the snapshot. It comes after
    // the other report is stored, which therefore has the lower number.
    s.setup(f);
    for (const auto &[message, answer] : s.script)
        f.prompter.expect(message, answer);
    const QStringList before = f.snapshot();

    const Outcome outcome = f.save();
    QCOMPARE(outcome.kind, s.kind);
    QCOMPARE(f.snapshot(), before);
    QCOMPARE(outcome.number, QString());
    // A closed editor has nowhere to send the user, so page, focus, marks and values are compared
    // for the other kinds alone.
    if (s.kind != Outcome::Kind::Closed) {
        QCOMPARE(outcome.page, s.page);
        QCOMPARE(outcome.focus, s.focus);
        QStringList marks = s.marks;
        // The entries list their marks in reading order; sorting brings them into the order in
        // which marked gives the outcome's.
        marks.sort();
        QCOMPARE(marked(outcome), marks);
        QCOMPARE(outcome.values, s.values);
    }
    QCOMPARE(f.state.koniec, s.koniec);
    // A stopped save must leave the work rows without a number, just as it leaves the tables
    // unwritten.
    for (int i = 0; i < f.state.pom_pasazer.size(); ++i)
        QCOMPARE(f.state.pom_pasazer.at(i).text(u"nr_form"), QString());
    QVERIFY(f.prompter.done());
}

void TstZapis::finishedEditorSavesNothing_data()
{
    QTest::addColumn<Mode>("mode");
    QTest::newRow("new, finished") << Mode::New;
    QTest::newRow("view") << Mode::View;
}

void TstZapis::finishedEditorSavesNothing()
{
    QFETCH(Mode, mode);
    Fixture f(mode);
    if (mode == Mode::View)
        f.open(f.storeReport(completePage(), QDate(2024, 3, 10)));
    else
        f.state.koniec = true;
    // With this cargo row the report would be complete, so the refusal comes from the finished
    // state or the view mode and not from a check.
    f.cargo(QStringLiteral("DEHAM0001"), 5000);
    const QStringList before = f.snapshot();

    const Outcome outcome = f.save();
    // Both cases end as given up with the focus on Zakoncz, and the prompter's script is empty, so
    // the user is not asked anything.
    QCOMPARE(outcome.kind, Outcome::Kind::GivenUp);
    QCOMPARE(outcome.focus, Zakoncz);
    QCOMPARE(f.snapshot(), before);
    QVERIFY(f.prompter.done());
}

QTEST_GUILESS_MAIN(TstZapis)
#include "tst_zapis.moc"
