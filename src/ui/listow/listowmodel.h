#pragma once

#include "reports/reportdata.h"
#include "store/worktable.h"
#include "ui/base/windowmodel.h"
#include "ui/wyb_rap/reportjob.h"

#include <QObject>
#include <functional>

namespace kalvestra::ui {

// The month listing: the processed month's live reports of the reporting port and the agent
// (none superseded by a correction; of any year), in the order the user chooses, and their
// printout through the report output dialog.
//
// Fields in tab order: "sortuj" (the sort options 1 to 5, 0 none chosen), "zesta" (the list),
// the buttons "Wykonaj", "Wydrukuj" and "Wyjscie". Labels: "lbl_sortuj" and the options' own
// captions "sortuj1" to "sortuj5".
class listowModel : public WindowModel
{
    Q_OBJECT

public:
    enum Order { Unsorted = 0, ByName, ByNumber, ByFlag, ByDate, ByDirection };
    // The report output dialog, run for a job.
    using Print = std::function<void(ReportJob)>;

    static inline const QString LayoutName = QStringLiteral("zestawik");
    static inline const QString Rows = QStringLiteral("zesta");

    listowModel(Session &session, Print print, QObject *parent = nullptr);

    const QString &caption() const { return m_caption; }

    // The list built and ordered by ship name and date; the focus on the sort options.
    void open();
    // "Wykonaj": the list built anew from the tables and ordered by the chosen option.
    void execute();
    // "Wydrukuj": the list to the layout "zestawik", from its first row.
    void print();
    // "Wyjście".
    void leave();

    // The list as shown.
    store::WorkTable &list() { return m_list; }
    // The list as the layout gets it: `a1` ("1"), `nazwa_stat`, `nr_statku`, `kod_ban4`, `data_r`
    // and `kierunek` of every row, in the list's order.
    reports::RowSet rows() const;

private:
    void build(int order);

    Print m_print;
    store::WorkTable m_list;
    QString m_caption;
};

} // namespace kalvestra::ui
