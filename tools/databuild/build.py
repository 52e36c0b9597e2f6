#!/usr/bin/env python3
"""Builds the game's data files from the hand-written sources in data/src/.

    tools/databuild/build.py            write data/legacy_tables.json, data/p1_rules.json and
                                        data/original_tables.json
    tools/databuild/build.py --check    exit 1 when the committed files differ from a fresh build

Sources (see data/src/README.md):
  tables.json        which tables exist, in output order, and where their rows come from
  tables/*.tsv       hand-edited tables: a typed header, one row per line, explicit row numbers
  speech.tsv         the speech pools that share rows with the interface texts
  templates.json     the starting content of a new save ("保存_..." tables)
  p1_rules.json      the rules object

The output is deterministic: same sources, same bytes. Standard library only.
"""

import hashlib
import json
import os
import re
import sys

ROOT = os.path.normpath(os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", ".."))
SRC = os.path.join(ROOT, "data", "src")
OUT_TABLES = os.path.join(ROOT, "data", "legacy_tables.json")
OUT_RULES = os.path.join(ROOT, "data", "p1_rules.json")
OUT_ORIGINAL = os.path.join(ROOT, "data", "original_tables.json")

# The development preview runs read their own copy of these live tables.
ORIGINAL_TABLES = ["3_道具配置表_Table", "3_签约配置表_Table", "3_酒吧商品配置表_Table", "3_灯光配置表_Table",
                   "3_音乐配置表_Table"]

INT_RE = re.compile(r"^-?[0-9]+$")
REAL_RE = re.compile(r"^-?([0-9]+\.[0-9]*|\.[0-9]+|[0-9]+)([eE][-+]?[0-9]+)?$")


class BuildError(Exception):
    pass


def unescape(text):
    out = []
    i = 0
    while i < len(text):
        c = text[i]
        if c == "\\" and i + 1 < len(text):
            nxt = text[i + 1]
            out.append({"n": "\n", "t": "\t", "\\": "\\"}.get(nxt, "\\" + nxt))
            i += 2
            continue
        out.append(c)
        i += 1
    return "".join(out)


def number_cell(text, where):
    if text == "":
        return 0
    if INT_RE.match(text):
        return int(text)
    if REAL_RE.match(text):
        value = float(text)
        return int(value) if value.is_integer() and "e" not in text.lower() and "." not in text else value
    raise BuildError(f"{where}: '{text}' is not a number")


def parse_header(line, where):
    cells = line.split("\t")
    if cells[0] != "row":
        raise BuildError(f"{where}: the header must start with the column 'row'")
    columns = []
    for spec in cells[1:]:
        name, _, kind = spec.partition(":")
        if kind not in ("t", "n", "note"):
            raise BuildError(f"{where}: column '{spec}' needs a type :t (text), :n (number) or :note")
        columns.append((name, kind))
    return columns


def read_tsv(path):
    """Returns (columns, {row number: cells}) of one table source."""
    where = os.path.relpath(path, ROOT)
    with open(path, encoding="utf-8") as f:
        lines = [l.rstrip("\n").rstrip("\r") for l in f]
    body = [(n + 1, l) for n, l in enumerate(lines) if l.strip() and not l.startswith("//")]
    if not body:
        raise BuildError(f"{where}: no header")
    columns = parse_header(body[0][1], where)
    rows = {}
    last = 0
    for line_no, line in body[1:]:
        cells = line.split("\t")
        at = f"{where}:{line_no}"
        if len(cells) > len(columns) + 1:
            raise BuildError(f"{at}: {len(cells) - 1} cells, the header has {len(columns)}")
        if not INT_RE.match(cells[0]) or int(cells[0]) < 1:
            raise BuildError(f"{at}: row number '{cells[0]}' is not a whole number from 1")
        row = int(cells[0])
        if row <= last:
            raise BuildError(f"{at}: row {row} comes after row {last}; rows must ascend")
        last = row
        cells += [""] * (len(columns) + 1 - len(cells))
        out = []
        for (name, kind), text in zip(columns, cells[1:]):
            if kind == "note":
                continue
            if kind == "t":
                out.append(unescape(text))
            else:
                out.append(number_cell(text.strip(), f"{at} column '{name}'"))
        rows[row] = out
    return columns, rows


def blank_row(columns):
    return ["" if kind == "t" else 0 for _, kind in columns if kind != "note"]


def column_index(columns, name, where):
    kept = [c for c in columns if c[1] != "note"]
    for i, (n, _) in enumerate(kept):
        if n == name:
            return i
    raise BuildError(f"{where}: no column '{name}'")


def sparse_row(spec, where):
    """{"width": N, "cells": {"k": value}} -> a row of N cells (0 by default)."""
    width = spec["width"]
    row = [0] * width
    for key, value in spec.get("cells", {}).items():
        k = int(key)
        if not 0 <= k < width:
            raise BuildError(f"{where}: cell {k} outside a row of {width}")
        row[k] = value
    return row


def expand_rows(spec, where):
    rows = []
    for item in spec.get("rows", []):
        if isinstance(item, list):
            rows.append(item)
        elif isinstance(item, dict) and "width" in item:
            rows.append(sparse_row(item, where))
        else:
            raise BuildError(f"{where}: a row must be a list or a sparse row")
    fill = spec.get("fill")
    if fill:
        for _ in range(fill["count"] - len(rows)):
            rows.append(json.loads(json.dumps(fill["row"])))
    return rows


def table_rows(entry, speech):
    where = f"data/src/tables.json '{entry['name']}'"
    source = entry.get("source")
    if not source:
        return expand_rows(entry, where)
    columns, authored = read_tsv(os.path.join(SRC, source))
    total = entry.get("rows", max(authored) if authored else 0)
    if authored and max(authored) > total:
        raise BuildError(f"{source}: row {max(authored)} beyond the table's {total} rows")
    reserve = entry.get("reserve")
    rows = []
    for r in range(1, total + 1):
        if r in authored:
            rows.append(authored[r])
        elif reserve is not None:
            row = blank_row(columns)
            for name, value in reserve.items():
                row[column_index(columns, name, where)] = value
            rows.append(row)
        else:
            raise BuildError(f"{source}: row {r} is missing and the table has no reserve row")
    if entry.get("speech"):
        add_speech(rows, speech, entry["speech"], where)
    return rows


def add_speech(rows, speech, pools, where):
    """Line k of a pool goes to row k: text, english text, count 1."""
    for pool, column in pools.items():
        lines = speech.get(pool, [])
        if pool != "opening" and not lines:
            raise BuildError(f"{where}: speech pool '{pool}' has no lines")
        for k, (zh, en) in enumerate(lines):
            if k >= len(rows):
                raise BuildError(f"{where}: pool '{pool}' is longer than the table")
            row = rows[k]
            width = column + (0 if pool == "opening" else 2)
            while len(row) < width:
                row.append("")
            row[column - 1] = zh
            if pool == "opening":
                continue
            row[column] = en
            row[column + 1] = 1
    # Count cells that no line uses must read as 0, not as blank text.
    for pool, column in pools.items():
        if pool == "opening":
            continue
        for row in rows:
            if len(row) > column + 1 and row[column + 1] == "":
                row[column + 1] = 0


def read_speech():
    path = os.path.join(SRC, "speech.tsv")
    pools = {}
    with open(path, encoding="utf-8") as f:
        for n, line in enumerate(f, 1):
            line = line.rstrip("\n")
            if not line.strip() or line.startswith("//"):
                continue
            cells = line.split("\t")
            if n == 1 or cells[0] == "pool":
                continue
            if len(cells) < 2 or not cells[1]:
                raise BuildError(f"data/src/speech.tsv:{n}: a line needs a pool and a text")
            en = cells[2] if len(cells) > 2 else ""
            pools.setdefault(cells[0], []).append((unescape(cells[1]), unescape(en)))
    return pools


def digest(rows):
    text = json.dumps(rows, ensure_ascii=False, separators=(",", ":"))
    return hashlib.sha256(text.encode("utf-8")).hexdigest()


def cell_text(value):
    return json.dumps(value, ensure_ascii=False, separators=(", ", ": "))


def write_tables(tables):
    out = ["{"]
    for i, (name, record) in enumerate(tables):
        out.append(f"  {cell_text(name)}: {{")
        fields = [(k, v) for k, v in record.items() if k != "rows"]
        for k, v in fields:
            out.append(f"    {cell_text(k)}: {cell_text(v)},")
        rows = record["rows"]
        if rows:
            out.append('    "rows": [')
            for j, row in enumerate(rows):
                out.append(f"      {cell_text(row)}{',' if j + 1 < len(rows) else ''}")
            out.append("    ]")
        else:
            out.append('    "rows": []')
        out.append("  }" + ("," if i + 1 < len(tables) else ""))
    out.append("}")
    return "\n".join(out) + "\n"


def load_json(name):
    path = os.path.join(SRC, name)
    try:
        with open(path, encoding="utf-8") as f:
            return json.load(f)
    except ValueError as e:
        raise BuildError(f"data/src/{name}: {e}")


def build():
    manifest = load_json("tables.json")
    templates = load_json("templates.json")
    speech = read_speech()
    tables = []
    seen = set()
    for entry in manifest["tables"]:
        name = entry["name"]
        if name in seen:
            raise BuildError(f"data/src/tables.json: '{name}' listed twice")
        seen.add(name)
        rows = table_rows(entry, speech)
        record = {}
        if name.startswith("保存_"):
            raise BuildError(f"data/src/tables.json: save template '{name}' belongs in templates.json")
        record["sha256"] = digest(rows)
        record["rows"] = rows
        tables.append((name, record))
    for name, spec in templates.items():
        if name.startswith("_"):
            continue
        if not name.startswith("保存_") or name in seen:
            raise BuildError(f"data/src/templates.json: '{name}' is no new save template name")
        seen.add(name)
        rows = expand_rows(spec, f"data/src/templates.json '{name}'")
        record = {"category": "save-template"}
        if "types" in spec:
            record["types"] = spec["types"]
        record["sha256"] = digest(rows)
        record["rows"] = rows
        tables.append((name, record))
    rules = load_json("p1_rules.json")
    rules_text = json.dumps(rules, ensure_ascii=False, indent=2) + "\n"
    by_name = dict(tables)
    original = []
    for name in ORIGINAL_TABLES:
        if name not in by_name:
            raise BuildError(f"data/src/tables.json: the preview table '{name}' is missing")
        original.append((name, {"rows": by_name[name]["rows"]}))
    return write_tables(tables), rules_text, write_tables(original)


def main(argv):
    check = "--check" in argv[1:]
    try:
        tables_text, rules_text, original_text = build()
    except (BuildError, KeyError, OSError) as e:
        print(f"databuild: {e}", file=sys.stderr)
        return 2
    outputs = [(OUT_TABLES, tables_text), (OUT_RULES, rules_text), (OUT_ORIGINAL, original_text)]
    if check:
        stale = []
        for path, text in outputs:
            try:
                with open(path, encoding="utf-8") as f:
                    current = f.read()
            except OSError:
                current = None
            if current != text:
                stale.append(os.path.relpath(path, ROOT))
        if stale:
            print("databuild: out of date, run tools/databuild/build.py: " + ", ".join(stale), file=sys.stderr)
            return 1
        print("databuild: data files match their sources")
        return 0
    for path, text in outputs:
        with open(path, "w", encoding="utf-8", newline="\n") as f:
            f.write(text)
        print(f"databuild: wrote {os.path.relpath(path, ROOT)}")
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
