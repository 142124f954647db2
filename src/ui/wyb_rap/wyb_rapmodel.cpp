/*
 * Turns a report job into a document and sends it to the preview, a printer or a file, as the
 * form's fields say. open() must succeed first: it loads the job's layouts and fills the job's
 * data with context values, which render() later combines. "Wykonaj" runs execute(), which checks
 * the chosen output, renders, and hands the document to the ReportOutput given by the caller.
 * Failures the user can correct leave the form open with its entries, while a layout that cannot
 * be rendered closes it.
 */
#include "ui/wyb_rap/wyb_rapmodel.h"

#include "core/prompter.h"
#include "core/routines.h"
#include "reports/document.h"
#include "store/columns.h"
#include "store/schema.h"
#include "store/table.h"
#include "ui/base/wydruk.h"
#include "ui/wyb_rap/wyb_rapnames.h"

#include <QDir>
#include <QFileInfo>

namespace kalvestra::ui {

using namespace names::wyb_rap;

namespace {

// Wide enough for a full path.
constexpr int NameWidth = 254;

// Qt reports the main Return key and the keypad's Enter as different keys, and both must count.
bool isEnter(int key)
{
    return key == Qt::Key_Return || key == Qt::Key_Enter;
}

} // namespace

// The job is taken over, but the output is kept by reference and must outlive the model. Option
// and kind values are stored as plain ints, which refresh(), execute() and writeFile() read back
// with toInt().
wyb_rapModel::wyb_rapModel(Session &session, ReportJob job, ReportOutput &output, QObject *parent)
    : WindowModel(session, parent)
    , m_job(std::move(job))
    , m_output(output)
{
    // Enter anywhere in the dialog presses its default button.
    const auto enterExecutes = [this](int key) {
        if (!isEnter(key))
            return false;
        m_form.click(Wykonaj);
        return true;
    };
    m_form.addField({.name = wyjscie, .value = int(Preview), .key = enterExecutes});
    m_form.addField({.name = nazwa_pliku, .value = QString(), .input = {.width = NameWidth}, .key = enterExecutes});
    m_form.addField({.name = wybierz, .clicked = [this] { chooseFile(); }});
    m_form.addField({.name = rodzaj,
                     .value = int(ReportFileKind::TextUtf8),
                     .choices = {{int(ReportFileKind::TextUtf8), {QStringLiteral("tekst (UTF-8)")}},
                                 {int(ReportFileKind::TextCp1250), {QStringLiteral("tekst (CP1250)")}},
                                 {int(ReportFileKind::Pdf), {QStringLiteral("PDF")}}},
                     .key = enterExecutes});
    m_form.addField({.name = Wykonaj, .clicked = [this] { execute(); }});
    // wyb_rap::reject() clicks this button too, so Esc and "Anuluj" end the form the same way.
    m_form.addField({.name = Anuluj, .cancels = true, .clicked = [this] { m_form.close(); }});
    m_form.addLabel({.name = lbl_wyjscie, .caption = QStringLiteral("Wyjście raportu"), .buddy = wyjscie});
    // The caption of an option button is a label named after the field plus the option's digit, so
    // the first is wyjscie followed by 1.
    m_form.addLabel({.name = wyjscie + u'1', .caption = QStringLiteral("Podgląd raportu"), .buddy = wyjscie});
    m_form.addLabel({.name = wyjscie + u'2', .caption = QStringLiteral("Na drukarkę"), .buddy = wyjscie});
    m_form.addLabel({.name = wyjscie + u'3', .caption = QStringLiteral("Do pliku"), .buddy = wyjscie});
    m_form.addLabel({.name = lbl_nazwa_pliku, .caption = QStringLiteral("Nazwa pliku"), .buddy = nazwa_pliku});
    m_form.addLabel({.name = lbl_rodzaj, .caption = QStringLiteral("Rodzaj pliku"), .buddy = rodzaj});
    m_form.setRefresh([this] { refresh(); });
    // Run once now so that the file fields start disabled, in step with the initial choice of the
    // preview.
    m_form.refresh();
}

wyb_rapModel::~wyb_rapModel() = default;

void wyb_rapModel::refresh()
{
    // The file's name and kind only mean something for a file.
    const bool toFile = m_form.value(wyjscie).toInt() == File;
    for (const QString &field : {nazwa_pliku, wybierz, rodzaj})
        m_form.setEnabled(field, toFile);
}

// Returns true only when every layout was found and loaded. Each failure is told to the user here,
// so the caller just has to not show the dialog.
bool wyb_rapModel::open()
{
    Prompter &prompter = m_session.prompter;
    QStringList names = m_job.layouts;
    // An empty list becomes one empty name, so the loop below reports the missing name instead of
    // opening with nothing to render.
    if (names.isEmpty())
        names.append(QString());
    for (const QString &given : std::as_const(names)) {
        const QString name = given.trimmed();
        if (name.isEmpty()) {
            prompter.ask(plainMessage(QStringLiteral("Musi być podana nazwa raportu")));
            return false;
        }
        const QString path = reports::findLayout(m_session.context, name);
        if (path.isEmpty()) {
            prompter.ask(plainMessage(QStringLiteral("Raport '") + name + QStringLiteral("' nie istnieje.\r\r")
                                      + QStringLiteral("Musisz podać właściwą nazwę raportu")));
            return false;
        }
        try {
            m_layouts.push_back(reports::Layout::load(path));
        } catch (const reports::LayoutError &error) {
            prompter.ask(plainMessage(error.message()));
            // One bad layout spoils the whole report: with a form and its second page, a failure
            // on the second drops the first as well.
            m_layouts.clear();
            return false;
        }
    }
    // Done only after all layouts are loaded, so a failed open() leaves the job's data as the
    // caller gave it.
    addContext();
    m_form.start();
    return true;
}

// The first value set under a name wins, among addContext()'s own calls too.
void wyb_rapModel::addValue(const QString &name, const QVariant &value)
{
    // What the caller gave stands.
    if (!m_job.data.value(name))
        m_job.data.setValue(name, value);
}

// Sets one value per column of the key's table, named table, dot, column. Without a matching row
// the columns get their empty values, so a layout finds the same names either way.
void wyb_rapModel::addRecord(store::Column keyField, const QVariant &key)
{
    const store::TableDef &def = store::schema::table(keyField.table());
    std::optional<store::Record> row;
    // An invalid key means there is nothing to look up, as when addContext() found no agent.
    if (key.isValid())
        row = store::Table(m_session.db, def).first(store::Query().eq(keyField, key));
    for (const store::FieldDef &column : def.fields)
        addValue(def.name + u'.' + column.name, row ? row->value(column.name) : store::Record::emptyValue(column));
}

void wyb_rapModel::addContext()
{
    const Context &context = m_session.context;
    // The agent the user works for, known by his number; without it the installation's first
    // agent in REGON order, whose REGON the reports carry.
    store::Table agenci(m_session.db, u"agenci");
    std::optional<store::Record> agent;
    if (!context.pel_nipag.isEmpty())
        agent = agenci.first(store::Query().eq(store::col::agenci::nip_a, context.pel_nipag));
    // Reached with no number in the context and also with a number that matches no agent.
    if (!agent)
        agent = agenci.first(store::Query().order({store::col::agenci::id_a}));
    // Stays invalid when the table has no agents; both addRecord() calls then fill in empty
    // values.
    const QVariant regon = agent ? agent->value(store::col::agenci::id_a) : QVariant();
    addRecord(store::col::agenci::id_a, regon);
    addRecord(store::col::sprawozd::regon, regon);

    addValue(QStringLiteral("pelport"), context.pelport);
    addValue(QStringLiteral("pelport_naz"), context.pelport_naz);
    addValue(QStringLiteral("pelrok"), context.pelrok);
    addValue(QStringLiteral("pelmies"), context.pelmies);
    // The month's name only where the caller did not give one: a month out of range is reported.
    if (!m_job.data.value(QStringLiteral("miesiac")))
        addValue(QStringLiteral("miesiac"), FMIES(context.pelmies.toInt(), 1, m_session.prompter));
    addValue(QStringLiteral("pel_agent"), context.pel_agent);
    addValue(QStringLiteral("pel_nipag"), context.pel_nipag);
    addValue(QStringLiteral("dzisiaj"), m_session.clock.today());
}

// Gives nothing when any layout fails, even if earlier ones succeeded. For two layouts, the first
// is rendered against an empty document and becomes the result; the second is given that result
// and its pages are appended.
std::optional<reports::Document> wyb_rapModel::render()
{
    const BusyScope busy(m_session.prompter); // a long listing takes a while to lay out
    try {
        std::optional<reports::Document> document;
        for (const reports::Layout &layout : m_layouts) {
            // The report's bounds hold for its layouts together.
            reports::Document pages = layout.render(m_job.data, document ? *document : reports::Document());
            if (document)
                document->append(pages);
            else
                document = std::move(pages);
        }
        return document;
    } catch (const reports::LayoutError &error) {
        m_session.prompter.ask(plainMessage(error.message()));
        return std::nullopt;
    }
}

void wyb_rapModel::chooseFile()
{
    const QString chosen
        = m_output.chooseFile(m_form.text(nazwa_pliku).trimmed(), ReportFileKind(m_form.value(rodzaj).toInt()));
    // Cancelling the file dialog leaves the name already typed untouched.
    if (chosen.isEmpty())
        return;
    m_form.setValue(nazwa_pliku, QDir::toNativeSeparators(chosen));
    m_form.focus(nazwa_pliku);
}

// The cheap checks come before rendering, which may be slow, and return with the form still open
// so the user can choose again.
void wyb_rapModel::execute()
{
    Prompter &prompter = m_session.prompter;
    const int output = m_form.value(wyjscie).toInt();
    if (output == Printer && !m_output.printerReady()) {
        prompter.ask(Message{wydruk::PrinterNotReady, wydruk::PrinterStateTitle, Buttons::Ok, Icon::Exclamation, 0});
        return;
    }
    if (output == File && m_form.text(nazwa_pliku).trimmed().isEmpty()) {
        prompter.ask(plainMessage(QStringLiteral("Musisz podać nazwę pliku.")));
        m_form.focus(nazwa_pliku);
        return;
    }
    const std::optional<reports::Document> document = render();
    if (!document) {
        // The same layouts and data would fail again: there is nothing to put out.
        m_form.close();
        return;
    }
    switch (output) {
    case Preview:
        // The form closes before the preview opens. The document is local to this method, which
        // works because preview() returns only once its window is closed.
        m_form.close(true);
        m_output.preview(*document);
        break;
    case Printer:
        m_form.close(true);
        m_output.print(*document);
        break;
    // The form is not closed here: writeFile() does that itself, and only after a successful
    // write.
    default:
        writeFile(*document);
        break;
    }
}

void wyb_rapModel::writeFile(const reports::Document &document)
{
    Prompter &prompter = m_session.prompter;
    const QString path = QDir::fromNativeSeparators(m_form.text(nazwa_pliku).trimmed());
    const auto kind = ReportFileKind(m_form.value(rodzaj).toInt());
    bool written = false;
    if (kind == ReportFileKind::Pdf) {
        written = m_output.writePdf(path, document);
    } else {
        // The text is encoded completely before the output is touched, so a character the encoding
        // cannot hold leaves an existing file as it was.
        QByteArray bytes;
        try {
            bytes = document.encodedText(kind == ReportFileKind::TextCp1250 ? reports::TextEncoding::Cp1250
                                                                            : reports::TextEncoding::Utf8);
        } catch (const reports::EncodingError &error) {
            // Nothing is written: the user may choose UTF-8 instead.
            prompter.ask(plainMessage(error.message()));
            m_form.focus(rodzaj);
            return;
        }
        written = m_output.writeFile(path, bytes);
    }
    if (!written) {
        // The full path shows where a relative name led: "raport.txt" with the current folder
        // C:\dane is reported as C:\dane\raport.txt.
        prompter.ask(plainMessage(QStringLiteral("Nie można zapisać pliku ")
                                      + QDir::toNativeSeparators(QFileInfo(path).absoluteFilePath())
                                      + QStringLiteral(".\rSprawdź, czy folder istnieje i czy można w nim zapisywać."),
                                  {}, Icon::Exclamation));
        m_form.focus(nazwa_pliku);
        return;
    }
    m_form.close(true);
}

} // namespace kalvestra::ui
