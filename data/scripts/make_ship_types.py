#!/usr/bin/env python3
"""Makes typystat.csv (ship types), katstat.csv (the category shown beside each type),
kategori.csv (the categories) and grupypas.csv (plausible passengers per call by type and port).

`kategoria` of a type lists the first characters of the cargo groups (grupylad) the type carries:
1 liquid bulk, 2 dry bulk, 3 containers, 5 self-propelled ro-ro units, 6 other ro-ro units,
9 general cargo. Passenger and cruise ships carry none.
"""

import sys

sys.dont_write_bytecode = True  # keep data/scripts free of caches

from common import reporting_ports, write_csv

ALL_PORTS = [p for p, _ in reporting_ports()]
BIG = ["PLGDN", "PLGDY", "PLSWI", "PLSZZ"]
PASSENGER_ONLY = ["PLFBK", "PLHEL", "PLKRM", "PLMID", "PLNWA", "PLSOP"]


def except_(*allowed):
    return [p for p in ALL_PORTS if p not in allowed]


CATEGORIES = [
    ("1", "Zbiornikowce"),
    ("2", "Masowce"),
    ("3", "Statki do przewozu ładunków drobnicowych i kontenerów"),
    ("4", "Statki pasażerskie i promy"),
    ("5", "Barki"),
    ("6", "Statki nietransportowe"),
    ("X", "Typ nieznany"),
]

# code, description, category, kategoria (cargo classes), ports where the type hardly ever calls
TYPES = [
    ("11", "Zbiornikowiec do przewozu ropy naftowej", "1", "1", except_("PLGDN", "PLGDY")),
    ("12", "Zbiornikowiec do przewozu produktów naftowych", "1", "1", except_(*BIG, "PLPLC")),
    ("13", "Chemikaliowiec", "1", "1", except_(*BIG, "PLPLC")),
    ("14", "Gazowiec", "1", "1", except_(*BIG, "PLPLC")),
    ("19", "Pozostałe zbiornikowce", "1", "1", except_(*BIG, "PLPLC")),
    ("21", "Masowiec", "2", "29", PASSENGER_ONLY + ["PLKMR", "PLWLA"]),
    ("22", "Masowiec kombinowany (ruda-ropa, OBO)", "2", "12", except_("PLGDN", "PLGDY", "PLSWI", "PLPLC")),
    ("29", "Pozostałe masowce (cementowce, samowyładowcze)", "2", "2", PASSENGER_ONLY + ["PLKMR", "PLWLA"]),
    ("31", "Kontenerowiec", "3", "3", except_(*BIG)),
    ("32", "Drobnicowiec (statek uniwersalny)", "3", "23569", PASSENGER_ONLY + ["PLKMR"]),
    ("33", "Prom pasażersko-samochodowy (ro-ro pasażerski)", "4", "3569", except_("PLGDN", "PLGDY", "PLSWI")),
    ("34", "Barka", "5", "1239", ["PLHEL", "PLMID", "PLSOP", "PLWLA"]),
    ("35", "Statek pasażerski", "4", "", ["PLPLC"]),
    ("36", "Wycieczkowiec", "4", "", except_(*BIG)),
    ("37", "Statek ro-ro towarowy", "3", "3569", except_(*BIG, "PLPLC")),
    ("38", "Chłodniowiec", "3", "39", except_(*BIG)),
    ("39", "Pozostałe statki towarowe (samochodowce, żywcowce i inne)", "3", "3569", PASSENGER_ONLY),
    ("41", "Statek rybacki", "6", "9", ["PLPLC"]),
    ("42", "Statek obsługi instalacji morskich (offshore)", "6", "129",
     ["PLELB", "PLFBK", "PLKMR", "PLKRM", "PLMID", "PLNWA", "PLSOP", "PLSPA", "PLTBZ"]),
    ("43", "Holownik lub pchacz (z jednostkami holowanymi)", "6", "1239", []),
    ("49", "Pozostałe statki (badawcze, szkolne, pogłębiarki, jachty)", "6", "", []),
    ("XX", "Typ statku nieznany", "X", "", []),
]

# Largest plausible average number of passengers per call, by type and reporting port.
PASSENGER_SHIP = {
    "PLGDN": 600, "PLGDY": 600, "PLHEL": 600, "PLSOP": 400, "PLKRM": 300, "PLFBK": 300, "PLELB": 300,
    "PLMID": 400, "PLSWI": 400, "PLKOL": 400, "PLDAR": 300, "PLUST": 300, "PLWLA": 300, "PLNWA": 200,
    "PLSZZ": 300, "PLTBZ": 150, "PLSPA": 100, "PLKMR": 200, "PLPLC": 0,
}
FERRY = {"PLGDN": 1500, "PLGDY": 1500, "PLSWI": 1500}
CRUISE = {"PLGDY": 5000, "PLGDN": 3500, "PLSWI": 1500, "PLSZZ": 1000}
ANGLING_PORTS = {"PLDAR", "PLHEL", "PLKOL", "PLUST", "PLWLA"}


def passengers(code, port):
    if code == "33":
        return FERRY.get(port, 0)
    if code == "35":
        return PASSENGER_SHIP[port]
    if code == "36":
        return CRUISE.get(port, 0)
    if code in ("34", "43"):
        return 0
    if code == "41":  # cutters taking anglers out
        return 40 if port in ANGLING_PORTS else 12
    if code == "49":  # training ships with their trainees
        return 150 if port in BIG else 50
    if code == "XX":
        return 100
    return 12  # a cargo ship carries at most 12 passengers


def main():
    columns = reporting_ports()
    typystat, katstat, grupypas = [], [], []
    names = dict(CATEGORIES)
    for code, description, category, cargo, rare in TYPES:
        typystat.append({"typ_statku": code, "opis": description, "zakazane": "".join(sorted(rare)), "kategoria": cargo})
        katstat.append({"typ_statku": code, "opis": names[category]})
        row = {"typ_statku": code}
        for port, column in columns:
            row[column] = passengers(code, port)
        grupypas.append(row)
    write_csv("typystat", typystat)
    write_csv("katstat", katstat)
    write_csv("grupypas", grupypas)
    write_csv("kategori", [{"kod": k, "opis": o} for k, o in CATEGORIES])
    print("typystat: %d, katstat: %d, grupypas: %d, kategori: %d"
          % (len(typystat), len(katstat), len(grupypas), len(CATEGORIES)))


if __name__ == "__main__":
    main()
