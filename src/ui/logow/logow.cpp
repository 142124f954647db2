#include "ui/logow/logow.h"

#include "ui/controls/controls.h"
#include "ui/fieldflow/fieldflowcontroller.h"

#include <QComboBox>
#include <QCompleter>
#include <QEvent>
#include <QGridLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QStandardItemModel>
#include <QTableView>
#include <QTimer>

namespace kalvestra::ui {

logow::logow(Session &session, std::function<bool()> runFirstConfiguration, QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint)
    , m_model(session, std::move(runFirstConfiguration))
{
    setWindowTitle(QStringLiteral("Logowanie się do systemu"));

    QComboBox *login = makeLoginList();
    m_password = new QLineEdit(this);
    m_password->setObjectName(QStringLiteral("Haslo"));
    m_password->setEchoMode(QLineEdit::Password);
    m_password->setStyleSheet(QStringLiteral("lineedit-password-character: 42;")); // '*'
    m_password->installEventFilter(this);
    auto *cancel = namedButton(QStringLiteral("Anuluj"), QStringLiteral("Anuluj"), this);
    // Cancelling must not run the password's check first, so the button takes no focus.
    cancel->setFocusPolicy(Qt::NoFocus);

    auto *loginLabel = new QLabel(QStringLiteral("Login"), this);
    loginLabel->setBuddy(login);
    auto *passwordLabel = new QLabel(QStringLiteral("Hasło"), this);
    passwordLabel->setBuddy(m_password);
    auto *layout = new QGridLayout(this);
    layout->addWidget(loginLabel, 0, 0);
    layout->addWidget(login, 0, 1);
    layout->addWidget(passwordLabel, 1, 0);
    layout->addWidget(m_password, 1, 1);
    layout->addWidget(cancel, 2, 1, Qt::AlignRight);

    new FieldFlowController(this, m_model.form());
    connect(cancel, &QPushButton::clicked, this, &logow::reject);
    connect(&m_model, &logowModel::hideRequested, this, &logow::hide);
    connect(&m_model, &logowModel::loggedIn, this, &logow::loggedIn);
}

void logow::reject()
{
    QDialog::reject();
    Q_EMIT closedWithoutLogin();
}

void logow::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    if (QScreen *shown = screen()) {
        QRect frame = frameGeometry();
        frame.moveCenter(shown->availableGeometry().center());
        move(frame.topLeft());
    }
    // The first window of the run takes the keyboard, also where no window manager gives it.
    activateWindow();
    m_model.form().start();
}

bool logow::eventFilter(QObject *watched, QEvent *event)
{
    // The whole password is selected whenever the field gets the focus, after the field's own
    // handling of the focus and of a click has placed the cursor.
    if (watched == m_password && event->type() == QEvent::FocusIn)
        QTimer::singleShot(0, m_password, &QLineEdit::selectAll);
    return QDialog::eventFilter(watched, event);
}

QComboBox *logow::makeLoginList()
{
    auto *users = new QStandardItemModel(0, 3, this);
    for (const LoginUser &user : m_model.loginList())
        users->appendRow({new QStandardItem(user.id), new QStandardItem(user.nazwisko), new QStandardItem(user.imie)});

    auto *login = new QComboBox(this);
    login->setObjectName(QStringLiteral("Login"));
    login->setEditable(true);
    login->setInsertPolicy(QComboBox::NoInsert);
    login->setModel(users);
    auto *view = new QTableView(login);
    view->horizontalHeader()->hide();
    view->verticalHeader()->hide();
    view->setSelectionBehavior(QAbstractItemView::SelectRows);
    view->setShowGrid(false);
    login->setView(view);
    const int widths[] = {80, 100, 80};
    for (int column = 0; column < 3; ++column)
        view->setColumnWidth(column, widths[column]);
    view->setMinimumWidth(widths[0] + widths[1] + widths[2] + 2 * view->frameWidth());

    // Typing completes the id with the first user, in id order, whose id begins with the text.
    auto *completer = new QCompleter(users, login);
    completer->setCompletionColumn(0);
    completer->setCaseSensitivity(Qt::CaseSensitive);
    completer->setCompletionMode(QCompleter::InlineCompletion);
    login->setCompleter(completer);
    login->setCurrentIndex(-1);
    return login;
}

} // namespace kalvestra::ui
