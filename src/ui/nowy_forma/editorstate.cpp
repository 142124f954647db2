#include "ui/nowy_forma/editorstate.h"

#include "core/report/workrows.h"
#include "store/schema.h"

namespace kalvestra::ui::editor {

using report::Direction;
using report::Language;

std::optional<Mode> updateMode(const QString &pelwyb)
{
    const QString mode = pelwyb.trimmed().toUpper();
    if (mode == QStringLiteral("E"))
        return Mode::Edit;
    if (mode == QStringLiteral("K"))
        return Mode::Correction;
    if (mode == QStringLiteral("P"))
        return Mode::View;
    return std::nullopt;
}

Sums sumsOf(const store::WorkTable &pom_pasazer, const store::WorkTable &pom_przewozy)
{
    Sums sums;
    for (const store::Record &row : pom_pasazer.live()) {
        (report::isBallastRow(row) ? sums.sumabal : sums.sumapas) += row.integer(u"liczba");
    }
    sums.sumawag = qint64(pom_przewozy.sum(u"waga_tow"));
    sums.sumaog = qint64(pom_przewozy.sum(u"licz_o"));
    sums.sumapus = qint64(pom_przewozy.sum(u"licz_p"));
    sums.sumawyp = qint64(pom_przewozy.sum(u"licz_w"));
    return sums;
}

EditorState::EditorState(Mode editorMode)
    : mode(editorMode)
    , koniec(editorMode == Mode::View)
    , pom_pasazer(store::schema::workTable(u"pom_pasazer"))
    , pom_przewozy(store::schema::workTable(u"pom_przewozy"))
{
    // A stored report is seen with its deleted rows; a new one hides them.
    pom_pasazer.setShowDeleted(isUpdate(mode));
    pom_przewozy.setShowDeleted(isUpdate(mode));
}

std::optional<QString> EditorState::ownNumber() const
{
    if (!stored)
        return std::nullopt;
    return stored->text(u"nr_form");
}

report::Page1 page1Of(const store::Record &statki, const Context &context)
{
    report::Page1 page;
    page.nr_statku = statki.text(u"nr_statku");
    page.nr_wywolaw = statki.text(u"nr_wywolaw");
    page.nazwa_stat = statki.text(u"nazwa_stat");
    page.kod_ban4 = statki.text(u"kod_ban4");
    page.typ_statku = statki.text(u"typ_statku");
    page.nosnosc = statki.integer(u"nosnosc");
    page.poj_brutto = statki.integer(u"poj_brutto");
    page.poj_netto = statki.integer(u"poj_netto");
    page.kod_ban2 = statki.text(u"kod_ban2");
    const QString direction = statki.text(u"kierunek");
    page.kierunek = direction == QStringLiteral("1") ? Direction::Arrival
        : direction == QStringLiteral("2")           ? Direction::Departure
                                                     : Direction::None;
    page.bal_lad = statki.flag(u"bal_lad");
    page.lad_bal = statki.flag(u"lad_bal");
    page.lad_lad = statki.flag(u"lad_lad");
    page.bal_bal = statki.flag(u"bal_bal");
    page.liczba_lad = statki.integer(u"liczba_lad");
    page.liczba_bal = statki.integer(u"liczba_bal");
    const QDate date = statki.date(u"data_r");
    if (date.isValid()) {
        page.mc = QStringLiteral("%1").arg(date.month(), 2, 10, QLatin1Char('0'));
        page.rok = QString::number(date.year());
        if (page.calls() <= 1)
            page.dzien = QStringLiteral("%1").arg(date.day(), 2, 10, QLatin1Char('0'));
    } else {
        page.mc = statki.text(u"mc");
        page.rok = context.pelrok;
    }
    // An editor opened on a stored report starts in Polish, whatever the report was saved in.
    page.slownik = Language::Polish;
    return page;
}

void writePage1(const report::Page1 &page, store::Record &statki)
{
    statki.set(u"nr_statku", page.nr_statku)
        .set(u"nr_wywolaw", page.nr_wywolaw)
        .set(u"nazwa_stat", page.nazwa_stat)
        .set(u"kod_ban4", page.kod_ban4)
        .set(u"typ_statku", page.typ_statku)
        .set(u"nosnosc", page.nosnosc)
        .set(u"poj_brutto", page.poj_brutto)
        .set(u"poj_netto", page.poj_netto)
        .set(u"kod_ban2", page.kod_ban2)
        .set(u"kierunek", page.kierunek == Direction::None ? QString() : QString::number(int(page.kierunek)))
        .set(u"bal_lad", page.bal_lad)
        .set(u"lad_bal", page.lad_bal)
        .set(u"lad_lad", page.lad_lad)
        .set(u"bal_bal", page.bal_bal)
        .set(u"liczba_lad", page.liczba_lad)
        .set(u"liczba_bal", page.liczba_bal)
        .set(u"slownik", QString::number(int(page.slownik)));
}

} // namespace kalvestra::ui::editor
