#!/usr/bin/env python3
"""Rewrites what the README and the manual pages copy from the programs' help.

Usage: scripts/update-help-copies.py [--check] [INTRO APPGEN]
       (default build/bin/intro build/bin/appgen)

From `intro --help`: the README's options, window keys and exit codes tables
of the intro, the OPTIONS, KEYS and EXIT STATUS sections of man/intro.1. From
`appgen --help`: the README's exit codes table of appgen and the two sections
of man/appgen.1, its options taken from the usage line. Everything else in
those files is left as it is. With --check nothing is written: each file
that differs from what the help makes is shown as a diff, and the exit code
is 1 (the test help_copies).
"""
import difflib
import re
import subprocess
import sys
from pathlib import Path

ROOT = Path(__file__).resolve().parent.parent

# appgen's help lists its options only in the usage line; these are what
# they mean.
STANDARD_OPTIONS = {
    "--help": "Print this help and exit",
    "--version": "Print the version and exit",
}


def help_text(program):
    return subprocess.run([program, "--help"], capture_output=True, text=True, check=True).stdout


def options_block(text):
    """The "Options:" block as [synopsis, description] pairs, -h,--help first.

    Descriptions start in the column of the help option's; one that does not
    fit beside its option, or goes on, continues on the lines below.
    """
    options = []
    column = None
    in_options = False
    for line in text.split("\n"):
        if line == "Options:":
            in_options = True
        elif not in_options:
            continue
        elif not line.strip():
            break
        elif column is None:
            column = line.find("Print")
            options.append([line[:column].strip(), line[column:].strip()])
        elif line[:column].strip().startswith("-"):
            options.append([line[:column].strip(), line[column:].strip()])
        elif options:
            options[-1][1] = (options[-1][1] + " " + line.strip()).strip()
    return options


def usage_options(text):
    """The options of the usage line ("Usage: appgen [--help] [--version]")."""
    usage = next(line for line in text.split("\n") if line.startswith("Usage:"))
    options = []
    for name in re.findall(r"\[(--[a-z-]+)\]", usage):
        if name not in STANDARD_OPTIONS:
            sys.exit(f"update-help-copies: {name} of the usage line has no description")
        options.append([name, STANDARD_OPTIONS[name]])
    return options


def column_block(text, heading):
    """The block under `heading` ("Exit codes:") as [name, meaning] pairs: a
    name two columns in (a code, keys), its meaning after a gap of two spaces
    or more, going on in lines indented further."""
    rows = []
    in_block = False
    for line in text.split("\n"):
        if line == heading:
            in_block = True
        elif not in_block:
            continue
        elif re.match(r"  \S", line):
            name, meaning = re.split(r"\s{2,}", line.strip(), maxsplit=1)
            rows.append([name, meaning])
        elif line.startswith("   ") and rows:
            rows[-1][1] += " " + line.strip()
        else:
            break
    return rows


def escaped(text):
    """Plain text as roff: backslashes and minus signs escaped."""
    return text.replace("\\", "\\e").replace("-", "\\-")


def roff(text):
    """Plain text as a roff line, option names in bold."""
    text = re.sub(r"(?<![\w\\])((?:\\-){2}[a-z](?:[a-z]|\\-)*)", r"\\fB\1\\fR", escaped(text))
    return "\\&" + text if text.startswith((".", "'")) else text


def sentence(text):
    text = text[0].upper() + text[1:]
    return text if text.endswith(".") else text + "."


def man_options(options):
    lines = []
    for synopsis, meaning in options:
        default = None
        if "=" in synopsis:
            synopsis, default = synopsis.split("=", 1)
        synopsis = synopsis.removesuffix(" ...")
        names, _, argument = synopsis.partition(" ")
        names = names.split(",")
        if len(names) == 2:
            heading = f'.BR {escaped(names[0])} ", " {escaped(names[1])}'
        elif argument:
            heading = f'.BI {escaped(names[0])} " {escaped(argument)}"'
        else:
            heading = f".B {escaped(names[0])}"
        text = sentence(meaning) + (f" Default: {default}." if default else "")
        lines += [".TP", heading, roff(text)]
    return lines


def man_keys(keys):
    lines = []
    for key, meaning in keys:
        names = " or ".join(f"\\fB{escaped(name.strip())}\\fR" for name in key.split(","))
        lines += [".TP", names, roff(sentence(meaning))]
    return lines


def man_exit_codes(codes):
    lines = []
    for code, meaning in codes:
        lines += [".TP", f".B {code}", roff(sentence(meaning))]
    return lines


def markdown(text):
    return re.sub(r"(?<![\w`-])(--[a-z][a-z-]*)", r"`\1`", text)


def replaced_section(lines, heading, body):
    """The man page's section under `.SH heading` with a new body."""
    first = lines.index(f".SH {heading}") + 1
    last = next((i for i in range(first, len(lines)) if lines[i].startswith(".SH ")), len(lines))
    return lines[:first] + body + lines[last:]


def replaced_table(lines, caption, rows):
    """The rows of the README's table after its caption line, its header kept
    when it has one (a table with a header starts "| Code" or the like)."""
    caption_at = next(i for i, line in enumerate(lines) if line.startswith(caption))
    first = next(i for i in range(caption_at, len(lines)) if lines[i].startswith("|"))
    if lines[first + 1].startswith("|---"):
        first += 2
    last = first
    while last < len(lines) and lines[last].startswith("|"):
        last += 1
    return lines[:first] + rows + lines[last:]


def main():
    arguments = sys.argv[1:]
    check = arguments[:1] == ["--check"]
    if check:
        arguments = arguments[1:]
    if len(arguments) not in (0, 2):
        sys.exit(__doc__)
    intro, appgen = arguments or ["build/bin/intro", "build/bin/appgen"]
    intro_help = help_text(intro)
    appgen_help = help_text(appgen)
    intro_options = options_block(intro_help)
    intro_codes = column_block(intro_help, "Exit codes:")
    intro_keys = column_block(intro_help, "Keys in the window:")
    appgen_codes = column_block(appgen_help, "Exit codes:")

    def readme(lines):
        lines = replaced_table(lines, "Options (`build/bin/intro --help`",
                               [f"| `{synopsis}` | {meaning} |" for synopsis, meaning in intro_options[1:]])
        lines = replaced_table(lines, "Keys in the window (`build/bin/intro --help`",
                               [f"| `{key}` | {markdown(meaning)} |" for key, meaning in intro_keys])
        for caption, codes in (("Exit codes of `intro`", intro_codes), ("Exit codes of `appgen`", appgen_codes)):
            lines = replaced_table(lines, caption, [f"| {code} | {markdown(meaning)} |" for code, meaning in codes])
        return lines

    def manual_page(options, codes, keys=None):
        def rewrite(lines):
            lines = replaced_section(lines, "OPTIONS", man_options(options))
            if keys is not None:
                lines = replaced_section(lines, "KEYS", man_keys(keys))
            return replaced_section(lines, "EXIT STATUS", man_exit_codes(codes))
        return rewrite

    rewrites = {
        ROOT / "README.md": readme,
        ROOT / "man" / "intro.1": manual_page(intro_options, intro_codes, intro_keys),
        ROOT / "man" / "appgen.1": manual_page(usage_options(appgen_help), appgen_codes),
    }
    differs = False
    for path, rewrite in rewrites.items():
        old = path.read_text()
        new = "\n".join(rewrite(old.split("\n")))
        if new == old:
            continue
        if check:
            differs = True
            name = str(path.relative_to(ROOT))
            sys.stdout.writelines(difflib.unified_diff(old.splitlines(True), new.splitlines(True),
                                                       name, name + " as the help makes it"))
        else:
            path.write_text(new)
    if differs:
        print("update-help-copies: run scripts/update-help-copies.py and commit the result")
    return 1 if differs else 0


if __name__ == "__main__":
    sys.exit(main())
