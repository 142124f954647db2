#include "ui/info/info.h"

#include "ui/controls/controls.h"
#include "ui/info/infomodel.h"

#include <QGridLayout>
#include <QLabel>

namespace kalvestra::ui {

info::info(Session &session, QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint)
{
    setWindowTitle(QStringLiteral("Info"));

    auto *layout = new QGridLayout(this);
    int row = 0;
    for (const InfoLine &line : infoLines(session.context)) {
        QLabel *text = namedLabel(line.text, line.label, this);
        if (!line.value) {
            layout->addWidget(text, row++, 0, 1, 2);
            continue;
        }
        layout->addWidget(text, row, 0);
        QLabel *value = namedLabel(*line.value, line.valueLabel, this);
        value->setTextInteractionFlags(Qt::TextSelectableByMouse);
        // A value is read out under the text beside it, as every window's field under its label.
        text->setBuddy(value);
        value->setAccessibleName(line.text.simplified());
        value->setAccessibleDescription(value->text());
        layout->addWidget(value, row++, 1);
    }
}

} // namespace kalvestra::ui
