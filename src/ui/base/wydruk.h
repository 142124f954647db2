#pragma once

#include "reports/document.h"
#include "ui/base/mform.h"

#include <functional>

class QRadioButton;
class QPushButton;

namespace kalvestra::ui {

// The print dialog of a listing: the layout given at its creation goes to the preview
// ("Ekran") or to a printer ("Drukarka") when the table it lists has rows.
class wydruk : public mform
{
    Q_OBJECT

public:
    static inline const QString Caption = QStringLiteral("Zestawienie");
    static inline const QString NoDataNotice = QStringLiteral("Brak danych do wydruku");
    static constexpr int NoDataNoticeMs = 2000;
    static inline const QString PrinterNotReady = QStringLiteral("Drukarka nie jest gotowa do pracy");
    static inline const QString PrinterStateTitle = QStringLiteral("Stan drukarki");

    using Layout = std::function<reports::Document()>;

    // table: the rows the layout lists, as filtered; naz_rap builds the document from them.
    wydruk(mformModel &table, Layout naz_rap, QWidget *parent = nullptr);

    // "Wydruk".
    void print();

    // A printer is ready when the system knows at least one.
    static bool printerReady();

private:
    void preview(const reports::Document &document);
    void printOnPrinter(const reports::Document &document);

    mformModel &m_rows;
    Layout m_layout;
    QRadioButton *m_screen;
    QRadioButton *m_printer;
    QPushButton *m_print;
    QPushButton *m_close;
};

} // namespace kalvestra::ui
