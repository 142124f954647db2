/*
 * Holds the state a report editor works on and moves page 1 between a stored `statki` row and the
 * buffer. The mode given at construction decides whether entry is already finished and whether the
 * work tables show deleted rows. page1Of and writePage1 walk the same field table with the same
 * skip test, so what one reads the other writes; direction and language are handled outside that
 * table. The sums are worked out afresh from both work tables on each call.
 */
#include "ui/nowy_forma/editorstate.h"

#include "core/report/workrows.h"
#include "store/columns.h"
#include "store/schema.h"
#include "ui/nowy_forma/page1fields.h"

namespace kalvestra::ui::editor {

using report::Direction;
using report::Language;
namespace col = store::col;

std::optional<Mode> updateMode(const QString &pelwyb)
{
    // Blanks and case do not matter: " k" gives Correction. Other text, the empty one included,
    // gives none, and form_aktu then opens for viewing.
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
    // A row counts in one of the two sums only: `liczba` holds calls in a ballast row and
    // passengers in the others.
    for (const store::Record &row : pom_pasazer.live()) {
        (report::isBallastRow(row) ? sums.sumabal : sums.sumapas) += row.integer(col::pom_pasazer::liczba);
    }
    sums.sumawag = qint64(pom_przewozy.sum(col::pom_przewozy::waga_tow));
    sums.sumaog = qint64(pom_przewozy.sum(col::pom_przewozy::licz_o));
    sums.sumapus = qint64(pom_przewozy.sum(col::pom_przewozy::licz_p));
    sums.sumawyp = qint64(pom_przewozy.sum(col::pom_przewozy::licz_w));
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
    return stored->text(col::statki::nr_form);
}

report::Page1 page1Of(const store::Record &statki, const Context &context)
{
    report::Page1 page;
    for (const Page1Field &field : page1Fields()) {
        if (field.column.isNull() || !field.stored)
            continue;
        // The member pointer that is set tells the type; a field with none travels as text in
        // `more`, under its column name, where writePage1 looks it up again.
        if (field.text)
            page.*field.text = statki.text(field.column);
        else if (field.number)
            page.*field.number = statki.integer(field.column);
        else if (field.tick)
            page.*field.tick = statki.flag(field.column);
        else
            page.more.insert(field.column.toString(), statki.text(field.column));
    }
    const QString direction = statki.text(col::statki::kierunek);
    page.kierunek = direction == QStringLiteral("1") ? Direction::Arrival
        : direction == QStringLiteral("2")           ? Direction::Departure
                                                     : Direction::None;
    const QDate date = statki.date(col::statki::data_r);
    if (date.isValid()) {
        page.mc = QStringLiteral("%1").arg(date.month(), 2, 10, QLatin1Char('0'));
        page.rok = QString::number(date.year());
        // The day is kept for a single call only: 7 March 2024 gives mc "03", rok "2024" and dzien
        // "07", but with three calls dzien stays empty. calls() works on the buffer, so this must
        // follow the loop that fills it.
        if (page.calls() <= 1)
            page.dzien = QStringLiteral("%1").arg(date.day(), 2, 10, QLatin1Char('0'));
    } else {
        page.mc = statki.text(col::statki::mc);
        page.rok = context.pelrok;
    }
    // An editor opened on a stored report starts in Polish, whatever the report was saved in.
    page.slownik = Language::Polish;
    return page;
}

void writePage1(const report::Page1 &page, store::Record &statki)
{
    for (const Page1Field &field : page1Fields()) {
        if (field.column.isNull() || !field.stored)
            continue;
        if (field.text)
            statki.set(field.column, page.*field.text);
        else if (field.number)
            statki.set(field.column, page.*field.number);
        else if (field.tick)
            statki.set(field.column, page.*field.tick);
        else if (const QString value = page.more.value(field.column.toString()); !value.isEmpty())
            statki.set(field.column, value);
        else
            statki.set(field.column, QVariant()); // an empty field stores the column's empty value
    }
    // None is stored as an empty text, which page1Of reads back as None.
    statki
        .set(col::statki::kierunek, page.kierunek == Direction::None ? QString() : QString::number(int(page.kierunek)))
        .set(col::statki::slownik, QString::number(int(page.slownik)));
}

} // namespace kalvestra::ui::editor
