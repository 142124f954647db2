#include "ui/wyk_sta/wyk_stamodel.h"

#include "formats/dbf/reader.h"
#include "store/columns.h"
#include "store/schema.h"
#include "ui/wyk_sta/wyk_stanames.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <algorithm>
#include <cmath>

namespace kalvestra::ui {

using namespace names::wyk_sta;
namespace col = store::col;

namespace {

const QString StatkiFile = QStringLiteral("statki.dbf");
const QString WykExpFile = QStringLiteral("wyk_exp.dbf");

const QStringList &shipColumns()
{
    static const QStringList columns{col::statki::kod_portu,  col::statki::nr_form,    col::statki::rok,
                                     col::statki::mc,         col::statki::id_a,       col::statki::nr_statku,
                                     col::statki::nr_wywolaw, col::statki::nazwa_stat, col::statki::kod_ban4,
                                     col::statki::kierunek,   col::statki::liczba_lad, col::statki::liczba_bal,
                                     col::statki::data_r};
    return columns;
}

// A report's row as the list shows it when the package carries no such report: each column
// empty, as an empty field of the table reads.
QVariantList emptyShip()
{
    const store::TableDef &statki = store::schema::table(u"statki");
    QVariantList row;
    for (const QString &column : shipColumns())
        row << (statki.field(column).type == store::FieldType::Character ? QVariant(QString()) : QVariant());
    return row;
}

QString text(const dbf::Reader &table, int field)
{
    // A negative index stands for a column the table does not have; it reads as an empty text
    // instead of being passed to the reader.
    return field < 0 ? QString() : table.value(field).toString();
}

// A report's key: its port and number.
QString key(const dbf::Reader &table, int port, int number)
{
    // The null character keeps the two parts apart: without it port "A1" with number "23" and port
    // "A12" with number "3" would both give "A123".
    return text(table, port) + QChar(u'\0') + text(table, number);
}

// The package file named in the box: the file as typed, else the one file of that folder whose
// name equals the typed one ignoring letter case, as the name is tested on a system that does not
// tell the cases apart. Empty when there is none, or more than one.
QString packageFile(const QString &typed)
{
    const QFileInfo file(typed);
    if (file.isFile())
        return typed;
    const QDir folder = file.dir();
    QString found;
    for (const QString &entry : folder.entryList(QDir::Files | QDir::Hidden)) {
        if (entry.compare(file.fileName(), Qt::CaseInsensitive) != 0)
            continue;
        if (!found.isEmpty())
            return {};
        found = folder.filePath(entry);
    }
    return found;
}

// A name the staging folder can hold as one of its own files, never a path leading out of it.
bool isBareName(const QString &name)
{
    return !name.isEmpty() && name != u"." && name != u".." && !name.contains(u'/') && !name.contains(u'\\');
}

void writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    // A short write counts as a failure, and flush() brings out an error still waiting in the
    // buffer while it can be reported. Opening for writing empties an existing file, so a later
    // member of the same name replaces the earlier one.
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.flush())
        throw Error(QStringLiteral("Nie można zapisać pliku ") + QDir::toNativeSeparators(path));
}

} // namespace

wyk_staModel::wyk_staModel(Session &session, PackageDialog &dialog, Print print, QObject *parent)
    : WindowModel(session, parent)
    , m_dialog(dialog)
    , m_print(std::move(print))
{
    m_form.addField({.name = nazwa_pliku, .value = QString()});
    m_form.addField({.name = wybierz, .clicked = [this] { choose(); }});
    m_form.addField({.name = Otworz, .clicked = [this] { run(); }});
    m_form.addField({.name = Wyjscie, .cancels = true, .clicked = [this] { leave(); }});
    m_form.addLabel({.name = lbl_tytul, .caption = QStringLiteral("LISTOWANIE STATKÓW Z WYBRANEGO PLIKU DO WYSYŁKI")});
    m_form.addLabel({.name = lbl_port, .caption = QStringLiteral("Przetwarzany port: ") + session.context.pelport_naz});
    m_form.addLabel({.name = lbl_nazwa_pliku, .caption = QStringLiteral("Nazwa pliku z danymi"), .buddy = nazwa_pliku});
}

void wyk_staModel::open()
{
    m_form.start();
}

void wyk_staModel::choose()
{
    const QString chosen = m_dialog.choose(m_session.installation.sendFolder());
    if (!chosen.isEmpty())
        m_form.setValue(nazwa_pliku, QDir::toNativeSeparators(chosen));
    m_form.focus(nazwa_pliku);
}

void wyk_staModel::run()
{
    m_session.context.returnToProgramFolder();
    Context &context = m_session.context;
    const QString name = m_form.text(nazwa_pliku).trimmed();
    if (name.isEmpty()) {
        tell(QStringLiteral("Nazwa pliku\\Archiwum z danymi musi być podana"));
        return;
    }
    const QString path = packageFile(name);
    if (path.isEmpty()) {
        tell(QStringLiteral("Niewłaściwa nazwa pliku\\Archiwum z danymi"));
        return;
    }
    context.pel_plik = QFileInfo(path).fileName();
    const Message question{QStringLiteral("Czy na pewno wykonać listowanie statków zawartych w wybranym pliku?"), Title,
                           Buttons::YesNoCancel, Icon::Question, 0};
    if (m_session.prompter.ask(question) != Answer::Yes)
        return;

    QString refusal;
    try {
        const package::Reading reading = package::read(path, context.pelport);
        refusal = reading.status == package::Reading::Status::Sound ? list(path, reading) : reading.message;
    } catch (const package::Error &error) {
        // The file could not be read after all.
        refusal = error.message();
    }
    if (!refusal.isEmpty()) {
        tell(refusal);
        m_form.focus(nazwa_pliku);
        return;
    }
    m_form.setValue(nazwa_pliku, QString());
    m_form.focus(Wyjscie);
}

QString wyk_staModel::list(const QString &name, const package::Reading &reading)
{
    setWorking(true);
    // Whatever happens from here on, the window can be used again.
    const auto restore = qScopeGuard([this] { setWorking(false); });
    // Removed with everything in it when the listing ends, however it ends.
    QTemporaryDir staging(QDir(QDir::tempPath()).filePath(QStringLiteral("kalvestra-XXXXXX")));
    if (!staging.isValid())
        throw Error(QStringLiteral("Nie można utworzyć folderu roboczego w ")
                    + QDir::toNativeSeparators(QDir::tempPath()));

    // One step per table the package carries in the size it lists.
    const double step = 90.0 / double(std::max<qsizetype>(reading.decoded.size(), 1));
    double progress = step;
    const auto show = [this](double value) { Q_EMIT progressChanged(int(std::min(99.0, std::ceil(value)))); };
    show(progress);
    for (const cab::Member &member : reading.decoded) {
        if (isBareName(member.name))
            writeFile(staging.filePath(member.name), member.data);
        progress += step;
        show(progress);
    }
    Q_EMIT progressChanged(99);

    const QString wykExp = staging.filePath(WykExpFile);
    const QString statki = staging.filePath(StatkiFile);
    // A table left undecoded (its size not the one the package lists) gives no list.
    if (!QFileInfo::exists(wykExp) || !QFileInfo::exists(statki))
        return {};
    reports::RowSet ships;
    try {
        ships = shipList(wykExp, statki);
    } catch (const dbf::Error &) {
        // Of the size the package lists, yet no table: the package is refused as no proper one.
        return QStringLiteral("Podany plik ") + QDir::toNativeSeparators(name)
            + QStringLiteral(" nie jest właściwym plikiem archiwum.") + u'\r'
            + QStringLiteral("Proszę spróbować ponownie, albo wybrać inny plik.");
    }
    if (ships.rows.isEmpty()) {
        m_session.prompter.ask(dorventa(QStringLiteral("Brak danych do listowania "), Buttons::Ok, Icon::Exclamation));
        return {};
    }
    const package::Variables &variables = reading.variables;
    ReportJob job{{LayoutName}, {}};
    job.data.setRows(Rows, std::move(ships));
    job.data.setValue(QStringLiteral("pel_plik"), m_session.context.pel_plik);
    job.data.setValue(QStringLiteral("zm__wys1"), variables.zm__wys1);
    job.data.setValue(QStringLiteral("zm__wys2"), variables.zm__wys2);
    job.data.setValue(QStringLiteral("zm__wys3"), variables.zm__wys3);
    job.data.setValue(QStringLiteral("zm__wys4"), variables.zm__wys4);
    job.data.setValue(QStringLiteral("zm__wys5"), variables.zm__wys5);
    job.data.setValue(QStringLiteral("zm__wys6"), variables.zm__wys6);
    m_print(std::move(job));
    return {};
}

reports::RowSet wyk_staModel::shipList(const QString &wykExpPath, const QString &statkiPath)
{
    dbf::Reader statki(statkiPath);
    const int port = statki.fieldIndex(col::statki::kod_portu);
    const int number = statki.fieldIndex(col::statki::nr_form);
    QList<int> columns;
    for (const QString &column : shipColumns())
        columns << statki.fieldIndex(column);
    const QVariantList empty = emptyShip();
    // The first live report of each port and number.
    QHash<QString, QVariantList> reports;
    while (statki.next()) {
        if (statki.isDeleted())
            continue;
        const QString report = key(statki, port, number);
        if (reports.contains(report))
            continue;
        QVariantList row = empty;
        for (qsizetype i = 0; i < columns.size(); ++i) {
            if (columns.at(i) >= 0)
                row[i] = statki.value(columns.at(i));
        }
        reports.insert(report, row);
    }

    // The dispatch list names a report by the `statki` fields of the same names.
    dbf::Reader wykExp(wykExpPath);
    const int listedPort = wykExp.fieldIndex(col::statki::kod_portu);
    const int listedNumber = wykExp.fieldIndex(col::statki::nr_form);
    reports::RowSet set{shipColumns(), {}};
    while (wykExp.next()) {
        if (!wykExp.isDeleted())
            set.rows.append(reports.value(key(wykExp, listedPort, listedNumber), empty));
    }
    return set;
}

void wyk_staModel::leave()
{
    // The program folder is made current again before the form closes, as run() does before it
    // starts.
    m_session.context.returnToProgramFolder();
    m_form.close(true);
}

// While the package is decoded the window takes nothing but the indicator.
void wyk_staModel::setWorking(bool working)
{
    for (const QString &field : {Wyjscie, nazwa_pliku, wybierz, Otworz})
        m_form.setEnabled(field, !working);
    if (!working)
        Q_EMIT progressChanged(-1);
}

void wyk_staModel::tell(const QString &text)
{
    m_session.prompter.ask(plainMessage(text, Title));
}

} // namespace kalvestra::ui
