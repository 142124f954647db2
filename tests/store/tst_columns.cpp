#include "store/columns.h"
#include "store/record.h"
#include "store/schema.h"
#include "store/table.h"

#include <QTest>

using namespace Qt::StringLiterals;
using namespace kalvestra::store;

namespace {

// A constant and the table and field it must name.
struct Named
{
    Column column;
    const char16_t *table;
    const char16_t *field;
};

// clang-format off
constexpr Named Cases[] = {
    {col::statki::nosnosc,           u"statki",      u"nosnosc"},
    {col::statki::nr_form,           u"statki",      u"nr_form"},
    {col::przewozy::waga_tow,        u"przewozy",    u"waga_tow"},
    {col::port_meld::wybrany_port,   u"port_meld",   u"wybrany_port"}, // longer than its dBase name
    {col::grupylad::pl011,           u"grupylad",    u"pl011"},        // a reporting port's column
    {col::grupypas::plszz,           u"grupypas",    u"plszz"},
    {col::kopie_rok::zatw,           u"kopie_rok",   u"zatw"},
    {col::pom_pasazer::id_kod_p,     u"pom_pasazer", u"id_kod_p"},     // the work tables too
    {col::kont_wej::kraj_przewoz,    u"kont_wej",    u"kraj_przewoz"},
};
// clang-format on

const TableDef &tableOf(QStringView name)
{
    const TableDef *stored = schema::find(name);
    return stored ? *stored : schema::workTable(name);
}

} // namespace

// The column constants of store/columns.h, written from the schema at build time, and the store's
// API that takes them where it takes a field's name.
class TstColumns : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void constantsNameTheSchemasFields();
    void recordsTakeColumns();
    void queriesTakeColumns();
    void columnTextIsNotCopied();
};

void TstColumns::constantsNameTheSchemasFields()
{
    for (const Named &named : Cases) {
        const QString field = QString::fromUtf16(named.field);
        QCOMPARE(named.column.table(), QStringView(named.table));
        QCOMPARE(named.column.name(), field);
        // The name is the schema's own, letter case included.
        QCOMPARE(tableOf(named.column.table()).field(named.column).name, field);
    }
}

void TstColumns::recordsTakeColumns()
{
    Record report(schema::table(u"statki"));
    report.set(col::statki::nosnosc, 45000).set(col::statki::nazwa_stat, u"NORDIC STAR   "_s);
    QCOMPARE(report.integer(col::statki::nosnosc), 45000);
    QCOMPARE(report.value(u"nosnosc"), report.value(col::statki::nosnosc));
    QCOMPARE(report.text(col::statki::nazwa_stat), u"NORDIC STAR"_s);
}

void TstColumns::queriesTakeColumns()
{
    const Query query = Query()
                            .eq(col::statki::kod_portu, u"PLGDY"_s)
                            .startsWith(col::statki::nr_form, u"12"_s)
                            .order({col::statki::kod_portu, col::statki::nr_form})
                            .only({col::statki::nr_form});
    QCOMPARE(query.where.size(), 2);
    QCOMPARE(query.where[0].field, u"kod_portu"_s);
    QCOMPARE(query.where[1].field, u"nr_form"_s);
    QCOMPARE(query.where[1].match, Match::Prefix);
    QCOMPARE(query.orderBy, (QStringList{u"kod_portu"_s, u"nr_form"_s}));
    QCOMPARE(query.fields, QStringList{u"nr_form"_s});
}

void TstColumns::columnTextIsNotCopied()
{
    // A field name taken as a QString refers to the constant's own characters.
    const QString name = col::statki::kod_portu;
    QCOMPARE(name.constData(), col::statki::kod_portu.name().data());
}

QTEST_GUILESS_MAIN(TstColumns)
#include "tst_columns.moc"
