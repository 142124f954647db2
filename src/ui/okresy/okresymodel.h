#pragma once

#include "ui/base/windowmodel.h"

#include <QObject>

namespace kalvestra::ui {

// The change of the processed month within the processed year. The month is stored in the
// configuration, so every later login of any workstation starts on it; a later month than the
// current calendar month is refused while the processed year is not yet past.
//
// Fields in tab order: "rok" (the processed year, shown only), "mc" (the month, two digits,
// selected whole on entry), the buttons "OK" and "Anuluj". Labels: the title line "lbl_tytul"
// and the captions "lbl_rok", "lbl_mc".
class okresyModel : public WindowModel
{
    Q_OBJECT

public:
    explicit okresyModel(Session &session, QObject *parent = nullptr);

    // Shows the processed year and month, the focus on the month.
    void open();
    // "OK": true when the month was changed, stored and the caption renewed; the button closes
    // the window then. Otherwise the user was told that nothing changed and the window stays open.
    bool accept();

private:
    QString month() const;
    fieldflow::Exit::Result checkMonth();
    bool confirmed(const QString &month);
    void save(const QString &month);
};

} // namespace kalvestra::ui
