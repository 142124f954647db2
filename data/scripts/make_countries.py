#!/usr/bin/env python3
"""Makes kraje.csv (every ISO 3166-1 country) and bandery.csv (flags) from Debian's iso-codes."""

import sys

sys.dont_write_bytecode = True  # keep data/scripts free of caches

from common import countries, write_csv

# Second (international) ship registers, flown under the country's flag but reported apart.
# Three-letter codes, so that they never meet an alpha-2 country code.
SECOND_REGISTERS = [
    ("DIS", "Dania (rejestr międzynarodowy DIS)", "Denmark (International Register DIS)"),
    ("NIS", "Norwegia (rejestr międzynarodowy NIS)", "Norway (International Register NIS)"),
    ("GIS", "Niemcy (rejestr międzynarodowy ISR)", "Germany (International Register ISR)"),
    ("MAR", "Portugalia (rejestr Madery MAR)", "Portugal (Madeira Register MAR)"),
    ("REC", "Hiszpania (rejestr Wysp Kanaryjskich)", "Spain (Canary Islands Register REC)"),
    ("RIF", "Francja (rejestr międzynarodowy RIF)", "France (International Register RIF)"),
]


def main():
    all_countries = countries()
    kraje = [{"kod_ban2": a2, "kraj_pol": pl, "kraj_ang": en} for a2, _, pl, en in all_countries]
    write_csv("kraje", kraje)

    bandery = [{"kod_ban4": a2, "kraj": pl, "country": en} for a2, _, pl, en in all_countries]
    bandery += [{"kod_ban4": c, "kraj": pl, "country": en} for c, pl, en in SECOND_REGISTERS]
    bandery.sort(key=lambda r: r["kod_ban4"])
    write_csv("bandery", bandery)
    print("kraje: %d, bandery: %d" % (len(kraje), len(bandery)))


if __name__ == "__main__":
    main()
