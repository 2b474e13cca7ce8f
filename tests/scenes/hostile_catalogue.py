#!/usr/bin/env python3
"""The real program, headless, in the CrossPromo and HouseAds scenes and on the result page
of a won level (autoplay of level 1, its result page kept for a while) against a hostile
catalogue server on the loopback: a catalogue nested 70,000 arrays deep, and documents whose
bodies never end. Each run must exit 0, print no sanitizer report, keep its peak memory
under a bound, and write nothing outside its data folder (a canary folder beside it stays as
it was); the won level's save must be on disk.

Usage: hostile_catalogue.py GAME
"""
import http.server
import json
import os
import resource
import subprocess
import sys
import tempfile
import threading

# The cross-promotion scene's frames are paced (real time): long enough for the fetches and
# the parse. The house-ads scene runs in simulated time and ends the run itself once its
# fetch ended; its cap only stops a run that hangs.
FRAMES = {"CrossPromo": 240, "HouseAds": 1000000}
# Far below what an endless body reached before downloads into memory were capped (GBs).
PEAK_MEMORY_BYTES = 1 << 30
DEPTH = 70000
DOCUMENTS = ("/crosspromo.json", "/backup/crosspromo.json", "/CrossPromoMap.json",
             "/houseads.json")
FILLER = b"[" * 65536
# Frames the won level's result page is kept (real time), past its panel's fetch.
RESULT_FRAMES = 240
# What a sanitizer prints when it finds something.
SANITIZER_REPORTS = ("ERROR: AddressSanitizer", "ERROR: LeakSanitizer", "runtime error:",
                     "WARNING: ThreadSanitizer")
# The error line each misbehaviour must leave in the log.
REFUSALS = {"deep": "nests deeper than", "endless": "bytes allowed"}


def fail(message):
    print("hostile_catalogue: " + message, file=sys.stderr)
    sys.exit(1)


class Hostile(http.server.BaseHTTPRequestHandler):
    """Every document is the deep catalogue (kind "deep") or a body without end."""

    kind = "deep"

    def do_GET(self):
        if self.path not in DOCUMENTS:
            self.send_error(404)
            return
        self.send_response(200)
        self.send_header("Content-Type", "application/json")
        if self.kind == "deep":
            body = (b'{"cross_promo_item_list":' + b"[" * DEPTH + b"]" * DEPTH + b"}")
            self.send_header("Content-Length", str(len(body)))
            self.end_headers()
            self.wfile.write(body)
            return
        self.end_headers()  # no length: the body runs until the client hangs up
        try:
            while True:
                self.wfile.write(FILLER)
        except OSError:
            pass

    def log_message(self, *args):
        pass


def snapshot(folder):
    found = {}
    for root, _, files in os.walk(folder):
        for name in files:
            path = os.path.join(root, name)
            with open(path, "rb") as f:
                found[os.path.relpath(path, folder)] = f.read()
    return found


def won_level_one(data):
    """True when the saved record in data says level 1 was won (its stars recorded)."""
    path = os.path.join(data, "SaveData", "GameData.txt")
    if not os.path.exists(path):
        return False
    with open(path, "rb") as f:
        text = f.read().decode(errors="replace")
    try:  # the record's JSON sits between the writer's framing bytes
        record, _ = json.JSONDecoder().raw_decode(text[text.find("{"):])
    except ValueError:
        return False
    stars = record.get("levelStar", [])
    return record.get("level", 0) >= 1 and len(stars) >= 1 and stars[0] > 0


def run(game, scene, base, work, label, refusal):
    data = os.path.join(work, label, "data")
    canary = os.path.join(work, label, "canary")
    os.makedirs(data)
    os.makedirs(canary)
    with open(os.path.join(canary, "keep.txt"), "w") as f:
        f.write("untouched")
    before = snapshot(canary)
    if scene == "won level":
        where = ["--autoplay", "--level", "1", "--result-frames", str(RESULT_FRAMES)]
    else:
        where = ["--headless", "--scene", scene, "--frames", str(FRAMES[scene])]
    result = subprocess.run(
        [game, "--dev", "--promo-base", base, "--data-dir", data] + where,
        cwd=canary, capture_output=True, timeout=240)
    if result.returncode != 0:
        fail("%s: the game exited with %d:\n%s" % (
            label, result.returncode, result.stderr.decode(errors="replace")[-2000:]))
    log = (result.stdout + result.stderr).decode(errors="replace")
    for report in SANITIZER_REPORTS:
        if report in log:
            fail("%s: a sanitizer report:\n%s" % (label, log[-4000:]))
    if refusal not in log:
        fail("%s: no error line with '%s'; log:\n%s" % (label, refusal, log[-2000:]))
    # The largest of the runs so far: each run is checked as it ends.
    peak = resource.getrusage(resource.RUSAGE_CHILDREN).ru_maxrss * 1024
    if peak > PEAK_MEMORY_BYTES:
        fail("%s: peak memory %d MB is over %d MB" % (label, peak >> 20, PEAK_MEMORY_BYTES >> 20))
    if snapshot(canary) != before:
        fail("%s: files appeared or changed outside the data folder" % label)
    if scene == "won level" and not won_level_one(data):
        fail("%s: the won level is not in the saved record" % label)
    print("%s: exit 0, peak memory of the runs so far %d MB" % (label, peak >> 20))


def main():
    if len(sys.argv) != 2:
        fail("usage: hostile_catalogue.py GAME")
    with tempfile.TemporaryDirectory(prefix="dg-hostile-") as work:
        for kind in ("deep", "endless"):
            handler = type("Hostile_" + kind, (Hostile,), {"kind": kind})
            server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), handler)
            server.daemon_threads = True
            threading.Thread(target=server.serve_forever, daemon=True).start()
            base = "http://127.0.0.1:%d" % server.server_address[1]
            for scene in ("CrossPromo", "HouseAds", "won level"):
                label = "%s-%s" % (scene.replace(" ", "-"), kind)
                run(os.path.abspath(sys.argv[1]), scene, base, work, label,
                    REFUSALS[kind])
            server.shutdown()


if __name__ == "__main__":
    main()
