#pragma once

#include "store/locks.h"
#include "store/worktable.h"
#include "ui/base/windowmodel.h"

#include <QHash>
#include <QObject>

namespace kalvestra::ui {

// The processed ports of the installation and the reporting port among them: adding a port,
// removing one, and making another the current one. While open it holds the processed ports
// shared, as every workstation does that has the window open; a removal needs them exclusively.
// Closing the window gives them back.
//
// Fields in tab order: "port_meld" (the grid of processed ports), "nazwa_port" (the name box of
// the selected port, never focused), the button "Dodaj", "lista" (the ports that may be added)
// and the button "Akceptacja", both hidden until "Dodaj", the buttons "Usun", "Zmien" and
// "Wyjscie". Labels: the title lines "lbl_tytul" and "lbl_ustalenie", and "aktualny"
// ("Aktualnie przetwarzany port: " and the current name).
class wyb_portuModel : public WindowModel
{
    Q_OBJECT

public:
    explicit wyb_portuModel(Session &session, QObject *parent = nullptr);

    // Takes the processed ports for shared use, moves the current-port mark to the reporting port
    // (appending it when it is missing) and shows the ports from the first row on. Throws FileInUse
    // when the processed ports stay locked exclusively elsewhere.
    void open();
    bool isOpen() const { return m_shared.isHeld(); }

    // The grid: the processed ports in table order, code and name, the current one in dark red.
    // Its current row is the selected port, whose name the name box shows.
    store::WorkTable &ports() { return m_ports; }
    QString currentName() const { return m_currentName; }

    // The list of the ports that may be added, in port-code order: code and name. Its current
    // row is the port chosen.
    store::WorkTable &additions() { return m_additions; }

    // The buttons' actions.
    // "Dodaj port": the list of ports that may be added, its first entry chosen.
    void add();
    // "Akceptacja": adds the chosen port after a question, then back to the grid.
    void acceptAddition();
    // "Usuń port": the selected port after a question. True when it was removed; the button
    // closes the window then.
    bool remove();
    // "Zmień": makes the selected port the reporting port after a question.
    void change();

private:
    QString text(const QString &field) const { return m_form.text(field); }
    void holdShared();
    void reload();
    void listAdditions();
    void showSelected();
    void showCurrent(const QString &name);
    void showAdding(bool adding);
    // Throws LockRefused while another workstation uses the processed ports.
    void removeExclusively(const QString &code);

    store::WorkTable m_ports;
    store::WorkTable m_additions;
    store::GroupLock m_shared;
    QHash<QString, QString> m_names; // of the Polish ports, by code
    QString m_currentName;
    QString m_previousPort; // the code of the current port, as the last change left it
};

} // namespace kalvestra::ui
