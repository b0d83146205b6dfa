#!/usr/bin/env python3
"""Writes every character the game can put on screen to OUT: printable ASCII and each printable
character of the text files under the folders given (the assets and the sources). The browser
build packs a font cut down to these, a fraction of the whole collection's size.

    font-text.py OUT FOLDER...
"""
import pathlib
import sys


def main():
    out, folders = sys.argv[1], sys.argv[2:]
    characters = {chr(c) for c in range(0x20, 0x7F)}
    for folder in folders:
        for path in sorted(pathlib.Path(folder).rglob("*")):
            if not path.is_file():
                continue
            try:
                characters.update(path.read_text(encoding="utf-8"))
            except UnicodeDecodeError:
                continue  # sounds and pictures
    text = "".join(sorted(c for c in characters if c.isprintable()))
    pathlib.Path(out).write_text(text, encoding="utf-8")


main()
