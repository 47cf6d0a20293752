#!/usr/bin/env python3
"""Kills the game in the middle of its work and checks that nothing it keeps on disk is lost
or torn. Each trial starts a headless run of the gameplay scene (the tutorial run, which creates
the save file, wins a level and saves, and writes the reminders' schedule and the preferences)
in one data folder that lives across the trials, kills it with SIGKILL at a random moment, then
checks the folder: the save file, the preferences and the schedule are each absent (only before
they were first written), or whole JSON; no file that existed before the trial is gone; at most
one temporary of an interrupted write lies there. Then a short start of the game must read the
save file without resetting the progress, and must clear any such temporary.

    tools/crashsave.py [--trials N] [--seed S] [--game PATH]

Exit 0 when every trial held, 1 with the trial and what was wrong otherwise.
"""
import argparse
import json
import os
import random
import shutil
import signal
import subprocess
import sys
import tempfile
import time

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
KEPT = ["SavedGame.json", "prefs.json", "notifications.json"]
TEMP_MARK = ".wronghouse-tmp-"


def temporaries(folder):
    return [n for n in os.listdir(folder) if n.startswith(".") and TEMP_MARK in n]


def check_whole(folder, before):
    """What is wrong with the kept files now, or None."""
    for name in KEPT:
        path = os.path.join(folder, name)
        if not os.path.exists(path):
            if name in before:
                return f"{name} was there before the kill and is gone"
            continue
        with open(path, "rb") as f:
            data = f.read()
        if not data:
            return f"{name} is empty"
        try:
            json.loads(data)
        except ValueError as e:
            return f"{name} is not whole JSON ({e}): {data[:80]!r}"
    if len(temporaries(folder)) > 1:
        return f"temporaries pile up: {temporaries(folder)}"
    return None


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--trials", type=int, default=1000)
    ap.add_argument("--seed", type=int, default=1)
    ap.add_argument("--game", default=os.path.join(ROOT, "build", "release", "app", "wronghouse"))
    args = ap.parse_args()
    rng = random.Random(args.seed)
    folder = tempfile.mkdtemp(prefix="wronghouse-crashsave-")
    run = [args.game, "--headless", "--scene", "GamePlay", "--seconds", "20", "--data-dir", folder,
           "--input", os.path.join(ROOT, "tests", "fixtures", "input", "TutorialRun.txt")]
    check = [args.game, "--headless", "--scene", "GamePlay", "--frames", "2", "--data-dir", folder]

    # How long a whole run takes here, so the kills fall across all of it.
    start = time.monotonic()
    subprocess.run(run, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, check=True)
    span = time.monotonic() - start
    shutil.rmtree(folder)
    os.makedirs(folder)

    stats = {"killed": 0, "finished": 0, "temporaries": 0}
    try:
        for trial in range(1, args.trials + 1):
            before = {n for n in KEPT if os.path.exists(os.path.join(folder, n))}
            game = subprocess.Popen(run, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
            time.sleep(rng.uniform(0.0, span * 1.1))
            if game.poll() is None:
                game.send_signal(signal.SIGKILL)
                stats["killed"] += 1
            else:
                stats["finished"] += 1
            game.wait()
            stats["temporaries"] += len(temporaries(folder))
            wrong = check_whole(folder, before)
            if wrong is None:
                done = subprocess.run(check, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
                with open(os.path.join(folder, "wronghouse.log"), encoding="utf-8", errors="replace") as f:
                    log = f.read()
                if done.returncode != 0:
                    wrong = f"the next start exited {done.returncode}"
                elif "Resetting your progress" in log or "rejected" in log:
                    wrong = "the next start reset the progress:\n" + log
                elif temporaries(folder):
                    wrong = f"the next start left {temporaries(folder)}"
            if wrong:
                print(f"crashsave: trial {trial}: {wrong}", file=sys.stderr)
                return 1
    finally:
        shutil.rmtree(folder, ignore_errors=True)
    print(f"crashsave: {args.trials} trials, a run takes {span:.2f} s; killed {stats['killed']}, "
          f"finished {stats['finished']}; a temporary lay there after {stats['temporaries']} kills; "
          f"every file whole, every next start kept the progress")
    return 0


if __name__ == "__main__":
    sys.exit(main())
