/*
 * Builds dispatch packages from a handful of known ship reports, feeds them to the listing form
 * and checks what is printed, refused or left on disk. A package starts as Parts from soundParts,
 * a Change may alter its tables, its members or its final bytes, and writePackage puts it into
 * "Wyslij". A test then calls open and clicks by itself, or lets list do both, and compares the
 * captured print jobs, progress values and folder contents. Prompts are announced to the session's
 * prompter before the click that raises them, and cleanup verifies that they were all met.
 */
#include "formats/cab/cabinet.h"
#include "formats/package/package.h"
#include "reports/document.h"
#include "reports/layout.h"
#include "store/dbfexport.h"
#include "store/record.h"
#include "store/schema.h"
#include "store/testdatabase.h"
#include "testsession.h"
#include "ui/wyk_sta/wyk_sta.h"
#include "ui/wyk_sta/wyk_stamodel.h"

#include <QApplication>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>

using namespace kalvestra;
using ui::ReportJob;
using ui::wyk_staModel;

namespace {

// The Ship constants below copy Port during static initialisation. Globals of one source file are
// initialised in the order they are defined, so Port has to stay above them.
const QString Port = QStringLiteral("PLGDY");
const QString IdA = QStringLiteral("12345678901234");
// These four names serve twice: as field names of the form model, and as object names that
// window() looks up with findChild among the real controls.
const QString NameBox = QStringLiteral("nazwa_pliku");
const QString Choose = QStringLiteral("wybierz");
const QString Run = QStringLiteral("Otworz");
const QString Leave = QStringLiteral("Wyjscie");
// Each name becomes one table copy in the package and one .dbf in the staging folder. Adding or
// removing one changes the expected file count of 8, the list of staged files and the first
// progress step.
const QStringList Tables{QStringLiteral("agenci"),    QStringLiteral("balasty"),  QStringLiteral("pasazero"),
                         QStringLiteral("port_meld"), QStringLiteral("przewozy"), QStringLiteral("sprawozd"),
                         QStringLiteral("statki")};

// The expected form of the plain messages. The whole Message is handed to the prompter, so title,
// buttons and icon are part of the expectation along with the text.
Message veldoran(const QString &text)
{
    return Message{text, QStringLiteral("Veldoran"), Buttons::Ok, Icon::None, 0};
}

// Asked once the name has been accepted and before the package's contents are judged: in list() it
// comes ahead of every refusal message.
const Message Question{QStringLiteral("Czy na pewno wykonać listowanie statków zawartych w wybranym pliku?"),
                       QStringLiteral("Veldoran"), Buttons::YesNoCancel, Icon::Question, 0};

// A report of March 2027 in the package's copy of `statki`.
struct Ship
{
    QString port;
    QString number;
    // Two digits as text. The year is not kept here: listed, shipRow and tableFile each write 2027
    // themselves.
    QString month;
    QString name;
    QString code; // nr_statku
    QString callSign;
    QString flag;
    QString direction;
    int loaded; // liczba_lad
    int ballast; // liczba_bal
    QDate date;
};

// In the package's copy of `statki`: A and B of the reporting port, listed in the dispatch list;
// C with A's number in another port; D an earlier report of the port that this dispatch did not list.
const Ship A{Port, "0000127", "03", "ŁADA GDAŃSKA", "9300001", "SQAB1", "PL", "1", 2, 0, QDate(2027, 3, 5)};
const Ship B{Port, "0000227", "03", "NORDIC STAR", "9300002", "C6AB2", "BS", "2", 0, 1, QDate(2027, 3, 20)};
const Ship C{"PLSZC", "0000127", "03", "ODRA", "9300003", "SQCC3", "PL", "1", 5, 5, QDate(2027, 3, 6)};
const Ship D{Port, "0000027", "02", "LUTY", "9300004", "SQDD4", "PL", "2", 1, 0, QDate(2027, 2, 14)};
// Listed, but not in the copy of `statki`.
const Ship E{Port, "0000327", "03", "ZAGINIONY", "9300005", "SQEE5", "PL", "1", 0, 0, QDate(2027, 3, 25)};

// A row of the dispatch list, its values matched to columns by position. It carries the ship's
// port, number, month, name and date but no ship code, call sign, flag or cargo counts, so those
// can reach the printed list only from the copy of `statki`.
QVariantList listed(const Ship &ship)
{
    return {ship.port, ship.number, QStringLiteral("2027"), ship.month, QString(), IdA, QString(), QString(),
            ship.name, ship.date,   QStringLiteral("X"),    0};
}

// The row `list1` has for a report.
QVariantList shipRow(const Ship &ship)
{
    return {ship.port, ship.number,    QStringLiteral("2027"), ship.month,
            IdA,       ship.code,      ship.callSign,          ship.name,
            ship.flag, ship.direction, qlonglong(ship.loaded), qlonglong(ship.ballast),
            ship.date};
}

// The row expected for a listed report that `statki` lacks: ten empty texts, then null for
// liczba_lad, liczba_bal and data_r, which makes the 13 columns of shipRow. Even the number and
// name known from the dispatch list stay out of it.
QVariantList emptyRow()
{
    QVariantList row(10, QVariant(QString()));
    row << QVariant() << QVariant() << QVariant();
    return row;
}

// A file that cannot be opened gives the same empty result as an empty file.
QByteArray fileBytes(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Every file and folder below a folder, relative to it.
QStringList contents(const QString &folder)
{
    QStringList found;
    // Hidden entries are included so that a stray dot file counts as left behind too.
    QDirIterator it(folder, QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
    while (it.hasNext())
        found << QDir(folder).relativeFilePath(it.next());
    // QDirIterator promises no order, and callers compare these lists for equality.
    found.sort();
    return found;
}

// What a package is made of before it becomes a cabinet.
struct Parts
{
    // The order of the copies follows Tables; tests find a member by its name later, not by its
    // position.
    QList<package::TableFile> copies;
    // One entry for each report sent, in the layout that listed() gives.
    QList<QVariantList> wykExp;
    package::Variables variables;
};

// Ignores letter case because member names come in both forms, such as STATKI.TXT and wyk_exp.txt.
// The pointer goes into the list itself, so it is valid only until members are added or removed;
// it is null when no name fits.
cab::Member *member(QList<cab::Member> &members, const QString &name)
{
    for (cab::Member &m : members) {
        if (m.name.compare(name, Qt::CaseInsensitive) == 0)
            return &m;
    }
    return nullptr;
}

// The file list `wyk_plik.txt` for the ".txt" members as they are, with one size changed.
void relist(QList<cab::Member> &members, const QString &name, qint64 sizeChange)
{
    // The sizes listed are those of the member data as it stands, which is Base64 text, not those
    // of the decoded tables. With sizeChange 1, a member of 400 characters is listed as 401 while
    // its data stays untouched.
    QList<package::ListedFile> files;
    for (const cab::Member &m : std::as_const(members)) {
        // The file list does not list itself. Note that the size changes only for an exact match
        // of the name, letter case included, so a caller's misspelt case would leave the package
        // sound.
        if (m.name.endsWith(u".txt", Qt::CaseInsensitive) && m.name.compare(u"wyk_plik.txt", Qt::CaseInsensitive) != 0)
            files.append({m.name, m.data.size() + (m.name == name ? sizeChange : 0), QDate(2027, 3, 31)});
    }
    // The members must already hold a wyk_plik.txt, since the result of member() is used
    // unchecked. The new list goes in as Base64, like the tables.
    member(members, QStringLiteral("wyk_plik.txt"))->data = package::wykPlik(files).toBase64();
}

// What a test does to a sound package: to its parts, to its members, and how the file is made of
// them (a cabinet unless it says otherwise).
struct Change
{
    // The defaults change nothing and write a plain cabinet, so a test names only the stage it
    // wants to spoil. The stages run in the order parts, members, file, and damage done at a later
    // one is not carried back into what an earlier one computed.
    std::function<void(Parts &)> parts = [](Parts &) {};
    std::function<void(QList<cab::Member> &)> members = [](QList<cab::Member> &) {};
    std::function<QByteArray(const QList<cab::Member> &)> file
        = [](const QList<cab::Member> &m) { return cab::write(m); };
};

class FakePackageDialog final : public ui::PackageDialog
{
public:
    // Stands in for the file dialog: it records the folder it was asked to start in and answers at
    // once. An empty `chosen` plays the part of a cancelled dialog.
    QString choose(const QString &folder) override
    {
        asked << folder;
        return chosen;
    }

    QString chosen;
    QStringList asked;
};

} // namespace

// QFETCH and addColumn need Change as a metatype. The macro specialises a Qt template and so has
// to stand outside the unnamed namespace.
Q_DECLARE_METATYPE(Change)

// The package listing: its checks of the chosen file, the refusals of packages that are not sound
// ones of the reporting port, the list of ships handed to the layout, and that whatever the run
// decodes stays in its staging folder, which is gone afterwards.
class TstWykStaModel : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();
    void opensOnTheNameBox();
    void chooseStartsInWyslij_data();
    void chooseStartsInWyslij();
    void nameIsChecked_data();
    void nameIsChecked();
    void nameInOtherLettersFindsThePackage();
    void nameInOtherLettersOfTwoFilesIsRefused();
    void onlyYesGoesOn_data();
    void onlyYesGoesOn();
    void soundPackageIsListed();
    void listPrintsThroughItsLayout();
    void packageIsRefused_data();
    void packageIsRefused();
    void undecodedTableGivesNoList_data();
    void undecodedTableGivesNoList();
    void damagedTableIsReported();
    void emptyDispatchListHasNothingToList();
    void leaveGoesHome();
    void window_data();
    void window();

private:
    QByteArray tableFile(const QString &table, const QList<Ship> &ships = {});
    Parts soundParts();
    QString writePackage(const QByteArray &bytes, const QString &name = QStringLiteral("pakiet.pak"));
    QString buildPackage(const Change &change = {});
    void open();
    // The package named in the box and listed, the question answered Yes; the staging folder and
    // the folders around it are looked at.
    void list(const QString &path, const QList<Message> &after = {});
    // Nothing left in the temporary folder, nothing new in the program folder or beside the package.
    void nothingLeftBehind();
    void refusedWithFocusOnTheBox(const QString &path);
    void endedWithFocusOnLeave();

    std::unique_ptr<TestSession> m_s;
    // Destroying it deletes the folder with whatever is still inside, so nothingLeftBehind has to
    // look before cleanup runs.
    std::unique_ptr<QTemporaryDir> m_temp; // the system's temporary folder while a test runs
    // The value of TMPDIR before the test. Null means the variable was not set, which differs from
    // set but empty.
    QByteArray m_savedTemp;
    QString m_wyslij;
    FakePackageDialog m_dialog;
    // Made by open() with references to the session and to m_dialog. It is declared after both, so
    // it is destroyed before them, and cleanup resets it first for the same reason.
    std::unique_ptr<wyk_staModel> m_model;
    QList<ReportJob> m_printed;
    // Every value the model signals, in order; a run that got as far as decoding ends with -1.
    QList<int> m_progress;
    QStringList m_staged; // the staging folder's files when the list went to print
    // Fields found enabled at the moment of printing; a correct run leaves this empty.
    QStringList m_enabledWhilePrinting;
    QStringList m_before; // the program folder and "Wyslij" before the run
};

void TstWykStaModel::initTestCase()
{
    // A skip in initTestCase skips every test of the class, so a machine without the database
    // reports a skip and not a row of failures.
    if (const QString reason = TestDatabase::unavailableReason(); !reason.isEmpty())
        QSKIP(qPrintable(reason));
}

void TstWykStaModel::init()
{
    m_s = std::make_unique<TestSession>(QDateTime(QDate(2027, 4, 14), QTime(10, 0, 0)));
    Context &context = m_s->context;
    // The same port that soundParts writes into the package variables. Were they to differ, every
    // sound package would be refused as one of another port.
    context.pelport = Port;
    context.pelport_naz = QStringLiteral("Gdynia");
    context.pelrok = QStringLiteral("2027");
    context.pelmies = QStringLiteral("03");
    context.pel_plik.clear();
    QVERIFY(QDir().mkpath(context.kat_glow));
    m_wyslij = context.rootFolder() + QStringLiteral("/Wyslij");
    QVERIFY(QDir().mkpath(m_wyslij));
    // Tests type relative names and compare the current folder afterwards, so each one starts from
    // the program folder. The folder must exist by now, hence the mkpath above.
    QVERIFY(QDir::setCurrent(context.kat_glow));

    // The staging folders of the runs are made here, where the test can see them.
    m_temp = std::make_unique<QTemporaryDir>();
    QVERIFY(m_temp->isValid());
    m_savedTemp = qgetenv("TMPDIR");
    // QDir::tempPath reads TMPDIR on Unix each time it is called, so the change takes effect for
    // temporary folders made from here on.
    qputenv("TMPDIR", QFile::encodeName(m_temp->path()));
    // Confirms that the redirection took hold. Without it nothingLeftBehind would be looking at
    // the shared system folder, where files of other programs come and go.
    QCOMPARE(QDir::tempPath(), QDir(m_temp->path()).canonicalPath());

    m_dialog = FakePackageDialog();
    m_printed.clear();
    m_progress.clear();
    m_staged.clear();
    m_enabledWhilePrinting.clear();
}

void TstWykStaModel::cleanup()
{
    // Fails the test when an announced prompt never appeared or another one did, which a test body
    // alone would not notice.
    if (m_s)
        QVERIFY2(m_s->prompter.done(), qPrintable(m_s->prompter.problems()));
    m_model.reset();
    // Restoring an unset variable with qputenv would leave it set to an empty text, so that case
    // is told apart.
    if (m_savedTemp.isNull())
        qunsetenv("TMPDIR");
    else
        qputenv("TMPDIR", m_savedTemp);
    m_temp.reset();
    // The program folder was the current one; the process steps out of it before the session is
    // destroyed.
    QDir::setCurrent(QDir::rootPath());
    m_s.reset();
}

QByteArray TstWykStaModel::tableFile(const QString &table, const QList<Ship> &ships)
{
    // The table's own definition gives the columns, so with no ships the result is still a
    // complete table file, only without rows.
    const store::TableDef &def = store::schema::table(table);
    QList<store::Record> rows;
    for (const Ship &ship : ships) {
        store::Record row(def);
        row.set(u"kod_portu", ship.port)
            .set(u"nr_form", ship.number)
            .set(u"rok", QStringLiteral("2027"))
            .set(u"mc", ship.month)
            .set(u"id_a", IdA)
            .set(u"nazwa_spr", QStringLiteral("Agencja Morska Bałtyk"))
            .set(u"nr_statku", ship.code)
            .set(u"nr_wywolaw", ship.callSign)
            .set(u"nazwa_stat", ship.name)
            .set(u"kod_ban4", ship.flag)
            .set(u"kierunek", ship.direction)
            .set(u"liczba_lad", ship.loaded)
            .set(u"liczba_bal", ship.ballast)
            .set(u"data_r", ship.date)
            .set(u"wyslany", QStringLiteral("X"))
            .set(u"nip_a", QStringLiteral("111-111-11-11"));
        rows.append(row);
    }
    // Made outside the folders the test watches.
    const QString path = m_s->database.folder() + u'/' + table + QStringLiteral(".dbf");
    // The bytes come from the real exporter by way of a short-lived file, which is removed again
    // so that the next call for the same table starts afresh.
    store::exportRecords(def, rows, path);
    const QByteArray bytes = fileBytes(path);
    QFile::remove(path);
    return bytes;
}

Parts TstWykStaModel::soundParts()
{
    Parts parts;
    // Only `statki` gets rows. They are stored as C, B, D, A, so a printed order of A, B cannot
    // simply be the stored one. C has A's number in another port and shows that the number alone
    // is not enough to find a report.
    for (const QString &table : Tables)
        parts.copies.append({table, tableFile(table, table == u"statki" ? QList<Ship>{C, B, D, A} : QList<Ship>{})});
    // E is sent but has no row in `statki`, which brings out the empty third row in the printed
    // list.
    parts.wykExp = {listed(A), listed(B), listed(E)};
    // Given by position, from zm__wys1 to zm__wys6. The fourth is 0 here, yet 8 is expected in
    // print: seven table copies and the dispatch list. The fifth is text padded to five places, so
    // 3 reports give "    3".
    parts.variables = {Port, QStringLiteral("1111111111"), QDate(2027, 3, 31), 0, package::reportCount(3), IdA};
    return parts;
}

QString TstWykStaModel::writePackage(const QByteArray &bytes, const QString &name)
{
    const QString path = m_wyslij + u'/' + name;
    QFile file(path);
    // A short write counts as a failure too. qFatal ends the whole program, since a half-written
    // package would make the following checks meaningless.
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
        qFatal("the package could not be written");
    return path;
}

// A package of the parts, changed as the test says.
QString TstWykStaModel::buildPackage(const Change &change)
{
    Parts parts = soundParts();
    // Applied before the members are made, so the file list and the encoded tables agree with the
    // change and the package stays consistent in itself.
    change.parts(parts);
    QList<cab::Member> members = package::members(parts.copies, package::wykExp(parts.wykExp), parts.variables,
                                                  QDateTime(QDate(2027, 3, 31), QTime(12, 0, 0)));
    // Applied when the file list already exists. A member altered or removed here therefore no
    // longer agrees with what the package says about itself.
    change.members(members);
    return writePackage(change.file(members));
}

void TstWykStaModel::open()
{
    // The callback takes the place of the print dialog. It runs in the middle of the click on
    // "Otworz", the only time the staging folder can be seen, so it takes its snapshots there.
    m_model = std::make_unique<wyk_staModel>(m_s->session, m_dialog, [this](ReportJob job) {
        m_printed << job;
        // One staging folder, and what it holds.
        const QStringList folders = QDir(QDir::tempPath()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot);
        // With exactly one folder its contents are kept. Otherwise the names found are kept
        // themselves, so that a failed comparison shows what was there.
        m_staged = folders.size() == 1 ? contents(QDir(QDir::tempPath()).filePath(folders.first())) : folders;
        for (const QString &field : {NameBox, Choose, Run, Leave}) {
            if (m_model->form().isEnabled(field))
                m_enabledWhilePrinting << field;
        }
    });
    // Connected before the model opens, so that no progress value can be missed.
    connect(m_model.get(), &wyk_staModel::progressChanged, this, [this](int percent) { m_progress << percent; });
    m_model->open();
}

void TstWykStaModel::list(const QString &path, const QList<Message> &after)
{
    open();
    // Taken after open() and before the click, so the comparison covers just the run.
    // nothingLeftBehind depends on this being set.
    m_before = contents(m_s->context.kat_glow) + contents(m_wyslij);
    m_model->form().input(NameBox, QDir::toNativeSeparators(path));
    // Expectations go in the order in which the prompts appear: first the question, then whatever
    // the test adds.
    m_s->prompter.expect(Question, Answer::Yes);
    for (const Message &message : after)
        m_s->prompter.expect(message);
    m_model->form().click(Run);
}

void TstWykStaModel::nothingLeftBehind()
{
    QCOMPARE(contents(QDir::tempPath()), QStringList());
    QCOMPARE(contents(m_s->context.kat_glow) + contents(m_wyslij), m_before);
}

// The state after a refusal: nothing printed, and the typed name kept under the cursor so that it
// can be corrected. The context already holds the file's name, because that is set as soon as the
// file is found.
void TstWykStaModel::refusedWithFocusOnTheBox(const QString &path)
{
    QCOMPARE(m_printed.size(), 0);
    nothingLeftBehind();
    fieldflow::FormModel &form = m_model->form();
    QCOMPARE(form.text(NameBox), QDir::toNativeSeparators(path));
    QCOMPARE(form.current(), NameBox);
    QCOMPARE(m_s->context.pel_plik, QFileInfo(path).fileName());
}

// The state after a run that went through decoding, with or without a list: the box is emptied,
// the focus is on "Wyjscie" and the fields are usable again, while the form stays open.
void TstWykStaModel::endedWithFocusOnLeave()
{
    nothingLeftBehind();
    fieldflow::FormModel &form = m_model->form();
    QCOMPARE(form.text(NameBox), QString());
    QCOMPARE(form.current(), Leave);
    for (const QString &field : {NameBox, Choose, Run, Leave})
        QVERIFY2(form.isEnabled(field), qPrintable(field));
    QVERIFY(!m_progress.isEmpty());
    QCOMPARE(m_progress.last(), -1);
    QCOMPARE(m_s->context.pel_plik, QStringLiteral("pakiet.pak"));
    QVERIFY(!form.isClosed());
}

void TstWykStaModel::opensOnTheNameBox()
{
    open();
    const fieldflow::FormModel &form = m_model->form();
    QCOMPARE(form.current(), NameBox);
    QCOMPARE(form.caption(QStringLiteral("lbl_tytul")),
             QStringLiteral("LISTOWANIE STATKÓW Z WYBRANEGO PLIKU DO WYSYŁKI"));
    QCOMPARE(form.caption(QStringLiteral("lbl_port")), QStringLiteral("Przetwarzany port: Gdynia"));
    QCOMPARE(form.caption(QStringLiteral("lbl_nazwa_pliku")), QStringLiteral("Nazwa pliku z danymi"));
    QCOMPARE(form.fieldNames(), QStringList({NameBox, Choose, Run, Leave}));
}

void TstWykStaModel::chooseStartsInWyslij_data()
{
    QTest::addColumn<QString>("chosen");
    QTest::addColumn<QString>("box");

    // No such file is made by the test: choosing only fills the box, and the name is checked when
    // the run starts.
    QTest::newRow("chosen") << "/srv/paczki/pakiet 1.pak" << QDir::toNativeSeparators("/srv/paczki/pakiet 1.pak");
    // An empty answer leaves the box as it was.
    QTest::newRow("cancelled") << ""
                               << "stary.pak";
}

void TstWykStaModel::chooseStartsInWyslij()
{
    QFETCH(QString, chosen);
    QFETCH(QString, box);
    open();
    fieldflow::FormModel &form = m_model->form();
    form.input(NameBox, QStringLiteral("stary.pak"));
    m_dialog.chosen = chosen;
    form.click(Choose);
    QCOMPARE(m_dialog.asked, QStringList{m_s->context.rootFolder() + QStringLiteral("/Wyslij")});
    QCOMPARE(form.text(NameBox), box);
    QCOMPARE(form.current(), NameBox);
}

void TstWykStaModel::nameIsChecked_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("message");

    const QString empty = QStringLiteral("Nazwa pliku\\Archiwum z danymi musi być podana");
    const QString wrong = QStringLiteral("Niewłaściwa nazwa pliku\\Archiwum z danymi");
    QTest::newRow("empty") << "" << empty;
    QTest::newRow("blanks") << "   " << empty;
    QTest::newRow("no such file") << "WYSLIJ_BRAK.PAK" << wrong;
    // The current folder does exist, so this row shows that the name has to be that of a file.
    QTest::newRow("a folder") << "." << wrong;
}

void TstWykStaModel::nameIsChecked()
{
    QFETCH(QString, name);
    QFETCH(QString, message);
    open();
    m_model->form().input(NameBox, name);
    // A value from an earlier run, so the check below can tell "left alone" from "cleared". A name
    // that fails the check must not replace it.
    m_s->context.pel_plik = QStringLiteral("poprzedni.pak");
    m_s->prompter.expect(veldoran(message));
    m_model->form().click(Run);
    QCOMPARE(m_s->context.pel_plik, QStringLiteral("poprzedni.pak"));
    QCOMPARE(m_model->form().text(NameBox), name);
    QCOMPARE(m_printed.size(), 0);
}

void TstWykStaModel::nameInOtherLettersFindsThePackage()
{
    const QString stored = m_wyslij + QStringLiteral("/PAKIET.PAK");
    // The name typed below differs from this one in letter case only, so the test relies on a file
    // system that tells the two apart.
    QVERIFY(QFile::rename(buildPackage(), stored));
    list(m_wyslij + QStringLiteral("/pakiet.pak"));

    QCOMPARE(m_printed.size(), 1);
    QCOMPARE(m_printed.first().data.rows(QStringLiteral("list1"))->rows,
             QList<QVariantList>({shipRow(A), shipRow(B), emptyRow()}));
    // The file's own name is the one printed.
    QCOMPARE(m_s->context.pel_plik, QStringLiteral("PAKIET.PAK"));
    QCOMPARE(m_printed.first().data.value(QStringLiteral("pel_plik")), QVariant(QStringLiteral("PAKIET.PAK")));
    nothingLeftBehind();
    QCOMPARE(m_model->form().current(), Leave);
}

void TstWykStaModel::nameInOtherLettersOfTwoFilesIsRefused()
{
    const QString path = buildPackage();
    // Both files end up with a spelling other than the typed one: PAKIET.PAK and Pakiet.pak.
    // Neither is an exact match, so there is no ground for preferring one, and the refusal comes
    // before the question is asked.
    QVERIFY(QFile::copy(path, m_wyslij + QStringLiteral("/PAKIET.PAK")));
    QVERIFY(QFile::rename(path, m_wyslij + QStringLiteral("/Pakiet.pak")));
    open();
    m_model->form().input(NameBox, m_wyslij + QStringLiteral("/pakiet.pak"));
    m_s->prompter.expect(veldoran(QStringLiteral("Niewłaściwa nazwa pliku\\Archiwum z danymi")));
    m_model->form().click(Run);
    QCOMPARE(m_printed.size(), 0);
    QCOMPARE(m_s->context.pel_plik, QString());
}

void TstWykStaModel::onlyYesGoesOn_data()
{
    QTest::addColumn<Answer>("answer");
    QTest::newRow("No") << Answer::No;
    QTest::newRow("Cancel") << Answer::Cancel;
}

void TstWykStaModel::onlyYesGoesOn()
{
    QFETCH(Answer, answer);
    const QString path = buildPackage();
    open();
    m_before = contents(m_s->context.kat_glow) + contents(m_wyslij);
    m_model->form().input(NameBox, path);
    m_s->prompter.expect(Question, answer);
    m_model->form().click(Run);
    QCOMPARE(m_printed.size(), 0);
    // No progress at all means that no decoding was begun. The file's name is nevertheless in the
    // context, since it was accepted before the question.
    QCOMPARE(m_progress, QList<int>());
    nothingLeftBehind();
    QCOMPARE(m_model->form().text(NameBox), path);
    QCOMPARE(m_s->context.pel_plik, QStringLiteral("pakiet.pak"));
}

void TstWykStaModel::soundPackageIsListed()
{
    const QString path = buildPackage();
    // Named relative to the program folder, where the run starts.
    QDir::setCurrent(QDir::rootPath());
    list(QDir(m_s->context.kat_glow).relativeFilePath(path));

    QCOMPARE(m_printed.size(), 1);
    const ReportJob &job = m_printed.first();
    QCOMPARE(job.layouts, QStringList{QStringLiteral("list1")});
    const reports::RowSet *rows = job.data.rows(QStringLiteral("list1"));
    QVERIFY(rows);
    QCOMPARE(rows->columns,
             QStringList({"kod_portu", "nr_form", "rok", "mc", "id_a", "nr_statku", "nr_wywolaw", "nazwa_stat",
                          "kod_ban4", "kierunek", "liczba_lad", "liczba_bal", "data_r"}));
    QCOMPARE(rows->rows, QList<QVariantList>({shipRow(A), shipRow(B), emptyRow()}));
    const std::pair<const char *, QVariant> values[] = {
        {"pel_plik", QStringLiteral("pakiet.pak")},
        {"zm__wys1", Port},
        {"zm__wys2", QStringLiteral("1111111111")},
        {"zm__wys3", QDate(2027, 3, 31)},
        {"zm__wys4", qint64(8)},
        {"zm__wys5", QStringLiteral("    3")},
        {"zm__wys6", IdA},
    };
    for (const auto &[name, value] : values) {
        const std::optional<QVariant> given = job.data.value(QLatin1String(name));
        QVERIFY2(given.has_value(), name);
        // QVariant finds numbers of different types equal, an int 8 and a qint64 8 for instance,
        // so the type is compared on its own.
        QCOMPARE(given->metaType(), value.metaType());
        QCOMPARE(*given, value);
    }

    // The package's tables were decoded into the staging folder and nowhere else; the window
    // was closed to the user meanwhile.
    QCOMPARE(m_staged,
             QStringList({"agenci.dbf", "balasty.dbf", "pasazero.dbf", "port_meld.dbf", "przewozy.dbf", "sprawozd.dbf",
                          "statki.dbf", "wyk_exp.dbf", "wyk_plik.dbf"}));
    QCOMPARE(m_enabledWhilePrinting, QStringList());
    // Nine tables share 90 percent: the seven copies, wyk_exp and wyk_plik. The first step is
    // therefore 90 / 9 = 10.
    QCOMPARE(m_progress.first(), int(std::ceil(90.0 / 9)));
    QCOMPARE(m_progress.mid(m_progress.size() - 2), QList<int>({99, -1}));
    // The closing -1 is left out, as it would break the rising order.
    QVERIFY(std::is_sorted(m_progress.begin(), m_progress.end() - 1));
    endedWithFocusOnLeave();
    QCOMPARE(QDir::currentPath(), m_s->context.kat_glow);
}

void TstWykStaModel::listPrintsThroughItsLayout()
{
    list(buildPackage());
    QCOMPARE(m_printed.size(), 1);
    reports::ReportData data = m_printed.first().data;
    // What the report output dialog adds to every job.
    data.setValues({QStringLiteral("pelport_naz"), QStringLiteral("dzisiaj"), QStringLiteral("sprawozd.nazwa"),
                    QStringLiteral("agenci.imie_a"), QStringLiteral("agenci.nazwisko_a"),
                    QStringLiteral("agenci.telefon"), QStringLiteral("agenci.email")},
                   {QStringLiteral("Gdynia"), QDate(2027, 4, 14), QStringLiteral("Agencja Morska Bałtyk"),
                    QStringLiteral("Anna"), QStringLiteral("Żurawska"), QString(), QString()});
    const reports::Document document = reports::Layout::load(QStringLiteral(KALVESTRA_REPORTS_DIR "/")
                                                             + reports::layoutFileName(QStringLiteral("list1")))
                                           .render(data);
    // Only the first page is looked at, and the lines are trimmed so that the layout's margins do
    // not matter. The spacing inside a line does count.
    QStringList lines;
    for (const reports::Line &line : document.pages().first())
        lines << line.text.trimmed();
    const QString shown = lines.join(u'\n');
    QVERIFY2(lines.contains(QStringLiteral("Plik: pakiet.pak")), qPrintable(shown));
    QVERIFY2(lines.contains(QStringLiteral("Port: PLGDY Gdynia") + QString(83, u' ') + QStringLiteral("Strona:   1")),
             qPrintable(shown));
    QVERIFY2(lines.contains(QStringLiteral("NIP agenta: 1111111111      Symbol sprawozdawcy: 12345678901234   Data "
                                           "wysłania: 31.03.2027")),
             qPrintable(shown));
    QVERIFY2(lines.contains(QStringLiteral("Liczba zgłoszeń:     3   Liczba plików: 8")), qPrintable(shown));
    // Ship A as printed: direction "1" comes out as "wejście", the counts 2 and 0 are set to the
    // right, and the date reads 05.03.2027.
    QVERIFY2(
        lines.contains(QStringLiteral("0000127  2027 03 9300001 SQAB1     ŁADA GDAŃSKA                        PL   "
                                      "        2      0 05.03.2027 wejście")),
        qPrintable(shown));
}

void TstWykStaModel::packageIsRefused_data()
{
    QTest::addColumn<Change>("change");
    QTest::addColumn<QString>("message"); // NAME for the package path

    const QString again = QStringLiteral("\rProszę spróbować ponownie, albo wybrać inny plik.");
    // The variables alone name another port; the tables still hold reports of PLGDY. The refusal
    // thus rests on zm__wys1.
    QTest::newRow("another port") << Change{.parts = [](Parts &parts) { parts.variables.zm__wys1 = "PLSZC"; }}
                                  << "Podane archiwum z danymi nie dotyczy portu PLGDY";
    // NoData in zm__wys5 is what marks a package with nothing to send. An empty dispatch list with
    // a count of 0 takes another path, shown in emptyDispatchListHasNothingToList. The date in the
    // message is zm__wys3.
    QTest::newRow("nothing sent") << Change{.parts = [](Parts &parts) {
        parts.wykExp.clear();
        parts.variables.zm__wys5 = package::NoData;
    }} << "W pliku pakiet.pak  brak danych dla portu PLGDY do dnia 31.03.2027";
    QTest::newRow("a member removed") << Change{.members = [](QList<cab::Member> &members) {
        members.removeIf([](const cab::Member &m) { return m.name == u"AGENCI.TXT"; });
    }} << "Wybrane archiwum ma niewłaściwą liczbę plików";
    QTest::newRow("no agent.mem") << Change{.members = [](QList<cab::Member> &members) {
        members.removeIf([](const cab::Member &m) { return m.name.compare(u"agent.mem", Qt::CaseInsensitive) == 0; });
    }} << "Podany plik NAME nie jest właściwym plikiem archiwum." + again;
    QTest::newRow("no cabinet") << Change{.file = [](const QList<cab::Member> &) {
        return QByteArrayLiteral("Lista statków\r\n");
    }} << "Podany plik NAME nie zawiera archiwum." + again;
    // The cabinet holds the names as they are: one of the same length takes the place of "../x.TXT".
    QTest::newRow("a member outside the folder")
        << Change{.members =
                      [](QList<cab::Member> &members) {
                          members.append({QStringLiteral("QQQx.TXT"), QByteArrayLiteral("x")});
                      },
                  .file =
                      [](const QList<cab::Member> &members) {
                          // The replacement is made in the finished bytes, and equal length keeps
                          // everything after the name in its place. The count guards against a
                          // second occurrence, because replace would change them all.
                          QByteArray bytes = cab::write(members);
                          if (bytes.count("QQQx.TXT") != 1)
                              qFatal("the member name is not in the cabinet once");
                          return bytes.replace("QQQx.TXT", "../x.TXT");
                      }}
        << "Podany plik NAME jest uszkodzony: niedozwolona nazwa pliku „../x.TXT”." + again;
}

void TstWykStaModel::packageIsRefused()
{
    QFETCH(Change, change);
    QFETCH(QString, message);
    const QString path = buildPackage(change);
    // The message names the file as it is on disk, its letters as they are.
    QVERIFY(QFileInfo(path).isFile());
    // NAME is filled in here because the path lies in a session folder that the _data function
    // cannot know.
    list(path, {veldoran(QString(message).replace(QStringLiteral("NAME"), QDir::toNativeSeparators(path)))});
    refusedWithFocusOnTheBox(path);
    // These faults are found before the first table is decoded, unlike the one in
    // damagedTableIsReported.
    QCOMPARE(m_progress, QList<int>());
}

void TstWykStaModel::undecodedTableGivesNoList_data()
{
    QTest::addColumn<Change>("change");

    // One too many here and one too few in the next row, so a deviation in either direction must
    // stop the list.
    QTest::newRow("STATKI.TXT listed with another size")
        << Change{.members = [](QList<cab::Member> &members) { relist(members, QStringLiteral("STATKI.TXT"), 1); }};
    QTest::newRow("wyk_exp.txt listed with another size")
        << Change{.members = [](QList<cab::Member> &members) { relist(members, QStringLiteral("wyk_exp.txt"), -1); }};
    QTest::newRow("STATKI.TXT changed") << Change{.members = [](QList<cab::Member> &members) {
        cab::Member *statki = member(members, QStringLiteral("STATKI.TXT"));
        // 300 more bytes make exactly 400 more Base64 characters, four for every three bytes. The
        // data no longer has the listed size, although it still decodes.
        statki->data = QByteArray::fromBase64(statki->data).append(QByteArray(300, ' ')).toBase64();
    }};
}

void TstWykStaModel::undecodedTableGivesNoList()
{
    QFETCH(Change, change);
    // No message is announced beyond the question, so the run has to end quietly; a prompt would
    // fail the test in cleanup.
    list(buildPackage(change));
    QCOMPARE(m_printed.size(), 0);
    endedWithFocusOnLeave();
}

// A table of the size listed that is no table file after all.
void TstWykStaModel::damagedTableIsReported()
{
    const Change change{.members = [](QList<cab::Member> &members) {
        cab::Member *statki = member(members, QStringLiteral("STATKI.TXT"));
        QByteArray table = QByteArray::fromBase64(statki->data);
        // Swapping one byte keeps the length, and so the Base64 text still has the listed size.
        // The fault shows only when the decoded file is read as a table.
        table[0] = '\x02';
        statki->data = table.toBase64();
    }};
    const QString path = buildPackage(change);
    list(path,
         {veldoran(QStringLiteral("Podany plik ") + path
                   + QStringLiteral(" nie jest właściwym plikiem archiwum.\rProszę spróbować ponownie, albo wybrać "
                                    "inny plik."))});
    refusedWithFocusOnTheBox(path);
    // Decoding had begun by the time of this refusal, so progress was signalled and has to be
    // closed with -1, and the fields have to be enabled again.
    QCOMPARE(m_progress.last(), -1);
    for (const QString &field : {NameBox, Choose, Run, Leave})
        QVERIFY2(m_model->form().isEnabled(field), qPrintable(field));
}

void TstWykStaModel::emptyDispatchListHasNothingToList()
{
    const Change change{.parts = [](Parts &parts) {
        parts.wykExp.clear();
        // A count of 0 instead of NoData: the package passes the earlier checks and is decoded,
        // and only then turns out to have nothing to list. It ends on "Wyjscie" and not on the
        // box.
        parts.variables.zm__wys5 = QStringLiteral("    0");
    }};
    list(buildPackage(change),
         {dorventa(QStringLiteral("Brak danych do listowania "), Buttons::Ok, Icon::Exclamation)});
    QCOMPARE(m_printed.size(), 0);
    endedWithFocusOnLeave();
}

void TstWykStaModel::leaveGoesHome()
{
    open();
    // Moved away on purpose, so that the check of the current folder proves that leaving returns
    // to the program folder.
    QDir::setCurrent(m_wyslij);
    m_model->form().press(Qt::Key_Escape);
    QVERIFY(m_model->form().isClosed());
    QCOMPARE(QDir::currentPath(), m_s->context.kat_glow);
}

void TstWykStaModel::window_data()
{
    QTest::addColumn<bool>("byCloseRequest");

    QTest::newRow("Esc") << false;
    // What the desktop makes of Alt+F4.
    QTest::newRow("Alt+F4") << true;
}

void TstWykStaModel::window()
{
    QFETCH(bool, byCloseRequest);

    ui::wyk_sta window(m_s->session);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QCOMPARE(window.windowTitle(), QStringLiteral("KALVESTRA"));
    QVERIFY(!(window.windowFlags() & Qt::WindowCloseButtonHint));
    QVERIFY(!(window.windowFlags() & Qt::WindowMinMaxButtonsHint));
    // Looks for a button first, then a label. A missing control yields a text that names it, so
    // the comparison fails readably and no null pointer is used.
    const auto caption = [&window](const QString &name) {
        if (const auto *button = window.findChild<QPushButton *>(name))
            return button->text();
        const auto *label = window.findChild<QLabel *>(name);
        return label ? label->text() : QStringLiteral("no control %1").arg(name);
    };
    QCOMPARE(caption(QStringLiteral("lbl_tytul")), QStringLiteral("LISTOWANIE STATKÓW Z WYBRANEGO PLIKU DO WYSYŁKI"));
    QCOMPARE(caption(QStringLiteral("lbl_port")), QStringLiteral("Przetwarzany port: Gdynia"));
    QCOMPARE(caption(QStringLiteral("lbl_nazwa_pliku")), QStringLiteral("Nazwa pliku z danymi"));
    QCOMPARE(caption(Choose), QStringLiteral("..."));
    QCOMPARE(caption(Run), QStringLiteral("Otwórz plik i  utwórz listę statków "));
    QCOMPARE(caption(Leave), QStringLiteral("Wyjście"));
    // Focus arrives through the event loop after the window is shown, so the check retries instead
    // of looking once.
    QTRY_COMPARE(QApplication::focusWidget(), window.findChild<QLineEdit *>(NameBox));

    // There is no close box: Esc and a request to close leave as "Wyjście" does.
    if (byCloseRequest)
        window.close();
    else
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
    QTRY_VERIFY(!window.isVisible());
    // Left to itself, a QDialog answers both Esc and a close request with Rejected. Accepted shows
    // that both went through the window's own way of leaving.
    QCOMPARE(window.result(), int(QDialog::Accepted));
}

QTEST_MAIN(TstWykStaModel)
#include "tst_wyk_stamodel.moc"
