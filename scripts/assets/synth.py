"""A small synthesiser: drums, bass, pads and leads rendered with numpy at 44,100 Hz, and
the reading of a song's score (song.yml), which the chart maker reads too.

A score is a tempo, a key, a chord progression (one chord per bar) and a list of sections.
Each section repeats its patterns for its bars; a pattern has 16 steps per bar:
  kick, snare, hat, crash   "x" strikes on that sixteenth, "." is silence; crash "first"
                            strikes once, at the section's start
  lead                      a scale degree 1-9 strikes, "-" holds the note before, "." rests
Patterns longer than one bar cycle over the section's bars.
"""

import numpy as np

RATE = 44100
STEPS_PER_BAR = 16
SCALES = {"major": [0, 2, 4, 5, 7, 9, 11], "minor": [0, 2, 3, 5, 7, 8, 10]}


def seconds(n):
    return np.arange(n) / RATE


def midi_hz(note):
    return 440.0 * 2 ** ((note - 69) / 12)


def degree_note(root, scale, degree):
    """MIDI note of a scale degree (1 = the root; 8 = an octave up)."""
    steps = SCALES[scale]
    octave, index = divmod(degree - 1, len(steps))
    return root + 12 * octave + steps[index]


# ---- instruments: each returns mono samples starting at the strike ----


def kick(amp=0.9):
    t = seconds(int(0.35 * RATE))
    freq = 45 + 110 * np.exp(-t / 0.03)
    phase = 2 * np.pi * np.cumsum(freq) / RATE
    body = np.cos(phase) * np.exp(-t / 0.12)
    click = np.exp(-t / 0.004) * 0.4
    return amp * (body + click) / 1.6


def noise(n, seed):
    return np.random.default_rng(seed).uniform(-1, 1, n)


def snare(amp=0.7, seed=0):
    t = seconds(int(0.25 * RATE))
    n = noise(len(t), seed)
    n = n - np.concatenate([[0], n[:-1]]) * 0.6  # brighter
    tone = np.cos(2 * np.pi * 190 * t) * np.exp(-t / 0.05)
    return amp * (0.75 * n * np.exp(-t / 0.06) + 0.5 * tone)


def hat(amp=0.25, seed=1, length=0.05):
    t = seconds(int(length * 2.5 * RATE))
    n = noise(len(t), seed)
    n = n - np.concatenate([[0], n[:-1]])
    return amp * 0.5 * n * np.exp(-t / length)


def crash(amp=0.35, seed=2):
    t = seconds(int(1.6 * RATE))
    n = noise(len(t), seed)
    n = n - np.concatenate([[0], n[:-1]]) * 0.8
    return amp * 0.6 * n * np.exp(-t / 0.45)


def tone(freq, length, shape="saw", attack=0.005, decay=0.2, sustain=0.6, release=0.15, brightness=1.0):
    """A band-limited note with an ADSR envelope; `length` is the held time in seconds."""
    total = length + release
    t = seconds(int(total * RATE))
    harmonics = max(1, min(int(RATE / 2 / freq) - 1, int(24 * brightness)))
    wave = np.zeros_like(t)
    for k in range(1, harmonics + 1):
        if shape == "saw":
            a = 1.0 / k
        elif shape == "square":
            a = 1.0 / k if k % 2 else 0.0
        elif shape == "tri":
            a = (1.0 / k ** 2) * (1 if k % 4 == 1 else -1) if k % 2 else 0.0
        else:
            a = 1.0 if k == 1 else 0.0
        if a:
            # Higher harmonics fade faster, which softens the note as it sounds.
            wave += a * np.sin(2 * np.pi * freq * k * t) * np.exp(-t * (k - 1) * 0.8 / brightness)
    env = np.where(t < attack, t / attack,
                   np.where(t < attack + decay, 1 - (1 - sustain) * (t - attack) / decay, sustain))
    env = np.where(t > length, env * np.clip(1 - (t - length) / release, 0, 1), env)
    return wave * env / max(1.0, np.max(np.abs(wave)))


def place(buf, samples, start, gain=1.0, pan=0.0):
    """Adds mono samples into the stereo buffer at sample `start`, cut at the end."""
    if start >= len(buf):
        return
    end = min(len(buf), start + len(samples))
    left, right = np.cos((pan + 1) * np.pi / 4), np.sin((pan + 1) * np.pi / 4)
    part = samples[:end - start] * gain
    buf[start:end, 0] += part * left * np.sqrt(2)
    buf[start:end, 1] += part * right * np.sqrt(2)


# ---- scores ----


def expand(pattern, bars):
    """The strikes of a pattern over `bars` bars: (step index from the section start, held steps)."""
    if not pattern:
        return []
    pattern = pattern.replace(" ", "")
    if len(pattern) % STEPS_PER_BAR:
        raise SystemExit(f"pattern of {len(pattern)} steps is not whole bars: {pattern}")
    total = bars * STEPS_PER_BAR
    out = []
    for i in range(total):
        c = pattern[i % len(pattern)]
        if c in ".-":
            continue
        held = 1
        while i + held < total and pattern[(i + held) % len(pattern)] == "-":
            held += 1
        out.append((i, held, c))
    return out


def score_events(song):
    """Every strike of the score: a list of (step from the song start, instrument, held steps,
    degree) in step order; one bar is 16 steps."""
    events = []
    bar = 0
    for section in song["sections"]:
        bars = section["bars"]
        base = bar * STEPS_PER_BAR
        if section.get("crash") == "first":
            events.append((base, "crash", 1, 0))
        for inst in ("kick", "snare", "hat", "crash", "lead"):
            pattern = section.get(inst, "")
            if pattern == "first":
                continue
            for step, held, c in expand(pattern, bars):
                degree = int(c) if inst == "lead" else 0
                events.append((base + step, inst, held, degree))
        if section.get("bass", False):
            for b in range(bars):
                for s in (0, 6, 8, 14):
                    events.append((base + b * STEPS_PER_BAR + s, "bass", 2, 0))
        if section.get("pad", False):
            for b in range(bars):
                events.append((base + b * STEPS_PER_BAR, "pad", STEPS_PER_BAR, 0))
        bar += bars
    events.sort(key=lambda e: (e[0], e[1]))
    return events


def song_bars(song):
    return sum(s["bars"] for s in song["sections"])


def step_seconds(song):
    return 60.0 / song["bpm"] / 4


def render_song(song):
    """The score as stereo samples: whole bars, then one bar for the last notes to ring out."""
    step = step_seconds(song)
    bars = song_bars(song)
    length = int(round((bars + 1) * STEPS_PER_BAR * step * RATE))
    buf = np.zeros((length, 2))
    root, scale = song["root"], song["scale"]
    progression = song["progression"]
    bank = {"kick": kick(), "snare": snare(), "hat": hat(), "crash": crash()}
    voice = song.get("lead_shape", "saw")
    for index, inst, held, degree in score_events(song):
        start = int(round(index * step * RATE))
        bar = index // STEPS_PER_BAR
        chord = progression[bar % len(progression)]
        if inst in bank:
            gains = {"kick": 1.0, "snare": 0.8, "hat": 0.7 if index % 2 else 0.9, "crash": 0.6}
            pans = {"kick": 0.0, "snare": 0.1, "hat": -0.3, "crash": 0.3}
            place(buf, bank[inst], start, gains[inst], pans[inst])
        elif inst == "lead":
            note = degree_note(root + 12, scale, degree + chord - 1 if song.get("lead_follows_chord") else degree)
            place(buf, tone(midi_hz(note), held * step * 0.95, voice, decay=0.15, sustain=0.5), start, 0.32, 0.15)
        elif inst == "bass":
            note = degree_note(root - 12, scale, chord)
            place(buf, tone(midi_hz(note), held * step * 0.9, "square", 0.003, 0.1, 0.7, 0.05, 0.5), start, 0.3)
        elif inst == "pad":
            for k, d in enumerate((0, 2, 4)):
                note = degree_note(root, scale, chord + d)
                place(buf, tone(midi_hz(note), held * step, "tri", 0.004, 0.6, 0.35, 0.3, 0.6), start, 0.12,
                      -0.4 + 0.4 * k)
    return buf
