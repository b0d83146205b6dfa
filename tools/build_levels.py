#!/usr/bin/env python3
"""Builds the level maps from their text grids.

assets/levels/src/Map_<n>.txt holds a few lines of notes, a line "---", then the grid: one
character a cell, top row first. assets/levels/src/legend.txt says what each character is.
The cell marked "@" is the world origin, where the player starts. The map becomes
assets/levels/Map_<n>.json: a scene template whose children are the blocks and creatures in
reading order (top row first, each row left to right).

    tools/build_levels.py               write every map
    tools/build_levels.py --check       fail when a map's JSON differs from its grid
    tools/build_levels.py --preview N OUT [--game-view]
                                        write a scene that shows map N with block sprites,
                                        the whole map or what the game camera sees at the start

Standard library only. The grids are also checked for the rules every level keeps; a grid that
breaks one is reported and nothing is written.
"""

import argparse
import functools
import json
import pathlib
import re
import sys

ROOT = pathlib.Path(__file__).resolve().parent.parent
ASSETS = ROOT / "assets"
SOURCES = ASSETS / "levels" / "src"
LEGEND = SOURCES / "legend.txt"
ITEMS = ASSETS / "tables" / "ItemConfigs.json"

# The pool kind of a block by its item id, as the item service picks it; the level's block
# nodes start from that kind's template so that a broken block returns to the right pool.
POOL_KIND = {5: "Block_Random", 8: "Block_Harm", 9: "Block_Harm", 22: "Block_Bed",
             23: "Block_Climb", 24: "Block_Climb", 25: "Block_TNT", 201: "Block_Workbench"}
KEY_ITEM_TYPE = 3
# A "cache" cell is a treasure block that turns into the named structure instead of the usual
# cache of coins and an apple.
TREASURE_ITEM = 5
# What the game camera shows around the player: half its height, and the screen's aspect.
GAME_CAMERA_SIZE = 7
PREVIEW_ASPECT = 16 / 9


class MapError(Exception):
    pass


def read_legend():
    legend = {}
    for number, line in enumerate(LEGEND.read_text(encoding="utf-8").splitlines(), 1):
        if not line.strip() or line.startswith(";"):
            continue
        parts = line.split()
        if len(parts) < 2 or len(parts[0]) != 1:
            raise MapError(f"{LEGEND}:{number}: expected '<character> <kind> [value]'")
        char, kind, value = parts[0], parts[1], parts[2] if len(parts) > 2 else None
        if kind == "block":
            value = int(value)
        legend[char] = (kind, value)
    legend.setdefault(" ", ("air", None))
    return legend


def read_items():
    rows = json.loads(ITEMS.read_text(encoding="utf-8"))["configs"]
    return {row["ID"]: row for row in rows}


@functools.lru_cache(maxsize=None)
def block_component_type(kind):
    template = json.loads((ASSETS / "templates" / "pool" / f"{kind}.json").read_text())
    return template["components"][0]["type"]


def parse_grid(path, legend):
    """The cells of a grid as (x, y, kind, value), in reading order, with the origin at '@'."""
    lines = path.read_text(encoding="utf-8").splitlines()
    if "---" not in lines:
        raise MapError(f"{path}: no '---' line before the grid")
    rows = [row.rstrip() for row in lines[lines.index("---") + 1:]]
    while rows and not rows[-1]:
        rows.pop()
    starts = [(c, r) for r, row in enumerate(rows) for c, ch in enumerate(row) if ch == "@"]
    if len(starts) != 1:
        raise MapError(f"{path}: {len(starts)} start cells '@', expected one")
    start_col, start_row = starts[0]
    cells = []
    for r, row in enumerate(rows):
        for c, ch in enumerate(row):
            if ch not in legend:
                raise MapError(f"{path}: row {r + 1}, column {c + 1}: unknown character {ch!r}")
            kind, value = legend[ch]
            cells.append((c - start_col, start_row - r, kind, value))
    return cells


def block_item(kind, value):
    """The item id of a block cell, None for any other cell."""
    return value if kind == "block" else TREASURE_ITEM if kind == "cache" else None


def check_rules(path, cells, items):
    solid = {(x, y) for x, y, kind, value in cells
             if block_item(kind, value) in items and items[block_item(kind, value)]["IsCollider"]}
    problems = []
    for x, y, kind, value in cells:
        if kind == "block" and value not in items:
            problems.append(f"({x}, {y}): item {value} is not in the item table")
        if kind == "cache" and not (ASSETS / "templates" / "structures" / f"{value}.json").exists():
            problems.append(f"({x}, {y}): no structure {value} under templates/structures")
        if kind in ("enemy", "neutral", "start") and (x, y + 1) in solid:
            problems.append(f"({x}, {y}): a {kind} cell has a solid block overhead")
    if (0, -1) not in solid:
        problems.append("no solid ground under the start")
    if not any(items.get(block_item(kind, value), {}).get("ItemType") == KEY_ITEM_TYPE
               for _, _, kind, value in cells):
        problems.append("no key block")
    if not any(kind == "enemy" for _, _, kind, _ in cells):
        problems.append("no hostile creature")
    if problems:
        raise MapError(f"{path}: " + "; ".join(problems))


def build_map(name, cells):
    children = []
    counts = {}
    for x, y, kind, value in cells:
        if kind == "block":
            pool = POOL_KIND.get(value, "BaseBlock")
            children.append({"template": f"templates/pool/{pool}.json", "position": [x, y],
                             "components": [{"type": block_component_type(pool),
                                             "itemID": value}]})
        elif kind == "cache":
            pool = POOL_KIND[TREASURE_ITEM]
            children.append({"template": f"templates/pool/{pool}.json", "position": [x, y],
                             "components": [{"type": block_component_type(pool),
                                             "itemID": TREASURE_ITEM,
                                             "randomBlockTemplate":
                                                 f"asset:templates/structures/{value}"}]})
        elif kind in ("enemy", "neutral"):
            counts[value] = counts.get(value, 0) + 1
            prefix = "Enemy_" if kind == "enemy" else ""
            children.append({"template": f"templates/creatures/{value}.json",
                             "name": f"{prefix}{value}_{counts[value]}", "position": [x, y]})
    return {"name": name, "children": children}


def map_text(document):
    # One child a line keeps the files short and their diffs readable.
    lines = [json.dumps(child) for child in document["children"]]
    return ("{\n  \"name\": " + json.dumps(document["name"]) + ",\n  \"children\": [\n    "
            + ",\n    ".join(lines) + "\n  ]\n}\n")


def map_number(path):
    match = re.fullmatch(r"Map_(\d+)", path.stem)
    return int(match.group(1)) if match else None


def sources():
    found = [p for p in SOURCES.glob("Map_*.txt") if map_number(p) is not None]
    return sorted(found, key=map_number)


def built_maps():
    legend, items = read_legend(), read_items()
    maps = []
    for path in sources():
        cells = parse_grid(path, legend)
        check_rules(path, cells, items)
        target = ASSETS / "levels" / f"{path.stem}.json"
        maps.append((target, map_text(build_map(path.stem, cells))))
    return maps


def preview_scene(number, game_view):
    path = SOURCES / f"Map_{number}.txt"
    cells = parse_grid(path, read_legend())
    children = []
    for x, y, kind, value in cells:
        if block_item(kind, value) is not None:
            children.append({"name": f"Block {x} {y}", "position": [x, y],
                             "components": [{"type": "SpriteRenderer",
                                             "sprite": f"Block_{block_item(kind, value)}",
                                             "sortingLayerName": "Block"}]})
        elif kind in ("enemy", "neutral"):
            children.append({"template": f"templates/creatures/{value}.json", "position": [x, y]})
    xs = [x for x, _, _, _ in cells]
    ys = [y for _, y, _, _ in cells]
    if game_view:
        centre, size = (0, 0), GAME_CAMERA_SIZE
    else:
        centre = ((min(xs) + max(xs)) / 2, (min(ys) + max(ys)) / 2)
        size = max((max(ys) - min(ys)) / 2, (max(xs) - min(xs)) / 2 / PREVIEW_ASPECT) + 1
    camera = {"name": "Main Camera", "position": [centre[0], centre[1], -10],
              "components": [{"type": "Camera", "orthographicSize": size,
                              "backgroundColor": "#87c2eb"}]}
    marker = {"name": "Start", "position": [0, 0],
              "components": [{"type": "SpriteRenderer", "sprite": "Skin_00_Pip_idle0",
                              "sortingLayerName": "Creature"}]}
    return {"name": f"Preview_Map_{number}", "children": [camera] + children + [marker]}


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--check", action="store_true",
                        help="fail when a map's JSON is not what its grid builds")
    parser.add_argument("--preview", nargs=2, metavar=("N", "OUT"),
                        help="write a scene showing map N to OUT")
    parser.add_argument("--game-view", action="store_true",
                        help="with --preview: the game camera's view of the start")
    args = parser.parse_args()
    try:
        if args.preview:
            scene = preview_scene(int(args.preview[0]), args.game_view)
            pathlib.Path(args.preview[1]).write_text(json.dumps(scene, indent=1) + "\n")
            return 0
        maps = built_maps()
    except (MapError, OSError, ValueError, KeyError) as error:
        print(f"build_levels: {error}", file=sys.stderr)
        return 1
    stale = [target for target, text in maps
             if not target.exists() or target.read_text(encoding="utf-8") != text]
    if args.check:
        for target in stale:
            print(f"build_levels: {target.relative_to(ROOT)} is not built from its grid; "
                  "run tools/build_levels.py", file=sys.stderr)
        return 1 if stale else 0
    for target, text in maps:
        if target in stale:
            target.write_text(text, encoding="utf-8")
            print(f"wrote {target.relative_to(ROOT)}")
    return 0


if __name__ == "__main__":
    sys.exit(main())
