"""The three fonts the game loads by name.

font.ttf is composed, since no single packaged font covers all fifteen languages: Noto Sans
Regular gives Latin, Greek, Cyrillic, Vietnamese and the format characters (its empty,
zero-advance glyphs for the isolation marks and zero-width characters), Noto Sans Thai
adds Thai, and WenQuanYi Micro Hei adds kana, CJK and Hangul, scaled to 1000 units per em.
The game draws glyphs by character without shaping, so layout tables are not carried over;
hinting is dropped, as the rasteriser runs unhinted.

bold.ttf is Noto Sans Bold and velkoni.ttf is Jura SemiBold, both unchanged.
"""

import copy
import shutil

from fontTools.ttLib import TTCollection, TTFont, newTable
from fontTools.ttLib.tables._c_m_a_p import CmapSubtable
from fontTools.ttLib.tables._g_l_y_f import Glyph, GlyphCoordinates
from fontTools.ttLib.tables.ttProgram import Program

NOTO_REGULAR = "/usr/share/fonts/truetype/noto/NotoSans-Regular.ttf"
NOTO_BOLD = "/usr/share/fonts/truetype/noto/NotoSans-Bold.ttf"
NOTO_THAI = "/usr/share/fonts/truetype/noto/NotoSansThai-Regular.ttf"
WQY = "/usr/share/fonts/truetype/wqy/wqy-microhei.ttc"
JURA_SEMIBOLD = "/usr/share/fonts/opentype/jura/Jura-SemiBold.otf"

FAMILY = "Tarvo Sans"
# Fixed creation and modification stamps keep the file the same from build to build
# (seconds since 1904-01-01).
STAMP = 3786825600

THAI_RANGES = [(0x0E00, 0x0E7F)]
CJK_RANGES = [
    (0x1100, 0x11FF),  # Hangul Jamo
    (0x2E80, 0x2FDF),  # CJK radicals
    (0x3000, 0x303F),  # CJK symbols and punctuation
    (0x3040, 0x30FF),  # Hiragana, Katakana
    (0x3100, 0x312F),  # Bopomofo
    (0x3130, 0x318F),  # Hangul compatibility Jamo
    (0x31F0, 0x31FF),  # Katakana phonetic extensions
    (0x3200, 0x33FF),  # enclosed CJK, compatibility
    (0x3400, 0x4DBF),  # CJK extension A
    (0x4E00, 0x9FFF),  # CJK unified ideographs
    (0xA960, 0xA97F),  # Hangul Jamo extended A
    (0xAC00, 0xD7AF),  # Hangul syllables
    (0xD7B0, 0xD7FF),  # Hangul Jamo extended B
    (0xF900, 0xFAFF),  # CJK compatibility ideographs
    (0xFE30, 0xFE4F),  # CJK compatibility forms
    (0xFF00, 0xFFEF),  # half- and full-width forms
]

DROPPED_TABLES = ["fpgm", "prep", "cvt ", "hdmx", "LTSH", "VDMX", "DSIG", "GSUB", "GPOS", "GDEF", "kern", "FFTM",
                  "vhea", "vmtx"]


def _in_ranges(cp, ranges):
    return any(lo <= cp <= hi for lo, hi in ranges)


def _copy_glyph(src, scale, rename):
    """The donor glyph scaled to our units, without hinting; components renamed."""
    glyph = Glyph()
    if src.isComposite():
        glyph.numberOfContours = -1
        glyph.components = []
        for comp in src.components:
            c = copy.copy(comp)
            c.glyphName = rename[comp.glyphName]
            if hasattr(c, "x"):
                c.x, c.y = round(c.x * scale), round(c.y * scale)
            c.flags &= ~0x0100  # WE_HAVE_INSTRUCTIONS
            glyph.components.append(c)
        return glyph
    if src.numberOfContours <= 0:
        glyph.numberOfContours = 0
        return glyph
    coords = GlyphCoordinates(src.coordinates)
    if scale != 1:
        coords.scale((scale, scale))
        coords.toInt()
    glyph.coordinates = coords
    glyph.endPtsOfContours = list(src.endPtsOfContours)
    glyph.flags = bytearray(f & 0x01 for f in src.flags)
    glyph.numberOfContours = src.numberOfContours
    glyph.program = Program()
    glyph.program.fromBytecode(b"")
    return glyph


def _merge(base, cmap, order, donor, ranges, prefix):
    glyf, hmtx = base["glyf"], base["hmtx"]
    dglyf, dhmtx = donor["glyf"], donor["hmtx"]
    scale = base["head"].unitsPerEm / donor["head"].unitsPerEm
    dcmap = donor.getBestCmap()
    wanted = [(cp, dcmap[cp]) for cp in sorted(dcmap) if cp not in cmap and _in_ranges(cp, ranges)]
    rename = {}
    for cp, src in wanted:
        rename.setdefault(src, f"{prefix}{cp:04X}")
    # Glyphs used only as components come first, so the mapped ones keep consecutive ids.
    parts = []
    stack = [src for _, src in wanted]
    while stack:
        name = stack.pop()
        g = dglyf[name]
        if g.isComposite():
            for comp in g.components:
                if comp.glyphName not in rename:
                    rename[comp.glyphName] = f"{prefix}c.{comp.glyphName}"
                    parts.append(comp.glyphName)
                    stack.append(comp.glyphName)
    added = set()
    for src in sorted(parts) + [src for _, src in wanted]:
        new = rename[src]
        if new in added:
            continue
        added.add(new)
        glyf.glyphs[new] = _copy_glyph(dglyf[src], scale, rename)
        advance, _ = dhmtx[src]
        hmtx.metrics[new] = (round(advance * scale), 0)
        order.append(new)
    for cp, src in wanted:
        cmap[cp] = rename[src]


def _set_bounds(font, order):
    """Glyph boxes, the left side bearings and the font box, each composite from its parts."""
    glyf, hmtx, head = font["glyf"], font["hmtx"], font["head"]
    boxes = {}

    def box(name):
        if name in boxes:
            return boxes[name]
        g = glyf[name]
        if g.isComposite() and all(not hasattr(c, "transform") and hasattr(c, "x") for c in g.components):
            parts = [(box(c.glyphName), c.x, c.y) for c in g.components]
            parts = [(b[0] + x, b[1] + y, b[2] + x, b[3] + y) for b, x, y in parts if b]
            result = (min(p[0] for p in parts), min(p[1] for p in parts), max(p[2] for p in parts),
                      max(p[3] for p in parts)) if parts else None
            if result:
                g.xMin, g.yMin, g.xMax, g.yMax = result
        else:
            g.recalcBounds(glyf)
            result = (g.xMin, g.yMin, g.xMax, g.yMax) if g.numberOfContours != 0 else None
        boxes[name] = result
        return result

    all_boxes = []
    for name in order:
        b = box(name)
        advance, _ = hmtx.metrics[name]
        hmtx.metrics[name] = (advance, b[0] if b else 0)
        if b:
            all_boxes.append(b)
    head.xMin = min(b[0] for b in all_boxes)
    head.yMin = min(b[1] for b in all_boxes)
    head.xMax = max(b[2] for b in all_boxes)
    head.yMax = max(b[3] for b in all_boxes)


def compose_main_font(out_path):
    base = TTFont(NOTO_REGULAR, recalcBBoxes=False, recalcTimestamp=False)
    for tag in DROPPED_TABLES:
        if tag in base:
            del base[tag]
    glyf = base["glyf"]
    hmtx = base["hmtx"]
    for name in base.getGlyphOrder():
        g = glyf[name]
        if g.numberOfContours != 0:
            g.program = Program()
            g.program.fromBytecode(b"")
    cmap = dict(base.getBestCmap())

    order = list(base.getGlyphOrder())
    donors = [
        (TTFont(NOTO_THAI), THAI_RANGES, "th."),
        (TTCollection(WQY).fonts[0], CJK_RANGES, "cjk."),
    ]
    for donor, ranges, prefix in donors:
        _merge(base, cmap, order, donor, ranges, prefix)
    if len(order) >= 65535:
        raise SystemExit(f"font.ttf: {len(order)} glyphs, above the TrueType limit")
    base.setGlyphOrder(order)
    glyf.glyphOrder = order
    base.getReverseGlyphMap(rebuild=True)
    _set_bounds(base, order)

    # One BMP table and one full table, both over the merged map.
    table = newTable("cmap")
    table.tableVersion = 0
    table.tables = []
    for fmt, platform, encoding, entries in (
        (4, 3, 1, {cp: n for cp, n in cmap.items() if cp <= 0xFFFF}),
        (12, 3, 10, cmap),
    ):
        sub = CmapSubtable.newSubtable(fmt)
        sub.platformID, sub.platEncID, sub.language = platform, encoding, 0
        sub.cmap = dict(entries)
        table.tables.append(sub)
    base["cmap"] = table

    post = base["post"]
    post.formatType = 3.0
    post.extraNames = []
    post.mapping = {}
    post.glyphOrder = None

    base["maxp"].maxFunctionDefs = 0
    base["maxp"].maxInstructionDefs = 0
    base["maxp"].maxStackElements = 0
    base["maxp"].maxSizeOfInstructions = 0
    base["maxp"].maxTwilightPoints = 0
    base["maxp"].maxStorage = 0
    base["maxp"].maxZones = 1
    if "gasp" in base:
        del base["gasp"]

    head = base["head"]
    head.created = head.modified = STAMP
    head.flags &= ~(1 << 4)  # no hinting that changes advances
    os2 = base["OS/2"]
    os2.usFirstCharIndex = min(cmap)
    os2.usLastCharIndex = min(max(cmap), 0xFFFF)
    os2.ulCodePageRange1 |= (1 << 16) | (1 << 17) | (1 << 18) | (1 << 19) | (1 << 20)
    os2.ulUnicodeRange1 |= 1 << 24  # Thai
    os2.ulUnicodeRange2 |= (1 << 17) | (1 << 18) | (1 << 20) | (1 << 24) | (1 << 27)

    # The donors' own copyright lines and both licence notices travel with the glyphs.
    name = base["name"]
    sources = [TTFont(NOTO_REGULAR), TTFont(NOTO_THAI), TTCollection(WQY).fonts[0]]
    copyright_text = " ".join(f["name"].getDebugName(0) for f in sources) + " Composed for Tarvo."
    licence_text = (sources[0]["name"].getDebugName(13) + " The glyphs of WenQuanYi Micro Hei: "
                    + sources[2]["name"].getDebugName(13) + ".")
    for record in list(name.names):
        if record.nameID in (0, 1, 3, 4, 5, 6, 7, 8, 9, 11, 12, 13, 16, 17, 21, 22):
            name.removeNames(nameID=record.nameID)
    name.setName(licence_text, 13, 3, 1, 0x409)
    name.setName(copyright_text, 0, 3, 1, 0x409)
    name.setName(FAMILY, 1, 3, 1, 0x409)
    name.setName("Regular", 2, 3, 1, 0x409)
    name.setName(f"{FAMILY} Regular", 3, 3, 1, 0x409)
    name.setName(FAMILY, 4, 3, 1, 0x409)
    name.setName("TarvoSans-Regular", 6, 3, 1, 0x409)
    name.setName("Version 1.000; from Noto Sans, Noto Sans Thai and WenQuanYi Micro Hei", 5, 3, 1, 0x409)
    base.save(out_path, reorderTables=True)


def build(out_dir):
    compose_main_font(out_dir / "font.ttf")
    shutil.copyfile(NOTO_BOLD, out_dir / "bold.ttf")
    shutil.copyfile(JURA_SEMIBOLD, out_dir / "velkoni.ttf")


if __name__ == "__main__":
    import pathlib
    import sys
    build(pathlib.Path(sys.argv[1]))
