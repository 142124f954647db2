#include "ui/info/info.h"

#include "ui/controls/controls.h"
#include "ui/info/infomodel.h"

#include <QGridLayout>
#include <QLabel>
#include <QRegularExpression>

namespace kalvestra::ui {
namespace {

QString spokenValue(QString value)
{
    return value.remove(QRegularExpression(QStringLiteral("^-\\s+"))).simplified();
}

} // namespace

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
        // Each value takes the keyboard, so that a screen reader reads it: the value itself as its
        // name (without the dash before it), the text beside it as its description.
        value->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
        value->setFocusPolicy(Qt::StrongFocus);
        text->setBuddy(value);
        value->setAccessibleName(spokenValue(*line.value));
        value->setAccessibleDescription(line.text.simplified());
        layout->addWidget(value, row++, 1);
    }
}

} // namespace kalvestra::ui
