#!/usr/bin/env python3
"""The collector against gcov, line by line, on the line fixtures (test_programs/lines).

A trace run over the fixtures' tree (no before tree: every line is a changed line) gives the lines to
measure; the coverage build of the same sources, run plainly under Wine and read with the target's
gcov, says which lines are code and how often each ran. Each form of the program (DWARF 4 and 5 from
g++, DWARF 4 from clang, a PDB from clang) runs under `HitmapperCmd collect`, once for each of the
program's modes, and must agree with gcov on every line both call code; a line only one of them
calls code must be one of the conventions docs/report.md names.

    line_agreement_test.py BUILD_DIR
"""
import json
import os
import pathlib
import shutil
import subprocess
import sys
import tempfile

BUILD = pathlib.Path(sys.argv[1]).resolve()
REPO = pathlib.Path(__file__).resolve().parent.parent
SOURCES = REPO / 'collect' / 'test_programs' / 'lines'
PROGRAMS = BUILD / 'collect_programs' / 'lines'
HITMAPPER = BUILD / 'bin' / 'HitmapperCmd.exe'
WINE_RUN = REPO / 'scripts' / 'wine-run'
GCOV = 'x86_64-w64-mingw32-gcov'
FORMS = ['dwarf4', 'dwarf5', 'clang-dwarf4', 'pdb']
MODES = ['all', 'some']


def windows(path):
    return 'Z:' + str(path).replace('/', '\\')


def wine(*arguments, cwd=None, environment=None):
    done = subprocess.run([str(WINE_RUN), *map(str, arguments)], cwd=cwd, capture_output=True, text=True,
                          env=dict(os.environ, **(environment or {})))
    return done.returncode, done.stdout + done.stderr


def gcov_counts(work):
    """(path below the fixtures, line) -> count for every line gcov calls code."""
    data = list((work / 'coverage').glob('*.gcda'))
    out = subprocess.run([GCOV, '--json-format', '--stdout', *map(str, data)], cwd=work, capture_output=True,
                         text=True, check=True).stdout
    counts = {}
    for document in out.splitlines():
        for entry in json.loads(document)['files']:
            name = entry['file']
            if not name.startswith(str(SOURCES) + '/'):
                continue  # the runtime's and the system's headers
            path = name[len(str(SOURCES)) + 1:]
            for line in entry['lines']:
                counts[(path, line['line_number'])] = counts.get((path, line['line_number']), 0) + line['count']
    return counts


def collected(report):
    """(path, line) -> hits for measured lines, and (path, line) -> reason for lines without code."""
    hits, no_code = {}, {}
    for entry in report['files']:
        for line in entry['hitLines']:
            hits[(entry['path'], line['line'])] = line['count']
        for line in entry['notHitLines']:
            hits[(entry['path'], line)] = 0
    for entry in report['noCode']:
        for line in entry['lines']:
            no_code[(entry['path'], line)] = entry['reason']
    return hits, no_code


def source_line(path, line):
    return (SOURCES / path).read_text(encoding='utf-8').split('\n')[line - 1].strip()


def compare(form, mode, expected, hits, no_code):
    faults = []
    for key in sorted(set(expected) | set(hits)):
        path, line = key
        text = source_line(path, line)
        if key in expected and key in hits:
            if (expected[key] > 0) != (hits[key] > 0):
                faults.append(f'{path}:{line} ran {expected[key]} times, the collector says {hits[key]}: {text}')
        elif key in hits:
            # gcov gives a function's closing brace no line of its own; its code (the return) is
            # the function's last line's in gcov's count.
            if text != '}':
                faults.append(f'{path}:{line} is code only to the collector ({hits[key]}): {text}')
        else:
            # The system's reader of PDB files lists no lines of inlined code (an always-inline
            # function's), in this Wine as on Windows.
            if form == 'pdb' and path == 'src/inline.h':
                continue
            faults.append(f'{path}:{line} is code to gcov (ran {expected[key]} times), '
                          f'the collector says {no_code.get(key, "nothing")}: {text}')
    # The file at the top that no program is built from is in no module, whatever its name.
    for line in range(1, len((SOURCES / 'main.cpp').read_text().split('\n'))):
        if ('main.cpp', line) in hits:
            faults.append(f'main.cpp:{line} is not in the program, the collector measured it')
    return [f'{form} {mode}: {fault}' for fault in faults]


def main():
    faults = []
    with tempfile.TemporaryDirectory(prefix='line-agreement.') as folder:
        work = pathlib.Path(folder)
        (work / 'empty').mkdir()
        (work / 'coverage').mkdir()
        shutil.copy(PROGRAMS / 'coverage.exe', work)
        for note in (PROGRAMS / 'coverage').glob('*.gcno'):
            shutil.copy(note, work / 'coverage')
        trace = work / 'trace.xml'
        code, out = wine(HITMAPPER, '--before', windows(work / 'empty'), '--after', windows(SOURCES), '--output',
                         windows(trace), '--trace')
        if code != 0:
            print(out)
            return 1
        for mode in MODES:
            for data in (work / 'coverage').glob('*.gcda'):
                data.unlink()
            # The counts go where the build put its notes, made relative to the copy.
            strip = len(PROGRAMS.parts) - 1
            code, out = wine(work / 'coverage.exe', mode, cwd=work,
                             environment={'GCOV_PREFIX': windows(work), 'GCOV_PREFIX_STRIP': str(strip)})
            if code != 0:
                print(out)
                return 1
            expected = gcov_counts(work)
            if not expected:
                print('gcov gave no counts')
                return 1
            for form in FORMS:
                report = work / f'{form}-{mode}.json'
                code, out = wine(HITMAPPER, 'collect', '--breakpoints', windows(trace), '--sln', windows(SOURCES),
                                 '--json', windows(report), '--', windows(PROGRAMS / f'{form}.exe'), mode)
                if code != 0:
                    faults.append(f'{form} {mode}: collect exited with {code}: {out}')
                    continue
                hits, no_code = collected(json.loads(report.read_text(encoding='utf-8')))
                faults += compare(form, mode, expected, hits, no_code)
    for fault in faults:
        print(fault)
    print(f'{len(FORMS) * len(MODES)} runs held against gcov, {len(faults)} disagreements')
    return 1 if faults else 0


if __name__ == '__main__':
    sys.exit(main())
