/*
 * Sends a listing's document to the screen or to a printer. The print button runs print(), which
 * first turns away an empty table and then picks the way by the radio buttons. Both ways call the
 * stored layout function afresh, so a document is built at the press of the button and lives just
 * for that one call.
 */
#include "wydruk.h"

#include <QHBoxLayout>
#include <QPrintDialog>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QPrinterInfo>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace kalvestra::ui {

wydruk::wydruk(mformModel &table, Layout naz_rap, QWidget *parent)
    : mform(parent)
    , m_rows(table)
    , m_layout(std::move(naz_rap))
    , m_screen(new QRadioButton(QStringLiteral("Ekran"), this))
    , m_printer(new QRadioButton(QStringLiteral("Drukarka"), this))
    , m_print(new QPushButton(QStringLiteral("Wydruk"), this))
    , m_close(new QPushButton(QStringLiteral("Zakończ"), this))
{
    setWindowTitle(Caption);
    setTable(&table);
    m_screen->setObjectName(QStringLiteral("ekran"));
    m_printer->setObjectName(QStringLiteral("drukarka"));
    m_print->setObjectName(QStringLiteral("cmdWydruk"));
    m_close->setObjectName(QStringLiteral("cmdZakoncz"));
    m_screen->setChecked(true);

    auto *options = new QVBoxLayout;
    options->addWidget(m_screen);
    options->addWidget(m_printer);
    auto *buttons = new QVBoxLayout;
    buttons->addWidget(m_print);
    buttons->addWidget(m_close);
    auto *layout = new QHBoxLayout(this);
    layout->addLayout(options);
    layout->addLayout(buttons);

    connect(m_print, &QPushButton::clicked, this, &wydruk::print);
    connect(m_close, &QPushButton::clicked, this, &QWidget::close);
}

bool wydruk::printerReady()
{
    return !QPrinterInfo::availablePrinters().isEmpty();
}

void wydruk::print()
{
    if (m_rows.countRows() == 0) {
        m_rows.prompter().notify(NoDataNotice, NoDataNoticeMs);
        return;
    }
    if (m_screen->isChecked()) {
        preview(m_layout());
        return;
    }
    // Tested before m_layout() is called, so no document is built when there is nowhere to print
    // it.
    if (!printerReady()) {
        m_rows.prompter().ask(Message{PrinterNotReady, PrinterStateTitle, Buttons::Ok, Icon::Exclamation, 0});
        return;
    }
    printOnPrinter(m_layout());
}

void wydruk::preview(const reports::Document &document)
{
    QPrintPreviewDialog dialog(this);
    dialog.setWindowTitle(Caption);
    // The preview asks for painting again when its page settings change. Capturing the document by
    // reference holds because exec() returns before the caller's document goes away.
    connect(&dialog, &QPrintPreviewDialog::paintRequested, this,
            [&document](QPrinter *printer) { document.paint(*printer); });
    dialog.exec();
}

void wydruk::printOnPrinter(const reports::Document &document)
{
    QPrinter printer(QPrinter::HighResolution);
    QPrintDialog dialog(&printer, this);
    // The page range follows the built document: 12 pages allow 1 to 12. A cancelled dialog paints
    // nothing.
    dialog.setMinMax(1, int(document.pages().size()));
    if (dialog.exec() == QDialog::Accepted)
        document.paint(printer);
}

} // namespace kalvestra::ui
