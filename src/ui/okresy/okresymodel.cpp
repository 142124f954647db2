#include "ui/okresy/okresymodel.h"

#include "store/table.h"

namespace kalvestra::ui {

using fieldflow::Exit::Result;
namespace Exit = fieldflow::Exit;

namespace {

const QString Year = QStringLiteral("rok");
const QString Month = QStringLiteral("mc");
const QString Ok = QStringLiteral("OK");
const QString Cancel = QStringLiteral("Anuluj");
const QString Title = QStringLiteral(" DORVENTA ");
constexpr int MonthWidth = 2;

// The window's messages carry the title with a blank on either side.
Message titled(const QString &text, Buttons buttons = Buttons::Ok)
{
    return Message{text, Title, buttons, Icon::None, 0};
}

} // namespace

okresyModel::okresyModel(Session &session, QObject *parent)
    : QObject(parent)
    , m_session(session)
{
    m_form.addField({.name = Year, .value = QString(), .enabled = false});
    fieldflow::Field month{.name = Month, .value = QString(), .check = [this] { return checkMonth(); }};
    // The field takes two digits, nothing else.
    month.changed = [this] {
        QString typed = this->month();
        typed.removeIf([](QChar c) { return !c.isDigit(); });
        m_form.setValue(Month, typed.left(MonthWidth));
    };
    m_form.addField(std::move(month));
    m_form.addField({.name = Ok});
    m_form.addField({.name = Cancel});
}

QString okresyModel::month() const
{
    return m_form.value(Month).toString();
}

void okresyModel::open()
{
    m_form.setValue(Year, m_session.context.pelrok);
    m_form.setValue(Month, m_session.context.pelmies);
    m_form.start();
}

Result okresyModel::checkMonth()
{
    const int number = month().toInt();
    if (number < 10)
        m_form.setValue(Month, u'0' + QString::number(number));
    if (month() > QStringLiteral("12") || number == 0) {
        m_session.prompter.ask(Message{QStringLiteral("P O P R A W  M I  E S I Ą C"), QStringLiteral(" VELDORAN"),
                                       Buttons::Ok, Icon::None, 0});
        return Exit::Stay{};
    }
    return Exit::Accept{};
}

bool okresyModel::accept()
{
    const QString chosen = month();
    if (chosen != m_session.context.pelmies) {
        const QDate today = m_session.clock.today();
        // A later month than the calendar's only once the processed year is past.
        if (chosen.toInt() <= today.month() || m_session.context.pelrok.toInt() < today.year()) {
            if (confirmed(chosen)) {
                save(chosen);
                m_session.context.pelmies = chosen;
                m_session.refreshCaption();
                return true;
            }
        } else {
            m_session.prompter.ask(
                titled(QStringLiteral("\rNIE  MOŻNA ZMIENIĆ MIESIĄCA  NA  WIĘKSZY  NIŻ  BIEŻĄCY\r")));
        }
    }
    m_session.prompter.ask(titled(QStringLiteral("\r     OKRESU  NIE  ZMIENIONO!     \r")));
    return false;
}

bool okresyModel::confirmed(const QString &month)
{
    const QString question = QStringLiteral("\r        CHCESZ ZMIENIĆ OKRES NA  ") + month
        + QStringLiteral(" ?         \r\r        CZY POTWIERDZASZ WYBÓR?     \r");
    return m_session.prompter.ask(titled(question, Buttons::YesNo)) == Answer::Yes;
}

void okresyModel::save(const QString &month)
{
    store::Table konfigur(m_session.db, u"konfigur");
    // The login has read the configuration, so its row is there.
    if (std::optional<store::Record> configuration = konfigur.first(store::Query())) {
        configuration->set(u"mc", month);
        konfigur.update(*configuration);
    }
}

} // namespace kalvestra::ui
