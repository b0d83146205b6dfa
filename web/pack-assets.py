#!/usr/bin/env python3
"""Copies the assets the game reads into OUT the way a phone should download them: JSON
without its indentation (the level maps are half the data), sounds and music as Ogg Vorbis
instead of WAV (a fifth of the bytes), and none of the developers' files the game never opens (level
sources, demo scenes and their scripts; the same ones the desktop install leaves out). OUT is
emptied first, so a removed asset leaves with it.

    pack-assets.py ASSETS OUT OGGENC
"""
import json
import pathlib
import shutil
import subprocess
import sys

LEFT_OUT = ["levels/src", "scripts", "scenes/RenderDemo.json", "scenes/ArtGallery.json"]


def left_out(relative):
    return any(relative == p or relative.startswith(p + "/") for p in LEFT_OUT)


def main():
    assets, out, oggenc = pathlib.Path(sys.argv[1]), pathlib.Path(sys.argv[2]), sys.argv[3]
    shutil.rmtree(out, ignore_errors=True)
    for path in sorted(assets.rglob("*")):
        relative = path.relative_to(assets).as_posix()
        if not path.is_file() or left_out(relative):
            continue
        target = out / relative
        target.parent.mkdir(parents=True, exist_ok=True)
        if path.suffix == ".json":
            document = json.loads(path.read_text(encoding="utf-8"))
            target.write_text(json.dumps(document, ensure_ascii=False, separators=(",", ":")),
                              encoding="utf-8")
        elif path.suffix == ".wav":
            subprocess.run([oggenc, "--quiet", "--quality=3", "--output",
                            str(target.with_suffix(".ogg")), str(path)], check=True)
        else:
            shutil.copyfile(path, target)


main()
