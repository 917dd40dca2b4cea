#!/usr/bin/env python3
"""Finds Korean text in the sources outside the string tables: every text the programs show comes from
resources/strings.tsv or resources/updater_strings.tsv, in the UI language or the country's.

Looks for Hangul characters and for Hangul written as escapes (\\uAC00, \\U0000AC00, or the UTF-8 bytes
\\xEA\\xB0\\x80). Allowed: the two string tables; tests/, whose fixtures feed Korean input (CP949 card
files and names, Korean settings) and compare what the programs show with the tables' Korean texts; and
the LED palette, two of whose symbol keys are the device's jamo glyphs (the same in every language).
Usage: hangul_outside_tables.py <source folder>; prints each finding and exits 1 when there is one.
"""
import os
import re
import sys

ALLOWED_FILES = {"resources/strings.tsv", "resources/updater_strings.tsv", "content/LedPalette.cpp"}
ALLOWED_FOLDERS = ("tests/",)
SKIPPED_FOLDERS = {".git", "build"}

HANGUL_RANGES = [(0x1100, 0x11FF), (0x3130, 0x318F), (0xA960, 0xA97F), (0xAC00, 0xD7FF), (0xFFA0, 0xFFDC)]


def is_hangul(code):
    return any(low <= code <= high for low, high in HANGUL_RANGES)


UNICODE_ESCAPE = re.compile(r"\\u([0-9A-Fa-f]{4})|\\U([0-9A-Fa-f]{8})")
UTF8_ESCAPE = re.compile(r"\\x([Ee][1A-Da-d])\\x([89ABab][0-9A-Fa-f])\\x([89ABab][0-9A-Fa-f])")


def findings(text):
    for number, line in enumerate(text.splitlines(), 1):
        hangul = any(is_hangul(ord(c)) for c in line)
        for m in UNICODE_ESCAPE.finditer(line):
            hangul = hangul or is_hangul(int(m.group(1) or m.group(2), 16))
        for m in UTF8_ESCAPE.finditer(line):
            raw = bytes(int(g, 16) for g in m.groups())
            try:
                hangul = hangul or is_hangul(ord(raw.decode("utf-8")))
            except UnicodeDecodeError:
                pass
        if hangul:
            yield number, line.strip()


def main(root):
    found = 0
    for folder, subfolders, files in os.walk(root):
        rel_folder = os.path.relpath(folder, root)
        subfolders[:] = sorted(
            d for d in subfolders
            if not (rel_folder == "." and (d in SKIPPED_FOLDERS or d.startswith("build")))
        )
        for name in sorted(files):
            rel = os.path.normpath(os.path.join(rel_folder, name))
            if rel in ALLOWED_FILES or rel.startswith(ALLOWED_FOLDERS):
                continue
            with open(os.path.join(folder, name), "rb") as f:
                data = f.read()
            if b"\0" in data:
                continue  # pictures and other binary files
            try:
                text = data.decode("utf-8")
            except UnicodeDecodeError:
                print(f"{rel}: not UTF-8 text")
                found += 1
                continue
            for number, line in findings(text):
                print(f"{rel}:{number}: {line}")
                found += 1
    return 1 if found else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1]))
