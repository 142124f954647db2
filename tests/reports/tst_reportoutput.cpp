#include "reports/document.h"
#include "reports/layout.h"
#include "ui/wyb_rap/reportoutput.h"

#include <QApplication>
#include <QPrintDialog>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QProcess>
#include <QRectF>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

using namespace Qt::StringLiterals;
using namespace kalvestra;

namespace {

constexpr double PointsPerMm = 72 / 25.4;
// A hundredth of a millimetre for the rounding of the coordinates pdftotext writes.
constexpr double Rounding = 0.01 * PointsPerMm;

// A layout that fills its whole page: a frame from the first line to the last, the page's number
// in the frame's bottom right corner.
reports::Document framedReport()
{
    QString text = u"page 66 x 112\ntext\n|+"_s + QString(110, u'-') + u"+\n"_s;
    for (int line = 2; line < 66; ++line)
        text += u"||"_s + QString(110, u' ') + u"|\n"_s;
    text += u"|+"_s + QString(101, u'-') + u" strona 1+\nend\n"_s;
    return reports::Layout::parse(text, u"/raporty/zestawienie.kvr"_s).render({});
}

// What a poppler tool writes; empty when it fails.
QString poppler(const QString &tool, const QStringList &arguments)
{
    QProcess process;
    process.start(tool, arguments);
    if (!process.waitForFinished(30000) || process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0)
        return {};
    return QString::fromUtf8(process.readAllStandardOutput());
}

QString pdfInfo(const QString &pdf, const QString &field)
{
    const QRegularExpression line(u"^"_s + field + u":\\s+(.*)$"_s, QRegularExpression::MultilineOption);
    return line.match(poppler(u"pdfinfo"_s, {pdf})).captured(1).trimmed();
}

// The page's size in points.
QSizeF pageSize(const QString &pdf)
{
    static const QRegularExpression size(u"^([0-9.]+) x ([0-9.]+) pts"_s);
    const QRegularExpressionMatch match = size.match(pdfInfo(pdf, u"Page size"_s));
    return match.hasMatch() ? QSizeF(match.captured(1).toDouble(), match.captured(2).toDouble()) : QSizeF();
}

// The box round every word of the first page, in points from the top left corner.
QRectF textBox(const QString &pdf)
{
    static const QRegularExpression word(
        uR"re(<word xMin="([0-9.]+)" yMin="([0-9.]+)" xMax="([0-9.]+)" yMax="([0-9.]+)">)re"_s);
    QRectF box;
    for (const QRegularExpressionMatch &m :
         word.globalMatch(poppler(u"pdftotext"_s, {u"-bbox"_s, u"-f"_s, u"1"_s, u"-l"_s, u"1"_s, pdf, u"-"_s}))) {
        const QRectF rect(QPointF(m.captured(1).toDouble(), m.captured(2).toDouble()),
                          QPointF(m.captured(3).toDouble(), m.captured(4).toDouble()));
        box = box.isNull() ? rect : box.united(rect);
    }
    return box;
}

// The PDF's name and its frame at least 10 mm from every edge, filling the page within them.
void checkSheet(const QString &pdf)
{
    QCOMPARE(pdfInfo(pdf, u"Title"_s), u"zestawienie"_s);
    const QSizeF page = pageSize(pdf);
    QVERIFY2(qAbs(page.width() - 595.28) < 0.5 && qAbs(page.height() - 841.89) < 0.5,
             qPrintable(pdfInfo(pdf, u"Page size"_s)));
    const QRectF box = textBox(pdf);
    const double margin = reports::Document::MinMarginMm * PointsPerMm;
    const QByteArray where = u"text from (%1, %2) to (%3, %4) pt"_s.arg(box.left())
                                 .arg(box.top())
                                 .arg(box.right())
                                 .arg(box.bottom())
                                 .toUtf8();
    QVERIFY2(box.left() >= margin - Rounding && box.top() >= margin - Rounding, where.constData());
    QVERIFY2(box.right() <= page.width() - margin + Rounding && box.bottom() <= page.height() - margin + Rounding,
             where.constData());
    // The page's proportions kept: the frame reaches the margin on the left and at the top, and
    // within a few millimetres of it on the right and at the foot (the type's steps are whole points).
    QVERIFY2(box.left() <= margin + PointsPerMm && box.top() <= margin + PointsPerMm, where.constData());
    QVERIFY2(box.right() >= page.width() - margin - 4 * PointsPerMm, where.constData());
    QVERIFY2(box.bottom() >= page.height() - margin - 5 * PointsPerMm, where.constData());
}

} // namespace

// The report's sheets as the output dialog puts them out: the PDF file and the print job named
// after the report, both with a margin the office's printers can print within.
class TstReportOutput : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void pdfFile();
    void printJob();
    void preview();

private:
    QTemporaryDir m_dir;
};

void TstReportOutput::initTestCase()
{
    QVERIFY(m_dir.isValid());
    if (QStandardPaths::findExecutable(u"pdfinfo"_s).isEmpty()
        || QStandardPaths::findExecutable(u"pdftotext"_s).isEmpty())
        QSKIP("poppler-utils is not installed (scripts/install-deps.sh installs it)");
}

void TstReportOutput::pdfFile()
{
    const QString pdf = m_dir.filePath(u"zestawienie.pdf"_s);
    ui::QtReportOutput output;
    QVERIFY(output.writePdf(pdf, framedReport()));
    checkSheet(pdf);
}

// The printer prompt answered with a PDF printer: the job is what a printer gets.
void TstReportOutput::printJob()
{
    const QString pdf = m_dir.filePath(u"wydruk.pdf"_s);
    bool prompted = false;
    QTimer::singleShot(0, this, [&] {
        auto *dialog = qobject_cast<QPrintDialog *>(QApplication::activeModalWidget());
        prompted = dialog;
        if (!dialog)
            return;
        dialog->printer()->setOutputFileName(pdf);
        dialog->done(QDialog::Accepted);
    });
    ui::QtReportOutput output;
    output.print(framedReport());
    QVERIFY(prompted);
    checkSheet(pdf);
}

// The preview shows the sheets the printer gets, and a print from it is named after the report too.
void TstReportOutput::preview()
{
    QString docName;
    QMarginsF margins;
    QTimer::singleShot(0, this, [&] {
        auto *dialog = qobject_cast<QPrintPreviewDialog *>(QApplication::activeModalWidget());
        if (!dialog)
            return;
        docName = dialog->printer()->docName();
        margins = dialog->printer()->pageLayout().margins(QPageLayout::Millimeter);
        dialog->reject();
    });
    ui::QtReportOutput output;
    output.preview(framedReport());
    QCOMPARE(docName, u"zestawienie"_s);
    for (const double margin : {margins.left(), margins.top(), margins.right(), margins.bottom()})
        QVERIFY2(margin >= reports::Document::MinMarginMm - 0.01, qPrintable(QString::number(margin)));
}

QTEST_MAIN(TstReportOutput)
#include "tst_reportoutput.moc"
