"""Helpers shared by the asset generators: the manifest, SVG rendering, sound encoding."""

import pathlib
import subprocess
import wave

import numpy as np
import yaml

ROOT = pathlib.Path(__file__).resolve().parents[2]
SOURCES = ROOT / "assets"
SCRIPTS = ROOT / "scripts" / "assets"
RATE = 44100


def manifest():
    with open(SOURCES / "manifest.yml", encoding="utf-8") as f:
        return yaml.safe_load(f)


def entries(group):
    return [e for e in manifest()["assets"] if e["make"] == group]


def output(out_dir, path):
    target = out_dir / path
    target.parent.mkdir(parents=True, exist_ok=True)
    return target


def render_svg(svg, target, width, height):
    """An SVG file or text to an RGBA PNG of the given size."""
    args = ["rsvg-convert", "-w", str(width), "-h", str(height), "-f", "png", "-o", str(target)]
    if isinstance(svg, pathlib.Path):
        subprocess.run(args + [str(svg)], check=True)
    else:
        subprocess.run(args, input=svg.encode("utf-8"), check=True)


def encode_ogg(samples, target, quality=4, serial=1):
    """Stereo float samples in [-1, 1] (frames × 2) at 44,100 Hz to Ogg Vorbis.

    The stream serial number is fixed so that the same samples give the same file.
    """
    samples = np.asarray(samples, dtype=np.float64)
    if samples.ndim == 1:
        samples = np.stack([samples, samples], axis=1)
    peak = np.max(np.abs(samples)) if samples.size else 0.0
    if peak > 0.98:
        raise SystemExit(f"{target}: peak {peak:.3f} would clip")
    pcm = np.round(samples * 32767).astype("<i2")
    wav = pathlib.Path(str(target) + ".wav")
    with wave.open(str(wav), "wb") as w:
        w.setnchannels(2)
        w.setsampwidth(2)
        w.setframerate(RATE)
        w.writeframes(pcm.tobytes())
    subprocess.run(["oggenc", "-Q", "-q", str(quality), "-s", str(serial), "--discard-comments", "-o", str(target),
                    str(wav)], check=True)
    wav.unlink()
