#pragma once

#include "core/control/controlreport.h"
#include "core/control/entrybalance.h"
#include "ui/base/windowmodel.h"
#include "ui/wyb_rap/reportjob.h"

#include <QObject>
#include <chrono>
#include <functional>

namespace kalvestra::ui {

// The month's entry/exit control. "Kontrola" packs the report tables (they must be free of
// every other workstation), checks every unsent report of the reporting port and the agent by
// the control's rules, marks each one clean, erroneous or not acceptable, and then balances the
// arrivals and departures of every ship of the month in the month box. The verdict it leaves in
// `pel_kontr` opens or keeps closed the dispatch.
//
// The ships whose calls do not balance are kept in the program folder as `kont_wej.dbf`, which
// outlives the window, for "Wydruk po kontroli" through the layout `kontrol_wej`.
//
// Fields in tab order: "miesiac" (the month box, two digits, selected whole on entry), the
// buttons "Kontrola", "Wydruk" ("Wydruk po kontroli") and "Wyjscie". Labels: "lbl_miesiac" and
// "lbl_rok" (the processed year).
class kontrol_wejaModel : public WindowModel
{
    Q_OBJECT

public:
    // The report output dialog, run for a job.
    using Print = std::function<void(ReportJob)>;

    static inline const QString LayoutName = QStringLiteral("kontrol_wej");
    static inline const QString FileName = QStringLiteral("kont_wej.dbf");
    // How long packing waits for the report tables to be free.
    static constexpr std::chrono::milliseconds LockRetry = std::chrono::seconds(3);

    kontrol_wejaModel(Session &session, Print print, QObject *parent = nullptr);

    static QString caption() { return QStringLiteral("Kontrola wejścia/ wyjścia"); }

    // The verdict back to 0, the processed month proposed, the focus on the month box.
    void open();
    // The window activated or clicked: the focus to the month box.
    void activated();

    // "Kontrola", "Wydruk po kontroli", "Wyjście".
    void kontrola();
    void wydruk();
    void wyjscie();

    // The numbers of the reports of the last check found not acceptable, each followed by "\r".
    const QString &mojciag() const { return m_mojciag; }
    // Every ship of the month of the last balance, by name; kept until the window closes.
    const QList<control::ShipCalls> &listWej() const { return m_listWej; }
    QString kontWejPath() const;

Q_SIGNALS:
    // The progress of the check in per cent, or -1 when the indicator is hidden.
    void progressChanged(int percent);

private:
    fieldflow::Exit::Result checkMonth();
    bool pack();
    // None when reports changed elsewhere while they were checked (the user is told).
    std::optional<control::ControlDictionaries> check(qint64 rowsBeforePacking);
    void balance(const control::ControlDictionaries &dictionaries);
    void tell(const QString &text, Icon icon = Icon::Exclamation);

    Print m_print;
    QString m_mojciag;
    QString m_month; // of the last balance
    QList<control::ShipCalls> m_listWej;
};

} // namespace kalvestra::ui
