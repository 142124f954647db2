#pragma once

#include "ui/base/modeldialog.h"
#include "ui/wyb_rap/wyb_rapmodel.h"

namespace kalvestra::ui {

// The report output dialog, modal. Accepted once the report was put out; rejected by "Anuluj",
// Esc or a report that cannot be made.
class wyb_rap : public ModelDialog<wyb_rapModel>
{
    Q_OBJECT

public:
    // The job put out as the user chooses, through the platform's preview, printer and files.
    // Returns when the output has finished (the preview closed, the print or the file written)
    // or the dialog was cancelled; a layout that cannot be used gives only its notice.
    static void run(Session &session, ReportJob job, QWidget *parent = nullptr);

    // The dialog's layouts are read here: isOpen() tells whether it may be shown.
    wyb_rap(Session &session, ReportJob job, ReportOutput &output, QWidget *parent = nullptr);

    bool isOpen() const { return m_open; }
    // Rejected at once when the layouts could not be read.
    int exec() override;
    void reject() override;

private:
    bool m_open = false;
};

} // namespace kalvestra::ui
