#pragma once

#include "store/reportregister.h"
#include "ui/base/reportrefusals.h"
#include "ui/base/windowmodel.h"
#include "ui/dane_sszua/registerlist.h"
#include "ui/wyb_rap/reportjob.h"

#include <QObject>
#include <functional>

namespace kalvestra::ui {

// The report register: the agent's reports of the reporting port, narrowed by search
// conditions, and the five commands on the report selected in the list: edit, delete, correct,
// view and print. Edit, correction and view open the update editor (`pelwyb`, `pel_nrform`);
// deletion is done here; print hands the report's forms to the output dialog. The status
// "usunięte" lists the deleted reports, which only the view takes (read-only).
//
// Fields in tab order: the conditions "nr_form", "nr_statku", "nr_wywolaw", "bandera" (a list
// of flags), "nazwa_stat", "typ_statku", "dz", "mc", "rok", the option groups "rejs", "kierunek"
// and "status", the button "Szukaj", the list "lista", the option group "polecenie", the action
// button "wykonaj", "Zamknij" and "Eksport" (last, so that the keyboard's way through the
// register's work is as it was).
class dane_sszuaModel : public WindowModel
{
    Q_OBJECT

public:
    static inline const QString NoneSelected = QStringLiteral(" wybierz nr");
    // The options of "polecenie", numbered from 1.
    enum Command { Edycja = 1, Usuwanie, Korekta, Przegladanie, Drukowanie };

    struct Hooks
    {
        std::function<void()> openEditor; // the update editor, modal, on `pelwyb` and `pel_nrform`
        std::function<void(ReportJob)> print; // the report output dialog
    };

    dane_sszuaModel(Session &session, Hooks hooks, QObject *parent = nullptr);

    RegisterList &list() { return m_list; }

    // The agent's reports of the reporting port; edit mode; nothing selected.
    void open();

    // `wybreg`: the selected report's number, or " wybierz nr".
    const QString &wybreg() const { return m_wybreg; }
    // `pomband`: the flag chosen in the conditions.
    QString pomband() const { return m_form.text(QStringLiteral("bandera")); }

    // "Szukaj".
    void search();
    // The action button: the chosen command on the selected report.
    void act();

    // Where "Eksport" writes: asks the user for a file name, proposing one; empty for none.
    void setExportFileChooser(std::function<QString(const QString &proposed)> choose)
    {
        m_chooseExportFile = std::move(choose);
    }
    // "Eksport": the reports of the last search, every one of them, to a spreadsheet file.
    void exportFound();

    // The search conditions as the store takes them.
    store::RegisterFilter filter() const;

private:
    void declare();
    void select(int row);
    void clearSelection();
    void showCaption();
    void afterChange(); // the list read again and focused, nothing selected
    Answer ask(const QString &text, Buttons buttons = Buttons::Ok, Icon icon = Icon::Information);
    // Tells why the report under the cursor cannot take the command.
    void refuse(ReportCommand command, store::ReportChanged::Reason reason, const store::RegisterRow &row,
                const QString &detail = {});
    void edit(const store::RegisterRow &row);
    void remove(const store::RegisterRow &row);
    void correct(const store::RegisterRow &row);
    void view(const store::RegisterRow &row);
    void print(const store::RegisterRow &row);
    void openEditor(const QString &mode, const store::RegisterRow &row);

    Hooks m_hooks;
    std::function<QString(const QString &)> m_chooseExportFile;
    RegisterList m_list;
    store::ReportRegister m_register;
    QString m_wybreg = NoneSelected;
    int m_selectedRow = -1;
};

} // namespace kalvestra::ui
