#!/usr/bin/env python3
"""The HouseAds developer scene in the real program, headless, against the promotion server:
the configuration (the cross-promotion catalogue, the only document besides the cross-map
that the server holds) is fetched, the banner shown, the interstitial's video streamed,
cached under the chosen game's name and played, and its end panel shown. A second run plays
the cache.

Usage: house_ads_scene.py GAME PROMO_SERVER
"""
import os
import subprocess
import sys
import tempfile
import time

# The scene's headless frames run in simulated time, as fast as they go, and the scene ends
# the run once its end panel showed and its video is cached ("done"), however long the
# transfers took. The frame cap (hours of game time) only stops a run that hangs.
FRAMES = 1000000
STEPS = [
    "house ads: showing the banner",
    "house ads: loading the interstitial",
    "house ads: playing the interstitial",
    "house ads: end panel shown",
    "house ads: done",
]
# The catalogue's heaviest entry, Puddle Jumper, with its creative's hash key.
CACHED = "Puddle Jumper_pj0001.mp4"


def fail(message):
    print("house_ads_scene: " + message, file=sys.stderr)
    sys.exit(1)


def start_server(server, folder):
    base_file = os.path.join(folder, "base.txt")
    process = subprocess.Popen([server, "--port", "0", "--base-file", base_file],
                               stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    deadline = time.time() + 20
    while not os.path.exists(base_file):
        if process.poll() is not None or time.time() > deadline:
            process.kill()
            fail("the promotion server did not start")
        time.sleep(0.05)
    with open(base_file) as f:
        return process, f.read().strip()


def run_scene(game, base, data):
    result = subprocess.run(
        [game, "--headless", "--dev", "--scene", "HouseAds", "--frames", str(FRAMES),
         "--promo-base", base, "--data-dir", data],
        capture_output=True, text=True, timeout=120)
    if result.returncode != 0:
        fail("the game exited with %d:\n%s" % (result.returncode, result.stderr[-2000:]))
    return result.stdout + result.stderr


def check_steps(log, run):
    at = -1
    for step in STEPS:
        found = log.find(step, at + 1)
        if found < 0:
            fail("run %d: no '%s' after the steps before it; log:\n%s" % (run, step, log[-3000:]))
        at = found


def main():
    if len(sys.argv) != 3:
        fail("usage: house_ads_scene.py GAME PROMO_SERVER")
    game, server = sys.argv[1], sys.argv[2]
    with tempfile.TemporaryDirectory(prefix="dg-house-ads-") as folder:
        data = os.path.join(folder, "data")
        os.makedirs(data)
        process, base = start_server(server, folder)
        try:
            check_steps(run_scene(game, base, data), 1)
            cached = os.path.join(data, CACHED)
            if not os.path.isfile(cached) or os.path.getsize(cached) == 0:
                fail("the interstitial's video was not cached as " + CACHED)
            if [n for n in os.listdir(data) if n.endswith(".part")]:
                fail("a partial download was left behind")
            before = os.stat(cached)
            check_steps(run_scene(game, base, data), 2)
            after = os.stat(cached)
            if (after.st_ino, after.st_mtime_ns) != (before.st_ino, before.st_mtime_ns):
                fail("the second run downloaded the cached video again")
        finally:
            process.terminate()
            process.wait(timeout=10)
    print("house_ads_scene: ok")


if __name__ == "__main__":
    main()
