#include "schema.h"

#include "storeerror.h"

namespace kalvestra::store {

int TableDef::fieldIndex(QStringView fieldName) const
{
    for (int i = 0; i < fields.size(); ++i) {
        if (fields[i].name.compare(fieldName, Qt::CaseInsensitive) == 0)
            return i;
    }
    return -1;
}

const FieldDef &TableDef::field(QStringView fieldName) const
{
    const int i = fieldIndex(fieldName);
    if (i < 0)
        throw StoreError(QStringLiteral("Tabela %1 nie ma pola %2.").arg(name, fieldName), StoreError::Kind::Invalid);
    return fields[i];
}

namespace schema {
namespace {

FieldDef C(const char *name, int width)
{
    return {QString::fromLatin1(name), FieldType::Character, width};
}
FieldDef N(const char *name, int width, int decimals = 0)
{
    return {QString::fromLatin1(name), FieldType::Numeric, width, decimals};
}
FieldDef L(const char *name, const char *dbfName = nullptr)
{
    return {QString::fromLatin1(name), FieldType::Logical, 1, 0, QString::fromLatin1(dbfName)};
}
FieldDef D(const char *name)
{
    return {QString::fromLatin1(name), FieldType::Date, 8};
}
FieldDef T(const char *name)
{
    return {QString::fromLatin1(name), FieldType::DateTime, 8};
}

// A name of up to 10 characters is the dBase name as well.
QList<TableDef> withDbfNames(QList<TableDef> tables)
{
    for (TableDef &table : tables) {
        for (FieldDef &f : table.fields) {
            if (f.dbfName.isEmpty())
                f.dbfName = f.name;
        }
    }
    return tables;
}

IndexTag tag(const char *name, std::initializer_list<const char *> fields, bool unique = false)
{
    IndexTag t{QString::fromLatin1(name), {}, unique};
    for (const char *f : fields)
        t.fields << QString::fromLatin1(f);
    return t;
}

// Widths chosen here where the tables leave them open: tonnages, weights and counts of persons
// or units take 6 digits (the entry fields' limit), counts of calls 4, and the texts of the
// dictionaries are wide enough for the longest names of the delivered data.
QList<TableDef> makeTables()
{
    QList<TableDef> t;

    // Call reports: the header row of a report and its child rows.
    t << TableDef{QStringLiteral("statki"),
                  {C("kod_portu", 5),  C("nr_form", 7),     C("rok", 4),        C("mc", 2),         C("id_a", 16),
                   C("nazwa_spr", 80), C("miasto_spr", 40), C("nr_statku", 7),  C("nr_wywolaw", 9), C("nazwa_stat", 35),
                   C("kod_ban4", 4),   C("typ_statku", 2),  N("nosnosc", 6),    N("poj_brutto", 6), N("poj_netto", 6),
                   C("kod_ban2", 2),   C("kierunek", 1),    L("bal_lad"),       L("lad_bal"),       L("lad_lad"),
                   L("bal_bal"),       N("liczba_lad", 4),  N("liczba_bal", 4), D("data_r"),        C("wyslany", 1),
                   C("usuniety", 1),   C("nr_forkor", 7),   C("nr_for_spr", 7), C("bledny", 1),     C("uznany_k", 1),
                   C("slownik", 1),    N("il_kor", 1),      C("nip_a", 13)},
                  // Every window reads the agent's own reports: the register in report-number order,
                  // the unsent ones for the control, the dispatch and the users window, and a
                  // month's for the control's balance and the dispatch.
                  // The editor compares a report with the port's others of the month (the identical
                  // report, a ship's arrivals against its departures), and looks a ship up by code
                  // number, call sign or name in the live reports of every port.
                  {tag("nrform", {"kod_portu", "nr_form"}, true), tag("nipa", {"nip_a", "kod_portu", "nr_form"}),
                   tag("niewysl", {"nip_a", "wyslany", "usuniety", "kod_portu"}),
                   tag("miesiac", {"nip_a", "kod_portu", "mc", "rok"}),
                   tag("statek", {"kod_portu", "mc", "nr_statku", "kod_ban4", "typ_statku", "nosnosc", "kod_ban2"}),
                   tag("nrstatku", {"nr_statku", "usuniety"}), tag("nrwywolaw", {"nr_wywolaw", "usuniety"}),
                   tag("nazwastat", {"nazwa_stat", "usuniety"}),
                   // The register counts the agent's live reports of the port, by status,
                   // direction and month too, from this index alone (the deletion mark in it
                   // spares a read of every row).
                   tag("rejestr", {"nip_a", "kod_portu", "delmark", "wyslany", "kierunek", "rok", "data_r"})}};
    t << TableDef{QStringLiteral("pasazero"),
                  {C("kod_portu", 5), C("nr_form", 7), C("id_kod_por", 9), N("liczba_pas", 6), N("liczba_4a", 6),
                   L("bal"), C("usuniety", 1)},
                  {tag("nrform", {"kod_portu", "nr_form"})}};
    t << TableDef{QStringLiteral("balasty"),
                  {C("kod_portu", 5), C("nr_form", 7), C("id_kod_por", 9), N("liczba", 4), C("usuniety", 1)},
                  {tag("nrform", {"kod_portu", "nr_form"})}};
    t << TableDef{QStringLiteral("przewozy"),
                  {C("kod_portu", 5), C("nr_form", 7), C("id_kod_por", 9), C("kod_tow", 3), N("waga_tow", 6),
                   C("kod_lad", 2), N("l_jed_o", 6), N("l_jed_pus", 6), N("l_jed_wyp", 6), C("usuniety", 1)},
                  {tag("nrform", {"kod_portu", "nr_form"})}};
    // Ship register carried over from closed years.
    t << TableDef{QStringLiteral("statki_wyk"),
                  {C("nr_statku", 7), C("nr_wywolaw", 9), C("nazwa_stat", 35), C("kod_ban4", 4), C("typ_statku", 2),
                   N("nosnosc", 6), N("poj_brutto", 6), N("poj_netto", 6), C("kod_ban2", 2)},
                  {tag("nrstatku", {"nr_statku"}), tag("nrwywolaw", {"nr_wywolaw"}), tag("nazwastat", {"nazwa_stat"})}};

    // Dictionaries.
    t << TableDef{QStringLiteral("porty"),
                  {C("port", 40), C("id_kod_por", 9), C("kod_portu", 5), C("kraj_pol", 40), C("kraj_ang", 40)},
                  {tag("port", {"port"}), tag("idkodpor", {"id_kod_por"}), tag("krajpol", {"kraj_pol"})}};
    t << TableDef{QStringLiteral("pl_porty"),
                  {C("kod_portu", 5), C("nazwa_port", 40), C("do_wyboru", 1), N("dwt_u", 6), N("dwt_k", 6),
                   N("gt_u", 6), N("gt_k", 6)},
                  {tag("kodportu", {"kod_portu"})}};
    t << TableDef{QStringLiteral("kraje"),
                  {C("kod_ban2", 2), C("kraj_pol", 40), C("kraj_ang", 40)},
                  {tag("kodban2", {"kod_ban2"}), tag("krajpol", {"kraj_pol"}), tag("krajang", {"kraj_ang"})}};
    t << TableDef{QStringLiteral("bandery"),
                  {C("kod_ban4", 4), C("kraj", 40), C("country", 40)},
                  {tag("kodban4", {"kod_ban4"}), tag("kraj", {"kraj"}), tag("country", {"country"})}};
    t << TableDef{QStringLiteral("towary"), {C("kod_tow", 3), C("opis", 120)}, {tag("kodtow", {"kod_tow"})}};

    // Cargo groups and passenger plausibility carry one column per reporting port.
    TableDef grupylad{QStringLiteral("grupylad"),
                      {C("kod_lad", 2), C("opis", 80), C("tow_tak", 240), C("tow_nie", 240), N("waga_jed_k", 7, 2),
                       N("waga_jed_u", 7, 2)},
                      {tag("kodlad", {"kod_lad"})}};
    TableDef grupypas{QStringLiteral("grupypas"), {C("typ_statku", 2)}, {tag("typstatku", {"typ_statku"})}};
    for (const QString &port : reportingPorts()) {
        const QString column = portColumn(port);
        grupylad.fields << FieldDef{column, FieldType::Logical, 1};
        grupypas.fields << FieldDef{column, FieldType::Numeric, 6};
    }
    t << grupylad << grupypas;

    t << TableDef{QStringLiteral("typystat"),
                  {C("typ_statku", 2), C("opis", 60), C("zakazane", 100), C("kategoria", 20)},
                  {tag("typstatku", {"typ_statku"})}};
    t << TableDef{QStringLiteral("katstat"), {C("typ_statku", 2), C("opis", 60)}, {tag("typstatku", {"typ_statku"})}};
    t << TableDef{QStringLiteral("kapitanaty"), {C("nazwa", 40), C("do_wyboru", 1)}, {tag("nazwa", {"nazwa"})}};
    t << TableDef{QStringLiteral("kategori"), {C("kod", 2), C("opis", 60)}, {tag("kod", {"kod"})}};

    // Installation tables. `haslo` holds a one-way password hash (at most 127 characters).
    t << TableDef{QStringLiteral("uzyt"),
                  {C("id", 8), C("nazwisko", 24), C("imie", 15), C("haslo", 128), C("kod_portu", 5), T("czas1")},
                  {tag("id", {"id"})}};
    t << TableDef{QStringLiteral("agenci"),
                  {C("id_a", 16), C("imie_a", 20), C("nazwisko_a", 35), C("telefon", 15), C("fax", 15), C("email", 40),
                   C("nip_a", 13)},
                  {tag("id_a", {"id_a"}), tag("regon", {"id_a"})}};
    t << TableDef{
        QStringLiteral("sprawozd"), {C("regon", 14), C("nazwa", 80), C("miasto", 40)}, {tag("regon", {"regon"})}};
    t << TableDef{QStringLiteral("konfigur"),
                  {C("rok", 4), C("mc", 2), C("kapitanat", 40), C("kod_portu", 5), C("do_wyboru", 1)},
                  {}};
    t << TableDef{QStringLiteral("port_meld"),
                  {C("kod_portu", 5), L("wybrany_port", "wybrany_po")},
                  {tag("kodportu", {"kod_portu"})}};
    // Dispatches under way on a workstation: the package is written to `roboczy` and renamed to
    // `plik` once the sent marks are committed together with `zatw`; a row left by a program that
    // stopped midway is finished or undone at the user's next login on that workstation.
    t << TableDef{QStringLiteral("wysylki"),
                  {C("id_uzyt", 8), C("stacja", 64), C("plik", 254), C("roboczy", 254), L("zatw")},
                  {tag("uzytstac", {"id_uzyt", "stacja"})}};
    // The dBase files of the year copies that a year-end reorganisation puts in place: written to
    // `roboczy` before the reorganisation commits together with `zatw`, then renamed to `plik`; a
    // row left by a program that stopped midway is finished from the year copy table `tabela` +
    // `rok`, or its work file removed, at the user's next login on that workstation.
    t << TableDef{
        QStringLiteral("kopie_rok"),
        {C("id_uzyt", 8), C("stacja", 64), C("tabela", 8), C("rok", 4), C("plik", 254), C("roboczy", 254), L("zatw")},
        {tag("uzytstac", {"id_uzyt", "stacja"})}};

    return withDbfNames(std::move(t));
}

QList<TableDef> makeWorkTables()
{
    QList<TableDef> t;
    // The report editor's passenger and ballast rows, and its cargo rows.
    t << TableDef{QStringLiteral("pom_pasazer"),
                  {C("nazwa_port", 90), C("kraj_p", 35), C("id_kod_p", 9), N("liczba", 8), N("liczba_4a", 8), L("bal"),
                   L("balast"), C("kod_portu", 5), C("nr_form", 7)},
                  {}};
    t << TableDef{QStringLiteral("pom_przewozy"),
                  {C("port", 90), C("kraj", 35), C("port_id", 9), C("towar", 80), C("kod_tow", 3), N("waga_tow", 8),
                   C("kod_lad", 2), N("licz_o", 8), N("licz_p", 8), N("licz_w", 8), C("kod_portu", 5), C("nr_form", 7)},
                  {}};
    // The ships of the month's control with their arrivals and departures: all of them, and those
    // whose calls do not balance (kept as a dBase file for the printout).
    for (const char *name : {"list_wej", "kont_wej"}) {
        t << TableDef{
            QString::fromLatin1(name),
            {C("nr_statku", 7), C("nr_wywolaw", 9), C("nazwa", 30), C("bandera", 25), C("typ_statku", 2),
             N("nosnosc", 6),
             FieldDef{QStringLiteral("kraj_przewoz"), FieldType::Character, 25, 0, QStringLiteral("kraj_przew")},
             N("suma1", 6), N("suma2", 6)},
            {}};
    }
    // The ports offered by the first configuration.
    t << TableDef{QStringLiteral("twybrana"), {C("nazwa", 20), C("kod_portu", 5), L("twyb")}, {}};
    return withDbfNames(std::move(t));
}

} // namespace

const QList<TableDef> &workTables()
{
    static const QList<TableDef> all = makeWorkTables();
    return all;
}

const TableDef &workTable(QStringView name)
{
    for (const TableDef &t : workTables()) {
        if (t.name.compare(name, Qt::CaseInsensitive) == 0)
            return t;
    }
    throw StoreError(QStringLiteral("Nieznana tabela robocza: %1").arg(name), StoreError::Kind::Invalid);
}

const QStringList &reportTables()
{
    static const QStringList names{QStringLiteral("statki"), QStringLiteral("pasazero"), QStringLiteral("przewozy"),
                                   QStringLiteral("balasty")};
    return names;
}

const QStringList &reportingPorts()
{
    static const QStringList ports{
        QStringLiteral("PLDAR"), QStringLiteral("PLELB"), QStringLiteral("PLFBK"), QStringLiteral("PLGDN"),
        QStringLiteral("PLGDY"), QStringLiteral("PLHEL"), QStringLiteral("PLKMR"), QStringLiteral("PLKOL"),
        QStringLiteral("PLKRM"), QStringLiteral("PLMID"), QStringLiteral("PLNWA"), QStringLiteral("PLPLC"),
        QStringLiteral("PLSOP"), QStringLiteral("PLSPA"), QStringLiteral("PLSWI"), QStringLiteral("PLSZZ"),
        QStringLiteral("PLTBZ"), QStringLiteral("PLUST"), QStringLiteral("PLWLA"),
    };
    return ports;
}

QString portColumn(QStringView port)
{
    const QString code = port.trimmed().toString().toUpper();
    if (!reportingPorts().contains(code))
        return {};
    if (code == QLatin1String("PLFBK"))
        return QStringLiteral("pl011");
    if (code == QLatin1String("PLKMR"))
        return QStringLiteral("pl012");
    return code.toLower();
}

const QList<TableDef> &tables()
{
    static const QList<TableDef> all = makeTables();
    return all;
}

const TableDef *find(QStringView name)
{
    for (const TableDef &t : tables()) {
        if (t.name.compare(name, Qt::CaseInsensitive) == 0)
            return &t;
    }
    return nullptr;
}

const TableDef &table(QStringView name)
{
    if (const TableDef *t = find(name))
        return *t;
    throw StoreError(QStringLiteral("Nieznana tabela: %1").arg(name), StoreError::Kind::Invalid);
}

} // namespace schema
} // namespace kalvestra::store
