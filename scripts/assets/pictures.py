"""Pictures: backgrounds, chapter and song pictures drawn with numpy, the default avatar and
the built-in character from SVG.

Everything is computed from fixed seeds, so a build draws the same pictures every time.
"""

import numpy as np
from PIL import Image

import common


def hex_colour(text):
    text = text.lstrip("#")
    return np.array([int(text[i:i + 2], 16) for i in (0, 2, 4)], dtype=np.float64) / 255


def grid(width, height):
    y, x = np.mgrid[0:height, 0:width].astype(np.float64)
    return x / width, y / height


def vertical(width, height, stops):
    """A vertical gradient through (position, colour) stops."""
    _, y = grid(width, height)
    out = np.zeros((height, width, 3))
    positions = [p for p, _ in stops]
    for c in range(3):
        out[..., c] = np.interp(y, positions, [hex_colour(col)[c] for _, col in stops])
    return out


def glow(img, cx, cy, radius, colour, strength):
    """Adds a soft round light (screen-like) at (cx, cy), in fractions of the width."""
    h, w, _ = img.shape
    x, y = grid(w, h)
    d2 = ((x - cx) ** 2 + ((y - cy) * h / w) ** 2) / radius ** 2
    a = strength * np.exp(-d2)[..., None]
    return img + (1 - img) * a * hex_colour(colour)


def ridge(img, base, amplitude, waves, colour, seed, alpha=1.0):
    """A mountain ridge: everything below a sum of sines is painted in `colour`."""
    h, w, _ = img.shape
    rng = np.random.default_rng(seed)
    x = np.linspace(0, 1, w)
    line = np.full(w, base)
    for i in range(waves):
        f = 1.5 + i * 2.3 + rng.uniform(0, 1)
        line += amplitude / (i + 1) * np.sin(2 * np.pi * (f * x + rng.uniform(0, 1)))
    _, y = grid(w, h)
    mask = (y > line[None, :]).astype(np.float64)[..., None] * alpha
    return img * (1 - mask) + hex_colour(colour) * mask


def stars(img, count, seed, brightness=0.9, top=0.6):
    h, w, _ = img.shape
    rng = np.random.default_rng(seed)
    xs = rng.integers(0, w, count)
    ys = rng.integers(0, int(h * top), count)
    level = rng.uniform(0.3, brightness, count)
    for dx, dy, k in [(0, 0, 1.0), (1, 0, 0.4), (-1, 0, 0.4), (0, 1, 0.4), (0, -1, 0.4)]:
        xx = np.clip(xs + dx, 0, w - 1)
        yy = np.clip(ys + dy, 0, h - 1)
        img[yy, xx] = np.maximum(img[yy, xx], (level * k)[:, None])
    return img


def stripes(img, angle, period, width, strength):
    h, w, _ = img.shape
    x, y = grid(w, h)
    t = (np.cos(angle) * x + np.sin(angle) * y * h / w) / period
    band = ((t - np.floor(t)) < width).astype(np.float64)[..., None]
    return img + (1 - img) * band * strength


def grain(img, seed, amount=0.012):
    rng = np.random.default_rng(seed)
    return img + rng.normal(0, amount, img.shape[:2])[..., None]


def save(img, target, quality=90):
    pixels = (np.clip(img, 0, 1) * 255 + 0.5).astype(np.uint8)
    Image.fromarray(pixels, "RGB").save(target, "JPEG", quality=quality, optimize=True)


def background(w, h):
    img = vertical(w, h, [(0, "#141833"), (0.55, "#1e2a5a"), (1, "#0b3b4f")])
    for cx, cy, r, col, s in [(0.2, 0.3, 0.25, "#3b4cca", 0.5), (0.8, 0.7, 0.3, "#0ea5a5", 0.45),
                              (0.55, 0.1, 0.18, "#7c3aed", 0.35), (0.1, 0.9, 0.2, "#0369a1", 0.4)]:
        img = glow(img, cx, cy, r, col, s)
    img = stripes(img, 0.6, 0.05, 0.04, 0.04)
    return grain(img, 1)


def abstract(w, h):
    img = vertical(w, h, [(0, "#1f1147"), (1, "#0f2f4f")])
    x, y = grid(w, h)
    for i, (col, phase) in enumerate([("#f472b6", 0.0), ("#38bdf8", 1.7), ("#facc15", 3.1)]):
        wave = 0.5 + 0.18 * np.sin(2 * np.pi * (1.2 * x + phase / 6)) + 0.06 * np.sin(2 * np.pi * (3.1 * x + phase))
        d = np.abs(y - wave - (i - 1) * 0.12)
        band = np.exp(-(d / 0.03) ** 2)[..., None]
        img = img + (hex_colour(col) - img) * band * 0.7
    return grain(img, 2)


def chapter_c1(w, h):
    img = vertical(w, h, [(0, "#0d1b3e"), (0.45, "#5b3a8c"), (0.62, "#f08a5d"), (1, "#f9d29d")])
    img = stars(img, 900, 3, top=0.45)
    img = glow(img, 0.7, 0.56, 0.09, "#ffe8b0", 0.9)
    img = ridge(img, 0.62, 0.05, 4, "#6a4b8c", 4, 0.85)
    img = ridge(img, 0.72, 0.06, 5, "#3f2c63", 5)
    img = ridge(img, 0.84, 0.04, 6, "#1c1433", 6)
    return grain(img, 7)


def chapter_more(w, h):
    img = vertical(w, h, [(0, "#0b0f19"), (1, "#1b2433")])
    img = glow(img, 0.5, 0.5, 0.35, "#334155", 0.6)
    img = stripes(img, -0.9, 0.08, 0.02, 0.05)
    return grain(img, 8)


def cover_welcome(w, h):
    img = vertical(w, h, [(0, "#7dd3fc"), (0.55, "#c4b5fd"), (1, "#fbcfe8")])
    img = glow(img, 0.3, 0.35, 0.12, "#fff7d6", 0.9)
    img = ridge(img, 0.7, 0.04, 3, "#86a9e0", 11, 0.8)
    img = ridge(img, 0.8, 0.05, 4, "#5c77b8", 12)
    return grain(img, 13)


def cover_second(w, h):
    img = vertical(w, h, [(0, "#064e3b"), (0.6, "#0f766e"), (1, "#134e4a")])
    x, y = grid(w, h)
    for i in range(7):
        r = 0.08 + i * 0.07
        d = np.abs(np.hypot(x - 0.62, (y - 0.5) * h / w) - r)
        img = img + (1 - img) * np.exp(-(d / 0.004) ** 2)[..., None] * (0.5 - i * 0.05)
    img = glow(img, 0.62, 0.5, 0.1, "#a7f3d0", 0.6)
    return grain(img, 14)


def cover_neon(w, h):
    img = vertical(w, h, [(0, "#0a0118"), (0.6, "#2a0845"), (1, "#120326")])
    x, y = grid(w, h)
    horizon = 0.58
    below = y > horizon
    depth = np.where(below, (y - horizon) / (1 - horizon), 1)
    lines = np.where(below, np.abs(np.sin(np.pi * 9 / np.maximum(depth, 1e-3))) < 0.06 * depth + 0.02, False)
    rays = np.where(below, np.abs(np.sin(np.pi * 14 * (x - 0.5) / np.maximum(depth, 0.05))) < 0.05, False)
    grid_mask = (lines | rays)[..., None]
    img = np.where(grid_mask, img + (hex_colour("#f0abfc") - img) * 0.8, img)
    img = glow(img, 0.5, horizon - 0.12, 0.13, "#fb7185", 0.9)
    return grain(img, 15)


def avatar_svg():
    user = (common.SOURCES / "icons" / "user.svg").read_text()
    shape = user[user.index(">") + 1:user.rindex("</svg>")]
    return ('<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 128 128">'
            '<defs><linearGradient id="g" x1="0" y1="0" x2="1" y2="1">'
            '<stop offset="0" stop-color="#64748b"/><stop offset="1" stop-color="#334155"/></linearGradient></defs>'
            '<rect width="128" height="128" fill="url(#g)"/>'
            f'<g transform="translate(16 20) scale(0.75)" opacity="0.9">{shape}</g></svg>')


PICTURES = {
    "background.jpg": background,
    "abstract.jpg": abstract,
    "res/chapter/c1.jpg": chapter_c1,
    "res/chapter/more.jpg": chapter_more,
    "res/song/welcome/cover": cover_welcome,
    "res/song/second/cover": cover_second,
    "res/song/neon/cover": cover_neon,
}


def build(out_dir):
    for entry in common.entries("pictures"):
        path = entry["path"]
        w, h = entry["size"]
        target = common.output(out_dir, path)
        if path in PICTURES:
            save(PICTURES[path](w, h), target)
        elif path == "player.jpg":
            png = target.with_suffix(".png")
            common.render_svg(avatar_svg(), png, w, h)
            Image.open(png).convert("RGB").save(target, "JPEG", quality=90, optimize=True)
            png.unlink()
        elif path == "char/vavi.png":
            common.render_svg(common.SOURCES / "images" / "vavi.svg", target, w, h)
        else:
            raise SystemExit(f"pictures: nothing draws {path}")
