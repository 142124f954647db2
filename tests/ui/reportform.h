/*
 * Builds a small form model in code, with its pages, fields, labels and a grid over a work table,
 * and answers the model's callbacks from the same object. The code number is checked by its own
 * field and asked for again by the guards of the later pages. Adding a passenger row goes from the
 * count field into the table and from there, through the refresh callback, into the sum label. The
 * callbacks capture this and the grid holds a pointer to the table, so the object has to stay at
 * one address while the model is in use.
 */
#pragma once

#include "core/fieldflow/formmodel.h"
#include "core/prompter.h"
#include "store/schema.h"
#include "store/worktable.h"

#include <QRegularExpression>

// A report of three pages, as the editor has them: the ship on page 1 (a code number of 7 digits
// or none, a name in capitals, a flag from a keyed list, a deadweight grouped by thousands),
// passengers by port on page 2 (a count, a grid of rows, "Dopisz" adding a row, a sum shown in a
// label), cargo on page 3; "Zapisz" and "Zakończ" below the pages. Pages 2 and 3 need the code
// number first.
class ReportForm
{
public:
    // Public like PageMessage, so a test can compare what was asked with the very same message.
    static inline const kalvestra::Message CodeMessage{
        QStringLiteral("Numer musi być 7-cyfrowy\rProszę poprawić lub wyczyścić"), kalvestra::Dorventa,
        kalvestra::Buttons::Ok, kalvestra::Icon::Exclamation, 0};
    static inline const kalvestra::Message PageMessage = kalvestra::dorventa(
        QStringLiteral("Podaj numer kodowy statku"), kalvestra::Buttons::Ok, kalvestra::Icon::Information);

    explicit ReportForm(kalvestra::Prompter &prompter)
        : m_prompter(prompter)
        , m_rows(kalvestra::store::schema::workTable(u"pom_pasazer"))
    {
        using namespace kalvestra::fieldflow;
        // The second name of a column is the table field it shows; add() fills these same two
        // fields.
        m_rows.setColumns({{{QStringLiteral("Nazwa portu"), 20}, QStringLiteral("nazwa_port")},
                           {{QStringLiteral("Liczba"), 6, false, true}, QStringLiteral("liczba")}});
        // Guards both later pages. It looks only for an empty code number: 123 would pass here, as
        // the seven-digit rule belongs to checkCode(). On an empty one the message comes first,
        // then the result names the field to go to, which lies on page 1.
        const auto needsCode = [this]() -> Exit::Result {
            if (!text(QStringLiteral("Nr_kodowy")).isEmpty())
                return Exit::Accept{};
            m_prompter.ask(PageMessage);
            return Exit::GoTo{QStringLiteral("Nr_kodowy")};
        };
        m_model.addPage({.name = QStringLiteral("strona1"), .caption = QStringLiteral("&Informacje wstępne")});
        m_model.addPage(
            {.name = QStringLiteral("strona2"), .caption = QStringLiteral("&Pasażerowie"), .activate = needsCode});
        m_model.addPage(
            {.name = QStringLiteral("strona3"), .caption = QStringLiteral("Ł&adunki"), .activate = needsCode});

        const QString p1 = QStringLiteral("strona1");
        // The input settings alone would let a shorter number such as 123 stand, so the check
        // covers the length.
        m_model.addField({.name = QStringLiteral("Nr_kodowy"),
                          .value = QString(),
                          .page = p1,
                          .input = {.width = 7, .digits = true, .selectAll = true},
                          .check = [this] { return checkCode(); }});
        m_model.addField({.name = QStringLiteral("nazwa_stat"),
                          .value = QString(),
                          .page = p1,
                          .input = {.width = 35, .capitals = true}});
        m_model.addField({.name = QStringLiteral("kod_ban4"),
                          .value = QString(),
                          .page = p1,
                          .choices = {{QStringLiteral("PL"), {QStringLiteral("Polska"), QStringLiteral("PL")}},
                                      {QStringLiteral("D"), {QStringLiteral("Niemcy"), QStringLiteral("D")}},
                                      {QStringLiteral("N"), {QStringLiteral("Norwegia"), QStringLiteral("N")}}}});
        m_model.addField({.name = QStringLiteral("nosnosc"),
                          .value = QString(),
                          .page = p1,
                          .input = {.width = 6, .digits = true, .thousands = true}});
        const QString p2 = QStringLiteral("strona2");
        // Shares its name with a table column but is a separate value: text() reads this field,
        // while the sum reads the rows.
        m_model.addField({.name = QStringLiteral("liczba"),
                          .value = QString(),
                          .page = p2,
                          .input = {.width = 6, .digits = true, .thousands = true}});
        // The grid works on m_rows itself, the table add() appends to.
        m_model.addField({.name = QStringLiteral("pasazerowie"), .page = p2, .grid = &m_rows});
        m_model.addField({.name = QStringLiteral("Dopisz"), .page = p2, .clicked = [this] { add(); }});
        const QString p3 = QStringLiteral("strona3");
        m_model.addField({.name = QStringLiteral("kod_tow"), .value = QString(), .page = p3, .input = {.width = 3}});
        // Has no page, like Zakoncz. It only sets the finished state; nothing is stored.
        m_model.addField({.name = QStringLiteral("Zapisz"), .clicked = [this] { m_model.setFinished(true); }});
        // Closes the model without setting it finished.
        m_model.addField({.name = QStringLiteral("Zakoncz"), .exempt = true, .cancels = true, .clicked = [this] {
                              m_model.close();
                          }});

        // The buddy repeats the name given to addField(), so a renamed field must be renamed here
        // too.
        m_model.addLabel({.name = QStringLiteral("lbl_kod"),
                          .caption = QStringLiteral("Nr &kodowy statku"),
                          .buddy = QStringLiteral("Nr_kodowy")});
        m_model.addLabel({.name = QStringLiteral("lbl_nazwa"),
                          .caption = QStringLiteral("&Nazwa statku"),
                          .buddy = QStringLiteral("nazwa_stat")});
        m_model.addLabel({.name = QStringLiteral("lbl_bandera"),
                          .caption = QStringLiteral("Bandera"),
                          .buddy = QStringLiteral("kod_ban4")});
        m_model.addLabel({.name = QStringLiteral("lbl_nosnosc"),
                          .caption = QStringLiteral("Nośność (DWT)"),
                          .buddy = QStringLiteral("nosnosc")});
        m_model.addLabel({.name = QStringLiteral("lbl_liczba"),
                          .caption = QStringLiteral("Liczba pasażerów"),
                          .buddy = QStringLiteral("liczba")});
        // The starting caption agrees with an empty table; the refresh callback replaces it.
        m_model.addLabel({.name = QStringLiteral("lbl_razem"), .caption = QStringLiteral("Razem - 0")});
        m_model.addLabel({.name = QStringLiteral("lbl_kod_tow"),
                          .caption = QStringLiteral("Kod towaru"),
                          .buddy = QStringLiteral("kod_tow")});
        // Sums the whole table anew instead of keeping a running total: rows of 12 and 30 give
        // "Razem - 42".
        m_model.setRefresh([this] {
            m_model.setCaption(QStringLiteral("lbl_razem"), QStringLiteral("Razem - %1").arg(m_rows.sum(u"liczba")));
        });
    }

    kalvestra::fieldflow::FormModel &model() { return m_model; }
    kalvestra::store::WorkTable &rows() { return m_rows; }

private:
    QString text(const QString &field) const { return m_model.text(field); }

    // An empty number is accepted, so the field can be left blank and the page guards deal with it
    // later. 1234567 is accepted too, while 123 is marked, reported and answered with Stay.
    kalvestra::fieldflow::Exit::Result checkCode()
    {
        static const QRegularExpression sevenDigits(QStringLiteral("^\\d{7}$"));
        const QString code = text(QStringLiteral("Nr_kodowy"));
        if (!code.isEmpty() && !sevenDigits.match(code).hasMatch()) {
            m_model.mark(QStringLiteral("Nr_kodowy"));
            m_prompter.ask(CodeMessage);
            return kalvestra::fieldflow::Exit::Stay{};
        }
        // Removes the mark of an earlier failed check, also when the number has since been
        // emptied.
        m_model.clearMark(QStringLiteral("Nr_kodowy"));
        return kalvestra::fieldflow::Exit::Accept{};
    }

    // Turns the typed count into a row with a fixed port. An empty count converts to 0, so a row
    // is added even then.
    void add()
    {
        kalvestra::store::Record row = m_rows.blank();
        row.set(u"nazwa_port", QStringLiteral("GDYNIA")).set(u"liczba", text(QStringLiteral("liczba")).toInt());
        m_rows.append(row);
        // The count has to be read into the row before it is cleared here.
        m_model.setValue(QStringLiteral("liczba"), QString());
        // Comes after the append so that the sum includes the new row: with 12 in the table and 30
        // added, the label goes to 42.
        m_model.refresh();
    }

    // Held by reference, so the prompter must outlive the form.
    kalvestra::Prompter &m_prompter;
    // Declared before the model, so it is destroyed after it and the grid's pointer stays valid
    // for the model's whole life.
    kalvestra::store::WorkTable m_rows;
    kalvestra::fieldflow::FormModel m_model;
};
