#include "fakereportlookups.h"
#include "store/installer.h"
#include "store/reportrepository.h"
#include "store/schemasql.h"
#include "store/table.h"
#include "testsession.h"
#include "ui/nowy_forma/editornames.h"
#include "ui/nowy_forma/nowy_formamodel.h"

#include <QTest>

using namespace kalvestra;
using namespace kalvestra::ui::editor;
using kalvestra::ui::nowy_formaModel;

namespace {

const QDateTime Now(QDate(2026, 12, 22), QTime(10, 0));

// The editor's frame over a database holding one stored report of PLGDY, 0004226, with a
// passenger row, a ballast row of its "balast / balast" twin and a cargo row, and their
// dictionaries in the fake look-ups.
class Fixture
{
public:
    Fixture()
    {
        store::Transaction t(session.db());
        store::createAllTables(session.db());
        t.commit();
        Context &c = session.context;
        c.pelport = QStringLiteral("PLGDY");
        c.pelport_naz = QStringLiteral("Gdynia");
        c.pelrok = QStringLiteral("2026");
        c.pelmies = QStringLiteral("12");
        c.pel_nipag = QStringLiteral("123-456-78-90");
        c.pel_kontr = ControlVerdict::Clean;
        lookups.portsById.insert(
            QStringLiteral("DEHAM0001"),
            {QStringLiteral("Hamburg"), QStringLiteral("DEHAM"), QStringLiteral("Niemcy"), QStringLiteral("Germany")});
        lookups.portsById.insert(QStringLiteral("SESTO0001"),
                                 {QStringLiteral("Sztokholm"), QStringLiteral("SESTO"), QStringLiteral("Szwecja"),
                                  QStringLiteral("Sweden")});
        lookups.goods.insert(QStringLiteral("111"), QStringLiteral("Zboże"));
    }

    // A stored report of the port; `date` its call date, `deleted` as the register deletes.
    QString storeReport(const QDate &date, bool deleted = false, const QString &port = QStringLiteral("PLGDY"))
    {
        store::Report report;
        report.statki.set(u"kod_portu", port)
            .set(u"rok", QStringLiteral("2026"))
            .set(u"mc", QStringLiteral("%1").arg(date.month(), 2, 10, QLatin1Char('0')))
            .set(u"nr_statku", QStringLiteral("1234567"))
            .set(u"nazwa_stat", QStringLiteral("DAR POMORZA"))
            .set(u"kod_ban4", QStringLiteral("PL"))
            .set(u"typ_statku", QStringLiteral("10"))
            .set(u"poj_brutto", 1000)
            .set(u"poj_netto", 800)
            .set(u"nosnosc", 1500)
            .set(u"kod_ban2", QStringLiteral("PL"))
            .set(u"kierunek", QStringLiteral("1"))
            .set(u"lad_bal", true)
            .set(u"liczba_lad", 1)
            .set(u"data_r", date);
        store::Record passengers(store::schema::table(u"pasazero"));
        passengers.set(u"id_kod_por", QStringLiteral("DEHAM0001")).set(u"liczba_pas", 12);
        store::Record ballast(store::schema::table(u"balasty"));
        ballast.set(u"id_kod_por", QStringLiteral("SESTO0001")).set(u"liczba", 2);
        store::Record cargo(store::schema::table(u"przewozy"));
        cargo.set(u"id_kod_por", QStringLiteral("DEHAM0001"))
            .set(u"kod_tow", QStringLiteral("111"))
            .set(u"waga_tow", 900)
            .set(u"kod_lad", QStringLiteral("11"))
            .set(u"l_jed_o", 3)
            .set(u"l_jed_pus", 1)
            .set(u"l_jed_wyp", 2);
        report.pasazero << passengers;
        report.balasty << ballast;
        report.przewozy << cargo;
        store::ReportRepository reports(session.db());
        const QString number = reports.append(report, QStringLiteral("2026"));
        if (deleted)
            reports.markDeleted(port, number);
        return number;
    }

    std::unique_ptr<nowy_formaModel> editor(Mode mode, const QString &number = {})
    {
        session.context.pel_nrform = number;
        return std::make_unique<nowy_formaModel>(session.session, mode, lookups);
    }

    TestSession session{Now};
    FakeReportLookups lookups;
};

Message question(const QString &text)
{
    return Message{text, Dorventa, Buttons::YesNo, Icon::Question, 0};
}

} // namespace

// The editor's frame: opening in its modes, the caption, the work rows of a stored report, the
// dictionary language, closing.
class tst_nowy_formamodel : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        if (const QString why = TestDatabase::unavailableReason(); !why.isEmpty())
            QSKIP(qPrintable(why));
    }

    void missingReportShowsTheCriticalNotice()
    {
        Fixture f;
        f.session.prompter.expectNotice(QStringLiteral("BŁĄD KRYTYCZNY - gdzie jest formularz? PLGDY 0000926"), 0);
        auto editor = f.editor(Mode::Edit, QStringLiteral("0000926"));
        QVERIFY(!editor->open());
        QVERIFY(f.session.prompter.done());
        // Nothing changed: the month's control stays valid.
        QCOMPARE(f.session.context.pel_kontr, ControlVerdict::Clean);
    }

    void captionsByMode_data()
    {
        QTest::addColumn<int>("mode");
        QTest::addColumn<bool>("deleted");
        QTest::addColumn<QString>("caption");
        const QString start = QStringLiteral("Veldoran: Formularz - nr 0000126   ");
        const QString port = QStringLiteral("       PORT - Gdynia");
        QTest::newRow("new") << int(Mode::New) << false << QStringLiteral("Veldoran: Formularz - nowy    ");
        QTest::newRow("edit") << int(Mode::Edit) << false << start + QStringLiteral("- edycja") + port;
        QTest::newRow("correction") << int(Mode::Correction) << false << start + QStringLiteral("- korekta") + port;
        QTest::newRow("view") << int(Mode::View) << false << start + QStringLiteral("- przeglądanie") + port;
        QTest::newRow("view of a deleted report")
            << int(Mode::View) << true << start + QStringLiteral("- USUNIĘTY  przeglądanie") + port;
    }

    void captionsByMode()
    {
        QFETCH(int, mode);
        QFETCH(bool, deleted);
        QFETCH(QString, caption);
        Fixture f;
        const QString number = f.storeReport(QDate(2026, 12, 3), deleted);
        auto editor = f.editor(Mode(mode), Mode(mode) == Mode::New ? QString() : number);
        QVERIFY(editor->open());
        QCOMPARE(editor->caption(), caption);
        // Entering, changing or correcting a report makes the month's control invalid; looking does not.
        QCOMPARE(f.session.context.pel_kontr,
                 Mode(mode) == Mode::View ? ControlVerdict::Clean : ControlVerdict::NotValid);
    }

    void storedReportFillsTheWorkRowsAndSums()
    {
        Fixture f;
        const QString number = f.storeReport(QDate(2026, 12, 3));
        auto editor = f.editor(Mode::Edit, number);
        QVERIFY(editor->open());
        const EditorState &state = editor->state();
        QCOMPARE(state.pom_pasazer.size(), 2);
        const store::Record &passengers = state.pom_pasazer.at(0);
        QCOMPARE(passengers.text(u"nazwa_port"), QStringLiteral("Hamburg"));
        QCOMPARE(passengers.text(u"kraj_p"), QStringLiteral("Niemcy"));
        QCOMPARE(passengers.text(u"kod_portu"), QStringLiteral("DEHAM"));
        QCOMPARE(passengers.integer(u"liczba"), 12);
        QVERIFY(!passengers.flag(u"bal"));
        const store::Record &ballast = state.pom_pasazer.at(1);
        QCOMPARE(ballast.text(u"nazwa_port"), QStringLiteral("Sztokholm"));
        QVERIFY(ballast.flag(u"bal"));
        QVERIFY(ballast.flag(u"balast"));
        QCOMPARE(state.pom_przewozy.size(), 1);
        const store::Record &cargo = state.pom_przewozy.at(0);
        QCOMPARE(cargo.text(u"towar"), QStringLiteral("Zboże"));
        QCOMPARE(cargo.text(u"port"), QStringLiteral("Hamburg"));
        QCOMPARE(cargo.integer(u"licz_w"), 2);
        QCOMPARE(state.sums, (Sums{12, 2, 900, 3, 1, 2}));
        QCOMPARE(editor->form().caption(lbl_razem), QStringLiteral("Razem -     900       3     1     2"));
        QCOMPARE(editor->form().caption(lbl_suma), QStringLiteral("Liczba wejść/wyjść razem -      2"));
        // Pages 2 and 3 are there from the start; the focus waits on "polski".
        QVERIFY(editor->form().isPageEnabled(Strona2));
        QVERIFY(editor->form().isPageEnabled(Strona3));
        QCOMPARE(editor->form().current(), slownik);
    }

    void deletedReportIsViewedWithoutRows()
    {
        Fixture f;
        const QString number = f.storeReport(QDate(2026, 12, 3), true);
        auto editor = f.editor(Mode::View, number);
        QVERIFY(editor->open());
        QCOMPARE(editor->state().pom_pasazer.size(), 0);
        QCOMPARE(editor->state().pom_przewozy.size(), 0);
        QVERIFY(editor->state().koniec);
        QVERIFY(!editor->form().isEnabled(Zapisz));
    }

    void dayListOfTheStoredDate_data()
    {
        QTest::addColumn<QDate>("date");
        QTest::addColumn<int>("days");
        QTest::newRow("29 February of a leap year") << QDate(2024, 2, 29) << 29;
        QTest::newRow("April") << QDate(2026, 4, 30) << 30;
        QTest::newRow("February of another year") << QDate(2026, 2, 3) << 28;
    }

    void dayListOfTheStoredDate()
    {
        QFETCH(QDate, date);
        QFETCH(int, days);
        Fixture f;
        const QString number = f.storeReport(date);
        auto editor = f.editor(Mode::View, number);
        QVERIFY(editor->open());
        QCOMPARE(editor->form().choices(dzien).size(), days);
        QCOMPARE(editor->form().value(dzien).toString(), QStringLiteral("%1").arg(date.day(), 2, 10, QLatin1Char('0')));
    }

    void newModeDayListOfTheProcessedMonth_data()
    {
        QTest::addColumn<QString>("year");
        QTest::addColumn<QString>("month");
        QTest::addColumn<int>("days");
        QTest::newRow("February, year ending in 24") << QStringLiteral("2024") << QStringLiteral("02") << 29;
        QTest::newRow("February, year ending in 26") << QStringLiteral("2026") << QStringLiteral("02") << 28;
        QTest::newRow("April") << QStringLiteral("2026") << QStringLiteral("04") << 30;
        QTest::newRow("December") << QStringLiteral("2026") << QStringLiteral("12") << 31;
    }

    void newModeDayListOfTheProcessedMonth()
    {
        QFETCH(QString, year);
        QFETCH(QString, month);
        QFETCH(int, days);
        Fixture f;
        f.session.context.pelrok = year;
        f.session.context.pelmies = month;
        auto editor = f.editor(Mode::New);
        QVERIFY(editor->open());
        QCOMPARE(editor->form().choices(dzien).size(), days);
        QCOMPARE(editor->form().choices(dzien).last().key.toString(), QString::number(days));
        QVERIFY(!editor->form().isPageEnabled(Strona2));
        QVERIFY(!editor->form().isPageEnabled(Strona3));
    }

    void languageSwitchKeepsCodesAndRewritesCountries()
    {
        Fixture f;
        f.lookups.flagsPl = {{QStringLiteral("PL"), {QStringLiteral("Polska"), QStringLiteral("PL")}}};
        f.lookups.flagsEn = {{QStringLiteral("PL"), {QStringLiteral("Poland"), QStringLiteral("PL")}}};
        f.lookups.countriesPl = {{QStringLiteral("PL"), {QStringLiteral("Polska"), QStringLiteral("PL")}}};
        f.lookups.countriesEn = {{QStringLiteral("PL"), {QStringLiteral("Poland"), QStringLiteral("PL")}}};
        const QString number = f.storeReport(QDate(2026, 12, 3));
        auto editor = f.editor(Mode::Edit, number);
        QVERIFY(editor->open());
        fieldflow::FormModel &form = editor->form();
        for (int language : {2, 1, 2}) {
            form.enter(slownik);
            form.type(language);
            QCOMPARE(form.value(Kod_bandery).toString(), QStringLiteral("PL"));
            QCOMPARE(form.value(Kod_kraju_p).toString(), QStringLiteral("PL"));
        }
        // The update modes show the stored flag in the language chosen.
        QCOMPARE(form.choiceText(Bandera), QStringLiteral("Poland"));
        QCOMPARE(editor->state().pom_pasazer.at(0).text(u"kraj_p"), QStringLiteral("Germany"));
        QCOMPARE(editor->state().pom_pasazer.at(1).text(u"kraj_p"), QStringLiteral("Sweden"));
        QCOMPARE(editor->state().pom_przewozy.at(0).text(u"kraj"), QStringLiteral("Germany"));
    }

    void closing()
    {
        Fixture f;
        auto editor = f.editor(Mode::New);
        QVERIFY(editor->open());
        fieldflow::FormModel &form = editor->form();
        f.session.prompter.expect(question(QStringLiteral("Czy chcesz opuścić formularz bez zapisu ?  ")), Answer::No);
        form.click(Zakoncz);
        QVERIFY(!form.isClosed());
        QCOMPARE(form.current(), Zapisz);
        f.session.prompter.expect(question(QStringLiteral("Czy chcesz opuścić formularz bez zapisu ?  ")), Answer::Yes);
        form.click(Zakoncz);
        QVERIFY(form.isClosed());
        QVERIFY(f.session.prompter.done());
    }

    void finishedEditorClosesWithoutQuestion()
    {
        Fixture f;
        const QString number = f.storeReport(QDate(2026, 12, 3));
        auto editor = f.editor(Mode::View, number);
        QVERIFY(editor->open());
        editor->form().click(Zakoncz);
        QVERIFY(editor->form().isClosed());
        QVERIFY(f.session.prompter.done());
    }
};

QTEST_GUILESS_MAIN(tst_nowy_formamodel)
#include "tst_nowy_formamodel.moc"
