#!/usr/bin/env python3
"""Makes porty.csv: world sea ports with their UN/LOCODEs and the country names of iso-codes.

`id_kod_por` is the LOCODE followed by "0000": the four digits number the parts of a port
(terminals, roads), and "0000" is the port as a whole, the only part these data list.
"""

import sys

sys.dont_write_bytecode = True  # keep data/scripts free of caches

from common import country_names, write_csv
from polish_ports import REPORTING_PORTS
from world_ports import ports

WHOLE_PORT = "0000"


def main():
    names = country_names()
    entries = [(code, name) for code, name, *_ in REPORTING_PORTS] + ports()
    rows = []
    seen = set()
    for code, name in entries:
        if code in seen:
            raise SystemExit("port %s listed twice" % code)
        seen.add(code)
        polish, english = names[code[:2]]
        rows.append(
            {"port": name, "id_kod_por": code + WHOLE_PORT, "kod_portu": code, "kraj_pol": polish, "kraj_ang": english}
        )
    rows.sort(key=lambda r: r["id_kod_por"])
    write_csv("porty", rows)
    print("porty: %d ports in %d countries" % (len(rows), len({r["kod_portu"][:2] for r in rows})))


if __name__ == "__main__":
    main()
