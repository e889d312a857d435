#!/usr/bin/python3
"""Compiles the sources with instruction-set specific code through clang's code generation.

Usage: clang_check.py <compile_commands.json> <source folder> [clang++]

The fuzz build uses clang, the everyday build GCC. Code built for several instruction sets (vector
types, target attributes) is where the two part ways: clang refuses a vector passed or returned by
value without the matching target, and reports it only while generating code, so -fsyntax-only
misses it. Each translation unit outside tests/ and bench/ whose text, or an in-tree header it
includes, holds such code goes through clang's IR generation (-S -emit-llvm -O0 to /dev/null) with
its own include paths and definitions. Exits 1 with the diagnostics when any fails, 2 when no unit
was found (the selection itself has gone stale).
"""
import json
import pathlib
import re
import shlex
import subprocess
import sys

MARKERS = re.compile(rb"vector_size|target_clones|__attribute__\s*\(\(\s*target|immintrin\.h|x86intrin\.h")
INCLUDE = re.compile(rb'#\s*include\s*"([^"]+)"')


def include_dirs(args):
    dirs = []
    for i, a in enumerate(args):
        if a in ("-I", "-isystem") and i + 1 < len(args):
            dirs.append(args[i + 1])
        elif a.startswith("-I"):
            dirs.append(a[2:])
    return [pathlib.Path(d) for d in dirs]


TEXTS = {}


def has_marker(path, dirs, root, seen):
    if path in seen:
        return False
    seen.add(path)
    if path not in TEXTS:
        TEXTS[path] = path.read_bytes()
    text = TEXTS[path]
    if MARKERS.search(text):
        return True
    for name in INCLUDE.findall(text):
        name = name.decode()
        for d in [path.parent] + dirs:
            p = (d / name).resolve()
            if p.is_file() and root in p.parents:
                if has_marker(p, dirs, root, seen):
                    return True
                break
    return False


def clang_command(args, file, clang):
    out = [clang]
    skip = False
    for a in args[1:]:
        if skip:
            skip = False
            continue
        if a in ("-o", "-MF", "-MT", "-MQ"):
            skip = True
            continue
        if a == "-c" or a.startswith(("-MD", "-MMD", "-O", "-g")) or a == file:
            continue
        out.append(a)
    return out + ["-O0", "-S", "-emit-llvm", "-o", "/dev/null", file]


def main():
    if len(sys.argv) < 3:
        print(__doc__)
        return 2
    commands = json.loads(pathlib.Path(sys.argv[1]).read_text())
    root = pathlib.Path(sys.argv[2]).resolve()
    clang = sys.argv[3] if len(sys.argv) > 3 else "clang++"
    checked = failed = 0
    for e in commands:
        f = pathlib.Path(e["file"]).resolve()
        if root not in f.parents or f.suffix != ".cpp":
            continue
        parts = f.relative_to(root).parts
        if "tests" in parts or "bench" in parts or parts[0].startswith("build"):
            continue
        args = e["arguments"] if "arguments" in e else shlex.split(e["command"])
        if not has_marker(f, include_dirs(args), root, set()):
            continue
        checked += 1
        r = subprocess.run(clang_command(args, e["file"], clang), cwd=e["directory"], capture_output=True, text=True)
        if r.returncode != 0:
            failed += 1
            print(f"== {f}\n{r.stderr}")
        else:
            print(f"ok {f.relative_to(root)}")
    print(f"{checked} units with instruction-set specific code compiled with {clang}, {failed} failed")
    if checked == 0:
        return 2
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
