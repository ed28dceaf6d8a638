"""Chapter c1: for each song folder of assets/songs/, the music synthesised from its score,
the three charts made from the same score, and its description (info.yml, copied)."""

import shutil

import numpy as np
import yaml

import chart
import common
import synth


def normalise(samples, peak=0.7):
    top = np.max(np.abs(samples))
    return samples * (peak / top) if top > 0 else samples


def build(out_dir):
    folders = sorted({e["path"].split("/")[2] for e in common.entries("songs")})
    for serial, folder in enumerate(folders, start=10):
        source = common.SOURCES / "songs" / folder
        with open(source / "song.yml", encoding="utf-8") as f:
            song = yaml.safe_load(f)
        song["folder"] = folder
        with open(source / "info.yml", encoding="utf-8") as f:
            info = yaml.safe_load(f)
        target = f"res/song/{folder}"
        common.encode_ogg(normalise(synth.render_song(song)), common.output(out_dir, f"{target}/music"),
                          quality=3, serial=serial)
        for level in ("ez", "hd", "ex"):
            common.output(out_dir, f"{target}/{level}").write_text(chart.make_chart(song, info, level),
                                                                  encoding="utf-8")
        shutil.copyfile(source / "info.yml", common.output(out_dir, f"{target}/info.yml"))
