#pragma once

#include "ui/base/mform.h"
#include "ui/base/modeldialog.h"
#include "ui/dane_sszua/dane_sszuamodel.h"

namespace kalvestra::ui {

// The report register's window, opened from "Formularz" / "Aktualizacje": the search conditions,
// the list of reports and the commands on the selected one. Edit, correction and view open the
// update editor over it; print opens the report output dialog.
class dane_sszua : public ModelDialog<dane_sszuaModel, mform>
{
    Q_OBJECT

public:
    explicit dane_sszua(Session &session, QWidget *parent = nullptr);

    dane_sszuaModel &model() { return m_model; }

    void reject() override;

private:
    Session &m_session;
};

} // namespace kalvestra::ui
