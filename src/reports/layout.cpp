/*
 * Reads report layouts from a file or a string and renders them into documents. Loading checks
 * size, read errors and encoding, then hands the decoded text to the same parse step that takes a
 * string directly. The parsed model sits in a heap-held implementation object, which the accessors
 * and rendering read without changing.
 */
#include "layout.h"

#include "core/searchpath.h"
#include "layoutmodel.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringDecoder>

namespace kalvestra::reports {
namespace {

constexpr qint64 MaxLayoutBytes = 1024 * 1024;

QString layoutErrorMessage(const QString &file, int line, const QString &reason)
{
    const QString where = QDir::toNativeSeparators(file);
    if (line <= 0)
        return QStringLiteral("Błąd w układzie raportu %1: %2").arg(where, reason);
    return QStringLiteral("Błąd w układzie raportu %1, wiersz %2: %3").arg(where).arg(line).arg(reason);
}

QString encodingErrorMessage(QChar character)
{
    return QStringLiteral("Znak '%1' nie istnieje w stronie kodowej 1250 - wybierz zapis w UTF-8.").arg(character);
}

} // namespace

// The base class is initialised first, so the message is built from file and reason before they
// are moved into the members.
LayoutError::LayoutError(QString file, int line, QString reason)
    : Error(layoutErrorMessage(file, line, reason))
    , m_file(std::move(file))
    , m_line(line)
    , m_reason(std::move(reason))
{ }

EncodingError::EncodingError(QChar character)
    : Error(encodingErrorMessage(character))
    , m_character(character)
{ }

Layout::Layout(std::unique_ptr<Impl> impl)
    : m_impl(std::move(impl))
{ }

// The moves and the destructor are defaulted here, where Impl is complete, because unique_ptr
// needs the whole type to delete it. A moved-from Layout holds no model, so its accessors must not
// be called.
Layout::Layout(Layout &&) noexcept = default;
Layout &Layout::operator=(Layout &&) noexcept = default;
Layout::~Layout() = default;

Layout Layout::parse(const QString &text, const QString &file)
{
    auto impl = std::make_unique<Impl>();
    impl->model = detail::parseLayout(text, file);
    return Layout(std::move(impl));
}

Layout Layout::load(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw LayoutError(path, 0, QStringLiteral("nie można odczytać pliku"));
    // One byte past the limit tells a file that is too large from one that is exactly at it.
    const QByteArray bytes = file.read(MaxLayoutBytes + 1);
    if (bytes.size() > MaxLayoutBytes)
        throw LayoutError(path, 0, QStringLiteral("plik jest większy niż 1 MiB"));
    // A failed read returns fewer bytes or none instead of throwing, so the error state is checked
    // before the content is taken as whole.
    if (file.error() != QFileDevice::NoError)
        throw LayoutError(path, 0, QStringLiteral("nie można odczytać pliku"));
    QStringDecoder decoder(QStringDecoder::Utf8);
    // The conversion to QString is what runs the decoder; hasError() tells nothing about these
    // bytes before it.
    const QString text = decoder(bytes);
    if (decoder.hasError())
        throw LayoutError(path, 0, QStringLiteral("plik nie jest zapisany w UTF-8"));
    return parse(text, path);
}

const QString &Layout::file() const
{
    return m_impl->model.file;
}

int Layout::pageLines() const
{
    return m_impl->model.pageLines;
}

int Layout::lineWidth() const
{
    return m_impl->model.lineWidth;
}

// The title loses only the last suffix: a layout file "invoice.a4.kvr" gives "invoice.a4".
Document Layout::render(const ReportData &data, const Document &before) const
{
    Document document = detail::renderLayout(m_impl->model, data, before);
    // Reports are known by their layouts' names, as the output dialog calls them.
    document.setTitle(QFileInfo(m_impl->model.file).completeBaseName());
    return document;
}

QString layoutFileName(const QString &name)
{
    return name + QStringLiteral(".kvr");
}

QString findLayout(const Context &context, const QString &name)
{
    // An empty name would otherwise search for a file called ".kvr". Trimming serves this test
    // alone; the name is passed on as given.
    if (name.trimmed().isEmpty())
        return {};
    return findOnSearchPath(context, layoutFileName(name));
}

} // namespace kalvestra::reports
