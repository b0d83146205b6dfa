"""The performance goals table from a benchmark run's JSON (see scripts/bench.sh).

Each goal is a counter that a benchmark prints beside a counter named budget_<counter>; the
table gives the budget, today's figure and whether it is met. The arguments are one or more
runs' JSON; a Markdown file among them gets the table between its two marker lines.
"""
import json
import sys
from datetime import date

GOALS = [
    ("engine_over_engine_body_per_block",
     "Physics step, default world (17 creatures), against our engine with a body per block", "x", "<="),
    ("frame_10x_over_default", "Frame of a 10x wider world against the default one", "x", "<="),
    ("frame_100x_over_default", "Frame of a 100x wider world (10,000 columns) against the default one, standing", "x", "<="),
    ("frame_100x_walking_over_default", "Frame of a 100x wider world against the default one, walking right for 10 s", "x", "<="),
    ("frame_100x_ms", "Frame of a 100x wider world (10,000 columns)", "ms", "<="),
    ("resident_100x_mb", "Memory with a 100x wider world in play", "MB", "<="),
    ("new_world_ms", "New sandbox world, default size", "ms", "<="),
    ("load_world_ms", "Saved sandbox world loaded, default size", "ms", "<="),
    ("save_frame_100x_ms", "Worst frame from a save of a 100x wider world (10,000 columns) on", "ms", "<="),
    ("start_menu_100x_ms", "Start-up to the first menu frame with a saved 100x wider world", "ms", "<="),
    ("draw_frame_ms", "Software-rendered sandbox frame at 1280x720", "ms", "<="),
] + [
    (f"window_{renderer}_{height}p_{world}_ms",
     f"Frame in a window, {label} renderer, {size}, {world}", "ms", "<=")
    for renderer, label in (("software", "software"), ("default", "default"))
    for height, size in ((720, "1280x720"), (1080, "2400x1080"))
    for world in ("level", "sandbox")
]
FIGURES = [
    ("engine_over_raw_body_per_block", "Physics step, default world, against raw Box2D with a body per block", "x"),
    ("engine_over_raw", "Physics step, default world, against raw Box2D on the same merged rectangles", "x"),
    ("engine_us", "Physics step, default world (250 x 20 blocks, 17 creatures)", "us"),
    ("engine_body_per_block_us", "Our engine's step with a body per block, default world", "us"),
    ("raw_same_shapes_us", "Raw Box2D step, the same merged rectangles", "us"),
    ("raw_fixture_per_block_us", "Raw Box2D step, a fixture per block on chunk bodies", "us"),
    ("raw_body_per_block_us", "Raw Box2D step, a body per block", "us"),
    ("crowded_engine_over_raw_body_per_block", "Physics step, crowded world (50 creatures), against raw Box2D with a body per block", "x"),
    ("crowded_engine_over_engine_body_per_block", "Physics step, crowded world, against our engine with a body per block", "x"),
    ("crowded_engine_over_raw", "Physics step, crowded world, against raw Box2D on the same merged rectangles", "x"),
    ("crowded_engine_us", "Physics step, crowded world (250 x 20 blocks, 50 creatures)", "us"),
    ("crowded_raw_same_shapes_us", "Raw Box2D step, crowded world, the same merged rectangles", "us"),
    ("crowded_raw_body_per_block_us", "Raw Box2D step, crowded world, a body per block", "us"),
    ("remove_world_ms", "Removing the default world", "ms"),
    ("new_world_10x_ms", "New sandbox world, 10x wider (1,000 columns)", "ms"),
    ("new_world_100x_ms", "New sandbox world, 100x wider (10,000 columns)", "ms"),
    ("frame_default_ms", "Frame of the default world", "ms"),
    ("frame_default_walking_ms", "Frame of the default world, walking", "ms"),
    ("frame_10x_ms", "Frame of a 10x wider world", "ms"),
    ("frame_100x_walking_ms", "Frame of a 100x wider world, walking", "ms"),
    ("frame_100x_without_items_ms", "Frame of a 100x wider world, no items dropped", "ms"),
    ("frame_100x_with_items_ms", "Frame of a 100x wider world, 100 items dropped across it", "ms"),
    ("live_chunks", "Chunks in play, 100x wider world, no items dropped", ""),
    ("live_chunks_with_items", "Chunks in play, 100x wider world, 100 items dropped across it", ""),
    ("save_world_ms", "Frame of a save, default size", "ms"),
    ("frame_worst_100x_ms", "Worst frame of a 100x wider world without a save, same run", "ms"),
    ("save_call_100x_ms", "The save's own share of its frame, 100x wider world", "ms"),
    ("save_world_100x_written_ms", "Sandbox world saved, 100x wider, until it is on disk (off the frame)", "ms"),
    ("read_world_100x_ms", "Saved 100x wider world read at launch and loaded from the menu", "ms"),
    ("load_world_100x_ms", "Saved 100x wider world loaded from the menu", "ms"),
] + [
    (f"window_opengl_{height}p_{world}_ms",
     f"Frame in a window, OpenGL however it draws (software under a virtual display), {size}, {world}",
     "ms")
    for height, size in ((720, "1280x720"), (1080, "2400x1080"))
    for world in ("level", "sandbox")
]
BEGIN = "<!-- goals:begin -->"
END = "<!-- goals:end -->"


def counters(run):
    found = {}
    for bench in run["benchmarks"]:
        for key, value in bench.items():
            if isinstance(value, (int, float)) and not isinstance(value, bool):
                found.setdefault(key, value)
    return found


def figure(value, unit):
    if unit == "x":
        return f"{value:.2f}x"
    return f"{value:.2f} {unit}" if unit else f"{value:.1f}"


def per_pixel(found, key):
    """Frame costs are also given per screen pixel, where the benchmark reports it."""
    value = found.get(key.removesuffix("_ms") + "_ns_per_pixel")
    return "" if value is None else f" ({value:.2f} ns/px)"


def table(found):
    lines = ["| goal | budget | today | met |", "|---|---|---|---|"]
    for key, text, unit, _ in GOALS:
        budget = found.get("budget_" + key)
        value = found.get(key)
        if budget is None or value is None:
            lines.append(f"| {text} | | not measured | |")
            continue
        met = "yes" if value <= budget else "**no**"
        lines.append(f"| {text} | {figure(budget, unit)} | {figure(value, unit)}"
                     f"{per_pixel(found, key)} | {met} |")
    lines += ["", "| other figure | today |", "|---|---|"]
    for key, text, unit in FIGURES:
        if key in found:
            lines.append(f"| {text} | {figure(found[key], unit)}{per_pixel(found, key)} |")
    return "\n".join(lines)


def main():
    # One or more runs' JSON, then optionally the Markdown file to write.
    runs, docs = [], [a for a in sys.argv[1:] if a.endswith(".md")]
    found = {}
    for name in sys.argv[1:]:
        if not name.endswith(".md"):
            with open(name, encoding="utf-8") as f:
                runs.append(json.load(f))
            for key, value in counters(runs[-1]).items():
                found.setdefault(key, value)
    run = runs[0]
    text = table(found)
    print(text)
    if docs:
        with open(docs[0], encoding="utf-8") as f:
            doc = f.read()
        head, rest = doc.split(BEGIN, 1)
        _, tail = rest.split(END, 1)
        stamp = f"Measured {date.today().isoformat()} on {run['context'].get('host_name', 'this machine')}."
        with open(docs[0], "w", encoding="utf-8") as f:
            f.write(f"{head}{BEGIN}\n{stamp}\n\n{text}\n{END}{tail}")


if __name__ == "__main__":
    main()
