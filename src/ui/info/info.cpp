#include "ui/info/info.h"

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
        auto *text = new QLabel(line.text, this);
        text->setObjectName(QStringLiteral("lbl_") + line.name);
        if (!line.value) {
            layout->addWidget(text, row++, 0, 1, 2);
            continue;
        }
        layout->addWidget(text, row, 0);
        auto *value = new QLabel(*line.value, this);
        value->setObjectName(line.name);
        value->setTextInteractionFlags(Qt::TextSelectableByMouse);
        layout->addWidget(value, row++, 1);
    }
}

} // namespace kalvestra::ui
