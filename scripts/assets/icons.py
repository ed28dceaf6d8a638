"""Icons from the SVG sources in assets/icons/, and the program's window icons.

An icon "x.png" (or "mod/x.png") is rendered from assets/icons/x.svg (or mod/x.svg) at the
size the manifest gives. The window icons are raw RGBA rows of icon.svg at 16, 32 and 64
pixels, the form the window layer takes them in.
"""

from PIL import Image

import common


def build(out_dir):
    for entry in common.entries("icons"):
        svg = common.SOURCES / "icons" / entry["path"].removesuffix(".png")
        width, height = entry["size"]
        common.render_svg(svg.with_suffix(".svg"), common.output(out_dir, entry["path"]), width, height)
    for entry in common.manifest()["embedded"]:
        if entry["make"] != "icons":
            continue
        side = entry["size"][0]
        target = common.output(out_dir.parent, entry["path"])
        png = target.with_suffix(".png")
        common.render_svg(common.SOURCES / "icons" / "icon.svg", png, side, side)
        pixels = Image.open(png).convert("RGBA").tobytes()
        png.unlink()
        if len(pixels) != entry["bytes"]:
            raise SystemExit(f"{entry['path']}: {len(pixels)} bytes, expected {entry['bytes']}")
        target.write_bytes(pixels)
