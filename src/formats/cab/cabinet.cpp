#include "formats/cab/cabinet.h"

#include "core/codepage.h"

#include <QSet>
#include <QtEndian>

// GLib's headers use the word "signals", so they come after every Qt header and never into one.
#include <libgcab.h>

namespace kalvestra::cab {

namespace {

// The fixed part of the cabinet header; the cabinet's whole length is its 32-bit field at 8.
constexpr qsizetype kHeaderSize = 36;
constexpr qsizetype kLengthOffset = 8;
// One folder holds at most 65535 data blocks of 32 KiB each.
constexpr qint64 kMaxTotal = qint64(65535) * 32768;
// The range of the DOS date a member's time is stored in.
constexpr int kFirstYear = 1980;
constexpr int kLastYear = 2107;

QString quoted(const QString &name)
{
    return QStringLiteral("„") + name + QStringLiteral("”");
}

[[noreturn]] void cannotWrite(const QString &why)
{
    throw Error(QStringLiteral("Nie można utworzyć archiwum: ") + why, Error::Kind::Io);
}

[[noreturn]] void damaged(const QString &why)
{
    throw Error(QStringLiteral("Archiwum jest uszkodzone: ") + why, Error::Kind::Damaged, why);
}

// A name a reader can create in its target folder and nowhere else: no folder part, no drive,
// no "." or "..", no control character.
bool isBareName(const QString &name)
{
    if (name.isEmpty() || name == u"." || name == u"..")
        return false;
    for (QChar c : name) {
        if (c == u'/' || c == u'\\' || c == u':' || c.unicode() < 0x20)
            return false;
    }
    return true;
}

// Readers of cabinets fold letter case (so does the file system they extract to).
QString nameKey(const QString &name)
{
    return name.toCaseFolded();
}

QString writeReason(const GError *error)
{
    if (error != nullptr && error->domain == G_IO_ERROR && error->code == G_IO_ERROR_NO_SPACE)
        return QStringLiteral("zabrakło pamięci na archiwum.");
    return QStringLiteral("błąd kompresji (%1).")
        .arg(error != nullptr ? QString::fromUtf8(error->message) : QStringLiteral("bez opisu"));
}

// libgcab reports a reading failure by its kind; its texts are English, so each kind gets ours.
// A failed decompression may come back without any error.
QString readReason(const GError *error)
{
    if (error != nullptr && error->domain == GCAB_ERROR) {
        switch (error->code) {
        case GCAB_ERROR_FORMAT:
            return QStringLiteral("nieprawidłowa budowa archiwum.");
        case GCAB_ERROR_NOT_SUPPORTED:
            return QStringLiteral("nieobsługiwana metoda kompresji.");
        case GCAB_ERROR_INVALID_DATA:
            return QStringLiteral("dane archiwum są błędne (niezgodna suma kontrolna).");
        default:
            break;
        }
    }
    if (error != nullptr && error->domain == G_IO_ERROR)
        return QStringLiteral("archiwum kończy się przedwcześnie.");
    return QStringLiteral("nie da się rozpakować danych.");
}

// Names are UTF-8 when the member says so, else in the Windows code page of the offices.
QString nameOf(GCabFile *file)
{
    const char *raw = gcab_file_get_name(file);
    if (raw == nullptr)
        return {};
    if (gcab_file_get_attributes(file) & GCAB_FILE_ATTRIBUTE_NAME_IS_UTF)
        return QString::fromUtf8(raw);
    return decode(QByteArrayView(raw), CodePage::Cp1250);
}

// The member's local time as stored; null when the stored fields are no valid time.
QDateTime modifiedOf(GCabFile *file)
{
    g_autoptr(GDateTime) stored = gcab_file_get_date_time(file);
    if (stored == nullptr)
        return {};
    const QDate date(g_date_time_get_year(stored), g_date_time_get_month(stored), g_date_time_get_day_of_month(stored));
    const QTime time(g_date_time_get_hour(stored), g_date_time_get_minute(stored), g_date_time_get_second(stored));
    return QDateTime(date, time);
}

GCabFile *newFile(const Member &member)
{
    const QDateTime when = (member.modified.isValid() ? member.modified : QDateTime::currentDateTime()).toLocalTime();
    const QDate day = when.date();
    const QTime time = when.time();
    if (day.year() < kFirstYear || day.year() > kLastYear)
        cannotWrite(QStringLiteral("data pliku %1 (%2) jest spoza lat %3–%4.")
                        .arg(quoted(member.name), when.toString(QStringLiteral("dd.MM.yyyy")),
                             QString::number(kFirstYear), QString::number(kLastYear)));
    g_autoptr(GBytes) bytes = g_bytes_new(member.data.constData(), gsize(member.data.size()));
    const QByteArray name = member.name.toUtf8();
    GCabFile *file = gcab_file_new_with_bytes(name.constData(), bytes);
    // The cabinet keeps the fields of the local time; the time zone given here plays no part.
    g_autoptr(GDateTime) stamp
        = g_date_time_new_utc(day.year(), day.month(), day.day(), time.hour(), time.minute(), time.second());
    gcab_file_set_date_time(file, stamp);
    gcab_file_set_attributes(file, GCAB_FILE_ATTRIBUTE_ARCH);
    return file;
}

} // namespace

QByteArray write(const QList<Member> &members)
{
    QSet<QString> names;
    qint64 total = 0;
    for (const Member &member : members) {
        if (!isBareName(member.name))
            cannotWrite(QStringLiteral("niedozwolona nazwa pliku %1.").arg(quoted(member.name)));
        if (names.contains(nameKey(member.name)))
            cannotWrite(QStringLiteral("nazwa pliku %1 powtarza się (wielkość liter nie ma znaczenia).")
                            .arg(quoted(member.name)));
        names.insert(nameKey(member.name));
        total += member.data.size();
    }
    if (total > kMaxTotal)
        cannotWrite(
            QStringLiteral("pliki mają łącznie %1 bajtów, a archiwum mieści najwyżej %2.").arg(total).arg(kMaxTotal));

    g_autoptr(GError) error = nullptr;
    g_autoptr(GCabFolder) folder = gcab_folder_new(GCAB_COMPRESSION_MSZIP);
    for (const Member &member : members) {
        g_autoptr(GCabFile) file = newFile(member);
        if (!gcab_folder_add_file(folder, file, FALSE, nullptr, &error))
            cannotWrite(writeReason(error));
    }
    g_autoptr(GCabCabinet) cabinet = gcab_cabinet_new();
    if (!gcab_cabinet_add_folder(cabinet, folder, &error))
        cannotWrite(writeReason(error));

    g_autoptr(GOutputStream) out = g_memory_output_stream_new_resizable();
    if (!gcab_cabinet_write_simple(cabinet, out, nullptr, nullptr, nullptr, &error)
        || !g_output_stream_close(out, nullptr, &error))
        cannotWrite(writeReason(error));
    auto *memory = reinterpret_cast<GMemoryOutputStream *>(out);
    return QByteArray(static_cast<const char *>(g_memory_output_stream_get_data(memory)),
                      qsizetype(g_memory_output_stream_get_data_size(memory)));
}

bool isCabinet(const QByteArray &file)
{
    return file.startsWith("MSCF");
}

QList<Member> read(const QByteArray &file, qint64 limit)
{
    if (!isCabinet(file))
        throw Error(QStringLiteral("Plik nie jest archiwum w formacie Microsoft Cabinet."), Error::Kind::NotCabinet);
    if (file.size() < kHeaderSize)
        damaged(QStringLiteral("nagłówek archiwum jest niepełny."));
    const qint64 declared = qFromLittleEndian<quint32>(file.constData() + kLengthOffset);
    if (declared > file.size())
        damaged(
            QStringLiteral("plik ma %1 bajtów, a według nagłówka archiwum ma ich %2.").arg(file.size()).arg(declared));

    // The stream reads `file` in place; both live until the members are copied out.
    g_autoptr(GBytes) bytes = g_bytes_new_static(file.constData(), gsize(file.size()));
    g_autoptr(GInputStream) stream = g_memory_input_stream_new_from_bytes(bytes);
    g_autoptr(GCabCabinet) cabinet = gcab_cabinet_new();
    g_autoptr(GError) error = nullptr;
    if (!gcab_cabinet_load(cabinet, stream, nullptr, &error))
        damaged(readReason(error));

    // Names and sizes are checked before anything is unpacked.
    QList<GCabFile *> files;
    QList<Member> members;
    QSet<QString> names;
    qint64 total = 0;
    GPtrArray *folders = gcab_cabinet_get_folders(cabinet);
    for (guint i = 0; i < folders->len; ++i) {
        auto *folder = static_cast<GCabFolder *>(g_ptr_array_index(folders, i));
        g_autoptr(GSList) list = gcab_folder_get_files(folder);
        for (GSList *item = list; item != nullptr; item = item->next) {
            auto *cabFile = static_cast<GCabFile *>(item->data);
            const QString name = nameOf(cabFile);
            if (!isBareName(name))
                damaged(QStringLiteral("niedozwolona nazwa pliku %1.").arg(quoted(name)));
            if (names.contains(nameKey(name)))
                damaged(QStringLiteral("nazwa pliku %1 powtarza się.").arg(quoted(name)));
            names.insert(nameKey(name));
            total += gcab_file_get_size(cabFile);
            if (total > limit)
                damaged(QStringLiteral("pliki w archiwum mają łącznie ponad %1 bajtów.").arg(limit));
            files.append(cabFile);
            members.append({name, {}, modifiedOf(cabFile)});
        }
    }

    // Without a target folder libgcab unpacks every member into memory.
    if (!gcab_cabinet_extract(cabinet, nullptr, nullptr, nullptr, nullptr, nullptr, &error))
        damaged(readReason(error));
    for (qsizetype i = 0; i < files.size(); ++i) {
        GBytes *data = gcab_file_get_bytes(files[i]);
        gsize size = 0;
        const void *content = data != nullptr ? g_bytes_get_data(data, &size) : nullptr;
        if (data == nullptr || size != gcab_file_get_size(files[i]))
            damaged(QStringLiteral("plik %1 nie został rozpakowany w całości.").arg(quoted(members[i].name)));
        members[i].data = QByteArray(static_cast<const char *>(content), qsizetype(size));
    }
    return members;
}

} // namespace kalvestra::cab
