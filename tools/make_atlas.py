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

# Changes at or after this moment (UTC) are left out: the rules run to the end of 2037.
END = int(datetime.datetime(2038, 1, 1, tzinfo=datetime.timezone.utc).timestamp())
# A first period marked LMT becomes an "LM" entry (local mean time from the town's longitude)
# when the two agree within this many seconds; otherwise its own offset is written.
LMT_AGREEMENT = 29
NAME_COLUMNS = 48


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
    # Changes after the file's last explicit one come from its footer rule (slim files).
    if "," in footer:
        last = max((p[0] for p in periods if p[0] is not None), default=-(1 << 40))
        periods += footer_periods(zone, path, last)
    return periods


def footer_periods(zone, path, after):
    """Changes after `after` up to END, found day by day through zoneinfo and refined to the
    second."""
    with open(path, "rb") as f:
        tz = zoneinfo.ZoneInfo.from_file(f, key=zone)

    def state(t):
        d = datetime.datetime.fromtimestamp(t, tz)
        return int(d.utcoffset().total_seconds()), 1 if d.dst() else 0, d.tzname()

    out = []
    t = after + 1
    current = state(t)
    while t + 86400 < END:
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
    ndx_lines = [f"Atlas of the time-zone database, tzdata {version}"]
    for region in REGIONS:
        members = sorted((countries[c], c) for c in codes if region in areas[c])
        if members:
            ndx_lines.append(f"[{region}]")
            ndx_lines += [f"{name}@{code}" for name, code in members]
    ndx = "".join(line + "\n" for line in ndx_lines).encode("ascii")

    without = sorted(set(countries) - set(towns))
    readme = README.format(
        version=version, package=debian_package_version(), countries=len(codes),
        towns=sum(len(t) for t in towns.values()), without=", ".join(f"{c} ({countries[c]})" for c in without),
        longest=max(total_changes.items(), key=lambda kv: (kv[1], kv[0]))).encode("utf-8")
    return {"towns.ndx": ndx, "towns.nd": nd, "README.md": readme}


README = """# Atlas data

Generated by `tools/make_atlas.py` from the system's time-zone database; `scripts/check-atlas`
rebuilds the files and compares them with these. Do not edit by hand.

- tzdata version: {version}
- Debian package: tzdata {package}
- {countries} countries, {towns} towns (one per zone.tab row); the longest rule, {longest[0]}, has
  {longest[1]} changes.
- Countries of iso3166.tab without a zone (left out, no region to put them in): {without}.

`towns.ndx` lists the regions (the zone areas) and under each the countries with a zone there
(display name @ part name, the ISO 3166 code); a country with zones in several areas is listed in
each. `towns.nd` holds one part per country: its towns, then after `[$TIME]` one rule line per
town. A town line is the name padded to column 48, latitude and longitude in degrees, minutes and
seconds (55N4521  37E3704), the rule's name and the zone's name. A rule starts with the zone's
first offset (local mean time as an LM entry when the database's LMT agrees with the town's
longitude within 29 seconds, else the offset itself) and has one dated entry per change of
offset or of summer time up to the end of 2037: the local date of the change, the standard offset
in hours and whole minutes and the kind (ST standard time, SZ one hour and DZ two hours of summer
time; summer time of another amount is written as its total offset with ST). Offsets with
seconds are rounded to the nearest minute.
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
    files = build(args.zoneinfo)
    os.makedirs(args.out, exist_ok=True)
    for name, content in files.items():
        with open(os.path.join(args.out, name), "wb") as f:
            f.write(content)
    return 0


if __name__ == "__main__":
    sys.exit(main())
