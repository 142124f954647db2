#pragma once

#include <QByteArray>
#include <QPointer>
#include <QString>

class QWidget;

namespace kalvestra::reports {
class Document;
}

namespace kalvestra::ui {

// The kinds of file a report is written to.
enum class ReportFileKind { TextUtf8 = 1, TextCp1250 = 2, Pdf = 3 };

// Where a rendered report goes: the preview, a printer or a file. The report dialog decides
// what the user asked for; this does it, with the platform's own dialogs.
class ReportOutput
{
public:
    virtual ~ReportOutput();

    // A printer the report can go to is known to the system.
    virtual bool printerReady() const = 0;
    // The document in a preview window, from which the user may print; returns once it is closed.
    virtual void preview(const reports::Document &document) = 0;
    // The printer prompt, then the document on the printer chosen; nothing when it is cancelled.
    virtual void print(const reports::Document &document) = 0;
    // A save-file dialog for a file of that kind, starting at `current`; empty when cancelled.
    virtual QString chooseFile(const QString &current, ReportFileKind kind) = 0;
    // The file written whole or not at all: false when it could not be written.
    virtual bool writeFile(const QString &path, const QByteArray &bytes) = 0;
    virtual bool writePdf(const QString &path, const reports::Document &document) = 0;
};

// The output through Qt: QPrintPreviewDialog, QPrintDialog, QFileDialog, QSaveFile and QPdfWriter.
// The preview and the printer prompt open over `window`, the save-file dialog over the dialog
// that asks for it.
class QtReportOutput : public ReportOutput
{
public:
    explicit QtReportOutput(QWidget *window = nullptr);

    bool printerReady() const override;
    void preview(const reports::Document &document) override;
    void print(const reports::Document &document) override;
    QString chooseFile(const QString &current, ReportFileKind kind) override;
    bool writeFile(const QString &path, const QByteArray &bytes) override;
    bool writePdf(const QString &path, const reports::Document &document) override;

private:
    QPointer<QWidget> m_window;
};

} // namespace kalvestra::ui
