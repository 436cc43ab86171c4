"""Writes an MP3 of a call spoken by espeak-ng and encoded by LAME.

usage: spoken_call.py OUT mono|stereo|me|other SIDE:TEXT...

SIDE is "me" (the microphone, left channel) or "other" (right channel); the sentences follow each other
with a second's pause in between. Mono mixes both sides into one channel. The MP3 is 16 kHz, as a
recording is. The modes "me" and "other" write that side alone as the messenger streams it: a 16 kHz mono
WAV file, decoded by LAME again.
"""
import array
import os
import random
import subprocess
import sys
import tempfile
import wave

PAUSE_SECONDS = 1.0
NOISE = 30  # a quiet line's hiss, so that pauses are not digital silence


def hiss(count, noise=random.Random(1)):
    return array.array("h", (noise.randint(-NOISE, NOISE) for _ in range(count)))


def speak(text, folder):
    path = os.path.join(folder, "sentence.wav")
    subprocess.run(["espeak-ng", "-v", "en-us+f5", "-s", "140", "-w", path, text], check=True)
    with wave.open(path, "rb") as sentence:
        rate = sentence.getframerate()
        samples = array.array("h", sentence.readframes(sentence.getnframes()))
    return rate, samples


def main():
    out, mode, lines = sys.argv[1], sys.argv[2], sys.argv[3:]
    with tempfile.TemporaryDirectory() as folder:
        left, right = array.array("h"), array.array("h")
        rate = 22050
        for line in lines:
            side, text = line.split(":", 1)
            rate, samples = speak(text, folder)
            pause = int(rate * PAUSE_SECONDS)
            spoken, quiet = (left, right) if side == "me" else (right, left)
            spoken.extend(hiss(pause) + samples)
            quiet.extend(hiss(pause + len(samples)))
        if mode == "mono":
            frames, channels = array.array("h", (a + b for a, b in zip(left, right))), 1
        elif mode in ("me", "other"):
            frames, channels = (left if mode == "me" else right), 1
        else:
            frames, channels = array.array("h", (s for pair in zip(left, right) for s in pair)), 2
        wav = os.path.join(folder, "call.wav")
        with wave.open(wav, "wb") as call:
            call.setnchannels(channels)
            call.setsampwidth(2)
            call.setframerate(rate)
            call.writeframes(frames.tobytes())
        mp3 = os.path.join(folder, "call.mp3") if mode in ("me", "other") else out
        subprocess.run(["lame", "--quiet", "-m", "m" if channels == 1 else "s", "--resample", "16",
                        "-b", "128", wav, mp3], check=True)
        if mp3 != out:
            subprocess.run(["lame", "--quiet", "--decode", mp3, out], check=True)


if __name__ == "__main__":
    main()
