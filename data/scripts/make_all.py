#!/usr/bin/env python3
"""Makes every dictionary CSV of data/ again, then checks them all."""

import sys

sys.dont_write_bytecode = True  # keep data/scripts free of caches

import make_countries
import make_goods
import make_polish_ports
import make_ports
import make_ship_types
import check


def main():
    for module in (make_countries, make_ports, make_polish_ports, make_goods, make_ship_types):
        module.main()
    raise SystemExit(check.main())


if __name__ == "__main__":
    main()
