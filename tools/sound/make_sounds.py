#!/usr/bin/python3
"""Makes every sound of the game: sox synthesises the voices (plucked strings,
tones, noise) and shapes them with its effects, numpy lays notes and layers on
a timeline, and lame encodes the MP3s.

Loops are rendered on a circular timeline: whatever rings past the loop's end
is folded back onto its start, so the last sample runs straight into the first
one and the seam cannot click. Encoded with LAME's gapless tag so decoders drop
the encoder's padding.

usage: make_sounds.py [output dir [file name ...]]
"""
import math
import os
import subprocess
import sys
import tempfile
import wave

import numpy as np

SR = 44100
TMP = tempfile.mkdtemp(prefix="ridgehaul-sound-")


def sox(args, name):
    """Runs sox with a null input and returns the result as float samples."""
    out = os.path.join(TMP, name + ".wav")
    subprocess.run(["sox", "-n", "-r", str(SR), "-b", "16", "-c", "1", out] + args, check=True,
                   capture_output=True)
    return read(out)


def sox_fx(x, args, name):
    """Runs samples through sox effects."""
    src = os.path.join(TMP, name + "-in.wav")
    dst = os.path.join(TMP, name + "-fx.wav")
    write(src, x)
    subprocess.run(["sox", src, dst] + args, check=True, capture_output=True)
    return read(dst)


def read(p):
    with wave.open(p) as w:
        data = np.frombuffer(w.readframes(w.getnframes()), dtype="<i2").astype(np.float64) / 32768
        if w.getnchannels() > 1:
            data = data.reshape(-1, w.getnchannels()).mean(axis=1)
    return data


def write(p, x, channels=1):
    x = np.clip(x, -1, 1)
    with wave.open(p, "wb") as w:
        w.setnchannels(channels)
        w.setsampwidth(2)
        w.setframerate(SR)
        w.writeframes((x * 32767).astype("<i2").tobytes())


def normalise(x, peak=0.89):
    m = np.max(np.abs(x))
    return x * (peak / m) if m > 0 else x


def env(n, attack, decay_tau):
    t = np.arange(n) / SR
    e = np.exp(-t / decay_tau)
    a = int(attack * SR)
    if a > 0:
        e[:a] *= np.linspace(0, 1, a)
    return e


def place(buf, x, at, circular=False, gain=1.0):
    i = int(round(at * SR))
    n = len(buf)
    if circular:
        idx = (np.arange(len(x)) + i) % n
        np.add.at(buf, idx, x * gain)
    else:
        end = min(n, i + len(x))
        buf[i:end] += x[:end - i] * gain


def edge_fade(x, ms=3):
    """Short fades for one-shot sounds so they start and stop at silence."""
    k = int(SR * ms / 1000)
    x = x.copy()
    x[:k] *= np.linspace(0, 1, k)
    x[-k:] *= np.linspace(1, 0, k)
    return x


def encode(x, target, kbps=96, channels=1):
    wav = os.path.join(TMP, os.path.basename(target) + ".wav")
    write(wav, x, channels)
    subprocess.run(["lame", "--quiet", "--cbr", "-b", str(kbps), "-q", "2", "--noreplaygain",
                    "-m", "m" if channels == 1 else "j", wav, target], check=True)


# ------------------------------------------------------------------ effects

def idle():
    L = 2.0
    # A lumpy four-stroke tick-over: 31.5 Hz firing (63 whole cycles per loop)
    # with a 10.5 Hz lope, rounded off and roughened by sox.
    base = sox(["synth", str(L + 0.6), "square", "31.5", "sine", "63", "brownnoise",
                "remix", "1v0.6,2v0.3,3v0.25", "lowpass", "260", "overdrive", "12",
                "tremolo", "10.5", "45", "lowpass", "900"], "idle-base")
    return crossfade_loop(normalise(base, 0.8), L)


def rev():
    L = 1.5
    base = sox(["synth", str(L + 0.6), "sawtooth", "92", "square", "46", "pinknoise",
                "remix", "1v0.5,2v0.35,3v0.15", "overdrive", "18", "lowpass", "1800",
                "tremolo", "30", "35", "highpass", "60"], "rev-base")
    return crossfade_loop(normalise(base, 0.85), L)


def crossfade_loop(x, L, skip=0.25, fade=0.1):
    """Cuts L seconds out of a longer continuous sound and blends the stretch
    that follows the cut into the loop's start: the loop's last sample is then
    followed by exactly the sample that followed it in the long sound."""
    s, n, k = int(skip * SR), int(round(L * SR)), int(fade * SR)
    assert len(x) >= s + n + k
    out = x[s:s + n].copy()
    ramp = np.linspace(0, 1, k)
    out[:k] = x[s:s + k] * ramp + x[s + n:s + n + k] * (1 - ramp)
    return out


def metal_clang():
    n = int(0.9 * SR)
    parts = [(523, 0.9), (1187, 0.55), (1973, 0.45), (2793, 0.3), (3510, 0.2)]
    x = np.zeros(n)
    for i, (fq, g) in enumerate(parts):
        tone = sox(["synth", "0.9", "sine", str(fq)], f"clang{i}")[:n]
        x[:len(tone)] += tone * g * env(len(tone), 0.001, 0.18 / (1 + i * 0.35))
    hit = sox(["synth", "0.03", "whitenoise", "highpass", "2500"], "clang-hit")
    place(x, hit * env(len(hit), 0, 0.008), 0)
    x = sox_fx(normalise(x), ["reverb", "25", "50", "40"], "clang")
    return edge_fade(normalise(x[:n]))


def refuse():
    """Two short low buzzes, falling: "no"."""
    parts = []
    for fq, dur in ((196, 0.09), (147, 0.13)):
        n = int(dur * SR)
        tone = sox(["synth", str(dur), "square", str(fq), "lowpass", "1400"], f"refuse{fq}")[:n]
        parts += [tone * env(len(tone), 0.004, dur * 0.6), np.zeros(int(0.035 * SR))]
    return edge_fade(normalise(np.concatenate(parts), 0.7))


def siren():
    L = 2.0
    t = np.arange(int(L * SR)) / SR
    # Wail between 650 and 1350 Hz once per loop; the mean pitch gives a whole
    # number of cycles, so the phase closes exactly at the seam.
    freq = 1000 - 350 * np.cos(2 * np.pi * t / L)
    phase = 2 * np.pi * np.cumsum(freq) / SR
    x = np.sin(phase) + 0.35 * np.sin(2 * phase) + 0.15 * np.sin(3 * phase)
    # Three periods through the effects, keep the middle one: the filters have
    # settled and the wail is periodic, so the cut joins itself.
    x = sox_fx(normalise(np.tile(x, 3)), ["overdrive", "6", "bandpass", "1100", "1.2q"], "siren")
    return crossfade_loop(normalise(x, 0.8), L, skip=L, fade=0.02)


def wood_pop():
    n = int(0.28 * SR)
    t = np.arange(n) / SR
    f0 = 180 + 320 * np.exp(-t / 0.02)
    knock = np.sin(2 * np.pi * np.cumsum(f0) / SR) * env(n, 0.0005, 0.045)
    click = sox(["synth", "0.28", "pinknoise", "bandpass", "1600", "0.8q"], "pop-click")[:n]
    x = knock + 0.7 * click * env(n, 0, 0.012)
    return edge_fade(normalise(x))


def checkpoint_crash():
    n = int(1.3 * SR)
    x = np.zeros(n)
    rnd = np.random.default_rng(7)
    splinter = sox(["synth", "1.3", "brownnoise", "highpass", "400", "lowpass", "5000"], "crash-noise")[:n]
    x += splinter * env(n, 0.002, 0.22) * 0.9
    # A volley of boards cracking: knocks at falling pitches.
    for k in range(7):
        at = 0.0 + k * 0.05 + rnd.uniform(0, 0.03)
        m = int(0.25 * SR)
        t = np.arange(m) / SR
        f0 = rnd.uniform(140, 320) + 400 * np.exp(-t / 0.015)
        place(x, np.sin(2 * np.pi * np.cumsum(f0) / SR) * env(m, 0.0005, 0.05) * (1 - k * 0.1), at)
    for k in range(5):
        at = 0.35 + k * 0.12 + rnd.uniform(0, 0.05)
        m = int(0.12 * SR)
        t = np.arange(m) / SR
        place(x, np.sin(2 * np.pi * (rnd.uniform(300, 600)) * t) * env(m, 0.0005, 0.03) * 0.4, at)
    x = sox_fx(normalise(x), ["overdrive", "4", "reverb", "30", "50", "60"], "crash")
    return edge_fade(normalise(x[:n]))


def rocket():
    n = int(1.7 * SR)
    t = np.arange(n) / SR
    noise = sox(["synth", "1.7", "whitenoise"], "rocket-noise")[:n]
    # Sweep a band through the noise with a one-pole filter pair: the whoosh
    # rises as the burn starts and falls away.
    fc = 300 + 2600 * np.sin(np.pi * np.minimum(t / 1.2, 1.0)) ** 1.5
    y = np.zeros(n)
    lo = hi = 0.0
    for i in range(n):
        a = 1 - math.exp(-2 * math.pi * fc[i] / SR)
        lo += a * (noise[i] - lo)
        hi += 0.08 * (lo - hi)
        y[i] = lo - hi
    rumble = sox(["synth", "1.7", "brownnoise", "lowpass", "150"], "rocket-rumble")[:n]
    x = normalise(y) + 0.6 * normalise(rumble)
    x *= np.minimum(t / 0.08, 1) * np.exp(-np.maximum(t - 0.5, 0) / 0.45)
    x = sox_fx(normalise(x), ["phaser", "0.8", "0.74", "3", "0.4", "0.5", "-t"], "rocket")
    return edge_fade(normalise(x[:n]))


def wrench():
    n = int(0.9 * SR)
    x = np.zeros(n)
    tick = sox(["synth", "0.02", "whitenoise", "bandpass", "4200", "3q"], "tick")
    body = sox(["synth", "0.03", "sine", "2300"], "tick-body")
    # Two strokes of a ratchet: eight pawl clicks each, slowing at the end.
    for stroke, start in ((0, 0.0), (1, 0.45)):
        at = start
        for k in range(8):
            place(x, tick * env(len(tick), 0, 0.004) * 0.9, at)
            place(x, body * env(len(body), 0, 0.006) * 0.4, at)
            at += 0.035 + k * 0.004
    return edge_fade(normalise(x))


def bell_tone(fq, dur, name, partials=((1, 1.0), (2.0, 0.5), (2.76, 0.35), (5.4, 0.2), (8.9, 0.1))):
    n = int(dur * SR)
    x = np.zeros(n)
    for i, (ratio, g) in enumerate(partials):
        tone = sox(["synth", str(dur), "sine", f"{fq * ratio:.2f}"], f"{name}{i}")[:n]
        x[:len(tone)] += tone * g * env(len(tone), 0.001, dur / (2.5 + i * 1.2))
    return x


def bell_loop():
    L = 2.0
    n = int(L * SR)
    ding = bell_tone(1320, 1.4, "bell")
    out = np.zeros(n)
    for at in (0.0, 0.5, 1.0, 1.5):
        place(out, ding, at, circular=True, gain=0.7)
    return normalise(out, 0.8)


def dinner_bell():
    n = int(1.6 * SR)
    x = np.zeros(n)
    ding = bell_tone(1980, 1.2, "dinner", ((1, 1.0), (2.4, 0.6), (3.9, 0.4), (6.1, 0.2)))
    for k, at in enumerate(np.arange(0, 0.8, 0.075)):
        place(x, ding * (0.9 if k % 2 else 1.0), at, gain=0.5)
    x = sox_fx(normalise(x), ["reverb", "20"], "dinner")
    return edge_fade(normalise(x[:n]))


def game_over():
    n = int(1.9 * SR)
    x = np.zeros(n)
    # The sad trombone: three falling steps and a long wobbling last note.
    notes = [(392.0, 0.0, 0.3), (370.0, 0.32, 0.3), (349.2, 0.64, 0.3), (329.6, 0.96, 0.9)]
    for k, (fq, at, dur) in enumerate(notes):
        m = int(dur * SR)
        t = np.arange(m) / SR
        vib = 1 + (0.012 * np.sin(2 * np.pi * 5.5 * t) if k == 3 else 0)
        ph = 2 * np.pi * np.cumsum(fq * vib) / SR
        tone = sum(np.sin(h * ph) / h ** 0.9 for h in range(1, 9))
        e = np.minimum(t / 0.03, 1) * np.minimum((dur - t) / 0.08, 1)
        place(x, tone * e, at)
    x = sox_fx(normalise(x), ["lowpass", "2200", "reverb", "30"], "gameover")
    return edge_fade(normalise(x[:n]))


# ------------------------------------------------------------------ music

NOTE = {"C": 0, "D": 2, "E": 4, "F": 5, "G": 7, "A": 9, "B": 11}


def freq(name):
    pitch, octave = name[:-1], int(name[-1])
    semis = NOTE[pitch[0]] + (1 if "#" in pitch else 0) + 12 * (octave + 1) - 69
    return 440 * 2 ** (semis / 12)


CHORDS = {"G": ["G3", "B3", "D4", "G4", "B4", "D5"], "C": ["C4", "E4", "G4", "C5", "E5", "G3"],
          "D": ["D4", "F#4", "A4", "D5", "F#5", "A3"]}
BASS = {"G": ("G2", "D2"), "C": ("C3", "G2"), "D": ("D2", "A2")}
SONG = "G G C G G G D D G G C G D D G G".split()
BPM = 120


def music():
    beat = 60 / BPM
    L = len(SONG) * 4 * beat          # 16 bars of 4/4 at 120 bpm: 32 s
    n = int(round(L * SR))
    left, right = np.zeros(n), np.zeros(n)
    cache = {}

    def pluck(note, dur, bright):
        key = (note, dur, bright)
        if key not in cache:
            x = sox(["synth", f"{dur}", "pluck", f"{freq(note):.2f}", "0", "0", str(bright)],
                    f"pluck-{note}-{dur}-{bright}")
            cache[key] = x * env(len(x), 0.001, dur / 3)
        return cache[key]

    # Banjo rolls: sixteenth notes across the chord with the high drone string.
    roll = [0, 2, 3, "drone", 1, 3, "drone", 2, 0, 3, "drone", 1, 2, 3, "drone", 4]
    for bar, chord in enumerate(SONG):
        tones = CHORDS[chord]
        for k, idx in enumerate(roll):
            at = (bar * 16 + k) * beat / 4
            note = "G4" if idx == "drone" else tones[idx if bar % 4 != 3 or k < 8 else (idx + 1) % 6]
            accent = 1.0 if k % 4 == 0 else 0.72
            x = pluck(note, 0.7, 75)
            place(left, x, at, circular=True, gain=0.33 * accent)
            place(right, x, at, circular=True, gain=0.26 * accent)
        # Boom-chick: bass on one and three, a muted strum on two and four.
        root, fifth = BASS[chord]
        for b, note in ((0, root), (2, fifth)):
            x = pluck(note, 0.9, 30)
            at = (bar * 4 + b) * beat
            place(left, x, at, circular=True, gain=0.55)
            place(right, x, at, circular=True, gain=0.55)
        chick = sox(["synth", "0.09", "pinknoise", "bandpass", "2500", "1q"], "chick")
        strum = sum(pluck(t, 0.25, 20) for t in CHORDS[chord][:4]) * 0.25
        for b in (1, 3):
            at = (bar * 4 + b) * beat
            place(left, chick * env(len(chick), 0, 0.025), at, circular=True, gain=0.18)
            place(right, chick * env(len(chick), 0, 0.025), at, circular=True, gain=0.24)
            place(right, strum, at, circular=True, gain=0.3)
            place(left, strum, at, circular=True, gain=0.2)
    stereo = np.stack([left, right], axis=1)
    stereo *= 0.9 / np.max(np.abs(stereo))
    return stereo.reshape(-1)


def main():
    out = sys.argv[1] if len(sys.argv) > 1 else "assets/published"
    os.makedirs(out, exist_ok=True)
    effects = {"idle.mp3": idle, "metal-clang.mp3": metal_clang, "rev.mp3": rev,
               "game-over.mp3": game_over, "rocket.mp3": rocket, "siren.mp3": siren,
               "wood-pop.mp3": wood_pop, "checkpointcrash.mp3": checkpoint_crash,
               "wrench.mp3": wrench, "refuse.mp3": refuse, "bell-loop.mp3": bell_loop, "dinner-bell.mp3": dinner_bell}
    # Further arguments name the only effects to make.
    only = set(sys.argv[2:])
    for name, fn in effects.items():
        if only and name not in only:
            continue
        encode(fn(), os.path.join(out, name), kbps=96)
        print(name)
    if only and "Bootlegging_96.mp3" not in only:
        return
    encode(music(), os.path.join(out, "Bootlegging_96.mp3"), kbps=96, channels=2)
    print("Bootlegging_96.mp3")


if __name__ == "__main__":
    main()
