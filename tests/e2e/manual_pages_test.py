#!/usr/bin/python3
"""Each manual page renders without a warning, and names the options its program's --help names,
with the same arguments. Arguments: the folder of the built pages, then each page, as
PAGE=PROGRAM where a program's --help is to be held to it."""
import os
import re
import subprocess
import sys

import needs

needs.programs("groff")

PAGES, ENTRIES = sys.argv[1], sys.argv[2:]
# An option and what it takes: "--level N", "--track FILE|FOLDER", "--png OUT.png", "--bot".
OPTION = re.compile(r"(?<![\w-])(--[a-z][a-z-]*)(?:[ =]([A-Z][A-Z_]*(?:\.[a-z]+)?(?:\|[A-Z]+)*))?")
failures = []


def check(condition, message, detail=""):
    print(("ok   " if condition else "FAIL ") + message, flush=True)
    if not condition:
        print(detail, flush=True)
        failures.append(message)


def options(text):
    found = {}
    for option, argument in OPTION.findall(text):
        found.setdefault(option, set()).add(argument)
    return found


def help_options(usage):
    """What the usage line and the option list name; the prose around them is left out."""
    lines = usage[usage.find("usage:"):].splitlines()
    listed = [line for line in lines if re.match(r"\s+-", line)]
    first = lines.index(listed[0]) if listed else len(lines)
    return options("\n".join(lines[:first] + [line.split("  ")[1] for line in listed]))


def page_options(page):
    """What the synopsis and the tags of the OPTIONS section name."""
    text = subprocess.run(["groff", "-man", "-Tascii", "-rLL=1000n", "-rHY=0", "-P-cbu", page],
                          capture_output=True, text=True).stdout
    synopsis = re.search(r"^SYNOPSIS$(.*?)^[A-Z]", text, re.M | re.S).group(1)
    with open(page) as source:
        roff = source.read()
    section = re.search(r"^\.SH OPTIONS$(.*?)^\.SH", roff, re.M | re.S).group(1)
    tags = re.findall(r"^\.TP\n(.*)$", section, re.M)
    tags = [" ".join(re.sub(r'^\.[A-Z]+ |"|\\f[BIRP]', "", tag).replace("\\-", "-").split())
            for tag in tags]
    return options(synopsis + "\n" + "\n".join(tags))


def warnings_of(page):
    return subprocess.run(["groff", "-man", "-Tascii", "-ww", "-z", page],
                          capture_output=True, text=True).stderr


for entry in ENTRIES:
    name, _, program = entry.partition("=")
    page = os.path.join(PAGES, name)
    warnings = warnings_of(page)
    check(not warnings, f"{name} renders without a warning", warnings)
    if not program:
        continue
    # The usage may come on either stream, as some programs print it for a wrong argument.
    helped = subprocess.run([program, "--help"], capture_output=True, text=True, timeout=60)
    usage = helped.stdout + helped.stderr
    in_help, in_page = help_options(usage), page_options(page)
    check(bool(in_help), f"{os.path.basename(program)} --help names options", usage)
    check(in_page == in_help, f"{name} names the options of {os.path.basename(program)} --help",
          f"--help: {sorted(in_help.items())}\npage:   {sorted(in_page.items())}")

sys.exit(1 if failures else 0)
