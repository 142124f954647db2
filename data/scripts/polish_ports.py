"""Polish ports: the reporting ports with their names, selection groups and tonnage limits.

Shared by make_ports.py (the ports also appear among the world ports) and make_polish_ports.py.
"""

# Selection groups (`do_wyboru`): the maritime office the port belongs to (see kapitanaty).
GDYNIA, SLUPSK, SZCZECIN = "1", "2", "3"

MARITIME_OFFICES = [
    ("Urząd Morski w Gdyni", GDYNIA),
    ("Urząd Morski w Słupsku", SLUPSK),
    ("Urząd Morski w Szczecinie", SZCZECIN),
]

# code, name, group, dwt_u, dwt_k, gt_u, gt_k
# The limits are those before the one-time update made at login: PLDAR's dwt_u is 2000, and every
# value that the update changes differs from the value it writes.
REPORTING_PORTS = [
    ("PLDAR", "Darłowo", SLUPSK, 2000, 3000, 2500, 4000),
    ("PLELB", "Elbląg", GDYNIA, 3000, 5000, 2000, 4500),
    ("PLFBK", "Frombork", GDYNIA, 300, 600, 400, 800),
    ("PLGDN", "Gdańsk", GDYNIA, 200000, 350000, 160000, 250000),
    ("PLGDY", "Gdynia", GDYNIA, 100000, 150000, 100000, 200000),
    ("PLHEL", "Hel", GDYNIA, 800, 1500, 1500, 3000),
    ("PLKMR", "Kamień Pomorski", SZCZECIN, 500, 1000, 600, 1200),
    ("PLKOL", "Kołobrzeg", SLUPSK, 3000, 5000, 3000, 4000),
    ("PLKRM", "Krynica Morska", GDYNIA, 300, 600, 400, 800),
    ("PLMID", "Międzyzdroje", SZCZECIN, 300, 800, 1000, 2000),
    ("PLNWA", "Nowe Warpno", SZCZECIN, 500, 1200, 600, 1200),
    ("PLPLC", "Police", SZCZECIN, 20000, 40000, 15000, 30000),
    ("PLSOP", "Sopot", GDYNIA, 200, 500, 500, 1000),
    ("PLSPA", "Stepnica", SZCZECIN, 2500, 4000, 2000, 3500),
    ("PLSWI", "Świnoujście", SZCZECIN, 100000, 160000, 100000, 180000),
    ("PLSZZ", "Szczecin", SZCZECIN, 30000, 45000, 25000, 40000),
    ("PLTBZ", "Trzebież", SZCZECIN, 3000, 5000, 2500, 4000),
    ("PLUST", "Ustka", SLUPSK, 1500, 2500, 1500, 3000),
    ("PLWLA", "Władysławowo", GDYNIA, 1500, 3000, 1500, 3000),
]

# Codes beginning "PL88" gather the traffic of ports outside the list; never processed ports.
COLLECTIVE_PORTS = [
    ("PL881", "Porty rzeczne Odry", SZCZECIN, 3000, 5000, 2500, 4000),
    ("PL882", "Porty rzeczne Wisły", GDYNIA, 3000, 5000, 2500, 4000),
    ("PL889", "Pozostałe porty polskie", GDYNIA, 3000, 5000, 2500, 4000),
]

# Codes of the reporting system that the program names but that are not (or not surely) real
# UN/LOCODEs: the names below were chosen for the demonstration.
NAMED_FOR_DEMO = {"PLSPA", "PLKMR"}
