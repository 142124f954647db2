#include "core/codepage.h"
#include "core/sharedfiles.h"
#include "formats/mem/memfile.h"
#include "formats/package/package.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QVariant>
#include <QtEndian>
#include <algorithm>
#include <cmath>
#include <optional>

namespace kalvestra::package {

namespace {

// The largest real package is a busy port's year from one agent: a generous 30 000 reports, each
// its record of `statki` (286 bytes), ten cargo rows of `przewozy` (52 bytes each), five of
// `pasazero` (36) and five of `balasty` (27) and its row of `wyk_exp` (95): 1 216 bytes a report,
// 36.5 MB of tables, 48.6 MB in Base64; the tables of agents, senders and ports add little.
// Members of more than 64 MiB unpacked in all are no package, nor is a file larger than that by
// more than the cabinet's own tables could be (8 bytes a 32 KiB block, and the names).
constexpr qint64 kMaxUnpacked = qint64(64) << 20;
constexpr qint64 kMaxFile = kMaxUnpacked + kMaxUnpacked / 64;
// The seven table copies, wyk_exp, wyk_plik and agent.mem, with room for tables to come.
constexpr int kMaxMembers = 32;
// `zm__wys4` is compared with the count of members; past this it is no count at all.
constexpr qint64 kMaxCount = qint64(1) << 31;
constexpr qsizetype kSignatureSize = 4;

// The table layout (dBase III, and the extended xBase tables 0x30 and 0x31 whose field list ends
// the same way) as far as the file list needs it.
constexpr qsizetype kHeaderSize = 32;
constexpr qsizetype kDescriptorSize = 32;
constexpr qsizetype kFieldNameSize = 11;
constexpr qsizetype kFieldTypeOffset = 11;
constexpr qsizetype kFieldLengthOffset = 16;
constexpr char kHeaderEnd = 0x0D;
constexpr char kDeletedMark = '*';

const QString FileList = QStringLiteral("wyk_plik.txt");
const QString AgentMem = QStringLiteral("agent.mem");
const QString TextExtension = QStringLiteral(".txt");
const QString TableExtension = QStringLiteral(".dbf");
const QString TryAgain = QStringLiteral("Proszę spróbować ponownie, albo wybrać inny plik.");

// A package that turned out unreadable on the way; `reason` completes the sentence that names it.
struct Damage
{
    QString reason;
};

QString quoted(const QString &name)
{
    return QStringLiteral("„") + name + QStringLiteral("”");
}

bool isText(const QString &name)
{
    return name.endsWith(TextExtension, Qt::CaseInsensitive);
}

// A member as the listing needs it, taken in as it is unpacked: a ".txt" member decoded from
// Base64 at once (its text is not kept), agent.mem as it is, any other member not at all.
struct Taken
{
    qsizetype index = 0; // in archive order
    QString name;
    QDateTime modified;
    qint64 size = 0; // unpacked, as the file list gives it
    std::optional<QByteArray> data; // none: a ".txt" member not in Base64
};

const Taken *takenNamed(const QList<Taken> &members, const QString &name)
{
    for (const Taken &member : members) {
        if (member.name.compare(name, Qt::CaseInsensitive) == 0)
            return &member;
    }
    return nullptr;
}

QList<Taken> take(const QByteArray &cabinet)
{
    QList<Taken> taken;
    cab::read(cabinet, {kMaxUnpacked, kMaxMembers}, [&taken](const cab::Unpacked &member) {
        Taken one{member.index, member.name, member.modified, member.data.size(), {}};
        const QByteArray unpacked = QByteArray::fromRawData(member.data.data(), member.data.size());
        if (isText(member.name)) {
            auto result = QByteArray::fromBase64Encoding(unpacked, QByteArray::AbortOnBase64DecodingErrors);
            if (result)
                one.data = std::move(*result);
        } else if (member.name.compare(AgentMem, Qt::CaseInsensitive) == 0) {
            one.data = QByteArray(member.data.data(), member.data.size());
        } else {
            return;
        }
        taken.append(std::move(one));
    });
    std::sort(taken.begin(), taken.end(), [](const Taken &a, const Taken &b) { return a.index < b.index; });
    return taken;
}

const QByteArray &decoded(const Taken &member)
{
    if (!member.data)
        throw Damage{QStringLiteral("plik %1 nie jest zapisany w kodzie Base64.").arg(quoted(member.name))};
    return *member.data;
}

// "STATKI.TXT" -> "statki.dbf"
QString tableName(const QString &member)
{
    // Cuts four characters unseen, so the name must already be known to end in ".txt", in whatever
    // case.
    return member.left(member.size() - TextExtension.size()).toLower() + TableExtension;
}

// A row of the file list: the name trimmed, the size when the field holds a number.
struct ListedSize
{
    QString name;
    // Left empty when the field is blank or no number; such a row never matches a member.
    std::optional<double> size;
};

// The live rows of the file list table. Only the two fields the sizes are checked by are read.
QList<ListedSize> listedSizes(const QByteArray &table)
{
    const auto damaged = [](const QString &why) { return Damage{QStringLiteral("wykaz plików wyk_plik ") + why}; };
    // 33 bytes are the header and the closing 0x0D of an empty field list. This also covers the
    // reads at fixed offsets that follow.
    if (table.size() < kHeaderSize + 1)
        throw damaged(QStringLiteral("jest krótszy niż nagłówek tabeli."));
    const char *data = table.constData();
    // Widened to 64 bits, so that the product of record count and record length below cannot
    // overflow.
    const qint64 records = qFromLittleEndian<quint32>(data + 4);
    const qint64 headerLength = qFromLittleEndian<quint16>(data + 8);
    const qint64 recordLength = qFromLittleEndian<quint16>(data + 10);
    const auto version = static_cast<unsigned char>(data[0]);
    // Once this passes, the header and the stated number of records lie inside the table, which
    // the row pointers below rely on. Bytes after the last record, such as an end-of-file mark,
    // are allowed.
    if ((version != 0x03 && version != 0x30 && version != 0x31) || headerLength < kHeaderSize + 1
        || headerLength > table.size() || recordLength < 1 || records * recordLength > table.size() - headerLength)
        throw damaged(QStringLiteral("nie jest tabelą dBase albo jest niepełny."));

    int nameOffset = -1, nameLength = 0, sizeOffset = -1, sizeLength = 0;
    qint64 offset = 1; // after the deletion mark
    qsizetype at = kHeaderSize;
    // Adds up field lengths to find where each field starts in a record. With Nazwa 20, Rozmiar 15
    // and Datap 8 the fields start at 1, 21 and 36, and the sum ends at 44, the record length. The
    // walk stops at the 0x0D or when no whole descriptor is left in the header.
    for (; at + kDescriptorSize <= headerLength && data[at] != kHeaderEnd; at += kDescriptorSize) {
        const char *descriptor = data + at;
        const QString field = QString::fromLatin1(descriptor, qstrnlen(descriptor, kFieldNameSize));
        const int length = static_cast<unsigned char>(descriptor[kFieldLengthOffset]);
        if (field.compare(u"Nazwa", Qt::CaseInsensitive) == 0 && descriptor[kFieldTypeOffset] == 'C') {
            nameOffset = int(offset);
            nameLength = length;
        } else if (field.compare(u"Rozmiar", Qt::CaseInsensitive) == 0
                   && (descriptor[kFieldTypeOffset] == 'N' || descriptor[kFieldTypeOffset] == 'F')) {
            sizeOffset = int(offset);
            sizeLength = length;
        }
        offset += length;
    }
    // The bound is tested first, so data[at] is read only inside the header. Requiring the sum to
    // equal the record length keeps the two field offsets within a record.
    if (at >= headerLength || data[at] != kHeaderEnd || offset != recordLength)
        throw damaged(QStringLiteral("ma nieprawidłowy opis pól."));
    if (nameOffset < 0 || sizeOffset < 0)
        throw damaged(QStringLiteral("nie ma pól Nazwa i Rozmiar."));

    QList<ListedSize> rows;
    for (qint64 record = 0; record < records; ++record) {
        const char *row = data + headerLength + record * recordLength;
        // A row marked as deleted counts as absent, so a later row of the same name can decide
        // instead.
        if (row[0] == kDeletedMark)
            continue;
        ListedSize listed{decode(QByteArrayView(row + nameOffset, nameLength), CodePage::Cp1250).trimmed(), {}};
        bool isNumber = false;
        // The number is right-aligned in its field, hence the trimming; a field of blanks fails to
        // convert and leaves the size empty.
        const double size = QString::fromLatin1(row + sizeOffset, sizeLength).trimmed().toDouble(&isNumber);
        if (isNumber)
            listed.size = size;
        rows.append(listed);
    }
    return rows;
}

// Whether the file list gives the member's own size: the first row of its name decides.
bool listedInItsSize(const QList<ListedSize> &rows, const Taken &member)
{
    for (const ListedSize &row : rows) {
        if (row.name.compare(member.name, Qt::CaseInsensitive) == 0)
            return row.size && *row.size == double(member.size);
    }
    return false;
}

// Returns a reference into the given list, so the caller must copy the value before the list goes.
// The type must match exactly, with no conversion, and the first variable of that name decides.
const QVariant &variable(const QList<mem::Variable> &variables, const QString &name, QMetaType::Type type)
{
    for (const mem::Variable &v : variables) {
        if (v.name.compare(name, Qt::CaseInsensitive) != 0)
            continue;
        if (v.value.typeId() != type)
            throw Damage{QStringLiteral("zmienna %1 w pliku %2 jest innego typu.").arg(name, AgentMem)};
        return v.value;
    }
    throw Damage{QStringLiteral("w pliku %1 brak zmiennej %2.").arg(AgentMem, name)};
}

Variables variablesOf(const Taken &member)
{
    QList<mem::Variable> saved;
    try {
        saved = mem::read(*member.data);
    } catch (const mem::Error &e) {
        throw Damage{QStringLiteral("plik %1: %2").arg(AgentMem, e.reason())};
    }
    Variables variables;
    variables.zm__wys1 = variable(saved, QStringLiteral("zm__wys1"), QMetaType::QString).toString();
    variables.zm__wys2 = variable(saved, QStringLiteral("zm__wys2"), QMetaType::QString).toString();
    variables.zm__wys3 = variable(saved, QStringLiteral("zm__wys3"), QMetaType::QDate).toDate();
    const double files = variable(saved, QStringLiteral("zm__wys4"), QMetaType::Double).toDouble();
    if (!(std::abs(files) < double(kMaxCount)) || files != std::floor(files))
        throw Damage{QStringLiteral("zmienna zm__wys4 w pliku %1 nie jest liczbą plików.").arg(AgentMem)};
    variables.zm__wys4 = qint64(files);
    variables.zm__wys5 = variable(saved, QStringLiteral("zm__wys5"), QMetaType::QString).toString();
    variables.zm__wys6 = variable(saved, QStringLiteral("zm__wys6"), QMetaType::QString).toString();
    return variables;
}

// The date as the listing's messages show it; an empty date keeps its dots.
QString shown(const QDate &date)
{
    return date.isValid() ? date.toString(QStringLiteral("dd.MM.yyyy")) : QStringLiteral("  .  .    ");
}

} // namespace

Reading read(const QString &path, const QString &port)
{
    const QString name = QDir::toNativeSeparators(path);
    // A link planted in the package folder would have the listing read whatever it leads to.
    try {
        sharedfiles::refuseLink(path, sharedfiles::Kind::File);
    } catch (const sharedfiles::SharedFileError &e) {
        throw Error(e.message());
    }
    const QFileInfo info(path);
    if (!info.isFile())
        throw Error(QStringLiteral("Niewłaściwa nazwa pliku\\Archiwum z danymi"));
    const Error unreadable(QStringLiteral("Wystąpił nieoczekiwany problem z plikiem ") + name + u'\r' + TryAgain);
    QFile file;
    if (!sharedfiles::openForReading(file, path))
        throw unreadable;

    Reading reading;
    const auto refuse = [&reading](Reading::Status status, const QString &message) {
        reading.status = status;
        reading.message = message;
        reading.decoded.clear();
        return reading;
    };
    const QString noCabinet
        = QStringLiteral("Podany plik ") + name + QStringLiteral(" nie zawiera archiwum.") + u'\r' + TryAgain;
    const auto damaged = [&](const QString &reason) {
        return refuse(Reading::Status::Damaged,
                      QStringLiteral("Podany plik ") + name + QStringLiteral(" jest uszkodzony: ") + reason + u'\r'
                          + TryAgain);
    };

    // Anything but a cabinet is told at once, without reading it all.
    if (!cab::isCabinet(file.peek(kSignatureSize)))
        return refuse(Reading::Status::NotCabinet, noCabinet);
    if (file.size() > kMaxFile)
        return damaged(QStringLiteral("ma %1 bajtów, a pakiet może mieć najwyżej %2.").arg(file.size()).arg(kMaxFile));
    const QByteArray bytes = file.readAll();
    if (bytes.size() != file.size())
        throw unreadable;

    try {
        QList<Taken> members;
        try {
            members = take(bytes);
        } catch (const cab::Error &e) {
            // Its signature was seen above: what fails now is a damaged cabinet.
            return damaged(e.reason());
        }
        // A package without the file list is as good as no archive: nothing of it can be checked.
        const Taken *fileList = takenNamed(members, FileList);
        if (fileList == nullptr)
            return refuse(Reading::Status::NotCabinet, noCabinet);
        const QByteArray &fileListTable = decoded(*fileList);

        const Taken *variablesFile = takenNamed(members, AgentMem);
        if (variablesFile == nullptr)
            return refuse(Reading::Status::NotPackage,
                          QStringLiteral("Podany plik ") + name
                              + QStringLiteral(" nie jest właściwym plikiem archiwum.") + u'\r' + TryAgain);
        reading.variables = variablesOf(*variablesFile);
        const Variables &variables = reading.variables;

        if (variables.zm__wys1.trimmed().toUpper() != port.trimmed().toUpper())
            return refuse(Reading::Status::OtherPort,
                          QStringLiteral("Podane archiwum z danymi nie dotyczy portu ") + port.trimmed());
        if (variables.zm__wys5 == NoData)
            return refuse(Reading::Status::NoData,
                          QStringLiteral("W pliku ") + info.fileName().trimmed()
                              + QStringLiteral("  brak danych dla portu ") + variables.zm__wys1.trimmed()
                              + QStringLiteral(" do dnia ") + shown(variables.zm__wys3));

        // The file list itself is no longer among the files by now: it was decoded first.
        QList<const Taken *> texts;
        for (const Taken &member : std::as_const(members)) {
            if (isText(member.name) && &member != fileList)
                texts.append(&member);
        }
        if (texts.size() != variables.zm__wys4)
            return refuse(Reading::Status::WrongFileCount,
                          QStringLiteral("Wybrane archiwum ma niewłaściwą liczbę plików"));

        // A member without a row of its own size stays undecoded, without a word.
        const QList<ListedSize> rows = listedSizes(fileListTable);
        reading.decoded.append({tableName(fileList->name), fileListTable, fileList->modified});
        for (const Taken *member : std::as_const(texts)) {
            if (listedInItsSize(rows, *member))
                reading.decoded.append({tableName(member->name), decoded(*member), member->modified});
        }
    } catch (const Damage &damage) {
        return damaged(damage.reason);
    }
    return reading;
}

} // namespace kalvestra::package
