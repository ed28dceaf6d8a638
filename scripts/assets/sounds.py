"""Note, interface and results sounds, and the calibration track.

Levels stay well below full scale: lossy coding overshoots the peaks of sharp strikes.
Short sounds start at full strength on their first sample, so a hit is heard when it is
played. "ending.ogg" is whole bars whose last notes are folded back onto its start, so it
loops without a seam or a fade. "cali.ogg" is a whole number of two-second cycles with its
accent at 1.000 s of each: the calibration page wraps its clock every two seconds and
expects the note to land there.
"""

import numpy as np

import common
import synth

RATE = synth.RATE


def decay(length, tau):
    t = synth.seconds(int(length * RATE))
    return t, np.exp(-t / tau)


def hit(freq, length, tau, noise_amount, seed, bend=0.0):
    """A struck sound: a falling tone and a burst of noise, at full level from sample 0."""
    t, env = decay(length, tau)
    f = freq * (1 + bend * np.exp(-t / 0.01))
    phase = 2 * np.pi * np.cumsum(f) / RATE
    body = np.cos(phase) * env
    noise = synth.noise(len(t), seed) * np.exp(-t / (tau * 0.3)) * noise_amount
    out = body + noise
    fade = np.clip((length - t) / 0.01, 0, 1)  # no click at the end
    return out * fade / np.max(np.abs(out))


def sweep(length, f0, f1, seed):
    """A flick: noise through a rising resonance, bright at once."""
    t = synth.seconds(int(length * RATE))
    n = synth.noise(len(t), seed)
    freq = f0 * (f1 / f0) ** (t / length)
    carrier = np.cos(2 * np.pi * np.cumsum(freq) / RATE)
    out = (0.6 * carrier + 0.4 * n) * np.exp(-t / (length * 0.35))
    fade = np.clip((length - t) / 0.01, 0, 1)
    return out * fade / np.max(np.abs(out))


def short_sounds():
    return {
        "click.ogg": 0.7 * hit(1400, 0.12, 0.03, 0.25, 1, 0.4),
        "drag.ogg": 0.55 * hit(2200, 0.08, 0.018, 0.15, 2, 0.2),
        "flick.ogg": 0.7 * sweep(0.2, 900, 3600, 3),
        "button.ogg": 0.55 * hit(900, 0.06, 0.015, 0.2, 4, 0.3),
        "button_large.ogg": 0.65 * hit(520, 0.14, 0.04, 0.25, 5, 0.5),
        "switch.ogg": 0.55 * hit(1600, 0.05, 0.01, 0.35, 6, 0.1),
        "cali_hit.ogg": 0.7 * hit(1800, 0.1, 0.025, 0.2, 7, 0.3),
    }


def looped(song, bars):
    """Whole bars of the score with the tail that rings past the end folded onto the start."""
    samples = synth.render_song(song)
    length = int(round(bars * synth.STEPS_PER_BAR * synth.step_seconds(song) * RATE))
    body, tail = samples[:length].copy(), samples[length:]
    body[:len(tail)] += tail[:length]
    return body


def ending():
    song = {
        "bpm": 96, "root": 57, "scale": "major", "progression": [1, 6, 4, 5], "lead_shape": "tri",
        "sections": [{"name": "loop", "bars": 8, "pad": True, "bass": True, "kick": "x.......x.......",
                      "hat": "..x...x...x...x.",
                      "lead": "5---3---1---3--- 4-------2------- 3---5---8---7--- 5---------------"}],
    }
    out = looped(song, 8)
    return out * 0.7 / np.max(np.abs(out))


def calibration(cycles=8):
    """Two-second cycles: a soft tick on each half second and the accent at 1.000 s."""
    cycle = 2 * RATE
    out = np.zeros((cycles * cycle, 2))
    accent = synth.kick(1.0)
    tick = 0.25 * hit(2400, 0.04, 0.01, 0.2, 8)
    for c in range(cycles):
        for k in range(4):
            at = c * cycle + k * RATE // 2
            if k == 2:
                synth.place(out, accent, at, 0.9)
                synth.place(out, 0.5 * hit(1200, 0.1, 0.03, 0.3, 9), at, 1.0)
            else:
                synth.place(out, tick, at, 1.0)
    # Every sound ends well inside its cycle, so the loop has no seam.
    return out * 0.7 / np.max(np.abs(out))


def build(out_dir):
    for serial, (name, samples) in enumerate(short_sounds().items(), start=100):
        common.encode_ogg(samples, common.output(out_dir, name), quality=5, serial=serial)
    common.encode_ogg(ending(), common.output(out_dir, "ending.ogg"), quality=3, serial=200)
    common.encode_ogg(calibration(), common.output(out_dir, "cali.ogg"), quality=4, serial=201)
