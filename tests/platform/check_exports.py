#!/usr/bin/env python3
"""Fails when a DLL's export table differs from its .def file, name by name, so that a
changed signature (which renames its export) fails until the file is changed with it.
For Corvane.dll also: every alias of the platform compiler's names reaches the code of
the g++ name it stands for (virtual tables: 8 bytes past g++'s table, its first slot),
and with --headers ROOT those names are the ones clang gives the public headers.

usage: check_exports.py DEF DLL [--headers ROOT]
"""
import os
import re
import subprocess
import sys


def listed(def_path):
    """[(exported name, aliased name or None, is data)] of the .def's EXPORTS."""
    entries = []
    with open(def_path) as f:
        in_exports = False
        for raw in f:
            line = raw.split(";", 1)[0].strip()
            if not line:
                continue
            if line.upper() == "EXPORTS":
                in_exports = True
                continue
            if not in_exports:
                continue
            data = line.endswith(" DATA")
            line = line[:-len(" DATA")].strip() if data else line
            if "==" in line:  # decorated internal name == plain exported name
                entries.append((line.split("==")[1].strip(), None, data))
            elif "=" in line:
                name, target = (part.strip() for part in line.split("=", 1))
                entries.append((name, target, data))
            else:
                entries.append((line, None, data))
    return entries


def built(dll_path):
    """{exported name: RVA} of the DLL."""
    text = subprocess.run(["llvm-readobj", "--coff-exports", dll_path], check=True,
                          capture_output=True, text=True).stdout
    return {m.group(1): int(m.group(2), 16)
            for m in re.finditer(r"Name: (\S+)\s+RVA: (0x[0-9A-Fa-f]+)", text)}


def main():
    def_path, dll_path = sys.argv[1], sys.argv[2]
    headers = sys.argv[4] if len(sys.argv) > 4 and sys.argv[3] == "--headers" else None
    entries = listed(def_path)
    table = built(dll_path)
    problems = []
    names = [e[0] for e in entries]
    for name in sorted(set(names) - set(table)):
        problems.append("listed, not exported: " + name)
    for name in sorted(set(table) - set(names)):
        problems.append("exported, not listed: " + name)
    for name, target, data in entries:
        if name not in table:
            continue
        if target in table and table[name] != table[target]:
            problems.append("%s does not reach %s" % (name, target))
        vtable = re.match(r"\?\?_7(\w+)@@6B@$", name)
        if data and vtable:
            gnu = "_ZTV%d%s" % (len(vtable.group(1)), vtable.group(1))
            if gnu not in table or table[name] != table[gnu] + 8:
                problems.append("%s is not the first slot of %s" % (name, gnu))
    if headers:
        problems += msvc_names_differ(headers, entries)
    for p in problems:
        print(p)
    if not problems:
        print("%s: the %d exports of %s" % (os.path.basename(dll_path), len(table), os.path.basename(def_path)))
    return 1 if problems else 0


def msvc_names_differ(root, entries):
    """The .def's MSVC names against those clang gives the headers' declarations."""
    gnu = [name for name, target, _ in entries if target is None and not name.startswith("?")]
    script = os.path.join(root, "tools", "exports", "msvcnames.py")
    made = subprocess.run([sys.executable, script, root, "-"], input="\n".join(gnu), check=True,
                          capture_output=True, text=True).stdout.split("\n")
    made = set(line.strip() for line in made if line.strip())
    kept = set()
    for name, target, data in entries:
        if name.startswith("?"):
            kept.add("%s = %s" % (name, target) if target else name + (" DATA" if data else ""))
    return (["headers give, not listed: " + line for line in sorted(made - kept)] +
            ["listed, headers do not give: " + line for line in sorted(kept - made)])


if __name__ == "__main__":
    sys.exit(main())
