#!/usr/bin/env python3
"""Makes pl_porty.csv (Polish ports with their tonnage limits) and kapitanaty.csv (maritime offices)."""

import sys

sys.dont_write_bytecode = True  # keep data/scripts free of caches

from common import write_csv
from polish_ports import COLLECTIVE_PORTS, MARITIME_OFFICES, REPORTING_PORTS


def main():
    rows = []
    for code, name, group, dwt_u, dwt_k, gt_u, gt_k in REPORTING_PORTS + COLLECTIVE_PORTS:
        rows.append(
            {"kod_portu": code, "nazwa_port": name, "do_wyboru": group,
             "dwt_u": dwt_u, "dwt_k": dwt_k, "gt_u": gt_u, "gt_k": gt_k}
        )
    rows.sort(key=lambda r: r["kod_portu"])
    write_csv("pl_porty", rows)
    write_csv("kapitanaty", [{"nazwa": n, "do_wyboru": g} for n, g in MARITIME_OFFICES])
    print("pl_porty: %d, kapitanaty: %d" % (len(rows), len(MARITIME_OFFICES)))


if __name__ == "__main__":
    main()
