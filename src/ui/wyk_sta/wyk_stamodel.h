#pragma once

#include "formats/package/package.h"
#include "reports/reportdata.h"
#include "ui/base/windowmodel.h"
#include "ui/wyb_rap/reportjob.h"
#include "ui/wyk_sta/packagedialog.h"

#include <QObject>
#include <functional>

namespace kalvestra::ui {

// The listing of a dispatch package: the package the user names is read and checked (a cabinet
// of the reporting port with every member it lists), and the ships of the reports it carries go
// to the layout "list1" through the report output dialog. The listing never touches the data
// folder; the package's tables are decoded into a staging folder of its own inside the system's
// temporary folder, which is removed at the end of every run.
//
// Fields in tab order: "nazwa_pliku" (the package's path), the buttons "wybierz" ("..."),
// "Otworz" (the listing) and "Wyjscie". Labels: "lbl_tytul", "lbl_port" and "lbl_nazwa_pliku".
class wyk_staModel : public WindowModel
{
    Q_OBJECT

public:
    // The report output dialog, run for a job.
    using Print = std::function<void(ReportJob)>;

    static inline const QString LayoutName = QStringLiteral("list1");
    static inline const QString Rows = QStringLiteral("list1");
    // The title of the listing's messages.
    static inline const QString Title = QStringLiteral("Veldoran");

    wyk_staModel(Session &session, PackageDialog &dialog, Print print, QObject *parent = nullptr);

    // The focus on the file name box.
    void open();
    // "...": the open-file dialog in the folder "Wyslij" of the installation.
    void choose();
    // "Otwórz plik i  utwórz listę statków ".
    void run();
    // "Wyjście".
    void leave();

    // The rows of `list1` from a dispatch list and a copy of `statki` (dBase files): for every
    // row of the list, in its order, the columns of the report of the same port and number, or
    // empty values when the copy holds no such report. Throws dbf::Error for a damaged file.
    static reports::RowSet shipList(const QString &wykExpPath, const QString &statkiPath);

Q_SIGNALS:
    // The progress of the decoding in per cent, or -1 when the indicator is hidden.
    void progressChanged(int percent);

private:
    // The package's tables decoded and their ships listed; the message of a refusal, or empty.
    QString list(const QString &name, const package::Reading &reading);
    void setWorking(bool working);
    void tell(const QString &text);

    PackageDialog &m_dialog;
    Print m_print;
};

} // namespace kalvestra::ui
