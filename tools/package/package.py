#!/usr/bin/env python3
"""Writes the release package: a zip whose bytes depend only on the files put in it.

    package.py --out ZIP --root NAME [--strip STRIP] [--def DEST=SRC]... DEST=SRC...

Every DEST=SRC puts the file SRC into the archive as NAME/DEST. DLLs and exes are
stripped of their debug information and symbols first (both hold the build folder's
paths), with STRIP, and keep the link time 0 in their headers; a static library (.a,
not an import library .dll.a) of its debug information. --def DEST=SRC writes a linker .def of the tree ("Name@n == Name" lines) as a
plain one ("Name@n"; an alias "Name = Target" as "Name"). NAME/SHA256SUMS lists every other file's SHA-256, in the form
sha256sum -c reads. Entries are sorted by path, and each has the same fixed time and
mode, so that the same files always give the same archive.
"""
import argparse
import hashlib
import os
import re
import subprocess
import sys
import tempfile
import zipfile

FIXED_TIME = (1980, 1, 1, 0, 0, 0)
FILE_MODE = 0o100644
SUMS = 'SHA256SUMS'
DEF_EXPORT = re.compile(r'^(\s+)([A-Za-z_][A-Za-z0-9_]*@[0-9]+)\s*==\s*[A-Za-z_][A-Za-z0-9_]*\s*$')
# An export under a second name: only the name is the DLL's; what it aliases is the linker's.
DEF_ALIAS = re.compile(r'^(\s+)(\S+)\s+=\s+\S+(\s+DATA)?\s*$')


def plain_def(text):
    """A .def of the tree as one that every toolchain's .def reader takes."""
    lines = []
    for line in text.splitlines():
        match = DEF_EXPORT.match(line) or DEF_ALIAS.match(line)
        lines.append(''.join(g for g in match.groups() if g) if match else line)
    return '\n'.join(lines) + '\n'


def stripped(path, strip, scratch, how='--strip-all'):
    copy = os.path.join(scratch, '%d-%s' % (len(os.listdir(scratch)), os.path.basename(path)))
    # strip writes the time into the PE header unless told a fixed one (the linker's is 0).
    environment = dict(os.environ, SOURCE_DATE_EPOCH='0')
    subprocess.run([strip, how, '-o', copy, path], check=True, env=environment)
    with open(copy, 'rb') as f:
        return f.read()


def pairs(values, option):
    for value in values:
        dest, sep, src = value.partition('=')
        if not sep or not dest or not src:
            sys.exit('package.py: %s wants DEST=SRC, not %r' % (option, value))
        yield dest, src


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument('--out', required=True)
    parser.add_argument('--root', required=True)
    parser.add_argument('--strip')
    parser.add_argument('--def', dest='defs', action='append', default=[])
    parser.add_argument('files', nargs='+')
    args = parser.parse_args()

    contents = {}
    with tempfile.TemporaryDirectory() as scratch:
        for dest, src in pairs(args.files, 'a file'):
            if dest.lower().endswith(('.dll', '.exe')) and args.strip:
                contents[dest] = stripped(src, args.strip, scratch)
            elif dest.endswith('.a') and not dest.endswith('.dll.a') and args.strip:
                contents[dest] = stripped(src, args.strip, scratch, '--strip-debug')
            else:
                with open(src, 'rb') as f:
                    contents[dest] = f.read()
    for dest, src in pairs(args.defs, '--def'):
        with open(src, encoding='ascii') as f:
            contents[dest] = plain_def(f.read()).encode('ascii')
    if SUMS in contents:
        sys.exit('package.py: %s is made here' % SUMS)
    contents[SUMS] = ''.join('%s  %s\n' % (hashlib.sha256(contents[dest]).hexdigest(), dest)
                             for dest in sorted(contents)).encode('ascii')

    os.makedirs(os.path.dirname(os.path.abspath(args.out)), exist_ok=True)
    partial = args.out + '.partial'
    with zipfile.ZipFile(partial, 'w') as archive:
        for dest in sorted(contents):
            entry = zipfile.ZipInfo(args.root + '/' + dest, date_time=FIXED_TIME)
            entry.create_system = 3
            entry.external_attr = FILE_MODE << 16
            entry.compress_type = zipfile.ZIP_DEFLATED
            archive.writestr(entry, contents[dest], compresslevel=9)
    os.replace(partial, args.out)


if __name__ == '__main__':
    main()
