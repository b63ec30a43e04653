#!/usr/bin/env python3
"""Writes the coefficient tables of the analytic Sun, Moon and planet series as C++ sources.

Usage: tools/gen_series_tables.py INPUT_DIR [OUTPUT_DIR]

INPUT_DIR holds the coefficient files (sun200.csv, moon.csv, mer200.csv ... plu200.csv): one
header line, then one term per line in the order in which the series add them; consecutive rows
with the same perturber form one block. OUTPUT_DIR is the repository root (default: the parent
of this script's folder); the script writes astro/series_tables.h,
astro/series_tables_sun_moon.cpp and astro/series_tables_planets.cpp there. The generated files
are committed; the build does not run this script.

Numbers are copied in their decimal form as they stand in the files. Every row is checked
before anything is written: field count, integer and decimal syntax, ranges of the multiples,
and that no block is split.
"""

import csv
import os
import re
import sys

DECIMAL = re.compile(r"-?[0-9]+(\.[0-9]+)?\Z")
INTEGER = re.compile(r"-?[0-9]+\Z")

TERM_COLUMNS = ["perturber", "I1", "I", "IT", "DLC", "DLS", "DRC", "DRS", "DBC", "DBS"]
PLUTO_COLUMNS = ["perturber", "I9", "I", "DLC", "DLS", "DRC", "DRS", "DBC", "DBS"]
MOON_COLUMNS = ["table", "cl", "cs", "cg", "cp", "p", "q", "r", "s"]

# (file, C++ name, comment) of the term series, in the order they are written.
SUN_SERIES = [("sun200.csv", "Sun", "Sun (perturbations of the Earth's orbit)")]
PLANET_SERIES = [
    ("mer200.csv", "Mercury", "Mercury"),
    ("ven200.csv", "Venus", "Venus"),
    ("mar200.csv", "Mars", "Mars"),
    ("jup200.csv", "Jupiter", "Jupiter"),
    ("sat200.csv", "Saturn", "Saturn"),
    ("ura200.csv", "Uranus", "Uranus"),
    ("nep200.csv", "Neptune", "Neptune"),
    ("plu200.csv", "Pluto", "Pluto"),
]


class TableError(Exception):
    pass


def read_rows(path, columns):
    with open(path, newline="", encoding="utf-8") as f:
        reader = csv.reader(f)
        try:
            header = next(reader)
        except StopIteration:
            raise TableError(f"{path}: empty file")
        if header != columns:
            raise TableError(f"{path}: header {header} is not {columns}")
        rows = []
        for number, row in enumerate(reader, start=2):
            if len(row) != len(columns):
                raise TableError(f"{path}:{number}: {len(row)} fields, expected {len(columns)}")
            rows.append((number, [field.strip() for field in row]))
    if not rows:
        raise TableError(f"{path}: no rows")
    return rows


def integer(path, number, text, low, high):
    if not INTEGER.match(text):
        raise TableError(f"{path}:{number}: '{text}' is not an integer")
    value = int(text)
    if not low <= value <= high:
        raise TableError(f"{path}:{number}: {value} outside {low}..{high}")
    return value


def decimal(path, number, text):
    if not DECIMAL.match(text):
        raise TableError(f"{path}:{number}: '{text}' is not a decimal number")
    return text if "." in text else text + ".0"


def split_blocks(path, names):
    """Blocks (name, first, count) of consecutive equal names; a name may not come back."""
    blocks = []
    for index, name in enumerate(names):
        if blocks and blocks[-1][0] == name:
            blocks[-1][2] += 1
            continue
        if any(b[0] == name for b in blocks):
            raise TableError(f"{path}: block '{name}' is split")
        if not re.fullmatch(r"[A-Za-z0-9 -]+", name):
            raise TableError(f"{path}: bad block name '{name}'")
        blocks.append([name, index, 1])
    return blocks


def read_series(path):
    pluto = os.path.basename(path) == "plu200.csv"
    rows = read_rows(path, PLUTO_COLUMNS if pluto else TERM_COLUMNS)
    terms = []
    for number, row in rows:
        if pluto:
            own = integer(path, number, row[1], -30, 30)
            other = integer(path, number, row[2], -30, 30)
            power = 0
            coefficients = row[3:]
        else:
            own = integer(path, number, row[1], -30, 30)
            other = integer(path, number, row[2], -30, 30)
            power = integer(path, number, row[3], 0, 3)
            coefficients = row[4:]
            if power != 0:
                if not terms or terms[-1]["IT"] != power - 1 or terms[-1]["perturber"] != row[0]:
                    raise TableError(f"{path}:{number}: power {power} does not follow power {power - 1}")
                if (terms[-1]["I1"], terms[-1]["I"]) != (own, other):
                    raise TableError(f"{path}:{number}: secular term with another argument")
        terms.append({
            "perturber": row[0],
            "I1": own,
            "I": other,
            "IT": power,
            "coefficients": [decimal(path, number, c) for c in coefficients],
        })
    blocks = split_blocks(path, [t["perturber"] for t in terms])
    return terms, blocks


def read_moon(path):
    rows = read_rows(path, MOON_COLUMNS)
    terms = []
    for number, row in rows:
        table = integer(path, number, row[0], 1, 3)
        coefficients = [decimal(path, number, c) for c in row[1:5]]
        limits = [4, 3, 4, 6]  # highest multiples of L, LS, F and D
        multiples = [integer(path, number, row[5 + k], -limits[k], limits[k]) for k in range(4)]
        terms.append({"table": table, "coefficients": coefficients, "multiples": multiples})
    blocks = split_blocks(path, [str(t["table"]) for t in terms])
    if [b[0] for b in blocks] != ["1", "2", "3"]:
        raise TableError(f"{path}: tables are not 1, 2, 3 in this order")
    return terms, blocks


HEADER_NOTE = "// Generated by tools/gen_series_tables.py from the coefficient files; edit those, not this.\n"


def term_line(term):
    c = ", ".join(term["coefficients"])
    return f"    {{{term['I1']}, {term['I']}, {term['IT']}, {c}}},"


def block_lines(blocks):
    return [f'    {{"{name}", {first}, {count}}},' for name, first, count in blocks]


def write_series(out, name, comment, terms, blocks):
    out.append(f"// {comment}.")
    out.append(f"const std::array<TSeriesTerm, {len(terms)}> {name}Terms = {{{{")
    out.extend(term_line(t) for t in terms)
    out.append("}};")
    out.append(f"const std::array<TSeriesBlock, {len(blocks)}> {name}Blocks = {{{{")
    out.extend(block_lines(blocks))
    out.append("}};")
    out.append("")


def header_text(series, moon_terms, moon_blocks):
    lines = [
        "#pragma once",
        HEADER_NOTE.rstrip(),
        "// Coefficient rows of the low-precision analytic series of the Sun, the Moon and the planets",
        "// (Montenbruck and Pfleger, Astronomy on the Personal Computer), in the order the series add",
        "// them.",
        "",
        "#include <array>",
        "#include <cstdint>",
        "#include <string_view>",
        "",
        "namespace astro {",
        "",
        "// One term of a solar or planet series: I1 times the body's own mean anomaly plus I times the",
        "// perturber's. IT = 0 is a periodic term; IT = 1, 2, 3 reuse the argument of the term before,",
        "// multiplied by t once more. Longitude (DLC, DLS) and latitude (DBC, DBS) coefficients are in",
        "// arcseconds, radius coefficients (DRC, DRS) in 1e-6 AU (Sun to Mars) or 1e-5 AU (Jupiter to",
        "// Pluto); C multiplies the cosine, S the sine of the argument.",
        "struct TSeriesTerm {",
        "  int8_t I1;",
        "  int8_t I;",
        "  int8_t IT;",
        "  double DLC, DLS, DRC, DRS, DBC, DBS;",
        "};",
        "",
        "// A run of consecutive terms of one perturber (or of one lunar table).",
        "struct TSeriesBlock {",
        "  std::string_view Name;",
        "  uint16_t First;",
        "  uint16_t Count;",
        "};",
        "",
        "// One solar term of the lunar series: coefficients in arcseconds of the longitude (CL), of the",
        "// argument of latitude (CS), of the latitude factor (CG) and of the parallax (CP), and the",
        "// multiples P, Q, R, S of the Moon's mean anomaly, the Sun's mean anomaly, the Moon's argument of",
        "// latitude and the mean elongation.",
        "struct TLunarTerm {",
        "  double CL, CS, CG, CP;",
        "  int8_t P, Q, R, S;",
        "};",
        "",
    ]
    for _, name, comment, terms, blocks in series:
        lines.append(f"// {comment}: {len(terms)} terms in {len(blocks)} blocks.")
        lines.append(f"extern const std::array<TSeriesTerm, {len(terms)}> {name}Terms;")
        lines.append(f"extern const std::array<TSeriesBlock, {len(blocks)}> {name}Blocks;")
        lines.append("")
    lines.append(f"// Solar terms of the lunar series: {len(moon_terms)} terms in the three tables \"1\", \"2\", \"3\".")
    lines.append(f"extern const std::array<TLunarTerm, {len(moon_terms)}> MoonSolarTerms;")
    lines.append(f"extern const std::array<TSeriesBlock, {len(moon_blocks)}> MoonSolarTables;")
    lines.append("")
    lines.append("}  // namespace astro")
    return "\n".join(lines) + "\n"


def source_prologue(what):
    return [
        HEADER_NOTE.rstrip(),
        f"// {what}",
        "",
        '#include "astro/series_tables.h"',
        "",
        "namespace astro {",
        "",
    ]


def write_file(path, text):
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "w", encoding="utf-8", newline="\n") as f:
        f.write(text)


def main(argv):
    if len(argv) not in (2, 3):
        sys.stderr.write(__doc__)
        return 2
    input_dir = argv[1]
    output_dir = argv[2] if len(argv) == 3 else os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
    try:
        sun = [(f, n, c, *read_series(os.path.join(input_dir, f))) for f, n, c in SUN_SERIES]
        planets = [(f, n, c, *read_series(os.path.join(input_dir, f))) for f, n, c in PLANET_SERIES]
        moon_terms, moon_blocks = read_moon(os.path.join(input_dir, "moon.csv"))
    except (OSError, TableError) as error:
        sys.stderr.write(f"gen_series_tables: {error}\n")
        return 1

    write_file(os.path.join(output_dir, "astro", "series_tables.h"),
               header_text(sun + planets, moon_terms, moon_blocks))

    out = source_prologue("Solar series and the solar terms of the lunar series.")
    for _, name, comment, terms, blocks in sun:
        write_series(out, name, comment, terms, blocks)
    out.append("// Solar terms of the lunar series (CL, CS, CG, CP; P, Q, R, S).")
    out.append(f"const std::array<TLunarTerm, {len(moon_terms)}> MoonSolarTerms = {{{{")
    for t in moon_terms:
        c = ", ".join(t["coefficients"])
        m = ", ".join(str(x) for x in t["multiples"])
        out.append(f"    {{{c}, {m}}},")
    out.append("}};")
    out.append(f"const std::array<TSeriesBlock, {len(moon_blocks)}> MoonSolarTables = {{{{")
    out.extend(block_lines(moon_blocks))
    out.append("}};")
    out.append("")
    out.append("}  // namespace astro")
    write_file(os.path.join(output_dir, "astro", "series_tables_sun_moon.cpp"), "\n".join(out) + "\n")

    out = source_prologue("Heliocentric series of Mercury to Pluto.")
    for _, name, comment, terms, blocks in planets:
        write_series(out, name, comment, terms, blocks)
    out.append("}  // namespace astro")
    write_file(os.path.join(output_dir, "astro", "series_tables_planets.cpp"), "\n".join(out) + "\n")
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
