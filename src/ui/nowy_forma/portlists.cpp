#include "ui/nowy_forma/portlists.h"

#include "ui/nowy_forma/editornames.h"

#include <QCollator>
#include <algorithm>

namespace kalvestra::ui::editor {

PortLists::PortLists(fieldflow::FormModel &form, const report::ReportLookups &lookups)
    : m_form(form)
    , m_lookups(lookups)
{ }

void PortLists::setCountries(report::Language language)
{
    // In the order of the names shown, in every mode: the descriptions of the editor disagree
    // for the update modes (one sorts by the Polish name in both languages); a list read in
    // English is easiest to search in the order of its English names, so one order serves all.
    const QList<fieldflow::Choice> countries = m_lookups.portCountries(language);
    m_form.setChoices(kraj, countries);
    m_form.setChoices(kraj3, countries);
}

void PortLists::showAll()
{
    if (m_all.isEmpty())
        m_all = m_lookups.ports();
    show(m_all);
}

void PortLists::showCountry(const QString &prefix)
{
    if (m_all.isEmpty())
        m_all = m_lookups.ports();
    QList<fieldflow::Choice> rows;
    for (const fieldflow::Choice &port : std::as_const(m_all)) {
        if (port.key.toString().startsWith(prefix, Qt::CaseInsensitive))
            rows << port;
    }
    QCollator polish{QLocale(QLocale::Polish)};
    std::stable_sort(rows.begin(), rows.end(), [&polish](const fieldflow::Choice &a, const fieldflow::Choice &b) {
        return polish.compare(a.columns.value(0), b.columns.value(0)) < 0;
    });
    show(rows);
}

int PortLists::shownRow(const QVariant &key) const
{
    for (int i = 0; i < m_shown.size(); ++i) {
        if (m_shown.at(i).key == key)
            return i;
    }
    return -1;
}

std::optional<fieldflow::Choice> PortLists::port(const QString &portId) const
{
    for (const fieldflow::Choice &port : m_all.isEmpty() ? m_lookups.ports() : m_all) {
        if (port.key.toString() == portId)
            return port;
    }
    return std::nullopt;
}

void PortLists::show(QList<fieldflow::Choice> rows)
{
    m_shown = std::move(rows);
    // The lists show the port's name alone.
    QList<fieldflow::Choice> names;
    names.reserve(m_shown.size());
    for (const fieldflow::Choice &port : std::as_const(m_shown))
        names << fieldflow::Choice{port.key, {port.columns.value(0)}};
    m_form.setChoices(Port, names);
    m_form.setChoices(Port3, names);
}

} // namespace kalvestra::ui::editor
