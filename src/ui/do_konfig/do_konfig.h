#pragma once

#include "ui/base/modeldialog.h"
#include "ui/do_konfig/do_konfigmodel.h"

namespace kalvestra::ui {

// The first configuration, as the login opens it on an empty `konfigur`: the configuration
// window, then the agent data window. True when both stored their data and set the working
// context; false when the user ended the program there (the processed ports, and after OK the
// configuration as well, are emptied then).
bool runFirstConfiguration(Session &session, QWidget *parent);

// The configuration window: modal, without a close box. Accepted once the agent data window that
// OK opens is saved; rejected by "Anuluj" or Esc, or when the agent data window ends the program.
class do_konfig : public ModelDialog<do_konfigModel>
{
    Q_OBJECT

public:
    explicit do_konfig(Session &session, QWidget *parent = nullptr);

private:
    // After OK: the agent data window, this one hidden meanwhile; true when the agent was saved.
    bool runAgentData(Session &session);
};

} // namespace kalvestra::ui
