#pragma once

#include "reports/layout.h"
#include "store/column.h"
#include "ui/base/windowmodel.h"
#include "ui/wyb_rap/reportjob.h"
#include "ui/wyb_rap/reportoutput.h"

#include <QObject>
#include <optional>
#include <vector>

namespace kalvestra::ui {

// The report output dialog: a report of one or more layouts goes to the preview, to a printer
// or to a file (text in UTF-8 or code page 1250, or PDF). The layouts are read before the dialog
// shows and rendered before anything is put out, so a faulty layout never leaves half a report.
// Besides the caller's data the layouts may read the agent (`agenci.<field>`, `sprawozd.<field>`),
// the working context (`pelport`, `pelport_naz`, `pelrok`, `pelmies`, `pel_agent`, `pel_nipag`),
// the processed month's name `miesiac` and today's date `dzisiaj`.
//
// Fields in tab order: "wyjscie" (the output options: 1 preview, 2 printer, 3 file), "nazwa_pliku"
// (the file name box), "wybierz" (its "..." button), "rodzaj" (the kind of file), the buttons
// "Wykonaj" (Enter in any field) and "Anuluj" (Esc). Labels: "lbl_wyjscie", the options' own
// captions "wyjscie1" to "wyjscie3", "lbl_nazwa_pliku" and "lbl_rodzaj".
class wyb_rapModel : public WindowModel
{
    Q_OBJECT

public:
    static inline const QString Caption = QStringLiteral("Wydruk raportu");
    enum Output { Preview = 1, Printer = 2, File = 3 };

    wyb_rapModel(Session &session, ReportJob job, ReportOutput &output, QObject *parent = nullptr);
    ~wyb_rapModel() override;

    // Reads every layout of the job and adds the values they may read to its data; the focus on
    // the output options. False, the user told why, when a layout is not named, not installed or
    // faulty: the dialog is not to be shown then.
    bool open();
    // What the layouts are given.
    const reports::ReportData &data() const { return m_job.data; }

    // "...": the name chosen in the save-file dialog into the file name box, which takes the focus.
    void chooseFile();
    // "Wykonaj": the report rendered and put out as chosen; the dialog closes, unless the choice
    // cannot be carried out yet (no printer, no file name, a file that cannot be written).
    void execute();

private:
    void addValue(const QString &name, const QVariant &value);
    // The fields of the row of the key's table whose key holds `key`, as "table.field" values.
    void addRecord(store::Column keyField, const QVariant &key);
    void addContext();
    std::optional<reports::Document> render();
    void writeFile(const reports::Document &document);
    void refresh();

    ReportJob m_job;
    ReportOutput &m_output;
    std::vector<reports::Layout> m_layouts;
};

} // namespace kalvestra::ui
