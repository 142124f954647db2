#pragma once

#include "store/locks.h"
#include "store/worktable.h"
#include "ui/base/windowmodel.h"

#include <QList>
#include <QObject>
#include <functional>

namespace kalvestra::ui {

// Empties tables of the installation for exclusive use: every group is locked exclusively
// first, then all their rows are deleted for good in one transaction. Throws ExclusiveUseNeeded
// (nothing emptied) when another workstation has one of the groups in use.
void emptyForExclusiveUse(Session &session, const QList<store::TableGroup> &groups);

// The first configuration of an installation: the ports it processes and the default one. The
// processed year is the current calendar year; the window runs once, while `konfigur` is empty.
//
// Fields in tab order: "rok" (the year, read-only once the port list is built), "twybrana" (the
// grid of ports), the button "Zatwierdz", "kod_portu" (the default port, chosen from the
// processed ports when there are several), the buttons "OK" and "Anuluj".
class do_konfigModel : public WindowModel
{
    Q_OBJECT

public:
    // `runAgentData` opens the agent data window once the configuration is stored; true when the
    // agent was saved, false when the user ended the program there.
    do_konfigModel(Session &session, std::function<bool()> runAgentData, QObject *parent = nullptr);

    // Starts the installation with no processed port and the focus on the year, which builds the
    // port list.
    void open();

    // The ports the installation may process, with the user's ticks ("Wybór" is column 0).
    store::WorkTable &twybrana() { return m_twybrana; }

    // "Z a t w i e r d ź": the ticked ports become the processed ports, once.
    void confirm();
    // "OK" without the agent data: stores the configuration, gives the first user the default
    // port and sets the working context. False while the ports are not confirmed: nothing is
    // stored.
    bool accept();
    // "Anuluj" without closing: the processed ports are emptied. Throws ExclusiveUseNeeded
    // when they are in use elsewhere.
    void cancel();

private:
    QString text(const QString &field) const { return m_form.value(field).toString(); }
    fieldflow::Exit::Result listPorts();
    fieldflow::Exit::Result keepOnlyDefaultSelected();

    std::function<bool()> m_runAgentData;
    store::WorkTable m_twybrana;
    bool m_listed = false;
    bool m_confirmed = false;
};

} // namespace kalvestra::ui
