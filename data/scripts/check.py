#!/usr/bin/env python3
"""Checks every data/*.csv against the table layout of src/store/schema.cpp and against the rules
of the program that read the dictionaries. Prints each problem; exit status 1 when there is one."""

import sys

sys.dont_write_bytecode = True  # keep data/scripts free of caches

import csv
import glob
import os
import re

from common import DATA_DIR, reporting_ports, schema

NUMBER = re.compile(r"^-?\d+(\.\d+)?$")
DATE = re.compile(r"^\d{4}-\d{2}-\d{2}$")

# Keys that identify a row of a dictionary.
KEYS = {
    "porty": "id_kod_por", "pl_porty": "kod_portu", "kraje": "kod_ban2", "bandery": "kod_ban4",
    "towary": "kod_tow", "grupylad": "kod_lad", "grupypas": "typ_statku", "typystat": "typ_statku",
    "katstat": "typ_statku", "kapitanaty": "nazwa", "kategori": "kod",
}

# One-time update of tonnage limits made at login: (port, field, new value).
TONNAGE_UPDATE = [
    ("PLDAR", "dwt_u", 3500), ("PLDAR", "dwt_k", 5000), ("PLELB", "gt_u", 1000), ("PLKOL", "dwt_u", 3200),
    ("PLKOL", "dwt_k", 6000), ("PLKOL", "gt_k", 5000), ("PLTBZ", "dwt_k", 10000), ("PLTBZ", "gt_k", 6000),
    ("PLUST", "dwt_k", 3000), ("PLGDY", "gt_k", 300000),
]

GOODS_NAMED = ["016", "017", "018", "021", "022", "023", "02X", "111", "121", "122", "161", "173"]
TYPES_NAMED = ["33", "34", "35", "36", "41", "42", "43", "49", "XX"]
WEIGHT_ONLY = ["11", "12", "13", "19", "1X", "21", "22", "23", "29", "2X", "91", "92", "99", "9X"]
UNITS_WITHOUT_WEIGHT = ["52", "53", "64"]
UNITS_WITH_WEIGHT = ["54", "56", "62"]
SPLIT_UNITS = ["31", "32", "33", "34", "3X", "51", "61", "63", "65", "66", "59", "5X", "69", "6X"]
POLISH_PORTS_NAMED = ["PLGDN", "PLGDY", "PLSZZ", "PLSWI", "PLPLC", "PLTBZ", "PLDAR", "PLELB", "PLKOL", "PLSPA",
                      "PLHEL", "PLMID", "PLFBK", "PLKRM", "PLNWA", "PLSOP", "PLUST", "PLWLA", "PLKMR"]


class Checker:
    def __init__(self):
        self.problems = []

    def fail(self, where, text):
        self.problems.append("%s: %s" % (where, text))

    def check_value(self, where, field, value):
        if field.kind == "C":
            if len(value) > field.width:
                self.fail(where, "%s: %d characters, field holds %d" % (field.name, len(value), field.width))
            try:
                value.encode("cp1250")
            except UnicodeEncodeError:
                self.fail(where, "%s: %r has characters outside code page 1250" % (field.name, value))
            if value != value.strip():
                self.fail(where, "%s: blanks around %r" % (field.name, value))
        elif field.kind == "N":
            if not NUMBER.match(value):
                self.fail(where, "%s: %r is not a number" % (field.name, value))
                return
            whole, _, fraction = value.lstrip("-").partition(".")
            if len(fraction) > field.decimals:
                self.fail(where, "%s: %r has more than %d decimals" % (field.name, value, field.decimals))
            digits = field.width - field.decimals - 1 if field.decimals else field.width
            if value.startswith("-"):
                digits -= 1
            if len(whole.lstrip("0") or "0") > digits:
                self.fail(where, "%s: %r wider than %d digits" % (field.name, value, digits))
        elif field.kind == "L":
            if value not in ("T", "F"):
                self.fail(where, "%s: %r is not T or F" % (field.name, value))
        elif field.kind == "D":
            if value and not DATE.match(value):
                self.fail(where, "%s: %r is not a date" % (field.name, value))

    def read(self, path, fields):
        name = os.path.basename(path)
        with open(path, "rb") as f:
            raw = f.read()
        if raw.startswith(b"\xef\xbb\xbf"):
            self.fail(name, "starts with a byte order mark")
        try:
            text = raw.decode("utf-8")
        except UnicodeDecodeError as e:
            self.fail(name, "not UTF-8: %s" % e)
            return []
        rows = list(csv.reader(text.splitlines()))
        if not rows:
            self.fail(name, "empty")
            return []
        header = rows[0]
        expected = [f.name for f in fields]
        if header != expected:
            self.fail(name, "header %s, table fields %s" % (header, expected))
            return []
        records = []
        for number, cells in enumerate(rows[1:], start=2):
            where = "%s line %d" % (name, number)
            if len(cells) != len(fields):
                self.fail(where, "%d cells instead of %d" % (len(cells), len(fields)))
                continue
            for field, value in zip(fields, cells):
                self.check_value(where, field, value)
            records.append(dict(zip(expected, cells)))
        if len(records) == 0:
            self.fail(name, "no rows")
        return records


def codes3(text):
    return [text[i:i + 3] for i in range(0, len(text), 3)]


def main():
    c = Checker()
    tables = schema()
    data = {}
    for path in sorted(glob.glob(os.path.join(DATA_DIR, "*.csv"))):
        table = os.path.splitext(os.path.basename(path))[0]
        if table not in tables:
            c.fail(os.path.basename(path), "no table of that name in the schema")
            continue
        data[table] = c.read(path, tables[table])
    for table in KEYS:
        if table not in data:
            c.fail(table, "dictionary file missing")
            data[table] = []
    for table, key in KEYS.items():
        seen = set()
        for r in data[table]:
            if r[key] in seen:
                c.fail(table, "%s %r twice" % (key, r[key]))
            seen.add(r[key])

    kraje = {r["kod_ban2"]: (r["kraj_pol"], r["kraj_ang"]) for r in data["kraje"]}
    if len(kraje) < 240:
        c.fail("kraje", "only %d countries" % len(kraje))
    for r in data["bandery"]:
        if r["kod_ban4"] in kraje and kraje[r["kod_ban4"]] != (r["kraj"], r["country"]):
            c.fail("bandery", "%s named unlike kraje" % r["kod_ban4"])

    # porty: LOCODE inside the port id, country names as in kraje, one country per prefix
    triples = {}
    for r in data["porty"]:
        where = "porty %s" % r["id_kod_por"]
        if not re.match(r"^[A-Z]{2}[A-Z0-9]{3}$", r["kod_portu"]) or r["id_kod_por"] != r["kod_portu"] + "0000":
            c.fail(where, "port id is not the LOCODE followed by 0000")
        prefix = r["kod_portu"][:2]
        if kraje.get(prefix) != (r["kraj_pol"], r["kraj_ang"]):
            c.fail(where, "country names differ from kraje %s" % (kraje.get(prefix),))
        triples.setdefault(prefix, set()).add((r["kraj_pol"], r["kraj_ang"]))
        if not r["port"]:
            c.fail(where, "no name")
    if len(data["porty"]) < 300:
        c.fail("porty", "only %d ports" % len(data["porty"]))
    if len({t for s in triples.values() for t in s}) != len(triples):
        c.fail("porty", "a country prefix carries more than one pair of names")
    polish_names = [pl_name for s in triples.values() for pl_name, _ in s]
    if len(set(polish_names)) != len(polish_names):
        c.fail("porty", "two country prefixes share a Polish name")

    # pl_porty
    pl = {r["kod_portu"]: r for r in data["pl_porty"]}
    porty = {r["kod_portu"]: r for r in data["porty"]}
    groups = {r["do_wyboru"] for r in data["kapitanaty"]}
    for code in POLISH_PORTS_NAMED:
        if code not in pl:
            c.fail("pl_porty", "%s missing" % code)
        elif code not in porty or porty[code]["port"] != pl[code]["nazwa_port"]:
            c.fail("porty", "%s missing or named unlike pl_porty" % code)
    if sum(1 for code in pl if code.startswith("PL88")) < 2:
        c.fail("pl_porty", "fewer than two PL88 codes")
    for code, r in pl.items():
        if r["do_wyboru"] not in groups:
            c.fail("pl_porty %s" % code, "selection group %r has no maritime office" % r["do_wyboru"])
        for u, k in (("dwt_u", "dwt_k"), ("gt_u", "gt_k")):
            if int(r[u]) > int(r[k]):
                c.fail("pl_porty %s" % code, "%s above %s" % (u, k))
    if "PLDAR" in pl and pl["PLDAR"]["dwt_u"] != "2000":
        c.fail("pl_porty PLDAR", "dwt_u must be 2000 so that the login updates the limits")
    for port, field, value in TONNAGE_UPDATE:
        if port in pl and int(pl[port][field]) == value:
            c.fail("pl_porty %s" % port, "%s already holds the updated value %d" % (field, value))
    # after the update every usual limit still stays within its hard limit
    updated = {code: dict(r) for code, r in pl.items()}
    for port, field, value in TONNAGE_UPDATE:
        if port in updated:
            updated[port][field] = str(value)
    for code, r in updated.items():
        for u, k in (("dwt_u", "dwt_k"), ("gt_u", "gt_k")):
            if int(r[u]) > int(r[k]):
                c.fail("pl_porty %s after the update" % code, "%s above %s" % (u, k))

    # goods and cargo groups
    goods = {r["kod_tow"] for r in data["towary"]}
    for code in GOODS_NAMED:
        if code not in goods:
            c.fail("towary", "goods %s missing" % code)
    for r in data["towary"]:
        if len(r["opis"]) > 80:
            c.fail("towary %s" % r["kod_tow"], "description longer than the 80 characters the cargo rows keep")
    for code in goods:
        if not re.match(r"^\d{2}[0-9A-BX]$", code):
            c.fail("towary", "odd goods code %r" % code)
    lad = {r["kod_lad"]: r for r in data["grupylad"]}
    for code in WEIGHT_ONLY + UNITS_WITHOUT_WEIGHT + UNITS_WITH_WEIGHT + SPLIT_UNITS:
        if code not in lad:
            c.fail("grupylad", "group %s missing" % code)
    columns = [col for _, col in reporting_ports()]
    for code, r in lad.items():
        where = "grupylad %s" % code
        for field in ("tow_tak", "tow_nie"):
            text = r[field]
            if text == "ALL" and field == "tow_tak":
                continue
            if len(text) % 3:
                c.fail(where, "%s is not made of 3-character codes" % field)
            for g in codes3(text):
                if g not in goods:
                    c.fail(where, "%s names unknown goods %r" % (field, g))
        if r["tow_tak"] and r["tow_nie"]:
            c.fail(where, "tow_nie is read only when tow_tak is blank")
        hard, warn = float(r["waga_jed_k"]), float(r["waga_jed_u"])
        if code in WEIGHT_ONLY + UNITS_WITHOUT_WEIGHT:
            if hard or warn:
                c.fail(where, "per-unit weights where units carry no weight check")
        elif code in UNITS_WITH_WEIGHT + SPLIT_UNITS:
            if not (0 < warn <= hard):
                c.fail(where, "per-unit limits must satisfy 0 < waga_jed_u <= waga_jed_k")
            if round(warn) > 999:
                c.fail(where, "waga_jed_u is shown in 3 characters")
        if not any(r[col] == "T" for col in ("plgdn", "plgdy", "plszz", "plswi")):
            c.fail(where, "occurs at none of the major ports")
    # the questions asked for broken goods rules need these
    for code in ("21", "2X"):
        if code in lad and lad[code]["tow_tak"] in ("", "ALL"):
            c.fail("grupylad %s" % code, "needs a tow_tak list")
    for code, named in (("29", ["016", "017"]), ("99", ["018", "021", "022", "023", "02X"])):
        if code in lad:
            listed = codes3(lad[code]["tow_nie"])
            if lad[code]["tow_tak"] or any(g not in listed for g in named):
                c.fail("grupylad %s" % code, "tow_tak blank and tow_nie with %s expected" % named)
    if set(columns) - set(data["grupylad"][0] if data["grupylad"] else {}):
        c.fail("grupylad", "port columns missing")

    # ship types
    types = {r["typ_statku"]: r for r in data["typystat"]}
    for code in TYPES_NAMED:
        if code not in types:
            c.fail("typystat", "type %s missing" % code)
    classes = {code[0] for code in lad}
    for code, r in types.items():
        where = "typystat %s" % code
        if len(r["zakazane"]) % 5:
            c.fail(where, "zakazane is not made of 5-character port codes")
        for i in range(0, len(r["zakazane"]), 5):
            if r["zakazane"][i:i + 5] not in pl:
                c.fail(where, "zakazane names unknown port %r" % r["zakazane"][i:i + 5])
        for ch in r["kategoria"]:
            if ch not in classes:
                c.fail(where, "kategoria %r is the first character of no cargo group" % ch)
    for table in ("katstat", "grupypas"):
        if {r["typ_statku"] for r in data[table]} != set(types):
            c.fail(table, "types differ from typystat")
    pas = {r["typ_statku"]: r for r in data["grupypas"]}
    for code in ("35", "36"):
        if code in pas and not any(int(pas[code][col]) >= 100 for col in columns):
            c.fail("grupypas %s" % code, "a passenger type with no passenger port")

    for p in c.problems:
        print(p)
    counts = ", ".join("%s %d" % (t, len(rows)) for t, rows in sorted(data.items()))
    print("%s; %d problem(s)" % (counts, len(c.problems)))
    return 1 if c.problems else 0


if __name__ == "__main__":
    sys.exit(main())
