/*
 * Lays out the month listing: a row of sort options, the table of reports and the buttons. The
 * controls carry the names of the model's fields, and the model supplies the option captions and
 * the table's columns. The window is bound first, sized from the bound table and only then opened.
 */
#include "ui/listow/listow.h"

#include "ui/controls/controls.h"
#include "ui/listow/listownames.h"
#include "ui/wyb_rap/wyb_rap.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

namespace kalvestra::ui {

using namespace names::listow;

listow::listow(Session &session, QWidget *parent)
    : ModelDialog(session, parent, withoutCloseBox(Wyjscie),
                  [this, &session](ReportJob job) { wyb_rap::run(session, std::move(job), this); })
{
    setWindowTitle(m_model.caption());

    auto *sorting = new QHBoxLayout;
    sorting->addWidget(namedLabel(QString(), lbl_sortuj, this));
    // Five empty captions make five options, matching ByName to ByDirection in the model.
    optionGroup(sortuj, QStringList(5), this, sorting); // captions from the model
    sorting->addStretch();

    auto *list = new QTableView(this);
    list->setObjectName(zesta);

    auto *layout = new QVBoxLayout(this);
    layout->addLayout(sorting);
    layout->addWidget(list, 1);
    layout->addLayout(buttonRow({namedButton(QStringLiteral("Wykonaj"), Wykonaj, this),
                                 namedButton(QStringLiteral("Wydrukuj"), Wydrukuj, this),
                                 namedButton(QStringLiteral("Wyjście"), Wyjscie, this)}));

    // Has to come before the sizing: the header's length is measured with the model's columns in
    // place.
    bind();
    // Every column in view, headed in full, and a screenful of reports.
    list->setMinimumWidth(list->horizontalHeader()->length() + 4 * list->fontMetrics().averageCharWidth()
                          + 2 * list->frameWidth() + list->style()->pixelMetric(QStyle::PM_ScrollBarExtent));
    list->setMinimumHeight(list->horizontalHeader()->sizeHint().height()
                           + 15 * list->verticalHeader()->defaultSectionSize());
    openModel();
}

} // namespace kalvestra::ui
