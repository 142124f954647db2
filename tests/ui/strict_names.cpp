// A window with one fault of a name, for tst_fieldflowcontroller. Under strict names it ends
// where the fault is met; under lenient ones it tells on its output what the program did with it.
//   strict_names unbound | unknown | unknown-mark | unknown-unbound
#include "core/fieldflow/formmodel.h"
#include "ui/fieldflow/fieldflowcontroller.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QTabWidget>
#include <QTextStream>
#include <QVBoxLayout>
#include <stdexcept>

using namespace kalvestra;

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    const QString fault = app.arguments().value(1);
    QTextStream out(stdout);

    // Two pages of a ship: the code number with its label, and the call sign.
    fieldflow::FormModel model;
    model.addPage({.name = QStringLiteral("Strona1"), .caption = QStringLiteral("Statek")});
    model.addPage({.name = QStringLiteral("Strona2"), .caption = QStringLiteral("Sygnał")});
    model.addField({.name = QStringLiteral("Nr_kodowy"), .page = QStringLiteral("Strona1")});
    model.addField({.name = QStringLiteral("Sygnal"), .page = QStringLiteral("Strona2")});
    model.addLabel({.name = QStringLiteral("lbl_Nr_kodowy"), .buddy = QStringLiteral("Nr_kodowy")});

    // The window lacks the call sign, the code number's label and the second page when unbound.
    const bool complete = fault != u"unbound";
    QWidget window;
    window.setObjectName(QStringLiteral("okno_statku"));
    auto *tabs = new QTabWidget(&window);
    (new QVBoxLayout(&window))->addWidget(tabs);
    auto *first = new QWidget;
    first->setObjectName(QStringLiteral("Strona1"));
    auto *firstLayout = new QVBoxLayout(first);
    auto *code = new QLineEdit(first);
    code->setObjectName(QStringLiteral("Nr_kodowy"));
    firstLayout->addWidget(code);
    tabs->addTab(first, QString());
    auto *second = new QWidget;
    second->setObjectName(complete ? QStringLiteral("Strona2") : QStringLiteral("Strona_inna"));
    tabs->addTab(second, QString());
    if (complete) {
        auto *label = new QLabel(first);
        label->setObjectName(QStringLiteral("lbl_Nr_kodowy"));
        firstLayout->addWidget(label);
        auto *sign = new QLineEdit(second);
        sign->setObjectName(QStringLiteral("Sygnal"));
        (new QVBoxLayout(second))->addWidget(sign);
    }

    if (fault != u"unknown-unbound") {
        const auto *controller = new ui::FieldFlowController(&window, model);
        out << "unbound: " << controller->unbound().join(u' ') << Qt::endl;
    }
    try {
        if (fault == u"unknown" || fault == u"unknown-unbound")
            model.setValue(QStringLiteral("Nazwa_statku"), QStringLiteral("NORD"));
        else if (fault == u"unknown-mark")
            out << "marked: " << (model.isMarked(QStringLiteral("lbl_Sygnal")) ? "yes" : "no") << Qt::endl;
    } catch (const std::invalid_argument &refused) {
        out << "refused: " << refused.what() << Qt::endl;
    }
    return 0;
}
