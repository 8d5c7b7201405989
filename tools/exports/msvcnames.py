#!/usr/bin/env python3
"""Prints the Corvane.def lines that give Corvane's exports the names of the platform's
own compiler (the MSVC ABI) beside g++'s.

clang mangles the public headers' declarations for both ABIs (i686-pc-windows-msvc and
i686-w64-mingw32); each declaration that g++ exports gets its MSVC name as an alias of
the g++ one. Constructors go to the thunks of corvane/browser/msvcconstructors.cpp
(they return the object), virtual tables to the labels that CORVANE_MSVC_VTABLE puts
at their first slot.

usage: msvcnames.py SOURCE_ROOT GNU_NAMES_FILE
  the second argument lists the g++ export names, one a line; - reads them from stdin.
"""
import json
import os
import shutil
import subprocess
import sys
import tempfile

HEADERS = [
    "corvane/foundation/base.h", "corvane/foundation/set.h", "corvane/foundation/ini.h",
    "corvane/foundation/res.h", "corvane/foundation/threaddata.h",
    "corvane/foundation/services.h", "corvane/client/location.h",
    "corvane/browser/ldlist.h", "corvane/browser/browsedialog.h",
    "corvane/browser/listview.h",
]
# Stands in for the platform SDK's windows.h, which clang with an MSVC target has not here.
WINDOWS_H = os.path.join(os.path.dirname(os.path.abspath(__file__)), "msvcsdk_windows.h")
CLASSES_WITH_VTABLE = ["base", "set", "iterator", "ini", "res", "threaddata"]


def declarations(root, target, scratch):
    """(class, name, type) -> mangled name of every declaration the headers make."""
    source = os.path.join(scratch, "all.cpp")
    with open(source, "w") as out:
        out.writelines('#include "%s"\n' % h for h in HEADERS)
    dump = subprocess.run(
        ["clang", "--target=" + target, "-std=c++17", "-fno-exceptions", "-I", scratch,
         "-I", root, "-Xclang", "-ast-dump=json", "-fsyntax-only", source],
        check=True, capture_output=True, text=True).stdout
    found = {}

    def walk(node, owner):
        kind = node.get("kind", "")
        if kind == "CXXRecordDecl" and node.get("name"):
            owner = node["name"]
        elif kind in ("CXXMethodDecl", "CXXConstructorDecl", "CXXDestructorDecl", "FunctionDecl"):
            if not node.get("isImplicit") and not node.get("explicitlyDeleted") and "mangledName" in node:
                key = (owner if kind != "FunctionDecl" else "", node["name"], node["type"]["qualType"])
                name = node["mangledName"]
                if target.endswith("mingw32"):
                    name = name[1:]  # the C prefix of 32-bit Windows symbols
                found[key] = (kind, name)
            return
        for child in node.get("inner", []):
            walk(child, owner)

    walk(json.loads(dump), "")
    return found


def main():
    root, exports_file = sys.argv[1], sys.argv[2]
    with (sys.stdin if exports_file == "-" else open(exports_file)) as f:
        gnu_exports = set(line.strip() for line in f if line.strip())
    with tempfile.TemporaryDirectory() as scratch:
        shutil.copy(WINDOWS_H, os.path.join(scratch, "windows.h"))
        msvc = declarations(root, "i686-pc-windows-msvc", scratch)
        gnu = declarations(root, "i686-w64-mingw32", scratch)
    lines = []
    for key, (kind, gnu_name) in gnu.items():
        owner = key[0]
        target = None
        if kind == "CXXDestructorDecl":
            # g++ names the complete destructor D1; MSVC's is ??1, public and virtual.
            gnu_name = gnu_name.replace("D2Ev", "D1Ev")
            msvc_name = "??1%s@@UAE@XZ" % owner
        elif key in msvc:
            msvc_name = msvc[key][1]
        else:
            continue
        if kind == "CXXConstructorDecl":
            gnu_name = gnu_name.replace("C2E", "C1E")
            copy = "@@QAE@ABV0@@Z" in msvc_name
            target = "corvaneMsvc%s_%s" % ("Copy" if copy else "New", owner)
        # g++ adds the stdcall suffix to the export's name.
        exported = [e for e in gnu_exports if e == gnu_name or e.startswith(gnu_name + "@")]
        if not exported:
            continue
        lines.append("    %s = %s" % (msvc_name, target or exported[0]))
    for owner in CLASSES_WITH_VTABLE:
        lines.append("    ??_7%s@@6B@ DATA" % owner)
    for line in sorted(lines):
        print(line)


if __name__ == "__main__":
    main()
