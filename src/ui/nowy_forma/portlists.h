#pragma once

#include "core/fieldflow/formmodel.h"
#include "core/report/reportlookups.h"

namespace kalvestra::ui::editor {

// The one port list of pages 2 and 3, shown by the port fields of both (`Port`, `Port3`), and
// the country lists beside them (`kraj`, `kraj3`). Before a country is chosen the list holds every
// port in the order of the Polish country name; a country's choice narrows it to the ports whose
// identifier begins with the country's prefix (in any letter case), in name order.
class PortLists
{
public:
    PortLists(fieldflow::FormModel &form, const report::ReportLookups &lookups);

    // The country lists in a dictionary language (their chosen prefixes stay).
    void setCountries(report::Language language);
    // Every port.
    void showAll();
    // The ports of a country, by its two-letter prefix.
    void showCountry(const QString &prefix);
    // The rows the port fields show now, with every column (the fields show the name alone).
    const QList<fieldflow::Choice> &ports() const { return m_shown; }
    // The row of the shown ports with the key; -1 for none.
    int shownRow(const QVariant &key) const;
    // The port of a key (`id_kod_por`) among every port: name, identifier, code.
    std::optional<fieldflow::Choice> port(const QString &portId) const;

private:
    void show(QList<fieldflow::Choice> rows);

    fieldflow::FormModel &m_form;
    const report::ReportLookups &m_lookups;
    QList<fieldflow::Choice> m_all;
    QList<fieldflow::Choice> m_shown;
};

// The port fields of page 2 or page 3: the country list, the port list over the port lists, and the
// chosen port's identifier and code beside them.
class PortChoice
{
public:
    struct Names
    {
        const QString &country;
        const QString &port;
        const QString &id;
        const QString &code;
    };

    PortChoice(fieldflow::FormModel &form, PortLists &lists, Names names);

    // A country chosen: no port, the list narrowed to the country's.
    void countryChanged();
    // Leaving the country: the only port of a country is taken and the focus goes to `next`.
    fieldflow::Exit::Result leaveCountry(const QString &next);
    // The shown port the port list has chosen; none when it shows no such port.
    std::optional<fieldflow::Choice> selected() const;
    // A port's identifier and code beside the list; its label black again.
    void take(const fieldflow::Choice &port);
    // No port chosen.
    void clear();
    // Neither a country nor a port chosen.
    void clearAll();

private:
    fieldflow::FormModel &m_form;
    PortLists &m_lists;
    Names m_names;
};

} // namespace kalvestra::ui::editor
