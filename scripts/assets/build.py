"""Builds the asset folder from the sources in assets/ and the Debian packages.

    build.py --list                   what CMake needs: "out <group> <path>" and
                                      "dep <group> <file>" lines
    build.py --group G --out DIR      makes every output of group G under DIR

Each output belongs to one group of assets/manifest.yml; a group is made by one module of
this folder.
"""

import argparse
import pathlib
import sys

sys.path.insert(0, str(pathlib.Path(__file__).resolve().parent))

import common  # noqa: E402

GROUPS = {
    "fonts": "fonts",
    "icons": "icons",
    "ranks": "ranks",
    "pictures": "pictures",
    "respack": "respack",
    "sounds": "sounds",
    "songs": "songs",
    "licences": "licences",
}

# Sources each group reads besides its own module and common.py.
SHARED_SCRIPTS = ["build.py", "common.py"]
EXTRA_SCRIPTS = {"songs": ["synth.py", "chart.py"], "sounds": ["synth.py"], "ranks": ["fonts.py"]}
SOURCE_GLOBS = {
    "icons": ["icons/*.svg", "icons/mod/*.svg"],
    "pictures": ["images/*.svg"],
    "respack": ["respack/info.yml"],
    "songs": ["songs/*/song.yml", "songs/*/info.yml"],
    "licences": ["licenses/*.txt"],
}
SYSTEM_FILES = {
    "licences": ["/usr/share/doc/fonts-noto-core/copyright", "/usr/share/doc/fonts-wqy-microhei/copyright",
                 "/usr/share/common-licenses/Apache-2.0", "/usr/share/doc/fonts-jura/copyright"],
    "fonts": ["/usr/share/fonts/truetype/noto/NotoSans-Regular.ttf", "/usr/share/fonts/truetype/noto/NotoSans-Bold.ttf",
              "/usr/share/fonts/truetype/noto/NotoSansThai-Regular.ttf",
              "/usr/share/fonts/truetype/wqy/wqy-microhei.ttc", "/usr/share/fonts/opentype/jura/Jura-SemiBold.otf"],
    "ranks": ["/usr/share/fonts/truetype/noto/NotoSans-Bold.ttf"],
}


def list_build():
    data = common.manifest()
    lines = []
    for entry in data["assets"]:
        if entry["make"] not in GROUPS:
            raise SystemExit(f"manifest: {entry['path']} names no known group ({entry['make']})")
        lines.append(f"out\t{entry['make']}\t{entry['path']}")
    # Files the program embeds rather than reads: below the build folder, beside the asset folder.
    for entry in data.get("embedded", []):
        lines.append(f"prog\t{entry['make']}\t{entry['path']}")
    for group, module in GROUPS.items():
        deps = [common.SCRIPTS / s for s in SHARED_SCRIPTS + [module + ".py"] + EXTRA_SCRIPTS.get(group, [])]
        for pattern in SOURCE_GLOBS.get(group, []):
            deps += sorted(common.SOURCES.glob(pattern))
        deps += [pathlib.Path(p) for p in SYSTEM_FILES.get(group, [])]
        deps.append(common.SOURCES / "manifest.yml")
        lines += [f"dep\t{group}\t{d}" for d in deps]
    print("\n".join(lines))


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--list", action="store_true")
    parser.add_argument("--group")
    parser.add_argument("--out")
    args = parser.parse_args()
    if args.list:
        list_build()
        return
    if args.group not in GROUPS or not args.out:
        parser.error("--group G --out DIR")
    out_dir = pathlib.Path(args.out)
    out_dir.mkdir(parents=True, exist_ok=True)
    module = __import__(GROUPS[args.group])
    module.build(out_dir)
    missing = [e["path"] for e in common.entries(args.group) if not (out_dir / e["path"]).is_file()]
    missing += [e["path"] for e in common.manifest().get("embedded", [])
                if e["make"] == args.group and not (out_dir.parent / e["path"]).is_file()]
    if missing:
        raise SystemExit(f"group {args.group} did not make: {', '.join(missing)}")


if __name__ == "__main__":
    main()
