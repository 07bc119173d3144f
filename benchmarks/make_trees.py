#!/usr/bin/env python3
# Two source trees, before and after, of realistic C++ files: 5,000 files of which every tenth is
# edited (1 to 5 edits: changed, inserted and deleted lines). With --project-files the after tree
# also gets the files a solution holds besides sources (.sln, .vcxproj, .md, .json). With --renames
# some files of the after tree are moved to another folder (every 97th) or renamed (every 89th),
# a third of those with edits as well.
#   python3 benchmarks/make_trees.py DIR [--project-files] [--renames]
import os, random, sys
work = sys.argv[1]
project_files = "--project-files" in sys.argv[2:]
renames = "--renames" in sys.argv[2:]
rng = random.Random(12)
words = ["value", "count", "index", "buffer", "result", "node", "item", "size", "offset", "state", "name",
         "table", "entry", "limit", "flags", "stream", "handle", "error", "length", "cursor"]

def statement():
    a, b, c = rng.choice(words), rng.choice(words), rng.choice(words)
    kind = rng.random()
    if kind < 0.35:
        return "    %s = %s + %s * %d;\n" % (a, b, c, rng.randint(1, 99))
    if kind < 0.55:
        return "    if (%s > %s) {\n        %s(%s);\n    }\n" % (a, b, c, a)
    if kind < 0.7:
        return "    // %s the %s of the %s\n" % (a, b, c)
    if kind < 0.85:
        return "    for (int i = 0; i < %s; ++i) %s[i] = %s;\n" % (a, b, c)
    return "\n"

def source(n):
    out = ["// file %d\n#include <vector>\n#include \"module.h\"\n\n" % n]
    for f in range(max(1, int(rng.lognormvariate(2.3, 0.8)))):
        out.append("int %s_%d_%d(int %s) {\n" % (rng.choice(words), n, f, rng.choice(words)))
        for _ in range(rng.randint(3, 25)):
            out.append(statement())
        out.append("    return %s;\n}\n\n" % rng.choice(words))
    return "".join(out).splitlines(keepends=True)

def edit(lines):
    lines = list(lines)
    for _ in range(rng.randint(1, 5)):
        at = rng.randrange(len(lines))
        kind = rng.random()
        if kind < 0.5:
            for k in range(at, min(len(lines), at + rng.randint(1, 4))):
                lines[k] = lines[k].replace(";", " + 1;", 1) if ";" in lines[k] else statement()
        elif kind < 0.8:
            lines[at:at] = [statement() for _ in range(rng.randint(1, 10))]
        else:
            del lines[at:at + rng.randint(1, 6)]
    return lines

total = 0
moved = 0
for i in range(5000):
    folder = "module%02d/part%d" % (i // 100, i % 7)
    name = "file%04d.cpp" % i
    lines = source(i)
    after = edit(lines) if i % 10 == 0 else lines
    after_folder, after_name = folder, name
    if renames and i > 0 and (i % 97 == 0 or i % 89 == 0):
        moved += 1
        if i % 97 == 0:
            after_folder = "moved/module%02d" % (i // 100)
        else:
            after_name = "renamed%04d.cpp" % i
        if moved % 3 == 0:
            after = edit(lines)
    for side, text, where, called in (("before", lines, folder, name), ("after", after, after_folder, after_name)):
        path = os.path.join(work, side, where)
        os.makedirs(path, exist_ok=True)
        data = "".join(text)
        total += len(data)
        with open(os.path.join(path, called), "w", newline="") as out:
            out.write(data)
print("trees: 5,000 files each, 500 differing, %d moved or renamed, %.1f MB in all" % (moved, total / 1e6))

if project_files:
    for i in range(50):
        folder = os.path.join(work, "after", "module%02d" % i)
        for name, text in (("module%02d.vcxproj" % i, "<Project>\n" + "  <Item Include=\"a.cpp\" />\n" * 40 + "</Project>\n"),
                           ("README.md", "# Module %d\n\nNotes.\n" % i * 5),
                           ("settings.json", "{\n  \"level\": %d\n}\n" % i)):
            with open(os.path.join(folder, name), "w", newline="") as out:
                out.write(text)
    with open(os.path.join(work, "after", "all.sln"), "w", newline="") as out:
        out.write("Microsoft Visual Studio Solution File\n" + "Project(\"x\") = \"m\"\nEndProject\n" * 50)
