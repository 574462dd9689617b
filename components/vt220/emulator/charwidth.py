#!/usr/bin/env python3
# Prints the range tables of charwidth.cpp from the Unicode database of this Python
# (python3 charwidth.py > tables.txt, then paste them over the old ones).
import unicodedata as u


def zero(cp):
    if cp == 0xAD:
        return False
    if 0x1160 <= cp <= 0x11FF or cp == 0x200B:
        return True
    return u.category(chr(cp)) in ('Mn', 'Me', 'Cf')


def wide(cp):
    if zero(cp):
        return False
    if 0x20000 <= cp <= 0x2FFFD or 0x30000 <= cp <= 0x3FFFD:
        return True
    # Unassigned code points read as F in some builds of the database: only assigned ones count.
    return u.category(chr(cp)) != 'Cn' and u.east_asian_width(chr(cp)) in ('W', 'F')


def ranges(pred):
    out, start = [], None
    for cp in range(0x110000):
        if pred(cp):
            start = cp if start is None else start
        elif start is not None:
            out.append([start, cp - 1])
            start = None
    if start is not None:
        out.append([start, 0x10FFFF])
    merged = [out[0]]
    for a, b in out[1:]:
        if all(u.category(chr(c)) == 'Cn' for c in range(merged[-1][1] + 1, a)):
            merged[-1][1] = b
        else:
            merged.append([a, b])
    return merged


def emit(name, rs):
    text, line = "constexpr Range %s[] = {\n" % name, "   "
    for a, b in rs:
        item = "{0x%04X, 0x%04X}" % (a, b)
        if len(line) + len(item) + 2 > 100:
            text, line = text + line.rstrip() + "\n", "   "
        line += " " + item + ","
    return text + line.rstrip() + "\n};\n"


print(emit("kZeroWidth", ranges(zero)) + "\n" + emit("kWide", ranges(wide)), end="")
