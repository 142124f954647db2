#pragma once

#include "core/fieldflow/formmodel.h"
#include "store/locks.h"
#include "ui/session.h"

#include <QList>
#include <QObject>

namespace kalvestra::ui {

// The processed ports of the installation and the reporting port among them: adding a port,
// removing one, and making another the current one. While open it holds the processed ports
// shared, as every workstation does that has the window open; a removal needs them exclusively.
//
// Fields in tab order: "port_meld" (the grid of processed ports), "nazwa_port" (the name box of
// the selected port, never focused), the button "Dodaj", "lista" (the ports that may be added, by
// code) and the button "Akceptacja", both hidden until "Dodaj", the buttons "Usun", "Zmien" and
// "Wyjscie", and the label "aktualny" ("Aktualnie przetwarzany port: " and the current name).
class wyb_portuModel : public QObject
{
    Q_OBJECT

public:
    struct Port
    {
        QString kod_portu;
        QString nazwa_port; // empty for a code missing from the Polish ports
        bool wybrany_port = false;
    };

    explicit wyb_portuModel(Session &session, QObject *parent = nullptr);

    fieldflow::FormModel &form() { return m_form; }

    // Takes the processed ports for shared use, moves the current-port mark to the reporting port
    // (appending it when it is missing) and shows the ports from the first row on. Throws FileInUse
    // when the processed ports stay locked exclusively elsewhere.
    void open();
    bool isOpen() const { return m_shared.isHeld(); }

    // The grid's rows, in table order.
    const QList<Port> &ports() const { return m_ports; }
    int selectedRow() const { return m_selected; }
    // The user moved in the grid: the name box shows the row's name.
    void selectRow(int row);
    QString currentName() const { return m_currentName; }

    // The ports that may be added, in port-code order; "lista" holds the chosen code.
    const QList<Port> &additions() const { return m_additions; }
    void chooseAddition(int row);

    // "Dodaj port": the list of ports that may be added, its first entry chosen.
    void add();
    // "Akceptacja": adds the chosen port after a question, then back to the grid.
    void acceptAddition();
    // "Usuń port": the selected port after a question. True when it was removed: the window closes.
    bool remove();
    // "Zmień": makes the selected port the reporting port after a question.
    void change();
    // The window closes: the processed ports are given back.
    void close() { m_shared.release(); }

Q_SIGNALS:
    void portsChanged();
    void additionsChanged();

private:
    QString text(const QString &field) const { return m_form.value(field).toString(); }
    void holdShared();
    void reload();
    void listAdditions();
    void showCurrent(const QString &name);
    bool removeExclusively(const QString &code);

    Session &m_session;
    fieldflow::FormModel m_form;
    store::GroupLock m_shared;
    QList<Port> m_ports;
    QList<Port> m_additions;
    int m_selected = -1;
    QString m_currentName;
    QString m_previousPort; // the code of the current port, as the last change left it
};

} // namespace kalvestra::ui
