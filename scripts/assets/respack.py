"""The default resource pack: note images, their multiple-hint variants, the hit-effect
frames and info.yml.

Hold images are cut by `holdAtlas` [40, 40]: 40 rows of tail at the top, 40 of head at the
bottom. A multiple-hint image is the plain one inside a 32-pixel glow margin, so its atlas
is [72, 72] and its width ratio to the plain image 576 / 512. The hit effect is one white
burst over 30 square frames of 256 pixels, read row by row from a grid of 5 × 6.
"""

import shutil

import numpy as np
from PIL import Image, ImageFilter

import common

GLOW = 32
CELL = 256
COLUMNS, ROWS = 5, 6


def colour(text, alpha=1.0):
    text = text.lstrip("#")
    return np.array([int(text[i:i + 2], 16) / 255 for i in (0, 2, 4)] + [alpha])


def rounded_box(w, h, x0, y0, x1, y1, radius, feather=1.0):
    """Coverage of a rounded rectangle, antialiased over `feather` pixels."""
    y, x = np.mgrid[0:h, 0:w].astype(np.float64) + 0.5
    cx = np.clip(x, x0 + radius, x1 - radius)
    cy = np.clip(y, y0 + radius, y1 - radius)
    d = np.hypot(x - cx, y - cy) - radius
    return np.clip(0.5 - d / feather, 0, 1)


def paint(canvas, coverage, rgba):
    """Source-over of a flat colour with the given coverage."""
    a = coverage[..., None] * rgba[3]
    out_a = a + canvas[..., 3:4] * (1 - a)
    rgb = (rgba[:3] * a + canvas[..., :3] * canvas[..., 3:4] * (1 - a)) / np.maximum(out_a, 1e-9)
    return np.concatenate([rgb, out_a], axis=-1)


def note_bar(w, h, body, top_pad=0, bottom_pad=0):
    """A rounded note bar with a light core, filling the rows between the pads."""
    img = np.zeros((h, w, 4))
    y0, y1 = top_pad, h - bottom_pad
    r = (y1 - y0) / 2
    img = paint(img, rounded_box(w, h, 4, y0 + 2, w - 4, y1 - 2, r - 2), colour(body))
    core = max(2.0, (y1 - y0) * 0.18)
    mid = (y0 + y1) / 2
    img = paint(img, rounded_box(w, h, 24, mid - core / 2, w - 24, mid + core / 2, core / 2), colour("#ffffff", 0.9))
    return img


def flick_note(w, h):
    img = note_bar(w, h, "#fb7185", 16, 16)
    # Chevrons above and below the bar mark the flick.
    y, x = np.mgrid[0:h, 0:w].astype(np.float64) + 0.5
    for centre in (w * 0.3, w * 0.5, w * 0.7):
        for top, sign in ((8.0, -1), (h - 8.0, 1)):
            d = np.abs(y - top + sign * (np.abs(x - centre) * 0.25)) - 2.5
            inside = (np.abs(x - centre) < 26) & (d < 1)
            img = paint(img, np.where(inside, np.clip(0.5 - d, 0, 1), 0), colour("#ffe4e6"))
    return img


def hold_note(w, h, atlas):
    tail, head = atlas
    img = np.zeros((h, w, 4))
    # Body: a translucent band with bright edges, between the tail and the head.
    body = rounded_box(w, h, 56, 0, w - 56, h, 0)
    img = paint(img, body, colour("#38bdf8", 0.55))
    for x0 in (56, w - 64):
        img = paint(img, rounded_box(w, h, x0, 0, x0 + 8, h, 0), colour("#e0f2fe", 0.9))
    # Tail cap at the top, head bar at the bottom.
    img[:tail] = 0
    img[:tail] = paint(img[:tail], rounded_box(w, tail, 56, 6, w - 56, tail, 6), colour("#7dd3fc", 0.8))
    img[h - head:] = note_bar(w, head, "#38bdf8")
    return img


def to_image(arr):
    return Image.fromarray((np.clip(arr, 0, 1) * 255 + 0.5).astype(np.uint8), "RGBA")


def with_glow(plain):
    """The plain image inside a 32-pixel margin of golden glow."""
    w, h = plain.size
    alpha = Image.new("L", (w + 2 * GLOW, h + 2 * GLOW), 0)
    alpha.paste(plain.getchannel("A"), (GLOW, GLOW))
    halo = alpha.filter(ImageFilter.MaxFilter(9)).filter(ImageFilter.GaussianBlur(GLOW / 3))
    glow = Image.new("RGBA", alpha.size, (253, 224, 71, 0))
    # The glow lies around the note only, so translucent parts keep their own colour.
    outside = np.clip(np.asarray(halo, dtype=np.float64) * 1.4, 0, 255) * (1 - np.asarray(alpha) / 255)
    glow.putalpha(Image.fromarray(outside.astype(np.uint8), "L"))
    glow.alpha_composite(plain, (GLOW, GLOW))
    return glow


def hit_fx():
    sheet = np.zeros((ROWS * CELL, COLUMNS * CELL, 4))
    y, x = np.mgrid[0:CELL, 0:CELL].astype(np.float64) + 0.5 - CELL / 2
    dist = np.hypot(x, y)
    angle = np.arctan2(y, x)
    frames = COLUMNS * ROWS
    for i in range(frames):
        p = i / (frames - 1)
        fade = (1 - p) ** 1.5
        radius = 30 + 80 * (1 - (1 - p) ** 3)
        width = 14 * (1 - p) + 2
        ring = np.clip(1 - np.abs(dist - radius) / width, 0, 1) * fade
        # Four sparks that fly out and turn.
        rays = np.cos(4 * (angle - p * 0.8)) ** 24
        spark = rays * np.clip(1 - np.abs(dist - radius * 0.75) / (22 * (1 - p) + 4), 0, 1) * fade
        core = np.exp(-(dist / (26 * (1 - p) + 1)) ** 2) * (1 - p) ** 3
        a = np.clip(ring + spark + core, 0, 1)
        r, c = divmod(i, COLUMNS)
        sheet[r * CELL:(r + 1) * CELL, c * CELL:(c + 1) * CELL, :3] = 1
        sheet[r * CELL:(r + 1) * CELL, c * CELL:(c + 1) * CELL, 3] = a
    return sheet


def build(out_dir):
    sizes = {e["path"]: e["size"] for e in common.entries("respack") if "size" in e}
    plain = {
        "click": note_bar(*sizes["respack/click.png"], "#38bdf8"),
        "drag": note_bar(*sizes["respack/drag.png"], "#facc15"),
        "flick": flick_note(*sizes["respack/flick.png"]),
        "hold": hold_note(*sizes["respack/hold.png"], (40, 40)),
    }
    for name, arr in plain.items():
        image = to_image(arr)
        image.save(common.output(out_dir, f"respack/{name}.png"), optimize=True)
        with_glow(image).save(common.output(out_dir, f"respack/{name}_mh.png"), optimize=True)
    to_image(hit_fx()).save(common.output(out_dir, "respack/hit_fx.png"), optimize=True)
    shutil.copyfile(common.SOURCES / "respack" / "info.yml", common.output(out_dir, "respack/info.yml"))
