"""Helpers shared by the scripts that make the demonstration dictionaries.

The table layout is read from src/store/schema.cpp, so that every CSV file carries exactly the
fields of its table in the program's order.
"""

import csv
import gettext
import json
import os
import re
import unicodedata

HERE = os.path.dirname(os.path.abspath(__file__))
DATA_DIR = os.path.dirname(HERE)
SCHEMA_CPP = os.path.join(DATA_DIR, os.pardir, "src", "store", "schema.cpp")

ISO_JSON = "/usr/share/iso-codes/json/iso_3166-1.json"
LOCALE_DIR = "/usr/share/locale"


class Field:
    def __init__(self, name, kind, width, decimals=0):
        self.name = name
        self.kind = kind  # 'C', 'N', 'L', 'D' or 'T'
        self.width = width
        self.decimals = decimals

    def __repr__(self):
        return "Field(%r, %r, %d, %d)" % (self.name, self.kind, self.width, self.decimals)


_FIELD_RE = re.compile(r'\b([CNLDT])\("([a-z0-9_]+)"(?:\s*,\s*(\d+))?(?:\s*,\s*(\d+))?(?:\s*,\s*"[a-z0-9_]+")?\)')
_TABLE_RE = re.compile(r'TableDef(?:\s+\w+)?\s*\{\s*QStringLiteral\("([a-z_]+)"\)\s*,\s*\{(.*?)\}\s*,', re.S)
_FIXED_WIDTH = {"L": 1, "D": 8, "T": 8}


def _schema_text():
    with open(SCHEMA_CPP, encoding="utf-8") as f:
        return f.read()


def reporting_ports(text=None):
    """The reporting ports with a column of their own, in the schema's order, with the column name."""
    text = text or _schema_text()
    body = re.search(r"reportingPorts\(\)\s*\{(.*?)\};", text, re.S).group(1)
    ports = re.findall(r'QStringLiteral\("([A-Z0-9]{5})"\)', body)
    renamed = dict(re.findall(r'code == QLatin1String\("([A-Z0-9]{5})"\)\)\s*return QStringLiteral\("([a-z0-9]+)"\)', text))
    return [(p, renamed.get(p, p.lower())) for p in ports]


def schema():
    """Table name -> list of Field, in schema order (port columns of grupylad/grupypas included)."""
    text = _schema_text()
    tables = {}
    for name, body in _TABLE_RE.findall(text):
        fields = []
        for kind, fname, width, decimals in _FIELD_RE.findall(body):
            w = int(width) if width else _FIXED_WIDTH[kind]
            fields.append(Field(fname, kind, w, int(decimals) if decimals else 0))
        tables[name] = fields
    columns = [c for _, c in reporting_ports(text)]
    tables["grupylad"] += [Field(c, "L", 1) for c in columns]
    tables["grupypas"] += [Field(c, "N", 6) for c in columns]
    return tables


def field_names(table):
    return [f.name for f in schema()[table]]


def write_csv(table, rows):
    """Writes data/<table>.csv: header of the schema's fields, then one line per row (dict by field)."""
    names = field_names(table)
    path = os.path.join(DATA_DIR, table + ".csv")
    with open(path, "w", encoding="utf-8", newline="") as f:
        w = csv.writer(f)  # RFC 4180: comma, double quotes where needed, CRLF line ends
        w.writerow(names)
        for row in rows:
            missing = set(names) - set(row)
            extra = set(row) - set(names)
            if missing or extra:
                raise ValueError("%s: row %r missing %s extra %s" % (table, row, missing, extra))
            w.writerow([cell(row[n]) for n in names])
    return path


def cell(value):
    if value is True:
        return "T"
    if value is False:
        return "F"
    if isinstance(value, float):
        return ("%.2f" % value).rstrip("0").rstrip(".")
    return cp1250_text(str(value))


# Letters without an accent of their own to take off: what they are written as.
_PLAIN_LETTERS = {"ø": "o", "Ø": "O", "ð": "d", "Ð": "D", "ı": "i"}


def cp1250_text(text):
    """The text as the office's dictionaries write it: every character is one of code page 1250
    (the program's dBase tables), a letter that the code page lacks is written without its
    accent ("Tromsø" -> "Tromso", "São Luís" -> "Sao Luís"). Anything else is an error."""
    result = []
    for ch in text:
        if not _in_cp1250(ch):
            ch = _PLAIN_LETTERS.get(ch) or "".join(
                c for c in unicodedata.normalize("NFD", ch) if not unicodedata.combining(c))
            if not ch or not _in_cp1250(ch):
                raise ValueError("%r: no form of %r in code page 1250" % (text, ch))
        result.append(ch)
    return "".join(result)


def _in_cp1250(text):
    try:
        text.encode("cp1250")
        return True
    except UnicodeEncodeError:
        return False


# Country names -------------------------------------------------------------------------------

# Names longer than the 40 characters of the name fields, shortened by hand.
SHORT_NAMES = {
    # alpha-2: (Polish, English); None keeps the iso-codes name
    "SH": ("Wyspa Świętej Heleny i terytoria zależne", "St. Helena, Ascension, Tristan da Cunha"),
    "UM": ("Dalekie Wyspy Mniejsze USA", None),
    "GS": (None, "South Georgia and South Sandwich Islands"),
}


def countries():
    """Every ISO 3166-1 entry as (alpha2, alpha3, polish name, english name), in alpha-2 order.

    English: `common_name` where iso-codes has one (Bolivia, Iran, South Korea...), else `name`.
    Polish: the Polish translation of `common_name` where iso-codes translates it, else of `name`.
    """
    with open(ISO_JSON, encoding="utf-8") as f:
        entries = json.load(f)["3166-1"]
    pl = gettext.translation("iso_3166-1", localedir=LOCALE_DIR, languages=["pl"])
    result = []
    for e in sorted(entries, key=lambda e: e["alpha_2"]):
        english = e.get("common_name", e["name"])
        polish = pl.gettext(e["name"])
        if "common_name" in e and e["common_name"] in pl._catalog:
            polish = pl._catalog[e["common_name"]]
        short_pl, short_en = SHORT_NAMES.get(e["alpha_2"], (None, None))
        polish = short_pl or polish
        english = short_en or english
        result.append((e["alpha_2"], e["alpha_3"], polish, english))
    return result


def country_names():
    """alpha-2 -> (polish, english)."""
    return {a2: (pl, en) for a2, _, pl, en in countries()}
