#include "ui/wyb_rap/reportoutput.h"

#include "reports/document.h"
#include "ui/base/wydruk.h"

#include <QApplication>
#include <QFileDialog>
#include <QPageSize>
#include <QPdfWriter>
#include <QPrintDialog>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QSaveFile>

namespace kalvestra::ui {

ReportOutput::~ReportOutput() = default;

QtReportOutput::QtReportOutput(QWidget *window)
    : m_window(window)
{ }

bool QtReportOutput::printerReady() const
{
    return wydruk::printerReady();
}

void QtReportOutput::preview(const reports::Document &document)
{
    QPrintPreviewDialog dialog(m_window);
    // Printed from the preview, the job is named like one from the printer prompt.
    dialog.printer()->setDocName(document.title());
    QObject::connect(&dialog, &QPrintPreviewDialog::paintRequested, &dialog,
                     [&document](QPrinter *printer) { document.paint(*printer); });
    dialog.exec();
}

void QtReportOutput::print(const reports::Document &document)
{
    // At the printer's own resolution: at the screen's, the type's rounded metrics leave part of
    // the page's width unused.
    QPrinter printer(QPrinter::HighResolution);
    printer.setDocName(document.title());
    QPrintDialog dialog(&printer, m_window);
    if (dialog.exec() == QDialog::Accepted)
        document.paint(printer);
}

QString QtReportOutput::chooseFile(const QString &current, ReportFileKind kind)
{
    const QString filter = kind == ReportFileKind::Pdf ? QStringLiteral("Pliki PDF (*.pdf);;Wszystkie pliki (*)")
                                                       : QStringLiteral("Pliki tekstowe (*.txt);;Wszystkie pliki (*)");
    // Files are overwritten without a question, as everywhere in the program.
    return QFileDialog::getSaveFileName(QApplication::activeModalWidget(), QStringLiteral("Nazwa pliku"), current,
                                        filter, nullptr, QFileDialog::DontConfirmOverwrite);
}

bool QtReportOutput::writeFile(const QString &path, const QByteArray &bytes)
{
    // Written beside the file and put in its place only when complete.
    QSaveFile file(path);
    // A short write stops the chain before commit(), and the unfinished file is then discarded.
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size() && file.commit();
}

bool QtReportOutput::writePdf(const QString &path, const reports::Document &document)
{
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    {
        QPdfWriter writer(&file);
        writer.setPageSize(QPageSize(QPageSize::A4));
        writer.setCreator(QStringLiteral("KALVESTRA"));
        writer.setTitle(document.title());
        document.paint(writer);
    }
    return file.commit();
}

} // namespace kalvestra::ui
