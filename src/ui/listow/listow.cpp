/*
 * Builds the report list window around its model: a row of sorting options, the table and three
 * buttons. A FieldFlowController joins them to the model's form, and the model is opened last.
 * Leaving goes through the form, as reject() clicks "Wyjscie" and closeEvent() refuses while the
 * form is open.
 */
#include "ui/listow/listow.h"

#include "ui/controls/controls.h"
#include "ui/errors/boundary.h"
#include "ui/errors/storefailure.h"
#include "ui/fieldflow/fieldflowcontroller.h"
#include "ui/wyb_rap/wyb_rap.h"

#include <QCloseEvent>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

namespace kalvestra::ui {

listow::listow(Session &session, QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint)
    , m_handler(session.prompter, storeFailure)
    , m_model(session, [this, &session](ReportJob job) { wyb_rap::run(session, std::move(job), this); })
{
    setModal(true);
    setWindowTitle(m_model.caption());

    auto *sorting = new QHBoxLayout;
    sorting->addWidget(namedLabel(QString(), QStringLiteral("lbl_sortuj"), this));
    // QStringList(5) is five empty strings, which fixes the number of options at five.
    optionGroup(QStringLiteral("sortuj"), QStringList(5), this, sorting); // captions from the model
    sorting->addStretch();

    auto *list = new QTableView(this);
    list->setObjectName(QStringLiteral("zesta"));

    auto *layout = new QVBoxLayout(this);
    layout->addLayout(sorting);
    layout->addWidget(list, 1);
    layout->addLayout(buttonRow({namedButton(QStringLiteral("Wykonaj"), QStringLiteral("Wykonaj"), this),
                                 namedButton(QStringLiteral("Wydrukuj"), QStringLiteral("Wydrukuj"), this),
                                 namedButton(QStringLiteral("Wyjście"), QStringLiteral("Wyjscie"), this)}));

    // This has to come before the measuring below: the header's length is the sum of its columns,
    // and the table has none until it is given a model.
    new FieldFlowController(this, m_model.form(), &m_handler);
    // Every column in view, headed in full, and a screenful of reports.
    list->setMinimumWidth(list->horizontalHeader()->length() + 4 * list->fontMetrics().averageCharWidth()
                          + 2 * list->frameWidth() + list->style()->pixelMetric(QStyle::PM_ScrollBarExtent));
    // Fifteen rows at the default height: with rows of 24 pixels that is 360, plus the header.
    list->setMinimumHeight(list->horizontalHeader()->sizeHint().height()
                           + 15 * list->verticalHeader()->defaultSectionSize());
    runAtBoundary(m_handler, [this] { m_model.open(); });
}

// The base class is not called, so Esc cannot hide the dialog past the form; after the form has
// closed the call has no effect.
void listow::reject()
{
    // Esc that reaches the window itself leaves as "Wyjście" does.
    if (!m_model.form().isClosed())
        runAtBoundary(m_handler, [this] { m_model.form().click(QStringLiteral("Wyjscie")); });
}

void listow::closeEvent(QCloseEvent *event)
{
    // No close box: the window ends by "Wyjście".
    if (!m_model.form().isClosed())
        event->ignore();
}

} // namespace kalvestra::ui
