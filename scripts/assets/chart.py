"""RPE charts of a chapter song, made from the strikes of its score (synth.score_events), so
every note sits on a sound of the music.

  ez  taps on the strong beats of the kick and the lead
  hd  taps on kick and snare, drags on the hats of every other bar, holds on long lead
      notes, flicks on crashes; the line sways
  ex  every kick, snare and hat, the lead as taps and holds, flicks on crashes; two
      swaying, turning lines
At most two notes share a time.
"""

import json

import synth

CLICK, HOLD, FLICK, DRAG = 1, 2, 3, 4
LINE_Y = -250.0


def triple(step):
    """A sixteenth-note step as an RPE beat [beat, numerator, denominator]."""
    return [step // 4, step % 4, 4]


def note(kind, step, x, end_step=None):
    return {
        "type": kind,
        "above": 1,
        "startTime": triple(step),
        "endTime": triple(end_step if end_step is not None else step),
        "positionX": float(x),
        "yOffset": 0.0,
        "alpha": 255,
        "size": 1.0,
        "speed": 1.0,
        "isFake": 0,
        "visibleTime": 999999.0,
    }


def event(start, end, a, b, easing=1):
    return {"easingType": easing, "start": float(a), "end": float(b), "startTime": triple(start),
            "endTime": triple(end)}


def line(name, notes, total_steps, speed, sway=0.0, turn=0.0, alpha=255, period_bars=4):
    """A judge line at the lower part of the screen; it sways sideways by `sway` and turns by
    `turn` degrees, one way per `period_bars` bars."""
    period = period_bars * synth.STEPS_PER_BAR
    move_x, rotate = [], []
    if sway or turn:
        sign = 1
        for start in range(0, total_steps, period):
            end = min(start + period, total_steps)
            move_x.append(event(start, end, -sign * sway, sign * sway, 3))
            rotate.append(event(start, end, -sign * turn, sign * turn, 3))
            sign = -sign
    else:
        move_x.append(event(0, total_steps, 0, 0))
        rotate.append(event(0, total_steps, 0, 0))
    layer = {
        "alphaEvents": [event(0, total_steps, alpha, alpha)],
        "moveXEvents": move_x,
        "moveYEvents": [event(0, total_steps, LINE_Y, LINE_Y)],
        "rotateEvents": rotate,
        "speedEvents": [event(0, total_steps, speed, speed)],
    }
    notes = sorted(notes, key=lambda n: (n["startTime"][0] * 4 + n["startTime"][1], n["positionX"]))
    return {"Name": name, "Texture": "line.png", "eventLayers": [layer], "isCover": 1, "zOrder": 0, "notes": notes}


def lead_x(degree):
    return (degree - 4.5) * 110.0


def pick(events, level):
    """(line index, note) pairs for a level."""
    out = []
    bar = synth.STEPS_PER_BAR
    for step, inst, held, degree in events:
        beat_side = -1 if (step // 4) % 2 == 0 else 1
        if level == "ez":
            if inst in ("kick", "lead") and step % 8 == 0:
                x = 220 * beat_side if inst == "kick" else lead_x(degree)
                out.append((0, note(CLICK, step, x)))
        elif level == "hd":
            if inst == "kick" and step % 4 == 0:
                out.append((0, note(CLICK, step, 240 * beat_side)))
            elif inst == "snare":
                out.append((0, note(CLICK, step, -240 * beat_side)))
            elif inst == "hat" and (step // bar) % 2 == 1 and step % 2 == 0:
                out.append((0, note(DRAG, step, -360 + (step % bar) * 45)))
            elif inst == "lead" and held >= 4:
                out.append((0, note(HOLD, step, lead_x(degree), step + held)))
            elif inst == "crash":
                out.append((0, note(FLICK, step, 380 * beat_side)))
        else:
            if inst == "kick":
                out.append((0, note(CLICK, step, 260 * beat_side)))
            elif inst == "snare":
                out.append((0, note(CLICK, step, -260 * beat_side)))
            elif inst == "hat":
                out.append((1, note(DRAG, step, -400 + (step % bar) * 50)))
            elif inst == "lead":
                kind = HOLD if held >= 3 else CLICK
                out.append((0, note(kind, step, lead_x(degree), step + held if kind == HOLD else None)))
            elif inst == "crash":
                out.append((1, note(FLICK, step, 400 * beat_side)))
    # No more than two notes at one time, the earlier kinds in the score first.
    kept, per_time = [], {}
    for index, n in out:
        t = tuple(n["startTime"])
        if per_time.get(t, 0) >= 2:
            continue
        if any(tuple(m["startTime"]) == t and abs(m["positionX"] - n["positionX"]) < 120 for _, m in kept):
            n["positionX"] = -n["positionX"] if abs(n["positionX"]) > 60 else n["positionX"] + 300
        per_time[t] = per_time.get(t, 0) + 1
        kept.append((index, n))
    return kept


def make_chart(song, info, level):
    events = synth.score_events(song)
    total = synth.song_bars(song) * synth.STEPS_PER_BAR
    chosen = pick(events, level)
    speed = {"ez": 8.0, "hd": 10.0, "ex": 12.0}[level]
    if level == "ez":
        lines = [line("main", [n for _, n in chosen], total, speed)]
    elif level == "hd":
        lines = [line("main", [n for _, n in chosen], total, speed, sway=120.0)]
    else:
        lines = [line("main", [n for i, n in chosen if i == 0], total, speed, sway=150.0, turn=6.0),
                 line("hats", [n for i, n in chosen if i == 1], total, speed, sway=-150.0, turn=-6.0, alpha=200)]
    index = ["ez", "hd", "ex"].index(level)
    meta = {
        "RPEVersion": 150,
        "offset": 0,
        "name": info["name"],
        "id": f"builtin-{song['folder']}-{level}",
        "level": info["levels"][index]["level"],
        "background": "cover",
        "charter": info["levels"][index]["charter"],
        "composer": info["composer"],
        "illustration": info["illustrator"],
        "song": "music",
    }
    chart = {"META": meta, "BPMList": [{"bpm": float(song["bpm"]), "startTime": [0, 0, 1]}], "judgeLineList": lines}
    return json.dumps(chart, ensure_ascii=False, separators=(",", ":"))
