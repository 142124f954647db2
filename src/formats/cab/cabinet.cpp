#include "formats/cab/cabinet.h"

#include "core/codepage.h"

#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QSet>
#include <QtEndian>
#include <algorithm>
#include <exception>
#include <utility>

// GLib's headers use the word "signals", so they come after every Qt header and never into one.
#include <libgcab.h>

namespace kalvestra::cab {

namespace {

// The fixed part of the cabinet header and its fields: the cabinet's whole length, where the
// file entries start, how many folders and files there are, and which optional parts follow.
constexpr qsizetype kHeaderSize = 36;
constexpr qsizetype kLengthOffset = 8;
constexpr qsizetype kFilesOffset = 16;
constexpr qsizetype kFolderCountOffset = 26;
constexpr qsizetype kFileCountOffset = 28;
constexpr qsizetype kFlagsOffset = 30;
constexpr quint16 kHasPrevious = 0x1;
constexpr quint16 kHasNext = 0x2;
constexpr quint16 kHasReserve = 0x4;
constexpr qsizetype kReserveSize = 4; // the lengths of the reserved parts of header, folder and data block
constexpr qsizetype kFolderEntrySize = 8;
constexpr qsizetype kFileEntrySize = 16;
constexpr qsizetype kDataHeaderSize = 8;
// A data block unpacks to at most 32 KiB; its MSZIP data may exceed that by deflate's worst case.
constexpr int kBlockSize = 32768;
constexpr int kMaxPackedBlock = kBlockSize + 6144;
constexpr quint16 kCompressionMask = 0x000F;
constexpr quint16 kStored = 0;
constexpr quint16 kMszip = 1;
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
    const QByteArray name = member.name.toUtf8();
    GCabFile *file = nullptr;
    if (member.file.isEmpty()) {
        g_autoptr(GBytes) bytes = g_bytes_new(member.data.constData(), gsize(member.data.size()));
        file = gcab_file_new_with_bytes(name.constData(), bytes);
    } else {
        g_autoptr(GFile) source = g_file_new_for_path(QFile::encodeName(member.file).constData());
        file = gcab_file_new_with_file(name.constData(), source);
    }
    // The cabinet keeps the fields of the local time; the time zone given here plays no part.
    g_autoptr(GDateTime) stamp
        = g_date_time_new_utc(day.year(), day.month(), day.day(), time.hour(), time.minute(), time.second());
    gcab_file_set_date_time(file, stamp);
    gcab_file_set_attributes(file, GCAB_FILE_ATTRIBUTE_ARCH);
    return file;
}

// The cabinet's own tables, read before libgcab sees the file, so that what it declares is checked
// against the limits before anything is unpacked.
class Bytes
{
public:
    explicit Bytes(const QByteArray &file)
        : m_file(file)
    { }

    quint8 u8(qint64 at) const { return quint8(*need(at, 1)); }
    quint16 u16(qint64 at) const { return qFromLittleEndian<quint16>(need(at, 2)); }
    quint32 u32(qint64 at) const { return qFromLittleEndian<quint32>(need(at, 4)); }
    // Where the NUL-terminated text at `at` ends, after its NUL.
    qint64 afterText(qint64 at) const
    {
        const qsizetype nul = m_file.indexOf('\0', qsizetype(at));
        if (at >= m_file.size() || nul < 0)
            damaged(QStringLiteral("nieprawidłowa budowa archiwum."));
        return nul + 1;
    }
    // The `length` bytes at `at`; a cabinet that ends before them is cut short.
    const char *data(qint64 at, qint64 length) const
    {
        if (at > m_file.size() || length > m_file.size() - at)
            damaged(QStringLiteral("archiwum kończy się przedwcześnie."));
        return m_file.constData() + at;
    }

private:
    const char *need(qint64 at, qint64 length) const
    {
        if (at > m_file.size() || length > m_file.size() - at)
            damaged(QStringLiteral("nieprawidłowa budowa archiwum."));
        return m_file.constData() + at;
    }

    const QByteArray &m_file;
};

struct FolderEntry
{
    quint32 dataOffset = 0;
    quint16 blocks = 0;
    quint16 compression = 0;
};

struct FileEntry
{
    quint32 size = 0;
    quint32 offset = 0; // in the unpacked data of its folder
    quint16 folder = 0;
};

// The checksum of a data block at `at` as the format computes it: its reserved bytes and data in
// little-endian words (a short tail taken byte by byte), then the word of its two sizes.
quint32 blockChecksum(const QByteArray &file, qint64 at, quint8 reserve, quint16 packed)
{
    const auto *data = reinterpret_cast<const uchar *>(file.constData() + at + kDataHeaderSize);
    const qint64 length = qint64(reserve) + packed;
    quint32 sum = 0;
    qint64 i = 0;
    for (; i + 4 <= length; i += 4)
        sum ^= qFromLittleEndian<quint32>(data + i);
    quint32 tail = 0;
    for (; i < length; ++i)
        tail = tail << 8 | data[i];
    return sum ^ tail ^ qFromLittleEndian<quint32>(file.constData() + at + 4);
}

// The data blocks of a folder as far as its files reach: each within the file and of a size the
// format allows, so that unpacking them does no more than the files need. The blocks whose
// checksum is 0, which the format reads as "none computed", are added to `unsummed`.
void checkBlocks(const Bytes &bytes, const FolderEntry &folder, quint8 reserve, qint64 extent, QList<qint64> &unsummed)
{
    // Packages are MSZIP: the library's other decoders are given nothing from outside.
    const quint16 compression = folder.compression & kCompressionMask;
    if (compression != kStored && compression != kMszip)
        damaged(QStringLiteral("nieobsługiwana metoda kompresji."));
    qint64 at = folder.dataOffset;
    qint64 unpacked = 0;
    for (int block = 0; unpacked < extent; ++block) {
        if (block >= folder.blocks)
            damaged(QStringLiteral("archiwum kończy się przedwcześnie."));
        const quint16 packed = bytes.u16(at + 4);
        const quint16 size = bytes.u16(at + 6);
        if (size > kBlockSize || packed > kMaxPackedBlock || (compression == kStored && packed != size))
            damaged(QStringLiteral("nieprawidłowa budowa archiwum."));
        if (bytes.u32(at) == 0)
            unsummed << at;
        at += kDataHeaderSize + reserve;
        bytes.data(at, packed);
        at += packed;
        unpacked += size;
    }
}

// Checks what the cabinet declares against the limits, and the data its members are unpacked
// from, before the library reads any of it. Returns the blocks without a checksum, with the
// size of the reserved part of each.
std::pair<QList<qint64>, quint8> checkDeclared(const QByteArray &file, const Limits &limits)
{
    const Bytes bytes(file);
    const int fileCount = bytes.u16(kFileCountOffset);
    if (fileCount > limits.members)
        damaged(QStringLiteral("liczba plików w archiwum (%1) przekracza %2.").arg(fileCount).arg(limits.members));
    const quint16 flags = bytes.u16(kFlagsOffset);
    qint64 at = kHeaderSize;
    quint8 folderReserve = 0;
    quint8 dataReserve = 0;
    if (flags & kHasReserve) {
        const quint16 headerReserve = bytes.u16(at);
        folderReserve = bytes.u8(at + 2);
        dataReserve = bytes.u8(at + 3);
        at += kReserveSize + headerReserve;
    }
    for (const quint16 flag : {kHasPrevious, kHasNext}) {
        if (flags & flag)
            at = bytes.afterText(bytes.afterText(at)); // the cabinet's name, then its disk's
    }

    QList<qint64> unsummed;
    QList<FolderEntry> folders(bytes.u16(kFolderCountOffset));
    for (FolderEntry &folder : folders) {
        folder = {bytes.u32(at), bytes.u16(at + 4), bytes.u16(at + 6)};
        at += kFolderEntrySize + folderReserve;
    }
    QList<FileEntry> files(fileCount);
    qint64 total = 0;
    at = bytes.u32(kFilesOffset);
    for (FileEntry &entry : files) {
        entry = {bytes.u32(at), bytes.u32(at + 4), bytes.u16(at + 8)};
        // A file continued from or into another cabinet has no folder here: a package is whole.
        if (entry.folder >= folders.size())
            damaged(QStringLiteral("nieprawidłowa budowa archiwum."));
        at = bytes.afterText(at + kFileEntrySize);
        total += entry.size;
        if (total > limits.total)
            damaged(QStringLiteral("pliki w archiwum mają łącznie ponad %1 bajtów.").arg(limits.total));
    }
    // Each folder's files follow one another in its data, so that it unpacks to their sum and no
    // byte twice: libgcab goes back to the folder's start for a file that starts before the data
    // block it has reached, and each time loses its decompressor (about 40 KB).
    std::stable_sort(files.begin(), files.end(),
                     [](const FileEntry &a, const FileEntry &b) { return a.offset < b.offset; });
    for (qsizetype i = 0; i < folders.size(); ++i) {
        qint64 extent = 0;
        for (const FileEntry &entry : std::as_const(files)) {
            if (entry.folder != i)
                continue;
            if (entry.offset != extent)
                damaged(QStringLiteral("dane plików w archiwum nie następują kolejno po sobie."));
            extent += entry.size;
        }
        checkBlocks(bytes, folders[i], dataReserve, extent, unsummed);
    }
    return {unsummed, dataReserve};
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
        if (member.file.isEmpty()) {
            total += member.data.size();
        } else if (const QFileInfo source(member.file); source.isFile()) {
            total += source.size();
        } else {
            cannotWrite(QStringLiteral("brak pliku %1.").arg(quoted(member.name)));
        }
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

void read(const QByteArray &file, const Limits &limits, const std::function<void(const Unpacked &)> &each)
{
    if (!isCabinet(file))
        throw Error(QStringLiteral("Plik nie jest archiwum w formacie Microsoft Cabinet."), Error::Kind::NotCabinet);
    if (file.size() < kHeaderSize)
        damaged(QStringLiteral("nagłówek archiwum jest niepełny."));
    const qint64 declared = qFromLittleEndian<quint32>(file.constData() + kLengthOffset);
    if (declared > file.size())
        damaged(
            QStringLiteral("plik ma %1 bajtów, a według nagłówka archiwum ma ich %2.").arg(file.size()).arg(declared));
    const auto [unsummed, reserve] = checkDeclared(file, limits);
    // libgcab checks every block's checksum, a 0 too: those blocks get the checksum their data
    // have, in a copy, so that a wrong checksum is still refused.
    QByteArray summed;
    if (!unsummed.isEmpty()) {
        summed = file;
        for (const qint64 at : unsummed)
            qToLittleEndian<quint32>(
                blockChecksum(summed, at, reserve, qFromLittleEndian<quint16>(summed.constData() + at + 4)),
                summed.data() + at);
    }
    const QByteArray &source = unsummed.isEmpty() ? file : summed;

    // The stream reads the bytes in place; both live until the members are handed on.
    g_autoptr(GBytes) bytes = g_bytes_new_static(source.constData(), gsize(source.size()));
    g_autoptr(GInputStream) stream = g_memory_input_stream_new_from_bytes(bytes);
    g_autoptr(GCabCabinet) cabinet = gcab_cabinet_new();
    g_autoptr(GError) error = nullptr;
    if (!gcab_cabinet_load(cabinet, stream, nullptr, &error))
        damaged(readReason(error));

    // Names are checked before anything is unpacked.
    struct Entry
    {
        qsizetype index;
        QString name;
        QDateTime modified;
        bool handed = false;
    };
    QHash<GCabFile *, Entry> entries;
    QList<GCabFile *> order;
    QSet<QString> names;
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
            entries.insert(cabFile, {order.size(), name, modifiedOf(cabFile)});
            order.append(cabFile);
        }
    }

    // libgcab unpacks every member into memory and asks about each before unpacking it: the
    // member before it is handed on then and let go.
    struct Extraction
    {
        QHash<GCabFile *, Entry> &entries;
        const std::function<void(const Unpacked &)> &each;
        GCabFile *unpacked = nullptr;
        std::exception_ptr failure = nullptr;

        void hand(GCabFile *file, QByteArrayView data)
        {
            Entry &entry = entries[file];
            each({entry.index, entry.name, entry.modified, data});
            entry.handed = true;
        }
        void handOnUnpacked()
        {
            GCabFile *file = std::exchange(unpacked, nullptr);
            GBytes *data = gcab_file_get_bytes(file);
            gsize size = 0;
            const void *content = data != nullptr ? g_bytes_get_data(data, &size) : nullptr;
            if (data == nullptr || size != gcab_file_get_size(file))
                damaged(QStringLiteral("plik %1 nie został rozpakowany w całości.").arg(quoted(entries[file].name)));
            hand(file, QByteArrayView(static_cast<const char *>(content), qsizetype(size)));
            g_autoptr(GBytes) none = g_bytes_new(nullptr, 0);
            gcab_file_set_bytes(file, none);
        }
        // Nothing may be thrown through the library: a failure skips every member after it.
        bool next(GCabFile *file)
        {
            if (failure)
                return false;
            try {
                if (unpacked != nullptr)
                    handOnUnpacked();
                // An empty member shares its offset with the next one, which the library may
                // unpack first and then go back for it: it is handed on without the library.
                if (gcab_file_get_size(file) == 0) {
                    hand(file, {});
                    return false;
                }
            } catch (...) {
                failure = std::current_exception();
                return false;
            }
            unpacked = file;
            return true;
        }
    } extraction{entries, each};
    const GCabFileCallback next = [](GCabFile *file, gpointer self) -> gboolean {
        return static_cast<Extraction *>(self)->next(file) ? TRUE : FALSE;
    };
    const bool extracted = gcab_cabinet_extract(cabinet, nullptr, next, nullptr, &extraction, nullptr, &error);
    if (extraction.failure)
        std::rethrow_exception(extraction.failure);
    if (!extracted)
        damaged(readReason(error));
    if (extraction.unpacked != nullptr)
        extraction.handOnUnpacked();
    for (GCabFile *cabFile : std::as_const(order)) {
        if (!entries[cabFile].handed)
            damaged(QStringLiteral("plik %1 nie został rozpakowany w całości.").arg(quoted(entries[cabFile].name)));
    }
}

QList<Member> read(const QByteArray &file, const Limits &limits)
{
    QList<Member> members;
    read(file, limits, [&members](const Unpacked &member) {
        if (member.index >= members.size())
            members.resize(member.index + 1);
        members[member.index] = {member.name, member.data.toByteArray(), member.modified};
    });
    return members;
}

} // namespace kalvestra::cab
