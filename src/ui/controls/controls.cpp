#include "controls.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QStyle>
#include <algorithm>

namespace kalvestra::ui {

namespace {

// A button whose caption keeps two characters' room on either side, however long: the style's
// own margins leave a long caption touching the frame, as if it were cut.
class RoomyButton : public QPushButton
{
public:
    using QPushButton::QPushButton;

    QSize sizeHint() const override
    {
        const QFontMetrics metrics = fontMetrics();
        QString caption = text();
        caption.remove(u'&');
        return QPushButton::sizeHint().expandedTo(
            QSize(metrics.horizontalAdvance(caption) + 4 * metrics.averageCharWidth(), 0));
    }
};

} // namespace

QPushButton *namedButton(const QString &text, const QString &name, QWidget *parent)
{
    auto *button = new RoomyButton(text, parent);
    button->setObjectName(name);
    button->setAutoDefault(false);
    return button;
}

QLabel *namedLabel(const QString &text, const QString &name, QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    label->setObjectName(name);
    return label;
}

QLineEdit *namedEdit(const QString &name, QWidget *parent)
{
    auto *edit = new QLineEdit(parent);
    edit->setObjectName(name);
    return edit;
}

QLineEdit *pathEdit(const QString &name, QWidget *parent)
{
    QLineEdit *edit = namedEdit(name, parent);
    const auto fit = [edit] {
        const QFontMetrics metrics = edit->fontMetrics();
        // The frame, the box's own margins and a character's room for the cursor.
        const int margins = 2 * edit->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, nullptr, edit) + 8
            + metrics.averageCharWidth();
        int width = std::max(60 * metrics.averageCharWidth(), metrics.horizontalAdvance(edit->text()) + margins);
        if (const QScreen *screen = edit->screen())
            width = std::min(width, screen->availableGeometry().width() * 3 / 4);
        edit->setMinimumWidth(width);
    };
    fit();
    QObject::connect(edit, &QLineEdit::textChanged, edit, fit);
    return edit;
}

QComboBox *namedList(const QString &name, QWidget *parent)
{
    auto *list = new QComboBox(parent);
    list->setObjectName(name);
    list->setMaxVisibleItems(15);
    // Styles that open the list as a menu (Fusion among them) ignore the limit and drop it down
    // the whole screen; this property asks for a list that keeps it.
    list->setStyleSheet(QStringLiteral("combobox-popup: 0;"));
    return list;
}

namespace {

// The group's buttons, each handed to `place` with its place in the group from 0.
template <typename Place>
QButtonGroup *makeOptions(const QString &field, const QStringList &captions, QWidget *parent, Place place)
{
    auto *group = new QButtonGroup(parent);
    group->setObjectName(field);
    for (int i = 0; i < captions.size(); ++i) {
        auto *button = new QRadioButton(captions[i], parent);
        button->setObjectName(field + QString::number(i + 1));
        group->addButton(button, i + 1);
        place(button, i);
    }
    return group;
}

} // namespace

QButtonGroup *optionGroup(const QString &field, const QStringList &captions, QWidget *parent, QBoxLayout *layout)
{
    return makeOptions(field, captions, parent, [layout](QRadioButton *button, int) { layout->addWidget(button); });
}

QButtonGroup *optionGroup(const QString &field, const QStringList &captions, QWidget *parent, QGridLayout *grid,
                          int row, int column, int columns)
{
    return makeOptions(field, captions, parent, [=](QRadioButton *button, int at) {
        grid->addWidget(button, row + at / columns, column + at % columns);
    });
}

QLabel *titleLabel(QWidget *parent, Qt::Alignment alignment)
{
    QLabel *title = namedLabel(QString(), QStringLiteral("lbl_tytul"), parent);
    QFont bold = title->font();
    bold.setBold(true);
    title->setFont(bold);
    title->setAlignment(alignment);
    return title;
}

QHBoxLayout *buttonRow(std::initializer_list<QWidget *> buttons)
{
    auto *row = new QHBoxLayout;
    row->addStretch();
    for (QWidget *button : buttons)
        row->addWidget(button);
    return row;
}

void addFormRow(QGridLayout *form, QWidget *label, QWidget *field)
{
    // An empty grid already reports one row, so rowCount() alone would leave row 0 blank. The
    // first pair goes to row 0; rowCount() is then still 1 but the cells are taken, so the second
    // pair goes to row 1.
    const int row
        = form->rowCount() == 1 && !form->itemAtPosition(0, 0) && !form->itemAtPosition(0, 1) ? 0 : form->rowCount();
    form->addWidget(label, row, 0);
    form->addWidget(field, row, 1);
}

WorkProgress::WorkProgress(QWidget *parent)
    : QProgressBar(parent)
{
    setObjectName(QStringLiteral("postep"));
    setRange(0, 100);
    QSizePolicy policy = sizePolicy();
    policy.setRetainSizeWhenHidden(true);
    setSizePolicy(policy);
    hide();
}

void WorkProgress::showPercent(int percent)
{
    setVisible(percent >= 0);
    if (percent >= 0) {
        setValue(percent);
        // Draws at once; update() would only queue the painting for the event loop.
        repaint();
    }
}

} // namespace kalvestra::ui
