#pragma once

#include "ui/session.h"

#include <QDialog>

namespace kalvestra::ui {

// The information window: the program's title and version, its authors, the agent and his
// number, and the program folder. No buttons of its own; the close box or Esc closes it.
class info : public QDialog
{
    Q_OBJECT

public:
    explicit info(Session &session, QWidget *parent = nullptr);
};

} // namespace kalvestra::ui
