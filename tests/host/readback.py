#!/usr/bin/env python3
"""Reads sheethost's workbooks back with real spreadsheets and compares every cell with
the range.

  readback.py workbooks BUILD SOURCE     imports the sample views and the fixture of
                                         hostile labels with sheethost (--xlsx and --csv)
  readback.py libreoffice BUILD SOURCE   reads the workbooks with LibreOffice (headless)
  readback.py gnumeric BUILD SOURCE      reads them with Gnumeric's ssconvert

The range of each view is taken from the CSV of the same import (every label quoted,
numbers bare, which reads back exactly); the fixture's CSV is also compared with
tests/host/expected/hostile-labels.csv. A spreadsheet's reading is a dump of every
cell's type (string, number or none) and text. LibreOffice also reads the CSV files,
imported with quoted fields as text. Exit code 77 means skipped: a program is missing.
"""
import gzip
import json
import os
import re
import shutil
import subprocess
import sys

SKIPPED = 77
# The sample client goes into the build tree's Wine prefix, in a folder of this test's
# own; CTest runs the workbooks step alone among the tests that register clients.
CLIENT = 'C:\\tamby-readback'
FIXTURE = ('hostile-labels.json', 'hostile.tdb', 'Hostile', 'hostile-labels.csv')
CLIENT_KEY = 'HKLM\\Software\\Pivra\\Tamby'
TIMEOUT = 300


def fail(message):
    print('FAILED: ' + message)
    sys.exit(1)


def skip(message):
    print('SKIPPED: ' + message)
    sys.exit(SKIPPED)


def windows_path(path):
    return 'Z:' + path.replace('/', '\\')


def run(command, **kwargs):
    result = subprocess.run(command, stdin=subprocess.DEVNULL, stdout=subprocess.PIPE, stderr=subprocess.PIPE,
                            timeout=TIMEOUT, **kwargs)
    if result.returncode != 0:
        fail('%s ended with exit code %d:\n%s%s' % (' '.join(command), result.returncode,
                                                    result.stdout.decode('utf-8', 'replace'),
                                                    result.stderr.decode('utf-8', 'replace')))
    return result


def parse_csv(data):
    """RFC 4180 records of (quoted, text) fields, so that a quoted field (a string) is
    told from a bare one (a number)."""
    records, record, field = [], [], []
    quoted = inside = False
    i, n = 0, len(data)
    while i < n:
        c = data[i]
        i += 1
        if inside:
            if c == '"' and i < n and data[i] == '"':
                field.append('"')
                i += 1
            elif c == '"':
                inside = False
            else:
                field.append(c)
        elif c == '"':
            quoted = inside = True
        elif c in ',\r\n':
            record.append((quoted, ''.join(field)))
            field, quoted = [], False
            if c != ',':
                if c == '\r' and i < n and data[i] == '\n':
                    i += 1
                records.append(record)
                record = []
        else:
            field.append(c)
    if field or record or quoted:
        record.append((quoted, ''.join(field)))
        records.append(record)
    return records


def cells_of_csv(data):
    """{(row, column): (type, text)} of a CSV with quoted strings and bare numbers; an
    empty string is no cell, as the workbook leaves it out."""
    cells = {}
    for r, record in enumerate(parse_csv(data)):
        for c, (quoted, text) in enumerate(record):
            if text == '':
                continue
            cells[(r, c)] = ('string' if quoted else 'number', text)
    return cells


# --- the workbooks ---------------------------------------------------------------------

def views(source):
    """(name, server, file, view) of every sample view with entries, then the fixture."""
    found = []
    samples = os.path.join(source, 'samples')
    with open(os.path.join(samples, 'manifest.txt'), encoding='utf-8') as manifest:
        for line in manifest:
            words = line.split()
            if len(words) != 3 or words[0] != 'file':
                continue
            with open(os.path.join(samples, words[1]), encoding='utf-8') as f:
                database = json.load(f)
            if database.get('kind') != 'database':
                continue
            parts = words[2].split('\\')
            server, file = ('', '\\'.join(parts[1:])) if parts[0] == 'data' else (parts[1], '\\'.join(parts[2:]))
            for view in database['views']:
                if view['entries']:
                    name = (view.get('aliases') or [view['name']])[0]
                    found.append((os.path.splitext(words[1])[0] + '-' + name, server, file, name))
    found.append((FIXTURE[2], '', FIXTURE[1], FIXTURE[2]))
    return found


def make_workbooks(build, source, work):
    winerun = os.path.join(build, 'winerun.sh')
    sheethost = os.path.join(build, 'bin', 'sheethost.exe')
    prefix = os.path.join(build, 'wineprefix')
    env = dict(os.environ, TAMBY_WINEPREFIX=prefix)
    run(['bash', os.path.join(source, 'samples', 'install.sh'), build, CLIENT], env=env)
    fixture = os.path.join(source, 'tests', 'host', 'fixtures', FIXTURE[0])
    run([winerun, os.path.join(build, 'bin', 'tambymkdb.exe'), CLIENT + '\\data\\' + FIXTURE[1],
         windows_path(fixture)], env=env)
    try:
        for name, server, file, view in views(source):
            base = os.path.join(work, name)
            command = [winerun, sheethost, 'import', '--server', server, '--file', file, '--view', view,
                       '--xlsx', windows_path(base + '.xlsx'), '--csv', windows_path(base + '.csv'), '--unattended']
            # Tessik logs long cells in the current folder when no work folder is set.
            run(command, env=env, cwd=work)
    finally:
        subprocess.run([winerun, 'C:\\windows\\system32\\reg.exe', 'delete', CLIENT_KEY, '/f'], env=env,
                       stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        shutil.rmtree(os.path.join(prefix, 'drive_c', CLIENT[3:]), ignore_errors=True)
    expected = os.path.join(source, 'tests', 'host', 'expected', FIXTURE[3])
    with open(expected, 'rb') as want, open(os.path.join(work, FIXTURE[2] + '.csv'), 'rb') as got:
        if want.read() != got.read():
            fail('the range of the fixture differs from %s' % expected)
    print('%d workbooks written' % len(views(source)))


# --- what the spreadsheets read -------------------------------------------------------

def read_libreoffice(work, out, home):
    """LibreOffice writes each sheet as CSV with every text cell quoted and numbers
    unformatted, so its cells' types and texts can be told apart exactly. It reads the
    workbooks, and the CSV files too, imported as the README says: quoted fields as
    text, no detection of special numbers."""
    program = shutil.which('soffice')
    if not program:
        skip('LibreOffice (soffice) is not installed; tools/bootstrap.sh --spreadsheets installs it')
    # Its own profile in the build tree; one conversion at a time uses it.
    profile = os.path.join(home, 'profile')
    export = 'csv:Text - txt - csv (StarCalc):44,34,76,1,,0,true,true,false,false,false,-1'
    command = [program, '-env:UserInstallation=file://' + profile, '--headless', '--norestore', '--convert-to', export]
    dumps = {}
    with open(os.path.join(home, 'lock'), 'w') as lock:
        import fcntl
        fcntl.flock(lock, fcntl.LOCK_EX)
        for kind, options in (('xlsx', []), ('csv', ['--infilter=CSV:44,34,76,1,,0,true,false'])):
            files = sorted(f for f in os.listdir(work) if f.endswith('.' + kind))
            folder = os.path.join(out, kind)
            os.makedirs(folder)
            run(command + options + ['--outdir', folder] + [os.path.join(work, f) for f in files],
                env=isolated(home))
            for f in files:
                name = f[:-len(kind) - 1]
                written = [g for g in os.listdir(folder) if g.startswith(name + '-') and g.endswith('.csv')]
                if len(written) != 1:
                    fail('LibreOffice wrote %s for %s' % (written or 'no sheet', f))
                with open(os.path.join(folder, written[0]), encoding='utf-8-sig', newline='') as csv:
                    dumps[f] = cells_of_csv(csv.read())
    return dumps


GNUMERIC_TYPES = {'40': 'number', '60': 'string', '20': 'boolean', '50': 'error'}
GNUMERIC_CELL = re.compile(r'<gnm:Cell Row="(\d+)" Col="(\d+)" ValueType="(\d+)"[^>]*>(.*?)</gnm:Cell>', re.S)


def xml_text(text):
    """The entities of Gnumeric's own file; read by hand, since an XML parser would turn
    a raw CR into LF."""
    def entity(match):
        name = match.group(1)
        named = {'lt': '<', 'gt': '>', 'amp': '&', 'quot': '"', 'apos': "'"}
        if name in named:
            return named[name]
        return chr(int(name[2:], 16) if name.startswith('#x') else int(name[1:]))
    return re.sub(r'&(#x[0-9a-fA-F]+|#[0-9]+|[a-z]+);', entity, text)


def read_gnumeric(work, out, home):
    program = shutil.which('ssconvert')
    if not program:
        skip("Gnumeric's ssconvert is not installed; tools/bootstrap.sh --spreadsheets installs it")
    dumps = {}
    for f in sorted(os.listdir(work)):
        if not f.endswith('.xlsx'):
            continue
        target = os.path.join(out, f[:-5] + '.gnumeric')
        run([program, os.path.join(work, f), target], env=isolated(home))
        with gzip.open(target, 'rt', encoding='utf-8', newline='') as sheet:
            data = sheet.read()
        cells = {}
        for row, column, kind, text in GNUMERIC_CELL.findall(data):
            cells[(int(row), int(column))] = (GNUMERIC_TYPES.get(kind, 'type ' + kind), xml_text(text))
        dumps[f] = cells
    return dumps


def isolated(home):
    """The programs' settings and caches in the build tree, not in the user's home."""
    env = dict(os.environ)
    for variable, folder in (('XDG_CONFIG_HOME', 'config'), ('XDG_CACHE_HOME', 'cache'),
                             ('XDG_DATA_HOME', 'data')):
        env[variable] = os.path.join(home, folder)
    return env


# What each program is known to make of a label's text. LibreOffice keeps a cell's
# line breaks as LF (its multi-line cells have no CR). Gnumeric does not decode the
# _xHHHH_ escapes of workbook strings, so it shows the escape of a control character
# and of a literal "_xHHHH_".
ESCAPE = re.compile(r'_x[0-9A-Fa-f]{4}_')


def libreoffice_reading(text):
    if '\n' in text:
        return text.replace('\r\n', '\n').replace('\r', '\n')
    return text


def gnumeric_reading(text):
    text = ESCAPE.sub(lambda m: '_x005F_' + m.group(0)[1:], text)
    return re.sub(r'[\x00-\x08\x0b\x0c\x0e-\x1f]', lambda m: '_x%04X_' % ord(m.group(0)), text)


READINGS = {'libreoffice': (read_libreoffice, libreoffice_reading),
            'gnumeric': (read_gnumeric, gnumeric_reading)}


def same(want, got, reading):
    if want[0] != got[0]:
        return False
    if want[0] == 'number':
        return float(want[1]) == float(got[1])
    return reading(want[1]) == got[1]


def compare(program, work, home):
    read, reading = READINGS[program]
    out = os.path.join(home, 'out')
    shutil.rmtree(out, ignore_errors=True)
    os.makedirs(out)
    dumps = read(work, out, home)
    if not dumps:
        fail('no workbooks in %s: the workbooks step did not run' % work)
    differences = []
    cells = 0
    for name, got in sorted(dumps.items()):
        with open(os.path.join(work, os.path.splitext(name)[0] + '.csv'), encoding='utf-8-sig', newline='') as csv:
            want = cells_of_csv(csv.read())
        for place in sorted(set(want) | set(got)):
            cells += 1
            w, g = want.get(place, ('none', '')), got.get(place, ('none', ''))
            if not same(w, g, reading):
                differences.append('%s, %s%d: the range has %s %r, %s reads %s %r' % (
                    name, chr(ord('A') + place[1]), place[0] + 1, w[0], w[1], program, g[0], g[1]))
    for line in differences:
        print(line)
    if differences:
        fail('%d of %d cells differ' % (len(differences), cells))
    print('%s reads all %d cells of %d files with their type and text' % (program, cells, len(dumps)))


def main():
    if len(sys.argv) != 4 or sys.argv[1] not in ('workbooks',) + tuple(READINGS):
        print(__doc__)
        return 2
    step, build, source = sys.argv[1], os.path.abspath(sys.argv[2]), os.path.abspath(sys.argv[3])
    root = os.path.join(build, 'spreadsheet-readback')
    work = os.path.join(root, 'workbooks')
    if step == 'workbooks':
        if not shutil.which('soffice') and not shutil.which('ssconvert'):
            skip('neither LibreOffice nor Gnumeric is installed; tools/bootstrap.sh --spreadsheets installs them')
        shutil.rmtree(work, ignore_errors=True)
        os.makedirs(work)
        make_workbooks(build, source, work)
    else:
        home = os.path.join(root, step)
        os.makedirs(home, exist_ok=True)
        compare(step, work, home)
    return 0


if __name__ == '__main__':
    sys.exit(main())
