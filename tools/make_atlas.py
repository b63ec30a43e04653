#!/usr/bin/env python3
"""Writes the atlas files towns.ndx and towns.nd from the system's time-zone database.

Sources (all in the tzdata folder, /usr/share/zoneinfo by default):
  iso3166.tab      country names
  zone.tab         one row per country and zone: coordinates of the zone's town
  <Area>/<City>    the compiled zone files (TZif), read for every change of UTC offset
  tzdata.zi        its first line gives the tzdata version

Output (deterministic for a given tzdata):
  towns.ndx   regions (the zone areas) and their countries, plain text
  towns.nd    per country its towns and their zone rules, in the scrambled multi-part format
  README.md   what the files hold and the tzdata version they were made from

Usage: make_atlas.py [--zoneinfo DIR] [--out DIR]
       make_atlas.py --scramble PLAIN SCRAMBLED   (scrambles a hand-written multi-part file)
"""

import argparse
import datetime
import os
import re
import struct
import subprocess
import sys
import unicodedata
import zoneinfo

# Zone areas in the order the regions are listed.
REGIONS = ["Europe", "Asia", "America", "Africa", "Australia", "Pacific", "Atlantic", "Indian",
           "Antarctica", "Arctic"]

# Changes at or after this moment (UTC) are left out: the rules run to the end of END_YEAR, and
# a zone on summer time then keeps its next change back to standard time, so that later dates
# fall back to standard time.
END_YEAR = 2100
END = int(datetime.datetime(END_YEAR + 1, 1, 1, tzinfo=datetime.timezone.utc).timestamp())
# A first period marked LMT becomes an "LM" entry (local mean time from the town's longitude)
# when the two agree within this many seconds; otherwise its own offset is written.
LMT_AGREEMENT = 29
NAME_COLUMNS = 48
# The page lists country names shortened to this many characters (ShortenWithDots).
COUNTRY_LIST_WIDTH = 18
# Display names in towns.ndx that differ from iso3166.tab, so that no two countries of a region
# read the same once shortened.
DISPLAY_NAMES = {
    "VG": "Virgin Is. (UK)",
    "VI": "Virgin Is. (US)",
}


def scramble_key(i):
    """Key byte (1..31) of 1-based position i of a line."""
    return 1 + (i * 13 + 7) % 31


def scramble(data):
    """Self-inverse scrambler of one line: bytes from 32 up are combined with the key of their
    position, control bytes stay as they are (so no CR, LF or 0x1A appears that was not there)."""
    return bytes(b if b < 32 else b ^ scramble_key(i) for i, b in enumerate(data, start=1))


# --- TZif reading -------------------------------------------------------------------------------

def read_tzif(path):
    """Transitions (UTC seconds, type index), the types (utoff, isdst, abbreviation) and the footer
    rule of a compiled zone file (version 2 or later: the 64-bit block)."""
    data = open(path, "rb").read()

    def header(at):
        if data[at:at + 4] != b"TZif":
            raise ValueError(f"{path}: not a TZif file")
        return data[at + 4], struct.unpack(">6l", data[at + 20:at + 44])

    version, (isutcnt, isstdcnt, leapcnt, timecnt, typecnt, charcnt) = header(0)
    if version < ord("2"):
        raise ValueError(f"{path}: TZif version 1 has no 64-bit data")
    at = 44 + timecnt * 5 + typecnt * 6 + charcnt + leapcnt * 8 + isstdcnt + isutcnt
    _, (isutcnt, isstdcnt, leapcnt, timecnt, typecnt, charcnt) = header(at)
    p = at + 44
    times = struct.unpack(f">{timecnt}q", data[p:p + 8 * timecnt])
    p += 8 * timecnt
    indexes = data[p:p + timecnt]
    p += timecnt
    raw_types = [struct.unpack(">lBB", data[p + 6 * i:p + 6 * i + 6]) for i in range(typecnt)]
    p += 6 * typecnt
    chars = data[p:p + charcnt]
    p += charcnt + leapcnt * 12 + isstdcnt + isutcnt
    footer = data[p:].strip(b"\n").decode("ascii")
    types = []
    for utoff, isdst, abbrind in raw_types:
        abbr = chars[abbrind:chars.index(b"\0", abbrind)].decode("ascii")
        types.append((utoff, isdst, abbr))
    return list(zip(times, indexes)), types, footer


def periods_of(zone, path):
    """The zone's periods as (start UTC seconds or None for the first, utoff, isdst, abbr)."""
    transitions, types, footer = read_tzif(path)
    periods = [(None,) + types[0]]
    for t, i in transitions:
        if t < -(1 << 55):  # the "big bang" entry of fat files
            periods = [(None,) + types[i]]
        elif t < END:
            periods.append((t,) + types[i])
    # Changes after the file's last explicit one come from its footer rule (slim files, and fat
    # files after 2037).
    if "," in footer:
        last = max((t for t, _ in transitions), default=-(1 << 40))
        periods += footer_periods(zone, path, footer, last)
    return periods


# Footer changes by (footer rule, last explicit change): past the file's last change the zone
# follows its footer alone, so zones that share both share the changes.
_footer_cache = {}


def footer_periods(zone, path, footer, after):
    key = (footer, after)
    if key not in _footer_cache:
        _footer_cache[key] = scan_footer(zone, path, after)
    return list(_footer_cache[key])


def scan_footer(zone, path, after):
    """Changes after `after` up to END (and on to the next standard time when END falls in summer
    time), found day by day through zoneinfo and refined to the second."""
    with open(path, "rb") as f:
        tz = zoneinfo.ZoneInfo.from_file(f, key=zone)

    def state(t):
        d = datetime.datetime.fromtimestamp(t, tz)
        return int(d.utcoffset().total_seconds()), 1 if d.dst() else 0, d.tzname()

    out = []
    t = after + 1
    current = state(t)
    while t + 86400 < END or (current[1] and t < END + 400 * 86400):
        nxt = state(t + 86400)
        if nxt[:2] != current[:2]:
            lo, hi = t, t + 86400
            while hi - lo > 1:
                mid = (lo + hi) // 2
                if state(mid)[:2] == current[:2]:
                    lo = mid
                else:
                    hi = mid
            out.append((hi,) + state(hi))
            current = state(hi)
            t = hi
        else:
            t += 86400
    return out


# --- Zone rules ---------------------------------------------------------------------------------

def round_minutes(seconds):
    """Whole minutes nearest to an offset in seconds, halves away from zero."""
    m = (abs(seconds) + 30) // 60
    return m if seconds >= 0 else -m


def zone_digits(minutes):
    """Hours, E or W, two-digit minutes: 5W30 for -330."""
    side = "E" if minutes >= 0 else "W"
    h, m = divmod(abs(minutes), 60)
    return f"{h}{side}{m:02d}"


def spec_of(periods, k, lmt_seconds):
    """Zone spec of period k: kind ST, SZ (one hour of summer time over the standard offset),
    DZ (two hours) or LM (local mean time of the town)."""
    _, utoff, isdst, abbr = periods[k]
    if not isdst:
        if abbr == "LMT" and abs(utoff - lmt_seconds) <= LMT_AGREEMENT:
            return zone_digits(round_minutes(utoff)) + "LM"
        return zone_digits(round_minutes(utoff)) + "ST"
    before = [p[1] for p in periods[:k] if not p[2]]
    after = [p[1] for p in periods[k + 1:] if not p[2]]
    candidates = ([before[-1]] if before else []) + ([after[0]] if after else [])
    for std in candidates:
        if utoff - std == 3600:
            return zone_digits(round_minutes(std)) + "SZ"
        if utoff - std == 7200:
            return zone_digits(round_minutes(std)) + "DZ"
    return zone_digits(round_minutes(utoff)) + "ST"


def local_date(utc_seconds, utoff):
    d = datetime.datetime(1970, 1, 1) + datetime.timedelta(seconds=utc_seconds + utoff)
    return f"{d.month}/{d.day}/{d.year}"


def zone_rule(periods, lmt_seconds):
    """The rule text: the first spec, then one "month/day/year spec" entry per change of the spec,
    dated by the local date on which the change happens (clock of the period before it)."""
    entries = [spec_of(periods, 0, lmt_seconds)]
    current = entries[0]
    for k in range(1, len(periods)):
        spec = spec_of(periods, k, lmt_seconds)
        if spec != current:
            entries.append(local_date(periods[k][0], periods[k - 1][1]) + " " + spec)
            current = spec
    return ",".join(entries)


# --- Sources ------------------------------------------------------------------------------------

COORD = re.compile(r"^([+-])(\d{2})(\d{2})(\d{2})?([+-])(\d{3})(\d{2})(\d{2})?$")


def parse_coordinates(text):
    """(sign, degrees, minutes, seconds) of latitude and longitude of an ISO 6709 zone.tab field."""
    m = COORD.match(text)
    if not m:
        raise ValueError(f"bad coordinates {text!r}")
    s1, d1, m1, x1, s2, d2, m2, x2 = m.groups()
    return ((s1, int(d1), int(m1), int(x1 or 0)), (s2, int(d2), int(m2), int(x2 or 0)))


def coordinate_word(c, letters):
    sign, d, m, s = c
    return f"{d}{letters[0] if sign == '+' else letters[1]}{m:02d}{s:02d}"


def lmt_of(longitude):
    """Local mean time in seconds east of a longitude (sign, degrees, minutes, seconds)."""
    sign, d, m, s = longitude
    v = (d * 3600 + m * 60 + s) / 15
    return v if sign == "+" else -v


def ascii_name(text):
    """Country names in plain ASCII (the atlas files are in a DOS code page without these
    letters): accents dropped."""
    decomposed = unicodedata.normalize("NFKD", text)
    out = "".join(c for c in decomposed if not unicodedata.combining(c))
    if not out.isascii():
        raise ValueError(f"no ASCII form for {text!r}")
    return out


def shorten_with_dots(text, n):
    """The text as the page lists it: unchanged up to n characters, else its first n - 2 and
    ".."."""
    return text if len(text) <= n else text[:max(n - 2, 0)] + ".."


def check_display_names(regions):
    """Fails when a display name cannot stand in towns.ndx or when two countries of one region
    read the same in the page's shortened list. regions: [(region, [(display name, code)])]."""
    problems = []
    for region, members in regions:
        listed = {}
        for name, code in members:
            if not name or "@" in name or "[" in name or "EUROPE" in name:
                problems.append(f"{region}: {code} {name!r} cannot stand in towns.ndx")
            listed.setdefault(shorten_with_dots(name, COUNTRY_LIST_WIDTH), []).append(f"{code} {name!r}")
        for shown, codes in listed.items():
            if len(codes) > 1:
                problems.append(f"{region}: {', '.join(codes)} all read {shown!r}")
    if problems:
        raise ValueError("country display names (give them entries in DISPLAY_NAMES):\n  " +
                         "\n  ".join(problems))


def read_tab(path):
    with open(path, encoding="utf-8") as f:
        return [line.rstrip("\n").split("\t") for line in f if line.strip() and not line.startswith("#")]


def tzdata_version(zoneinfo_dir):
    try:
        with open(os.path.join(zoneinfo_dir, "tzdata.zi"), encoding="ascii") as f:
            m = re.match(r"# version (\S+)", f.readline())
            return m.group(1) if m else "unknown"
    except OSError:
        return "unknown"


def debian_package_version():
    try:
        out = subprocess.run(["dpkg-query", "-W", "-f=${Version}", "tzdata"], capture_output=True,
                             text=True, check=False)
        return out.stdout.strip() or "unknown"
    except OSError:
        return "unknown"


# --- Writing ------------------------------------------------------------------------------------

def build(zoneinfo_dir):
    countries = {code: ascii_name(name) for code, name in read_tab(os.path.join(zoneinfo_dir, "iso3166.tab"))}
    towns = {}      # country code -> list of (name, latitude, longitude, zone)
    areas = {}      # country code -> set of zone areas
    for row in read_tab(os.path.join(zoneinfo_dir, "zone.tab")):
        code, coords, zone = row[0], row[1], row[2]
        lat, lon = parse_coordinates(coords)
        name = zone.split("/")[-1].replace("_", " ")
        towns.setdefault(code, []).append((name, lat, lon, zone))
        areas.setdefault(code, set()).add(zone.split("/")[0])
    unknown = sorted(set(towns) - set(countries))
    if unknown:
        raise ValueError(f"zone.tab countries missing from iso3166.tab: {unknown}")
    odd = sorted({a for s in areas.values() for a in s} - set(REGIONS))
    if odd:
        raise ValueError(f"zone areas without a region: {odd}")

    codes = sorted(towns)
    parts = []
    total_changes = {}
    for code in codes:
        lines = [f"[$COUNTRY={countries[code]}]"]
        rules = []
        for n, (name, lat, lon, zone) in enumerate(sorted(towns[code]), start=1):
            periods = periods_of(zone, os.path.join(zoneinfo_dir, zone))
            rule = zone_rule(periods, lmt_of(lon))
            total_changes[zone] = rule.count(",")
            field = name.ljust(NAME_COLUMNS) if len(name) < NAME_COLUMNS else name + " "
            field += coordinate_word(lat, "NS") + "  " + coordinate_word(lon, "EW")
            lines.append(f"{field}@TIME{n}@{zone}")
            rules.append(f"TIME{n}={rule}")
        parts.append((code, lines + ["[$TIME]"] + rules))

    # towns.nd: index lines name@First@End, the end-of-index line, then the parts.
    first = len(parts) + 1
    index = []
    for code, lines in parts:
        index.append(f"{code}@{first}@{first + len(lines)}")
        first += len(lines)
    nd_lines = index + ["[$END OF INDEX]"] + [line for _, lines in parts for line in lines]
    nd = b"".join(scramble(line.encode("ascii")) + b"\n" for line in nd_lines)

    version = tzdata_version(zoneinfo_dir)
    shown = {c: DISPLAY_NAMES.get(c, countries[c]) for c in codes}
    regions = [(region, sorted((shown[c], c) for c in codes if region in areas[c])) for region in REGIONS]
    regions = [(region, members) for region, members in regions if members]
    stale = sorted(set(DISPLAY_NAMES) - set(codes))
    if stale:
        raise ValueError(f"DISPLAY_NAMES entries for countries without a zone: {stale}")
    check_display_names(regions)
    ndx_lines = [f"Atlas of the time-zone database, tzdata {version}"]
    for region, members in regions:
        ndx_lines.append(f"[{region}]")
        ndx_lines += [f"{name}@{code}" for name, code in members]
    ndx = "".join(line + "\n" for line in ndx_lines).encode("ascii")

    without = sorted(set(countries) - set(towns))
    readme = README.format(
        version=version, package=debian_package_version(), countries=len(codes),
        towns=sum(len(t) for t in towns.values()), without=", ".join(f"{c} ({countries[c]})" for c in without),
        renamed=", ".join(f"{c} {DISPLAY_NAMES[c]}" for c in sorted(DISPLAY_NAMES)),
        width=COUNTRY_LIST_WIDTH, end_year=END_YEAR,
        longest=max(total_changes.items(), key=lambda kv: (kv[1], kv[0]))).encode("utf-8")
    return {"towns.ndx": ndx, "towns.nd": nd, "README.md": readme}


README = """# Atlas data

Generated by `tools/make_atlas.py` from the system's time-zone database; `scripts/check-atlas`
rebuilds the files and compares them with these. Do not edit by hand.

- tzdata version: {version}
- Debian package: tzdata {package}
- {countries} countries, {towns} towns (one per zone.tab row); the longest rule, {longest[0]}, has
  {longest[1]} changes.
- Rules run to the end of {end_year} (a zone on summer time then to its end); later dates keep
  standard time.
- Countries of iso3166.tab without a zone (left out, no region to put them in): {without}.
- Display names other than iso3166.tab's, so that no two countries of a region read the same in
  the page's list (shortened to {width} characters): {renamed}.

`towns.ndx` lists the regions (the zone areas) and under each the countries with a zone there
(display name @ part name, the ISO 3166 code); a country with zones in several areas is listed in
each. `towns.nd` holds one part per country: its towns, then after `[$TIME]` one rule line per
town. A town line is the name padded to column 48, latitude and longitude in degrees, minutes and
seconds (55N4521  37E3704), the rule's name and the zone's name. A rule starts with the zone's
first offset (local mean time as an LM entry when the database's LMT agrees with the town's
longitude within 29 seconds, else the offset itself) and has one dated entry per change of
offset or of summer time up to the end of {end_year} (and, for a zone on summer time then, its
return to standard time): the local date of the change, the standard offset in hours and whole
minutes and the kind (ST standard time, SZ one hour and DZ two hours of summer time; summer time
of another amount is written as its total offset with ST). Offsets with seconds are rounded to
the nearest minute.
"""


def main():
    root = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--zoneinfo", default="/usr/share/zoneinfo")
    parser.add_argument("--out", default=os.path.join(root, "data", "atlas"))
    parser.add_argument("--scramble", nargs=2, metavar=("PLAIN", "SCRAMBLED"))
    args = parser.parse_args()
    if args.scramble:
        with open(args.scramble[0], "rb") as f:
            lines = f.read().split(b"\n")
        if lines and lines[-1] == b"":
            lines.pop()
        with open(args.scramble[1], "wb") as f:
            f.write(b"".join(scramble(line) + b"\n" for line in lines))
        return 0
    try:
        files = build(args.zoneinfo)
    except ValueError as e:
        print(f"make_atlas.py: {e}", file=sys.stderr)
        return 1
    os.makedirs(args.out, exist_ok=True)
    for name, content in files.items():
        with open(os.path.join(args.out, name), "wb") as f:
            f.write(content)
    return 0


if __name__ == "__main__":
    sys.exit(main())
