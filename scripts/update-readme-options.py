#!/usr/bin/env python3
"""Rewrites the README's tables of intro's options and window keys from `intro --help`.

Usage: scripts/update-readme-options.py [INTRO]   (default build/bin/intro)
A test keeps the tables and the help equal; this makes them anew.
"""
import subprocess
import sys
from pathlib import Path

intro = sys.argv[1] if len(sys.argv) > 1 else "build/bin/intro"
help_text = subprocess.run([intro, "--help"], capture_output=True, text=True, check=True).stdout

# The "Options:" block without -h,--help: descriptions start in the column of
# the help option's; one that does not fit beside its option goes on below.
options = []
column = None
in_options = False
for line in help_text.split("\n"):
    if line == "Options:":
        in_options = True
    elif not in_options:
        continue
    elif not line.strip():
        break
    elif column is None:
        column = line.find("Print")
    elif line[:column].strip().startswith("-"):
        options.append([line[:column].strip(), line[column:].strip()])
    elif options:
        options[-1][1] = (options[-1][1] + " " + line.strip()).strip()

# The "Keys in the window:" block: a key column, then the words; lines that
# go on leave the key column blank.
keys = []
in_keys = False
for line in help_text.split("\n"):
    if line == "Keys in the window:":
        in_keys = True
    elif not in_keys:
        continue
    elif not line.strip():
        break
    elif line[2] != " ":
        key, meaning = line.strip().split("  ", 1)
        keys.append([key, meaning.strip()])
    else:
        keys[-1][1] += " " + line.strip()

readme = Path(__file__).resolve().parent.parent / "README.md"
lines = readme.read_text().split("\n")


def replace_table(heading_start, rows):
    heading = next(i for i, l in enumerate(lines) if l.startswith(heading_start))
    first = next(i for i in range(heading, len(lines)) if lines[i].startswith("| `"))
    last = first
    while last < len(lines) and lines[last].startswith("|"):
        last += 1
    lines[first:last] = [f"| `{name}` | {meaning} |" for name, meaning in rows]


replace_table("Options (`build/bin/intro --help`", options)
replace_table("Keys in the window (`build/bin/intro --help`", keys)
readme.write_text("\n".join(lines))
