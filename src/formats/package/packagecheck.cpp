/*
 * Gathers findings on one package into a list of lines instead of stopping at the first.
 * Checker::run() unpacks the cabinet in memory, decodes each table member from Base64, lays a
 * Table over the bytes and compares its field list with the expected one. The checks that set one
 * member against another wait until the loop over the members is done, so the order in the archive
 * does not matter. A table whose records cannot be located comes back as nullopt, and the checks
 * that need it are then left out. Findings share one list and appear in the order the checks ran.
 */
#include "formats/package/packagecheck.h"

#include "core/codepage.h"
#include "formats/cab/cabinet.h"
#include "formats/dbf/languagedriver.h"
#include "formats/mem/memfile.h"
#include "formats/package/package.h"

#include <QFile>
#include <QVariant>
#include <QtEndian>
#include <algorithm>
#include <optional>

namespace kalvestra::package {

namespace {

constexpr qsizetype kHeaderSize = 32;
constexpr qsizetype kDescriptorSize = 32;
constexpr qsizetype kFieldNameSize = 11;
constexpr char kHeaderEnd = 0x0D;
constexpr char kFileEnd = 0x1A;
constexpr unsigned char kVersion = 0x03;
constexpr char kDeletedMark = '*';
// The cabinet header holds its 16-bit folder count at this offset.
constexpr qsizetype kCabinetFoldersOffset = 26;
constexpr qsizetype kAgentIdWidth = 14;
constexpr qsizetype kVariables = 6;

const QString StatkiMember = QStringLiteral("STATKI.TXT");
const QString WykExpMember = QStringLiteral("wyk_exp.txt");
const QString WykPlikMember = QStringLiteral("wyk_plik.txt");
const QString AgentMemMember = QStringLiteral("agent.mem");

QString hex(int byte)
{
    // Padding and capitals apply to the digits alone, as the calls bind before the plus: 3 gives
    // "0x03" and 200 gives "0xC8", with the x kept small.
    return QStringLiteral("0x") + QString::number(byte, 16).rightJustified(2, u'0').toUpper();
}

// A table as its bytes hold it: only what the header says, read without a file.
struct Table
{
    QByteArray bytes;
    QList<dbf::Field> fields;
    // Runs parallel to `fields`: offsets[i] is where field i starts within a record, counted from
    // the deletion mark at 0.
    QList<int> offsets;
    // The two lengths and the record count are what the header claims. record() relies on them, so
    // records may be read only from a Table that table() has returned.
    int headerLength = 0;
    int recordLength = 0;
    qint64 records = 0;

    int field(QStringView name) const
    {
        // The first field of the name wins, whatever its case. The -1 for an absent field must not
        // reach raw() or text(), which index the lists directly.
        for (int i = 0; i < fields.size(); ++i) {
            if (fields[i].name.compare(name, Qt::CaseInsensitive) == 0)
                return i;
        }
        return -1;
    }
    // Records count from 0 here, while the findings print r + 1. Deleted records keep their place
    // in the numbering.
    const char *record(qint64 r) const { return bytes.constData() + headerLength + r * recordLength; }
    bool isDeleted(qint64 r) const { return record(r)[0] == kDeletedMark; }
    // A view into `bytes`, not a copy: it holds only as long as the Table does and its bytes stay
    // unchanged.
    QByteArrayView raw(qint64 r, int f) const { return {record(r) + offsets[f], fields[f].length}; }
    // A value as text without the blanks around it: numbers are right-aligned, texts padded.
    QString text(qint64 r, int f) const { return decode(raw(r, f), CodePage::Cp1250).trimmed(); }
};

// Reads the field descriptors into `t`; the place of the byte that ends them, -1 when none does.
qsizetype readFields(Table &t)
{
    const char *data = t.bytes.constData();
    qsizetype at = kHeaderSize;
    int offset = 1; // after the deletion mark
    // The size test comes first, so a descriptor is read only when all its 32 bytes are there.
    // With two fields `at` goes 32, 64, 96, and the end mark is expected at 96.
    for (; at + kDescriptorSize <= t.bytes.size() && data[at] != kHeaderEnd; at += kDescriptorSize) {
        const char *d = data + at;
        // A name may fill all 11 bytes without a terminating zero, hence qstrnlen. The casts to
        // unsigned char keep widths above 127 from turning negative.
        t.fields.append({QString::fromLatin1(d, qstrnlen(d, kFieldNameSize)), dbf::FieldType(d[11]),
                         static_cast<unsigned char>(d[16]), static_cast<unsigned char>(d[17])});
        t.offsets.append(offset);
        // Fields of widths 8 and 10 get offsets 1 and 9, which leaves 19 as the record length.
        offset += t.fields.last().length;
    }
    // The loop may also stop because fewer than 32 bytes are left, with the mark still in place: a
    // table of two fields and no records has 98 bytes, its end mark at 96. So the byte is looked
    // at again here.
    return at < t.bytes.size() && data[at] == kHeaderEnd ? at : -1;
}

// Serves one file: the findings are never cleared, so a second run() would add to those of the
// first.
class Checker
{
public:
    Checker(const TableLayouts &layouts, bool polish)
        : m_layouts(layouts)
        , m_polish(polish)
    { }

    QStringList run(const QString &path);

private:
    // Chooses between two literals. Both need the same placeholders in the same meaning, because
    // the caller fills in whichever comes back.
    QString tr(const char *polish, const char *english) const { return QString::fromUtf8(m_polish ? polish : english); }
    void find(const QString &line) { m_findings.append(line); }
    void cabinet(const QByteArray &file, const QList<cab::Member> &members);
    bool base64(const cab::Member &member, QByteArray &decoded);
    std::optional<Table> table(const QString &member, const QByteArray &bytes, const QList<dbf::Field> &expected);
    void texts(const QString &member, const Table &t);
    void variables(const QByteArray &file, const std::optional<Table> &wykExp);
    void dispatchList(const Table &wykExp, const Table &statki);
    void fileList(const Table &wykPlik, const QList<cab::Member> &members);

    // Held by reference, so the layouts must outlive the Checker; checkFull() uses it up within
    // one expression.
    const TableLayouts &m_layouts;
    bool m_polish;
    QStringList m_findings;
};

void Checker::cabinet(const QByteArray &file, const QList<cab::Member> &members)
{
    // Reads two bytes without a length test of its own. run() calls this only after cab::read()
    // has returned without throwing.
    const quint16 folders = qFromLittleEndian<quint16>(file.constData() + kCabinetFoldersOffset);
    if (folders != 1)
        find(tr("archiwum: %1 folderów, a pakiet ma jeden", "cabinet: %1 folders, a package has one").arg(folders));
    for (const cab::Member &m : members) {
        // The extension may be in any case, but agent.mem must match exactly: "AGENT.MEM" is
        // reported.
        if (!m.name.endsWith(QLatin1String(".txt"), Qt::CaseInsensitive) && m.name != AgentMemMember)
            find(tr("%1: nie jest plikiem pakietu", "%1: no member of a package").arg(m.name));
    }
}

bool Checker::base64(const cab::Member &member, QByteArray &decoded)
{
    auto result = QByteArray::fromBase64Encoding(member.data, QByteArray::AbortOnBase64DecodingErrors);
    // Encoding the result again must give the same text. "QQ==" is the canonical form of the byte
    // "A"; "QR==" carries the same eight bits with a stray one behind them, so it differs and is
    // reported.
    if (!result || result.decoded.toBase64() != member.data) {
        find(tr("%1: nie jest kanonicznym kodem Base64", "%1: not canonical Base64").arg(member.name));
        return false;
    }
    decoded = std::move(result.decoded);
    return true;
}

std::optional<Table> Checker::table(const QString &member, const QByteArray &bytes, const QList<dbf::Field> &expected)
{
    // Differences in version, code page, names, types or decimals are reported and the table is
    // still returned. Nullopt means that the places of its records are not known.
    Table t{bytes, {}, {}, 0, 0, 0};
    // The fixed header and one more byte, the least that can hold the end mark. The reads at fixed
    // offsets below depend on this test.
    if (bytes.size() < kHeaderSize + 1) {
        find(tr("%1: krótszy niż nagłówek tabeli", "%1: shorter than a table header").arg(member));
        return std::nullopt;
    }
    const char *data = bytes.constData();
    const auto version = static_cast<unsigned char>(data[0]);
    if (version != kVersion)
        find(tr("%1: bajt wersji %2 zamiast %3", "%1: version byte %2, expected %3")
                 .arg(member, hex(version), hex(kVersion)));
    const auto driver = static_cast<unsigned char>(data[29]);
    const unsigned char cp1250 = dbf::languageDriver(CodePage::Cp1250);
    if (driver != cp1250)
        find(tr("%1: bajt strony kodowej %2 zamiast %3", "%1: code-page byte %2, expected %3")
                 .arg(member, hex(driver), hex(cp1250)));
    // The count is an unsigned 32-bit number, kept in 64 bits so that multiplying it by the record
    // length cannot overflow.
    t.records = qFromLittleEndian<quint32>(data + 4);
    t.headerLength = qFromLittleEndian<quint16>(data + 8);
    t.recordLength = qFromLittleEndian<quint16>(data + 10);

    const qsizetype at = readFields(t);
    if (at < 0) {
        find(tr("%1: opis pól bez znacznika końca 0x0D", "%1: the field list has no end mark 0x0D").arg(member));
        return std::nullopt;
    }
    // The last field's end is the record length the fields add up to; without fields only the
    // deletion mark remains, one byte.
    const int offset = t.fields.isEmpty() ? 1 : t.offsets.last() + t.fields.last().length;
    if (t.headerLength != at + 1)
        find(tr("%1: długość nagłówka %2, a pola dają %3", "%1: header length %2, the fields make %3")
                 .arg(member)
                 .arg(t.headerLength)
                 .arg(at + 1));
    if (t.recordLength != offset)
        find(tr("%1: długość rekordu %2, a pola dają %3", "%1: record length %2, the fields make %3")
                 .arg(member)
                 .arg(t.recordLength)
                 .arg(offset));
    if (t.fields.size() != expected.size())
        find(tr("%1: %2 pól zamiast %3", "%1: %2 fields, expected %3")
                 .arg(member)
                 .arg(t.fields.size())
                 .arg(expected.size()));
    // When the counts differ, only the positions both lists have are compared. Fields are matched
    // by position, so one inserted field shifts those after it and each may be reported.
    for (qsizetype i = 0; i < std::min(t.fields.size(), expected.size()); ++i) {
        const dbf::Field &is = t.fields[i], &want = expected[i];
        const QString where = tr("%1 pole %2: ", "%1 field %2: ").arg(member, want.name);
        // dBase keeps field names in capitals.
        if (is.name.compare(want.name, Qt::CaseInsensitive) != 0)
            find(where + tr("nazwa %1", "named %1").arg(is.name));
        if (is.type != want.type)
            find(where
                 + tr("typ %1 zamiast %2", "type %1, expected %2")
                       .arg(QChar::fromLatin1(char(is.type)), QChar::fromLatin1(char(want.type))));
        if (is.length != want.length)
            find(where + tr("szerokość %1 zamiast %2", "width %1, expected %2").arg(is.length).arg(want.length));
        if (is.decimals != want.decimals)
            find(where
                 + tr("%1 miejsc dziesiętnych zamiast %2", "%1 decimals, expected %2")
                       .arg(is.decimals)
                       .arg(want.decimals));
    }
    // Tested only now, so that the differences in single fields are reported first. With either
    // length wrong, the record offsets would point at the wrong bytes.
    if (t.headerLength != at + 1 || t.recordLength != offset)
        return std::nullopt;
    // The records and the end mark after them; a file one byte short of it lacks the mark.
    const qint64 size = t.headerLength + t.records * t.recordLength + 1;
    // A header of 97 bytes and 3 records of 19 make 97 + 57 + 1 = 155. A file of 154 bytes, or of
    // 155 with another last byte, lacks only the mark: its records are whole and the table is
    // still used.
    if (bytes.size() == size - 1 || (bytes.size() == size && bytes.back() != kFileEnd)) {
        find(tr("%1: brak znacznika końca 0x1A po rekordach", "%1: no end mark 0x1A after the records").arg(member));
    } else if (bytes.size() != size) {
        find(tr("%1: %2 bajtów, a nagłówek podaje %3", "%1: %2 bytes, the header declares %3")
                 .arg(member)
                 .arg(bytes.size())
                 .arg(size));
        return std::nullopt;
    }
    return t;
}

// The bytes code page 1250 leaves undefined.
bool inCp1250(QByteArrayView text)
{
    static constexpr char undefined[] = {'\x81', '\x83', '\x88', '\x90', '\x98'};
    // Both sides are plain char, so the comparison holds whether char is signed or not.
    return std::none_of(text.begin(), text.end(), [](char c) {
        return std::find(std::begin(undefined), std::end(undefined), c) != std::end(undefined);
    });
}

void Checker::texts(const QString &member, const Table &t)
{
    // Deleted records are searched too; only character fields count as text.
    for (qint64 r = 0; r < t.records; ++r) {
        for (int f = 0; f < t.fields.size(); ++f) {
            if (t.fields[f].type == dbf::FieldType::Character && !inCp1250(t.raw(r, f)))
                find(tr("%1 rekord %2 pole %3: tekst spoza strony kodowej 1250",
                        "%1 record %2 field %3: text not in code page 1250")
                         .arg(member)
                         .arg(r + 1)
                         .arg(t.fields[f].name));
        }
    }
}

void Checker::variables(const QByteArray &file, const std::optional<Table> &wykExp)
{
    QList<mem::Variable> saved;
    try {
        saved = mem::read(file);
    } catch (const mem::Error &e) {
        // Without readable variables there is nothing to compare, so this is the only finding on
        // them.
        find(AgentMemMember + QStringLiteral(": ") + e.reason());
        return;
    }
    // read() found each by name in its type; the dispatch writes the six alone and in order.
    if (saved.size() != kVariables)
        find(tr("%1: %2 zmiennych zamiast %3", "%1: %2 variables, expected %3")
                 .arg(AgentMemMember)
                 .arg(saved.size())
                 .arg(kVariables));
    for (qsizetype i = 0; i < std::min(saved.size(), kVariables); ++i) {
        const QString name = QStringLiteral("zm__wys%1").arg(i + 1);
        if (saved[i].name.compare(name, Qt::CaseInsensitive) != 0)
            find(tr("%1 zmienna %2: %3 na jej miejscu", "%1 variable %2: %3 in its place")
                     .arg(AgentMemMember, name, saved[i].name));
    }
    // Looks up by name and not by position, so a variable out of its place still has its value
    // checked. An absent one gives an empty string.
    const auto value = [&saved](QStringView name) {
        const auto named = std::find_if(saved.begin(), saved.end(), [name](const mem::Variable &v) {
            return v.name.compare(name, Qt::CaseInsensitive) == 0;
        });
        return named == saved.end() ? QString() : named->value.toString();
    };
    if (value(u"zm__wys6").size() > kAgentIdWidth)
        find(tr("%1 zmienna zm__wys6: dłuższa niż %2 znaków", "%1 variable zm__wys6: longer than %2 characters")
                 .arg(AgentMemMember)
                 .arg(kAgentIdWidth));
    // Without a usable wyk_exp there are no reports to count.
    if (!wykExp)
        return;
    const QString zm__wys5 = value(u"zm__wys5");
    qint64 reports = 0;
    for (qint64 r = 0; r < wykExp->records; ++r)
        reports += wykExp->isDeleted(r) ? 0 : 1;
    // Only live records count. The text must equal what reportCount() makes of the number,
    // character for character.
    if (zm__wys5 != reportCount(reports))
        find(tr("%1 zmienna zm__wys5: \"%2\", a %3 zgłoszeń w wyk_exp daje \"%4\"",
                "%1 variable zm__wys5: \"%2\", the %3 reports of wyk_exp make \"%4\"")
                 .arg(AgentMemMember, zm__wys5)
                 .arg(reports)
                 .arg(reportCount(reports)));
}

// Each report the dispatch list names is a live report of STATKI.TXT, alike in every field both have.
void Checker::dispatchList(const Table &wykExp, const Table &statki)
{
    const QList<QStringView> key{u"Kod_portu", u"Nr_form", u"Rok"};
    // Without all three key fields in STATKI.TXT no report can be identified, so the comparison is
    // left out.
    for (QStringView name : key) {
        if (statki.field(name) < 0)
            return;
    }
    for (qint64 r = 0; r < wykExp.records; ++r) {
        if (wykExp.isDeleted(r))
            continue;
        // Compares trimmed texts, so padding and field width do not matter: "  12" equals "12",
        // but "12.0" does not.
        const auto same = [&](qint64 s, QStringView name) {
            return wykExp.text(r, wykExp.field(name)) == statki.text(s, statki.field(name));
        };
        qint64 match = -1;
        // Ends at the first live record that agrees in all three key fields; later ones with the
        // same key are not looked at.
        for (qint64 s = 0; s < statki.records && match < 0; ++s) {
            if (!statki.isDeleted(s) && std::all_of(key.begin(), key.end(), [&](QStringView n) { return same(s, n); }))
                match = s;
        }
        const QString where = tr("%1 rekord %2", "%1 record %2").arg(WykExpMember).arg(r + 1);
        if (match < 0) {
            find(where
                 + tr(": w %1 brak zgłoszenia %2/%3 portu %4", ": %1 has no report %2/%3 of port %4")
                       .arg(StatkiMember, wykExp.text(r, wykExp.field(u"Nr_form")),
                            wykExp.text(r, wykExp.field(u"Rok")), wykExp.text(r, wykExp.field(u"Kod_portu"))));
            continue;
        }
        for (int f = 0; f < wykExp.fields.size(); ++f) {
            const QString &name = wykExp.fields[f].name;
            const int s = statki.field(name);
            // The test for an absent field must come first, since same() would look the field up
            // again and index with -1. Wyslany may differ between the two tables.
            if (s < 0 || name.compare(u"Wyslany", Qt::CaseInsensitive) == 0 || same(match, name))
                continue;
            find(where
                 + tr(" pole %1: \"%2\", a %3 rekord %4 ma \"%5\"", " field %1: \"%2\", %3 record %4 has \"%5\"")
                       .arg(name, wykExp.text(r, f), StatkiMember)
                       .arg(match + 1)
                       .arg(statki.text(match, s)));
        }
    }
}

// The file list names each ".txt" member before it once, in its size, and nothing else.
void Checker::fileList(const Table &wykPlik, const QList<cab::Member> &members)
{
    const int name = wykPlik.field(u"Nazwa"), size = wykPlik.field(u"Rozmiar");
    if (name < 0 || size < 0)
        return;
    for (const cab::Member &m : members) {
        if (!m.name.endsWith(QLatin1String(".txt"), Qt::CaseInsensitive) || m.name == WykPlikMember)
            continue;
        qint64 row = -1;
        for (qint64 r = 0; r < wykPlik.records && row < 0; ++r) {
            if (!wykPlik.isDeleted(r) && wykPlik.text(r, name).compare(m.name, Qt::CaseInsensitive) == 0)
                row = r;
        }
        // The size compared is that of the member's Base64 text, not of the decoded table, and as
        // text: the trimmed field must read exactly like the plain decimal number.
        if (row < 0)
            find(tr("%1: brak rekordu pliku %2", "%1: no record of %2").arg(WykPlikMember, m.name));
        else if (wykPlik.text(row, size) != QString::number(m.data.size()))
            find(tr("%1 rekord %2 pole Rozmiar: %3, a %4 ma %5 bajtów",
                    "%1 record %2 field Rozmiar: %3, %4 has %5 bytes")
                     .arg(WykPlikMember)
                     .arg(row + 1)
                     .arg(wykPlik.text(row, size), m.name)
                     .arg(m.data.size()));
    }
    // The opposite direction: a live row has to name a member of the cabinet.
    for (qint64 r = 0; r < wykPlik.records; ++r) {
        const QString listed = wykPlik.text(r, name);
        if (!wykPlik.isDeleted(r) && std::none_of(members.begin(), members.end(), [&](const cab::Member &m) {
                return m.name.compare(listed, Qt::CaseInsensitive) == 0;
            }))
            find(tr("%1 rekord %2: brak pliku %3", "%1 record %2: no member %3")
                     .arg(WykPlikMember)
                     .arg(r + 1)
                     .arg(listed));
    }
}

QStringList Checker::run(const QString &path)
{
    QFile in(path);
    if (!in.open(QIODevice::ReadOnly))
        return {path + QStringLiteral(": ") + in.errorString()};
    const QByteArray file = in.readAll();
    QList<cab::Member> members;
    try {
        members = cab::read(file);
    } catch (const cab::Error &e) {
        // A cabinet that cannot be unpacked leaves nothing else to check, so its reason is the
        // whole result.
        return {e.reason()};
    }
    cabinet(file, members);

    // wyk_plik's fields are those the dispatch writes for it.
    Table wykPlikLayout{wykPlik({}), {}, {}, 0, 0, 0};
    // Only the field list is wanted here, so the returned place of the end mark is dropped.
    readFields(wykPlikLayout);

    std::optional<Table> statki, wykExpTable, wykPlikTable;
    QByteArray agentMem;
    for (const cab::Member &m : std::as_const(members)) {
        if (m.name == AgentMemMember) {
            agentMem = m.data;
            continue;
        }
        if (!m.name.endsWith(QLatin1String(".txt"), Qt::CaseInsensitive))
            continue;
        QByteArray bytes;
        if (!base64(m, bytes))
            continue;
        // "STATKI.TXT" gives "statki", the key into the layouts. The branches below also fix the
        // case of the name: table copies are in capitals, wyk_exp.txt and wyk_plik.txt in small
        // letters, so "Statki.txt" is reported as no copy.
        const QString tableName = m.name.left(m.name.size() - 4).toLower();
        QList<dbf::Field> expected;
        if (m.name == WykExpMember) {
            expected = wykExpFields();
        } else if (m.name == WykPlikMember) {
            expected = wykPlikLayout.fields;
        } else if (m.name == tableName.toUpper() + QStringLiteral(".TXT") && m_layouts.contains(tableName)) {
            expected = m_layouts.value(tableName);
        } else {
            find(tr("%1: nie jest kopią tabeli", "%1: no copy of a table").arg(m.name));
            continue;
        }
        std::optional<Table> t = table(m.name, bytes, expected);
        if (!t)
            continue;
        texts(m.name, *t);
        if (m.name == StatkiMember)
            statki = t;
        else if (m.name == WykExpMember)
            wykExpTable = t;
        else if (m.name == WykPlikMember)
            wykPlikTable = t;
    }
    // Runs even if the cabinet had no agent.mem; the buffer is then empty and goes to mem::read()
    // like any other.
    variables(agentMem, wykExpTable);
    if (wykExpTable && statki)
        dispatchList(*wykExpTable, *statki);
    if (wykPlikTable)
        fileList(*wykPlikTable, members);
    // An empty list means that no check found a difference.
    return m_findings;
}

} // namespace

QStringList checkFull(const QString &path, const TableLayouts &layouts, bool polish)
{
    return Checker(layouts, polish).run(path);
}

} // namespace kalvestra::package
