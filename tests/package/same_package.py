#!/usr/bin/env python3
"""Makes the package once more from fresh copies of its files (other paths, other
times) and fails unless the archive is byte for byte the built one.

    same_package.py BUILT_ZIP SCRATCH PACKAGE_COMMAND...

PACKAGE_COMMAND is the command that made BUILT_ZIP, without its --out.
"""
import filecmp
import os
import shutil
import subprocess
import sys


def main():
    built, scratch, command = sys.argv[1], sys.argv[2], sys.argv[3:]
    shutil.rmtree(scratch, ignore_errors=True)
    copies = os.path.join(scratch, 'copies')
    os.makedirs(copies)
    again = []
    for index, word in enumerate(command):
        dest, sep, src = word.partition('=')
        if index >= 2 and sep and os.path.isfile(src):
            copy = os.path.join(copies, str(index), os.path.basename(src))
            os.makedirs(os.path.dirname(copy))
            shutil.copyfile(src, copy)  # a new file: its time is now
            word = dest + '=' + copy
        again.append(word)
    remade = os.path.join(scratch, os.path.basename(built))
    subprocess.run(again + ['--out', remade], check=True)
    if not filecmp.cmp(built, remade, shallow=False):
        sys.exit('same_package: %s made again from the same files differs from the built one' % remade)
    print('same_package: the package made again is byte for byte the built one')


if __name__ == '__main__':
    main()
