"""Checks the descriptions of the built asset folder against their key tables:

  res/song/<folder>/info.yml   a song of a chapter: name, intro, composer, illustrator (texts)
                               and levels, each with level, charter (texts) and difficulty (a
                               number); the chapter screens index three levels
  respack/info.yml             the default pack's description, every key of the table; the
                               hold atlases leave at least one body row of hold.png and
                               hold_mh.png

    check.py <asset folder>    exits non-zero, naming each fault, when one is found
"""

import pathlib
import sys

import yaml
from PIL import Image

SONG_KEYS = {"name": str, "intro": str, "composer": str, "illustrator": str, "levels": list}
LEVEL_KEYS = {"level": str, "charter": str, "difficulty": float}
RESPACK_KEYS = {
    "name": str, "author": str, "hitFx": "u32pair", "hitFxDuration": float, "hitFxScale": float,
    "hitFxRotate": bool, "hideParticles": bool, "hitFxTinted": bool, "holdAtlas": "u16pair",
    "holdAtlasMH": "u16pair", "holdKeepHead": bool, "holdRepeat": bool, "holdCompact": bool,
    "colorPerfect": "u32", "colorGood": "u32", "description": str,
}


class StrictLoader(yaml.SafeLoader):
    """Refuses a key given twice in one mapping, as the game's reader does."""


def _mapping(loader, node, deep=False):
    seen = set()
    for key_node, _ in node.value:
        key = loader.construct_object(key_node, deep=deep)
        if key in seen:
            raise yaml.constructor.ConstructorError(None, None, f"duplicate key {key!r}", key_node.start_mark)
        seen.add(key)
    return loader.construct_mapping(node, deep=deep)


StrictLoader.add_constructor(yaml.resolver.BaseResolver.DEFAULT_MAPPING_TAG, _mapping)


def is_type(value, kind):
    if kind is float:
        return isinstance(value, (int, float)) and not isinstance(value, bool)
    if kind == "u32":
        return isinstance(value, int) and not isinstance(value, bool) and 0 <= value <= 0xFFFFFFFF
    if kind in ("u32pair", "u16pair"):
        top = 0xFFFFFFFF if kind == "u32pair" else 0xFFFF
        return (isinstance(value, list) and len(value) == 2
                and all(isinstance(v, int) and not isinstance(v, bool) and 0 <= v <= top for v in value))
    if kind is str:
        # A text takes any scalar as written.
        return value is not None and not isinstance(value, (list, dict))
    return isinstance(value, kind) and not (kind is int and isinstance(value, bool))


def check_keys(where, record, table, faults, exact=False):
    if not isinstance(record, dict):
        faults.append(f"{where}: not a mapping")
        return False
    for key, kind in table.items():
        if key not in record:
            faults.append(f"{where}: missing key {key}")
        elif not is_type(record[key], kind):
            faults.append(f"{where}: {key} has the wrong kind of value ({record[key]!r})")
    if exact:
        faults += [f"{where}: key {key} is not in the table" for key in record if key not in table]
    return True


def load(path, faults):
    try:
        with open(path, encoding="utf-8") as f:
            return yaml.load(f, Loader=StrictLoader)
    except (OSError, UnicodeDecodeError, yaml.YAMLError) as e:
        faults.append(f"{path}: {e}")
        return None


def check_song(path, faults):
    info = load(path, faults)
    if info is None or not check_keys(str(path), info, SONG_KEYS, faults):
        return
    levels = info.get("levels")
    if isinstance(levels, list):
        if len(levels) != 3:
            faults.append(f"{path}: {len(levels)} levels, the chapter screens need 3")
        for i, level in enumerate(levels):
            check_keys(f"{path}: level {i}", level, LEVEL_KEYS, faults)


def check_respack(path, faults):
    info = load(path, faults)
    if info is None or not check_keys(str(path), info, RESPACK_KEYS, faults, exact=True):
        return
    cols, rows = info["hitFx"] if is_type(info.get("hitFx"), "u32pair") else (1, 1)
    if not 1 <= cols * rows <= 10240:
        faults.append(f"{path}: hitFx {cols} x {rows} is not 1 to 10240 frames")
    for key, image in (("holdAtlas", "hold.png"), ("holdAtlasMH", "hold_mh.png")):
        if not is_type(info.get(key), "u16pair"):
            continue
        try:
            with Image.open(path.parent / image) as picture:
                height = picture.height
        except OSError as e:
            faults.append(f"{path.parent / image}: {e}")
            continue
        tail, head = info[key]
        if min(tail + head, 0xFFFF) >= height:
            faults.append(f"{path}: {key} {tail} + {head} leaves no body row of {image} ({height} rows)")


def main():
    root = pathlib.Path(sys.argv[1])
    faults = []
    songs = sorted(root.glob("res/song/*/info.yml"))
    if not songs:
        faults.append(f"{root}: no res/song/*/info.yml")
    for path in songs:
        check_song(path, faults)
    check_respack(root / "respack" / "info.yml", faults)
    for fault in faults:
        print(fault)
    if faults:
        sys.exit(1)
    print(f"{len(songs)} song descriptions and the pack description match their tables")


if __name__ == "__main__":
    main()
