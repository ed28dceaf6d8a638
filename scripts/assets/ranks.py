"""Rank icons: a coloured badge with the rank's letters, drawn from the outlines of the
bold font (bold.ttf, Noto Sans Bold), so the picture needs no font of the machine."""

from fontTools.pens.svgPathPen import SVGPathPen
from fontTools.pens.transformPen import TransformPen
from fontTools.ttLib import TTFont

import common
import fonts

# Badge colours, top and bottom of the gradient.
COLOURS = {
    "F": ("#9ca3af", "#4b5563"),
    "C": ("#86efac", "#15803d"),
    "B": ("#7dd3fc", "#1d4ed8"),
    "A": ("#f0abfc", "#9333ea"),
    "S": ("#fde68a", "#d97706"),
    "V": ("#fecaca", "#e11d48"),
    "FC": ("#a5f3fc", "#0e7490"),
    "AP": ("#fef9c3", "#ca8a04"),
}


def text_path(font, text, box_width, box_height, centre_x, centre_y):
    """SVG path data of `text` set in `font`, scaled to fit the box and centred on it."""
    glyphs = font.getGlyphSet()
    cmap = font.getBestCmap()
    names = [cmap[ord(c)] for c in text]
    advance = sum(font["hmtx"][n][0] for n in names)
    upem = font["head"].unitsPerEm
    cap = font["OS/2"].sCapHeight or upem * 0.7
    scale = min(box_width / advance, box_height / cap)
    x0 = centre_x - advance * scale / 2
    y0 = centre_y + cap * scale / 2  # baseline
    pen = SVGPathPen(glyphs)
    x = 0
    for n in names:
        glyphs[n].draw(TransformPen(pen, (scale, 0, 0, -scale, x0 + x * scale, y0)))
        x += font["hmtx"][n][0]
    return pen.getCommands()


def badge_svg(font, rank):
    top, bottom = COLOURS[rank]
    letters = text_path(font, rank, 150 if len(rank) > 1 else 120, 104, 128, 128)
    return f"""<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 256 256">
<defs><linearGradient id="g" x1="0" y1="0" x2="0" y2="1">
<stop offset="0" stop-color="{top}"/><stop offset="1" stop-color="{bottom}"/></linearGradient></defs>
<path d="M128 8 L236 70 V186 L128 248 L20 186 V70 Z" fill="url(#g)"/>
<path d="M128 26 L220 79 V177 L128 230 L36 177 V79 Z" fill="none" stroke="#fff" stroke-opacity="0.7" stroke-width="6"/>
<path d="{letters}" fill="#fff"/>
</svg>"""


def build(out_dir):
    font = TTFont(fonts.NOTO_BOLD)
    for entry in common.entries("ranks"):
        rank = entry["path"].removeprefix("rank/").removesuffix(".png")
        width, height = entry["size"]
        common.render_svg(badge_svg(font, rank), common.output(out_dir, entry["path"]), width, height)
