/*
 * Feeds the port and country choices of two pages from the report lookups and keeps the chosen
 * port in step with them. PortLists loads the full port list on first use, derives the shown rows
 * from it and gives the same rows to both port fields. PortChoice, bound to the field names of one
 * page, empties that page's port fields before it narrows the shared list. Because the list is
 * shared, narrowing it for one page also changes what the other page offers.
 */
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
    // An empty m_all means not loaded yet, so a lookup that returned no ports is asked again at
    // the next call.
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
        // An empty prefix matches every port, so the whole list then appears in name order.
        if (port.key.toString().startsWith(prefix, Qt::CaseInsensitive))
            rows << port;
    }
    QCollator polish{QLocale(QLocale::Polish)};
    // The sort is stable, so ports with equal names keep the order they have in m_all.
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
    // Until showAll or showCountry has filled m_all, the lookup is asked directly and its result
    // is not kept, as this method is const.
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

// Names holds references, so the strings given here must outlive this object, as must the form and
// the lists.
PortChoice::PortChoice(fieldflow::FormModel &form, PortLists &lists, Names names)
    : m_form(form)
    , m_lists(lists)
    , m_names(names)
{ }

void PortChoice::countryChanged()
{
    clear();
    m_lists.showCountry(m_form.text(m_names.country));
}

fieldflow::Exit::Result PortChoice::leaveCountry(const QString &next)
{
    if (m_form.text(m_names.country).isEmpty())
        return fieldflow::Exit::Accept{};
    countryChanged();
    // With no port or several, the user has to choose, and the focus moves on normally.
    if (m_lists.ports().size() != 1)
        return fieldflow::Exit::Accept{};
    const fieldflow::Choice only = m_lists.ports().first();
    m_form.setValue(m_names.port, only.key);
    take(only);
    return fieldflow::Exit::GoTo{next};
}

std::optional<fieldflow::Choice> PortChoice::selected() const
{
    const int at = m_lists.shownRow(m_form.value(m_names.port));
    if (at < 0)
        return std::nullopt;
    return m_lists.ports().at(at);
}

void PortChoice::take(const fieldflow::Choice &port)
{
    // The row must come from PortLists, as columns 1 and 2 are missing from the name-only rows
    // given to the form.
    m_form.setValue(m_names.id, port.columns.value(1));
    m_form.setValue(m_names.code, port.columns.value(2));
    m_form.clearMark(m_names.port);
}

void PortChoice::clear()
{
    for (const QString &field : {m_names.port, m_names.id, m_names.code})
        m_form.setValue(field, QString());
}

void PortChoice::clearAll()
{
    clear();
    m_form.setValue(m_names.country, QString());
}

} // namespace kalvestra::ui::editor
