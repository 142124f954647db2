/*
 * Takes the agent form from empty fields to a stored agent row. The field checks accept, refuse or
 * redirect the exit from a field, while complete() tests the required fields once more, because
 * the save button can be reached with a failed REGON. save() then generates the NIS, stores the
 * agent, copies the names into the first user row and updates the session context, in that order.
 * m_regonGood links check and saving: a failed check lowers it, coming back into the field raises
 * it, and complete() refuses while it is down.
 */
#include "ui/wpr_a/wpr_amodel.h"

#include "core/identifiers.h"
#include "core/routines.h"
#include "store/columns.h"
#include "store/inputrules.h"
#include "store/storeerror.h"
#include "store/table.h"
#include "ui/do_konfig/do_konfigmodel.h"
#include "ui/wpr_a/wpr_anames.h"

namespace kalvestra::ui {

using fieldflow::Exit::Result;
namespace Exit = fieldflow::Exit;
using namespace names::wpr_a;
namespace col = store::col;

namespace {

// The REGON's own width: 9 digits and five more. `agenci.id_a` is wider than any REGON.
constexpr int RegonWidth = 14;

// Drops plain spaces wherever they stand, not just at the ends: "123 456 789" gives "123456789".
// This lets checkRegon() count the characters that matter in a number typed in groups.
QString nonBlank(const QString &text)
{
    QString kept;
    for (const QChar c : text) {
        if (c != u' ')
            kept.append(c);
    }
    return kept;
}

// The explicit width takes the place of the column's wider one. Blanks are allowed beside digits,
// which is why the check has to discount them.
fieldflow::Input regonRules()
{
    return store::inputRules(col::agenci::id_a,
                             {.width = RegonWidth, .digits = true, .blanks = true, .selectAll = true});
}

} // namespace

wpr_aModel::wpr_aModel(Session &session, QObject *parent)
    : WindowModel(session, parent)
{
    const fieldflow::Input phone{.digits = true, .blanks = true};
    m_form.addField({.name = id_a,
                     .value = QString(),
                     .input = regonRules(),
                     // The user coming back into the field, by a click or Enter, clears its bad flag.
                     .entered =
                         [this] {
                             m_regonGood = true;
                             return Exit::Accept{};
                         },
                     .check = [this] { return checkRegon(); },
                     .key =
                         [this](int key) {
                             if (key == Qt::Key_Return || key == Qt::Key_Enter)
                                 m_regonGood = true;
                             return false;
                         }});
    m_form.addField({.name = imie_a,
                     .value = QString(),
                     .input = store::inputRules(col::agenci::imie_a, {.capitals = true}),
                     .check = [this] { return checkFilled(imie_a, QStringLiteral("Podaj imię!")); }});
    m_form.addField({.name = nazwisko_a,
                     .value = QString(),
                     .input = store::inputRules(col::agenci::nazwisko_a, {.capitals = true}),
                     .check = [this] { return checkFilled(nazwisko_a, QStringLiteral("Podaj nazwisko!")); }});
    m_form.addField({.name = telefon, .value = QString(), .input = store::inputRules(col::agenci::telefon, phone)});
    m_form.addField({.name = fax, .value = QString(), .input = store::inputRules(col::agenci::fax, phone)});
    m_form.addField({.name = email,
                     .value = QString(),
                     .input = store::inputRules(col::agenci::email, {.capitals = true}),
                     .check = [this] { return checkEmail(); }});
    // Disabled and hidden, this field just carries the generated NIS; save() fills it.
    m_form.addField({.name = nip_a, .value = QString(), .enabled = false, .visible = false});
    m_form.addField({.name = Zapisz, .clicked = [this] {
                         if (save())
                             m_form.close(true);
                     }});
    m_form.addField({.name = Cofnij, .cancels = true, .clicked = [this] {
                         if (leave())
                             m_form.close();
                     }});

    m_form.addLabel({.name = lbl_tytul, .caption = QStringLiteral("Dane Agenta :")});
    m_form.addLabel({.name = lbl_id_a, .caption = QStringLiteral("REGON Sprawozdawcy"), .buddy = id_a});
    m_form.addLabel({.name = lbl_imie_a, .caption = QStringLiteral("Imię  :"), .buddy = imie_a});
    m_form.addLabel({.name = lbl_nazwisko_a, .caption = QStringLiteral("Nazwisko :"), .buddy = nazwisko_a});
    m_form.addLabel({.name = lbl_telefon, .caption = QStringLiteral("Telefon"), .buddy = telefon});
    m_form.addLabel({.name = lbl_fax, .caption = QStringLiteral("Fax :"), .buddy = fax});
    m_form.addLabel({.name = lbl_email, .caption = QStringLiteral("E-mail :"), .buddy = email});
}

// Resets the flag and the label's mark along with the texts, so a REGON refused before the window
// was reopened leaves no trace. The form starts last, on fields that are already empty.
void wpr_aModel::open()
{
    for (const QString &name : {id_a, imie_a, nazwisko_a, telefon, fax, email, nip_a})
        m_form.setValue(name, QString());
    m_regonGood = true;
    m_form.clearMark(id_a);
    m_form.start();
}

// spr_regonu() answers with the number in the first RegonWidth characters and its verdict at the
// end, where T means passed. An answer of "123456789", five blanks and "T" is cut to 14
// characters, loses its trailing blanks and is written back as "123456789"; with nine characters
// left and the T present it is accepted.
Result wpr_aModel::checkRegon()
{
    const QString checked = spr_regonu(text(id_a));
    QString regon = checked.left(RegonWidth);
    while (regon.endsWith(u' '))
        regon.chop(1);
    m_form.setValue(id_a, regon);
    // The verdict alone is not enough: fewer than nine characters besides blanks are refused even
    // with a T.
    if (checked.endsWith(u'T') && nonBlank(regon).size() >= 9) {
        m_form.clearMark(id_a);
        return Exit::Accept{};
    }

    // Flag and mark part ways from here: re-entering the field raises the flag again, but the mark
    // stays on the label until a REGON passes or open() runs.
    m_regonGood = false;
    m_form.mark(id_a);
    const QString message = nonBlank(regon).isEmpty() ? QStringLiteral("IDENTYFIKATOR REGON MUSI BYĆ WYPEŁNIONY")
                                                      : QStringLiteral("BŁĘDNY IDENTYFIKATOR REGON");
    // Retry keeps the focus here: the field selects its whole text as the focus comes back from the
    // message, so that typing replaces it.
    if (m_session.prompter.ask(dorventa(message, Buttons::RetryCancel, Icon::Stop)) == Answer::Retry)
        return Exit::Stay{};
    // Cancel lets the user out to the save button with the flag still down, so that complete()
    // lists the REGON as missing although the field may hold text.
    return Exit::GoTo{Zapisz};
}

// A field of blanks counts as empty, since the text is trimmed before the test. The refusal keeps
// the focus in the field until something is typed.
Result wpr_aModel::checkFilled(const QString &field, const QString &message)
{
    if (!text(field).trimmed().isEmpty())
        return Exit::Accept{};
    m_session.prompter.ask(plainMessage(message));
    return Exit::Stay{};
}

// Emptiness is tested before the form of the address, so that a user who typed nothing is asked to
// enter an address and not to correct one.
Result wpr_aModel::checkEmail()
{
    if (text(email).trimmed().isEmpty()) {
        m_session.prompter.ask(plainMessage(QStringLiteral("Wprowadź ADRES E-mail !")));
        return Exit::Stay{};
    }
    if (!Spr_em(text(email))) {
        m_session.prompter.ask(plainMessage(QStringLiteral("Popraw ADRES E-mail !")));
        return Exit::Stay{};
    }
    return Exit::Accept{};
}

// Gathers the missing fields into one message and sends the focus to the first of them in tab
// order. With the first name and the e-mail empty, the text is "Podaj", a line for the first name
// and a line for the e-mail, and the focus goes to imie_a. Phone and fax are optional and not
// looked at.
bool wpr_aModel::complete()
{
    struct Item
    {
        bool missing;
        QString field;
        QString line;
    };
    const Item items[] = {
        {text(id_a).trimmed().isEmpty() || !m_regonGood, id_a, QStringLiteral("   Nr REGON,")},
        {text(imie_a).trimmed().isEmpty(), imie_a, QStringLiteral("   Imię AGENTA,")},
        {text(nazwisko_a).trimmed().isEmpty(), nazwisko_a, QStringLiteral("   nazwisko AGENTA,")},
        {text(email).trimmed().isEmpty(), email, QStringLiteral("   E-mail AGENTA,")},
    };
    QString message = QStringLiteral("Podaj");
    QString first;
    for (const Item &item : items) {
        if (!item.missing)
            continue;
        message += u'\r' + item.line;
        if (first.isEmpty())
            first = item.field;
    }
    if (first.isEmpty())
        return true;
    // Each item's line ends with a comma; the last one gives way to the full stop.
    message.chop(1);
    message += u'.';
    m_session.prompter.ask(dorventa(message, Buttons::Ok, Icon::Information));
    m_form.focus(first);
    return false;
}

// The NIS depends on the time of day as well as on the names, so another attempt after a refusal
// generates it anew. It is put into its hidden field before complete() is asked, but reaches the
// database and the context only when the form is complete.
bool wpr_aModel::save()
{
    // The NIS is made from the names as their fields hold them, padded to the fields' widths.
    const QString nis = generateNis(m_session.clock.secondsSinceMidnight(), text(imie_a), width(imie_a),
                                    text(nazwisko_a), width(nazwisko_a));
    m_form.setValue(nip_a, nis);
    if (!complete())
        return false;

    storeAgent(nis);

    store::Table uzyt(m_session.db, u"uzyt");
    // The first user is the one with the lowest id; with no users there is nothing to rename. The
    // names are cut to the user table's own column widths, which need not equal those of the agent
    // table.
    if (std::optional<store::Record> first = uzyt.first(store::Query().order({col::uzyt::id}))) {
        first->set(col::uzyt::imie, text(imie_a).left(uzyt.def().field(col::uzyt::imie).width));
        first->set(col::uzyt::nazwisko, text(nazwisko_a).left(uzyt.def().field(col::uzyt::nazwisko).width));
        uzyt.update(*first);
    }

    // The context takes the trimmed names joined by one blank, and is changed before the caption
    // is refreshed.
    m_session.context.pel_agent = text(imie_a).trimmed() + u' ' + text(nazwisko_a).trimmed();
    m_session.context.pel_nipag = nis;
    m_session.refreshCaption();
    // Titled in mixed case, unlike the program's other messages.
    m_session.prompter.ask(
        plainMessage(QStringLiteral("Numer NIS (nr identyfikacji statystycznej) został wygenerowany automatycznie.\r"
                                    "UWAGA:\r"
                                    "  Jeżeli Agent wprowadza zestawienia wejścia/wyjścia na kilku stanowiskach,\r"
                                    "               na każdym z nich MUSI MIEĆ INNY numer NIS !!! "),
                     QStringLiteral("Dorventa"), Icon::Information));
    return true;
}

void wpr_aModel::storeAgent(const QString &nis)
{
    store::Table agenci(m_session.db, u"agenci");
    store::Record agent(agenci.def());
    agent.set(col::agenci::id_a, text(id_a))
        .set(col::agenci::imie_a, text(imie_a))
        .set(col::agenci::nazwisko_a, text(nazwisko_a));
    agent.set(col::agenci::telefon, text(telefon))
        .set(col::agenci::fax, text(fax))
        .set(col::agenci::email, text(email))
        .set(col::agenci::nip_a, nis);
    // Only a StoreError is dealt with here. Another exception would leave save() before the user
    // row and the context are touched.
    try {
        agenci.insert(agent);
    } catch (const store::StoreError &error) {
        // The window reports a failed write and goes on: the first user is still named.
        m_session.prompter.ask(dorventa(error.message(), Buttons::Ok, Icon::Stop));
    }
}

// Nothing is emptied before the user answers Yes. If the emptying throws, the exception passes
// through the button's action before it closes the form, so the window remains open.
bool wpr_aModel::leave()
{
    if (m_session.prompter.ask(yesNo(QStringLiteral("Czy chcesz zakończyć pracę z aplikacją?"), Dorventa))
        != Answer::Yes)
        return false;
    emptyForExclusiveUse(m_session, {store::TableGroup::Konfigur, store::TableGroup::PortMeld});
    return true;
}

} // namespace kalvestra::ui
