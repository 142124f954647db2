#!/usr/bin/env python3
"""Makes towary.csv (goods: the NST 2007 classification) and grupylad.csv (maritime cargo types).

Goods codes have 3 characters: the NST 2007 division (2 digits) and the group (1 digit). The two
groups of division 01 beyond the ninth (NST 01.10 and 01.11) take the letters A and B. A code
ending in "X" stands for its whole division when the group is not known or the goods are mixed.
"""

import sys

sys.dont_write_bytecode = True  # keep data/scripts free of caches

from common import reporting_ports, write_csv

# (division, X-code description, [(group digit, description), ...])
NST2007 = [
    ("01", "Produkty rolnictwa, łowiectwa i leśnictwa; ryby", [
        ("1", "Zboża"),
        ("2", "Ziemniaki"),
        ("3", "Buraki cukrowe"),
        ("4", "Pozostałe świeże owoce i warzywa"),
        ("5", "Produkty leśnictwa i pozyskiwania drewna"),
        ("6", "Żywe rośliny i kwiaty"),
        ("7", "Pozostałe substancje pochodzenia roślinnego"),
        ("8", "Żywe zwierzęta"),
        ("9", "Surowe mleko krowie, owcze i kozie"),
        ("A", "Pozostałe surowce pochodzenia zwierzęcego"),
        ("B", "Ryby i inne produkty rybołówstwa"),
    ]),
    ("02", "Węgiel kamienny i brunatny; ropa naftowa i gaz ziemny", [
        ("1", "Węgiel kamienny"),
        ("2", "Węgiel brunatny"),
        ("3", "Ropa naftowa"),
        ("4", "Gaz ziemny, skroplony lub w stanie gazowym"),
    ]),
    ("03", "Rudy metali i pozostałe produkty górnictwa i kopalnictwa; torf", [
        ("1", "Rudy żelaza"),
        ("2", "Rudy metali nieżelaznych (z wyjątkiem rud uranu i toru)"),
        ("3", "Minerały do produkcji chemikaliów i nawozów naturalnych"),
        ("4", "Sól"),
        ("5", "Kamień, piasek, żwir, glina, torf i pozostałe produkty górnictwa i kopalnictwa"),
    ]),
    ("04", "Artykuły spożywcze, napoje i wyroby tytoniowe", [
        ("1", "Mięso, skóry surowe i produkty mięsne"),
        ("2", "Ryby i produkty rybne, przetworzone i zakonserwowane"),
        ("3", "Owoce i warzywa, przetworzone i zakonserwowane"),
        ("4", "Oleje i tłuszcze zwierzęce i roślinne"),
        ("5", "Produkty mleczarskie i lody"),
        ("6", "Produkty przemiału zbóż, skrobie i produkty skrobiowe; gotowe pasze dla zwierząt"),
        ("7", "Napoje"),
        ("8", "Pozostałe artykuły spożywcze, gdzie indziej niesklasyfikowane"),
        ("9", "Wyroby tytoniowe"),
    ]),
    ("05", "Wyroby włókiennicze i odzież; skóry i wyroby ze skóry", [
        ("1", "Wyroby włókiennicze"),
        ("2", "Odzież i wyroby futrzarskie"),
        ("3", "Skóry i wyroby ze skóry"),
    ]),
    ("06", "Drewno i wyroby z drewna; papier i wyroby z papieru; druki", [
        ("1", "Wyroby z drewna i korka (z wyjątkiem mebli)"),
        ("2", "Masa celulozowa, papier i wyroby z papieru"),
        ("3", "Druki i zapisane nośniki informacji"),
    ]),
    ("07", "Koks i produkty rafinacji ropy naftowej", [
        ("1", "Koks i półkoks z węgla kamiennego, brunatnego lub torfu"),
        ("2", "Ciekłe produkty rafinacji ropy naftowej"),
        ("3", "Gazowe, skroplone lub sprężone produkty rafinacji ropy naftowej"),
        ("4", "Stałe lub woskowe produkty rafinacji ropy naftowej"),
    ]),
    ("08", "Chemikalia, wyroby chemiczne, z gumy i tworzyw; paliwo jądrowe", [
        ("1", "Podstawowe chemikalia mineralne"),
        ("2", "Podstawowe chemikalia organiczne"),
        ("3", "Związki azotowe i nawozy (z wyjątkiem nawozów naturalnych)"),
        ("4", "Tworzywa sztuczne i kauczuk syntetyczny w formach podstawowych"),
        ("5", "Wyroby farmaceutyczne i parachemiczne, w tym pestycydy i środki agrochemiczne"),
        ("6", "Wyroby z gumy i tworzyw sztucznych"),
        ("7", "Paliwo jądrowe"),
    ]),
    ("09", "Pozostałe wyroby z surowców niemetalicznych", [
        ("1", "Szkło i wyroby ze szkła, wyroby ceramiczne i porcelanowe"),
        ("2", "Cement, wapno i gips"),
        ("3", "Pozostałe materiały budowlane"),
    ]),
    ("10", "Metale; gotowe wyroby metalowe (bez maszyn i urządzeń)", [
        ("1", "Żelazo, stal i żelazostopy oraz wyroby ze stali (z wyjątkiem rur)"),
        ("2", "Metale nieżelazne i wyroby z nich"),
        ("3", "Rury, przewody rurowe, profile drążone i łączniki"),
        ("4", "Konstrukcje metalowe"),
        ("5", "Kotły, drobne wyroby metalowe, broń i pozostałe gotowe wyroby metalowe"),
    ]),
    ("11", "Maszyny i urządzenia; sprzęt elektryczny i elektroniczny", [
        ("1", "Maszyny rolnicze i leśne"),
        ("2", "Sprzęt gospodarstwa domowego (AGD)"),
        ("3", "Maszyny biurowe i komputery"),
        ("4", "Maszyny i aparatura elektryczna, gdzie indziej niesklasyfikowane"),
        ("5", "Podzespoły elektroniczne oraz sprzęt nadawczy i telekomunikacyjny"),
        ("6", "Odbiorniki radiowe i telewizyjne, sprzęt do zapisu dźwięku i obrazu"),
        ("7", "Instrumenty medyczne, precyzyjne i optyczne, zegarki i zegary"),
        ("8", "Pozostałe maszyny, obrabiarki i ich części"),
    ]),
    ("12", "Sprzęt transportowy", [
        ("1", "Produkty przemysłu samochodowego"),
        ("2", "Pozostały sprzęt transportowy"),
    ]),
    ("13", "Meble; pozostałe wyroby gotowe", [
        ("1", "Meble"),
        ("2", "Pozostałe wyroby gotowe, gdzie indziej niesklasyfikowane"),
    ]),
    ("14", "Surowce wtórne; odpady komunalne i pozostałe", [
        ("1", "Odpady z gospodarstw domowych i odpady komunalne"),
        ("2", "Pozostałe odpady i surowce wtórne"),
    ]),
    ("15", "Poczta, paczki", [
        ("1", "Poczta"),
        ("2", "Paczki, drobne przesyłki"),
    ]),
    ("16", "Sprzęt i materiały do przewozu towarów", [
        ("1", "Kontenery i nadwozia wymienne, puste"),
        ("2", "Palety i inne opakowania, puste"),
    ]),
    ("17", "Przeprowadzki, bagaż, pojazdy do naprawy, towary nierynkowe", [
        ("1", "Mienie przesiedleńcze i wyposażenie biur przy przeprowadzkach"),
        ("2", "Bagaż i rzeczy towarzyszące podróżnym"),
        ("3", "Pojazdy do naprawy"),
        ("4", "Pozostałe towary nierynkowe, gdzie indziej niesklasyfikowane"),
    ]),
    ("18", None, [
        ("0", "Towary zgrupowane: różne rodzaje towarów przewożone razem"),
    ]),
    ("19", "Towary niezidentyfikowane", [
        ("1", "Towary niezidentyfikowane w kontenerach lub nadwoziach wymiennych"),
        ("2", "Pozostałe towary niezidentyfikowane"),
    ]),
    ("20", None, [
        ("0", "Pozostałe towary, gdzie indziej niesklasyfikowane"),
    ]),
]

X_SUFFIX = " - grupa nieznana"


def goods():
    rows = []
    for division, name, groups in NST2007:
        for digit, description in groups:
            rows.append({"kod_tow": division + digit, "opis": description})
        if name is not None:
            rows.append({"kod_tow": division + "X", "opis": name + X_SUFFIX})
    return rows


def codes(text):
    return "".join(text.split())


# Goods lists of the cargo groups (3 characters each, written one after another).
LIQUEFIED_GAS = "024 073 082 083"
CRUDE_OIL = "023 02X"
OIL_PRODUCTS = "072 073 074 07X"
OTHER_LIQUID = "019 044 047 048 04X 081 082 083 084 085 08X 142 14X"
ORES = "031 032 03X"
COAL = "021 022 02X 071"
AGRICULTURAL = "011 012 013 014 017 01X 046 048 04X"
DRY_BULK = ("011 012 013 014 015 017 01X 021 022 02X 031 032 033 034 035 03X 046 048 04X "
            "061 071 074 07X 081 083 08X 092 093 09X 101 102 10X 142 14X")
OTHER_DRY_BULK_NOT = "011 016 017 018 019 01A 01B 021 022 023 024 031 032 072 073 151 152 161 162 172 173"
PASSENGER_VEHICLES = "121 172 173 17X"
TRADE_VEHICLES = "111 118 11X 121 122 12X"
LIVE_ANIMALS = "018 01X"
OTHER_VEHICLES = "111 118 121 122 12X 173"
UNACCOMPANIED_CARS = "121 171 172 173 17X"
FORESTRY = "015 061 062 06X"
IRON_STEEL = "101 103 104 10X"
GENERAL_CARGO_NOT = "018 021 022 023 02X"


def liquid_bulk_unknown():
    seen = []
    for text in (LIQUEFIED_GAS, CRUDE_OIL, OIL_PRODUCTS, OTHER_LIQUID, "07X"):
        for c in text.split():
            if c not in seen:
                seen.append(c)
    return " ".join(sorted(seen))


# code, description, tow_tak, tow_nie, waga_jed_k, waga_jed_u, class of ports where it occurs
# Weights per unit are of the goods alone, without the unit (tonnes); 0 where units are not counted.
# The warning limit stays below 1000: its message shows it in three characters.
GROUPS = [
    ("11", "Gaz skroplony", LIQUEFIED_GAS, "", 0, 0, "gas"),
    ("12", "Ropa naftowa", CRUDE_OIL, "", 0, 0, "crude"),
    ("13", "Produkty naftowe", OIL_PRODUCTS, "", 0, 0, "liquid"),
    ("19", "Pozostałe ładunki masowe płynne", OTHER_LIQUID, "", 0, 0, "liquid"),
    ("1X", "Ładunki masowe płynne - rodzaj nieznany", liquid_bulk_unknown(), "", 0, 0, "liquid"),
    ("21", "Rudy", ORES, "", 0, 0, "ores"),
    ("22", "Węgiel", COAL, "", 0, 0, "bulk"),
    ("23", "Produkty rolne (zboże, soja, tapioka itp.)", AGRICULTURAL, "", 0, 0, "bulk"),
    ("29", "Pozostałe ładunki masowe suche", "", OTHER_DRY_BULK_NOT, 0, 0, "small"),
    ("2X", "Ładunki masowe suche - rodzaj nieznany", DRY_BULK, "", 0, 0, "small"),
    ("31", "Kontenery 20-stopowe", "ALL", "", 35, 30, "containers"),
    ("32", "Kontenery 40-stopowe", "ALL", "", 35, 30, "containers"),
    ("33", "Kontenery dłuższe niż 20 i krótsze niż 40 stóp", "ALL", "", 35, 30, "containers"),
    ("34", "Kontenery dłuższe niż 40 stóp", "ALL", "", 35, 30, "containers"),
    ("3X", "Kontenery - długość nieznana", "ALL", "", 35, 30, "containers"),
    ("51", "Drogowe pojazdy towarowe z przyczepami, z kierowcą", "ALL", "", 40, 30, "roro"),
    ("52", "Samochody osobowe, motocykle i towarzyszące im przyczepy, z kierowcą", PASSENGER_VEHICLES, "", 0, 0, "ferry"),
    ("53", "Autobusy", PASSENGER_VEHICLES, "", 0, 0, "ferry"),
    ("54", "Pojazdy będące przedmiotem handlu (w tym samochody importowane i eksportowane)", TRADE_VEHICLES, "", 150, 40, "roro"),
    ("56", "Żywe zwierzęta (na kopytach)", LIVE_ANIMALS, "", 3, 1.5, "roro"),
    ("59", "Pozostałe samobieżne jednostki ruchome", "ALL", "", 200, 60, "roro"),
    ("5X", "Samobieżne jednostki ruchome - rodzaj nieznany", "ALL", "", 200, 60, "roro"),
    ("61", "Przyczepy i naczepy drogowe bez ciągnika", "ALL", "", 40, 30, "roro"),
    ("62", "Pozostałe pojazdy drogowe, rolnicze i przemysłowe bez kierowcy", OTHER_VEHICLES, "", 100, 40, "roro"),
    ("63", "Wagony kolejowe", "ALL", "", 100, 70, "rail"),
    ("64", "Samochody osobowe i przyczepy kempingowe bez kierowcy (nie do handlu)", UNACCOMPANIED_CARS, "", 0, 0, "ferry"),
    ("65", "Barki przewożone na statkach (barkowcach)", "ALL", "", 2000, 900, "barges"),
    ("66", "Przyczepy portowe (roll-trailery) przewożone na statkach", "ALL", "", 120, 80, "roro"),
    ("69", "Pozostałe niesamobieżne jednostki ruchome", "ALL", "", 200, 60, "roro"),
    ("6X", "Niesamobieżne jednostki ruchome - rodzaj nieznany", "ALL", "", 200, 60, "roro"),
    ("91", "Produkty leśne (drewno, celuloza, papier)", FORESTRY, "", 0, 0, "bulk"),
    ("92", "Wyroby hutnicze z żelaza i stali", IRON_STEEL, "", 0, 0, "steel"),
    ("99", "Pozostała drobnica (w tym kontenery krótsze niż 20 stóp)", "", GENERAL_CARGO_NOT, 0, 0, "all"),
    ("9X", "Drobnica - rodzaj nieznany", "ALL", "", 0, 0, "all"),
]

BIG = {"PLGDN", "PLGDY", "PLSZZ", "PLSWI"}
# Where each class of cargo group occurs (reporting ports).
OCCURS = {
    "gas": (BIG | {"PLPLC"}) - {"PLSZZ"},
    "crude": {"PLGDN"},
    "liquid": BIG | {"PLPLC"},
    "ores": BIG | {"PLPLC"},
    "bulk": BIG | {"PLPLC", "PLTBZ", "PLDAR", "PLELB", "PLKOL", "PLUST", "PLSPA"},
    "steel": BIG | {"PLPLC", "PLTBZ", "PLDAR", "PLELB", "PLKOL"},
    "small": BIG | {"PLPLC", "PLTBZ", "PLDAR", "PLELB", "PLKOL", "PLUST", "PLSPA", "PLFBK", "PLKMR", "PLKRM",
                    "PLNWA", "PLWLA"},
    "containers": BIG | {"PLPLC"},
    "roro": BIG | {"PLPLC"},
    "ferry": BIG,
    "rail": BIG,
    "barges": BIG | {"PLPLC", "PLTBZ", "PLELB", "PLKMR", "PLNWA", "PLSPA"},
    "all": {p for p, _ in reporting_ports()},
}


def main():
    towary = goods()
    write_csv("towary", towary)
    known = {r["kod_tow"] for r in towary}

    columns = reporting_ports()
    rows = []
    for code, description, tak, nie, hard, warn, occurs in GROUPS:
        tak, nie = codes(tak), codes(nie)
        for text in (tak, nie):
            if text != "ALL":
                unknown = [text[i:i + 3] for i in range(0, len(text), 3) if text[i:i + 3] not in known]
                if unknown:
                    raise SystemExit("group %s names unknown goods %s" % (code, unknown))
        row = {"kod_lad": code, "opis": description, "tow_tak": tak, "tow_nie": nie,
               "waga_jed_k": float(hard), "waga_jed_u": float(warn)}
        for port, column in columns:
            row[column] = port in OCCURS[occurs]
        rows.append(row)
    write_csv("grupylad", rows)
    print("towary: %d, grupylad: %d" % (len(towary), len(rows)))


if __name__ == "__main__":
    main()
