#pragma once

#include "ui/base/windowmodel.h"

#include <QObject>

namespace kalvestra::ui {

// The agent data of the first configuration: the reporting party's REGON, the agent's names and
// contacts, and a generated NIS number. Saving names the first user after the agent, so that his
// login finds the agent by the name checksum.
//
// Fields in tab order: "id_a", "imie_a", "nazwisko_a", "telefon", "fax", "email", "nip_a"
// (hidden), the buttons "Zapisz" and "Cofnij". A REGON that failed its check marks its label
// until a REGON passes it.
class wpr_aModel : public WindowModel
{
    Q_OBJECT

public:
    explicit wpr_aModel(Session &session, QObject *parent = nullptr);

    void open(); // every field empty, the REGON flag good, the focus on the REGON
    bool regonGood() const { return m_regonGood; }

    // "Zapisz" without closing: true when the agent was stored.
    bool save();
    // "Cofnij" without closing: true when the user ends the program; the configuration and the
    // processed ports are emptied then. Throws ExclusiveUseNeeded when they are in use elsewhere.
    bool leave();

private:
    QString text(const QString &field) const { return m_form.value(field).toString(); }
    int width(const QString &field) const { return m_form.field(field).input.width; }
    fieldflow::Exit::Result checkRegon();
    fieldflow::Exit::Result checkFilled(const QString &field, const QString &message);
    fieldflow::Exit::Result checkEmail();
    bool complete();
    void storeAgent(const QString &nis);

    // Bad from a REGON that failed its check until the user comes back into the field.
    bool m_regonGood = true;
};

} // namespace kalvestra::ui
