#!/usr/bin/env python3
"""Runs the game for a long time and samples its resident memory, to show that a long session
stays flat. Everything after "--" goes to the game as it stands (an argument vector, no shell).
Usage: tools/soak.py [--every SECONDS] [--game PATH] -- --headless --scene GamePlay --frames N ...
Prints one line per sample (seconds since start, resident memory in MiB) and, at the end, the
growth from the first sample taken after the warm-up (a tenth of the samples) to the last."""
import argparse
import subprocess
import sys
import time
from pathlib import Path

DEFAULT_GAME = Path(__file__).resolve().parent.parent / "build/release/app/wronghouse"


def resident_mib(pid):
    for line in Path(f"/proc/{pid}/status").read_text().splitlines():
        if line.startswith("VmRSS:"):
            return int(line.split()[1]) / 1024
    return None


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--every", type=float, default=2.0, help="seconds between samples")
    parser.add_argument("--game", default=str(DEFAULT_GAME), help="the wronghouse executable")
    parser.add_argument("args", nargs=argparse.REMAINDER, help="-- then the game's arguments")
    opts = parser.parse_args()
    args = opts.args[1:] if opts.args[:1] == ["--"] else opts.args
    game = subprocess.Popen([opts.game, *args], stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    start = time.monotonic()
    samples = []
    while game.poll() is None:
        try:
            rss = resident_mib(game.pid)
        except (FileNotFoundError, ProcessLookupError):
            break
        if rss is not None:
            samples.append((time.monotonic() - start, rss))
            print(f"{samples[-1][0]:8.1f} s  {rss:8.1f} MiB", flush=True)
        time.sleep(opts.every)
    code = game.wait()
    if len(samples) >= 3:
        warm = samples[max(1, len(samples) // 10)]
        print(f"exit {code}; {len(samples)} samples; after warm-up {warm[1]:.1f} MiB, "
              f"last {samples[-1][1]:.1f} MiB, peak {max(s[1] for s in samples):.1f} MiB")
    return code


if __name__ == "__main__":
    sys.exit(main())
