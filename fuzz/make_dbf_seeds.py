#!/usr/bin/env python3
"""Writes the seeds of the dBase reader target into corpus/dbfreader: tables of both formats the
reader knows, each value type, deleted and null values, the three code pages, memo files of two
block sizes. A memo file follows its table after the separator of dbfreader.cpp."""

import os
import struct

SEPARATOR = b"\n==FPT==\n"
HERE = os.path.dirname(os.path.abspath(__file__))


def table(version, driver, fields, records, extended):
    """fields: (name, type, length, decimals, flags); records: bytes without the deletion mark."""
    record_length = 1 + sum(f[2] for f in fields)
    header_length = 32 + 32 * len(fields) + 1 + (263 if extended else 0)
    out = bytearray(32)
    out[0] = version
    out[1:4] = bytes([124, 3, 5])
    out[4:8] = struct.pack("<I", len(records))
    out[8:10] = struct.pack("<H", header_length)
    out[10:12] = struct.pack("<H", record_length)
    out[29] = driver
    offset = 1
    for name, type_, length, decimals, flags in fields:
        d = bytearray(32)
        d[0:len(name)] = name.encode("ascii")
        d[11] = ord(type_)
        if extended:
            d[12:16] = struct.pack("<I", offset)
        d[16] = length
        d[17] = decimals
        d[18] = flags
        out += d
        offset += length
    out += b"\x0D"
    if extended:
        out += bytes(263)
    for mark, body in records:
        assert len(body) == record_length - 1, (len(body), record_length)
        out += mark + body
    return bytes(out) + b"\x1A"


def memo(block_size, texts):
    """A memo file with each text in its own run of blocks; returns it and the block numbers."""
    out = bytearray(512)
    blocks = []
    for text in texts:
        if len(out) % block_size:
            out += bytes(block_size - len(out) % block_size)
        blocks.append(len(out) // block_size)
        out += struct.pack(">II", 1, len(text)) + text
    if len(out) % block_size:
        out += bytes(block_size - len(out) % block_size)
    out[0:4] = struct.pack(">I", len(out) // block_size)
    out[6:8] = struct.pack(">H", block_size)
    return bytes(out), blocks


def text(value, length, codec):
    return value.encode(codec).ljust(length, b" ")


def number(value, length):
    return value.encode("ascii").rjust(length, b" ")


def dbase3():
    fields = [("NAZWA", "C", 12, 0, 0), ("ILE", "N", 5, 0, 0), ("KURS", "N", 8, 2, 0),
              ("WAGA", "F", 10, 3, 0), ("JEST", "L", 1, 0, 0), ("DATA", "D", 8, 0, 0)]
    records = [
        (b" ", text("Gdańsk", 12, "cp1250") + number("-42", 5) + number("1234.56", 8) + number("12.500", 10)
         + b"T" + b"20240229"),
        (b"*", b" " * 12 + b" " * 5 + b" " * 8 + b" " * 10 + b"?" + b" " * 8),
        (b" ", text("Łódź Żółć", 12, "cp1250") + number("0", 5) + number("-0.50", 8) + number("0", 10)
         + b"f" + b"19991231"),
    ]
    return table(0x03, 0xC8, fields, records, False)


def empty():
    return table(0x03, 0x00, [("KOD", "C", 5, 0, 0)], [], False)


def extended(version, driver, codec, note, block_size):
    fields = [("NAZWA", "C", 10, 0, 0), ("ILOSC", "N", 5, 0, 0), ("CZAS", "T", 8, 0, 0), ("LICZBA", "I", 4, 0, 0),
              ("WARTOSC", "B", 8, 0, 0), ("CENA", "Y", 8, 4, 0), ("UWAGI", "M", 4, 0, 0), ("OPIS", "C", 6, 0, 2),
              ("_NullFlags", "0", 1, 0, 5)]
    notes, blocks = memo(block_size, [note.encode(codec), b"x" * 150])
    records = [
        (b" ", text("Szczecin", 10, codec) + number("7", 5)
         + struct.pack("<ii", 2460370, (13 * 3600 + 45 * 60 + 30) * 1000) + struct.pack("<i", -7)
         + struct.pack("<d", 2.5) + struct.pack("<q", 12345678) + struct.pack("<I", blocks[0]) + b"tekst " + b"\x00"),
        (b"*", b" " * 10 + b" " * 5 + bytes(8) + struct.pack("<i", 0) + struct.pack("<d", 0) + bytes(8)
         + struct.pack("<I", 0) + b"xxxxxx" + b"\x01"),
        (b" ", text("Police", 10, codec) + number("-3", 5) + struct.pack("<ii", 2451544, 0)
         + struct.pack("<i", 2147483647) + struct.pack("<d", -1e300) + struct.pack("<q", -1)
         + struct.pack("<I", blocks[1]) + b"abc   " + b"\x00"),
    ]
    return table(version, driver, fields, records, True) + SEPARATOR + notes


def main():
    seeds = {
        "dbase3_cp1250": dbase3(),
        "dbase3_empty": empty(),
        "x30_cp852_memo": extended(0x30, 0x64, "cp852", "Świnoujście", 64),
        "x31_cp437_memo": extended(0x31, 0x01, "cp437", "Göteborg Åre", 512),
    }
    folder = os.path.join(HERE, "corpus", "dbfreader")
    os.makedirs(folder, exist_ok=True)
    for name, data in seeds.items():
        with open(os.path.join(folder, name), "wb") as f:
            f.write(data)


if __name__ == "__main__":
    main()
