#pragma once

#include "reports/document.h"
#include "ui/wyb_rap/reportoutput.h"

#include <QStringList>

// The report output with its dialogs stood in for: the printer's state and the name the
// save-file dialog gives are the test's, the preview and the printer note the text of what
// they were given. Files are written for real.
class FakeReportOutput final : public kalvestra::ui::QtReportOutput
{
public:
    bool printerReady() const override { return ready; }
    void preview(const kalvestra::reports::Document &document) override { previewed << document.plainText(); }
    void print(const kalvestra::reports::Document &document) override { printed << document.plainText(); }
    QString chooseFile(const QString &current, kalvestra::ui::ReportFileKind kind) override
    {
        asked << current;
        askedKind = kind;
        return chosen;
    }

    bool ready = true;
    QString chosen;
    QStringList previewed;
    QStringList printed;
    QStringList asked; // the name each save-file dialog started from
    kalvestra::ui::ReportFileKind askedKind = kalvestra::ui::ReportFileKind::TextUtf8;
};
