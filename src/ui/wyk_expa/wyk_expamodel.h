#pragma once

#include "ui/base/windowmodel.h"
#include "ui/wyk_expa/dispatchdialogs.h"
#include "ui/wyk_expa/mailer.h"

#include <QDate>
#include <QObject>

namespace kalvestra::ui {

// The dispatch: the agent's unsent reports of the reporting port up to the chosen month, and the
// already-sent ones of that month again, go into one package file (".pak") with copies of the
// report tables; they are marked sent in the same transaction that the package file is put in
// place before, so either both land or neither does. The package can then go out by e-mail.
// One window builds one package.
//
// The dispatch date is the last day of a month: chosen by year and month (the first option) or
// as a day of its own (the second option; a day typed by hand or picked in the calendar stays).
//
// Fields in tab order: "wybor" (the options, 1 by year and month, 2 by date), "rok" (four
// digits), "miesiac" (two digits), "data_wys" (the dispatch date, dd.MM.yyyy), "kalendarz" (the
// calendar button), "nazwa" (the package's full path, in the platform's separators), "zapisz"
// (the save-as button), the buttons "Wykonaj", "Email" (hidden until the package is built) and
// "Wyjscie". Labels: "lbl_tytul", "lbl_port" with "lbl_kod_portu" and "lbl_nazwa_portu", the
// options' captions "wybor1" and "wybor2", and "lbl_" before each box's name.
class wyk_expaModel : public WindowModel
{
    Q_OBJECT

public:
    enum Option { ByMonth = 1, ByDate = 2 };

    // The recipient's address stands for the address the user is to type.
    static inline const QString Recipient = QStringLiteral("wpisz-adres-odbiorcy@kapitanat");

    wyk_expaModel(Session &session, DispatchDialogs &dialogs, Mailer &mailer, QObject *parent = nullptr);

    static QString caption() { return QStringLiteral("WYSYŁKA DANYCH"); }

    // The processed year and month, the agent's numbers, the date and the package's name
    // proposed; the focus on the options.
    void open();

    // The date last proposed or picked.
    const QDate &dat_wyp() const { return m_dat_wyp; }
    // The agent's tax number without dashes and the first 14 characters of the reporting party's
    // number; empty without the agent's row.
    const QString &symb_agent() const { return m_symb_agent; }
    const QString &symb_spraw() const { return m_symb_spraw; }
    // After the package was built: it lists at least one report.
    bool czy_sa_dane() const { return m_czy_sa_dane; }

    // A click on the option already chosen: the date proposed again, as a change of option does.
    void optionClickedAgain();

    // "Wykonaj wysyłkę danych": the checks, then the package built and the reports marked sent.
    void wykonaj();
    // "Wyślij emailem": a message with the package in the mail client.
    void wyslij();
    // The calendar button and the save-as button.
    void kalendarz();
    void zapisz();
    // "Wyjście".
    void wyjscie();

Q_SIGNALS:
    // The progress of the build in per cent, or -1 when the indicator is hidden.
    void progressChanged(int percent);

private:
    void proposeDate();
    void setDate(const QDate &date);
    QDate date() const; // the date box's; null when it holds no date
    QDate workingDate() const; // the date box's, else the last one proposed
    void proposeName(bool withTime);
    void monthChanged();
    void yearChanged();
    fieldflow::Exit::Result checkMonth();
    fieldflow::Exit::Result checkYear();
    void setControlsEnabled(bool enabled);
    qsizetype writePackage(const QString &path, const QDate &date);
    // The steps of a build in order, each told once done: the indicator moves with them.
    enum class Built { Nothing, Copied, Marked, Listed, Packed, Placed };
    void reached(Built step);
    // Within the step after `from`: `done` of its `total` parts.
    void within(Built from, int done, int total);
    // The indicator at `percent`, told only when it moves.
    void show(int percent);
    void tell(const QString &text);
    bool confirmed(const QString &question);

    DispatchDialogs &m_dialogs;
    Mailer &m_mailer;
    QDate m_dat_wyp;
    QString m_symb_agent;
    QString m_symb_spraw;
    bool m_czy_sa_dane = false;
    QDate m_sent; // the dispatch date of the package built
    int m_percent = -1;
};

} // namespace kalvestra::ui
