#!/usr/bin/env python3
"""A player's first sessions, in the real game in a real window: the first level is drawn and
won, the win page's COLLECT pays and moves on to the next level, Esc goes home, and the level
selector and the block chooser start an unlocked level. Then, with coins seeded in the data
folder, the home screen's shop sells the first paid skin, and after a restart the dog wears it
and the coins and stars are as they were left; level 1 won again and left by the win page's
home button keeps the coins COLLECT would have paid. Checks the window's scenes through the log, and
the save file and the analytics table the game writes.

usage: journey.py GAME_EXECUTABLE
Exits 0 when the journey went as a player expects, 77 (skipped) without Xvfb or xdotool."""

import re
import shutil
import sys
import tempfile
import time

from driver import (SKIP, Display, Game, JourneyError, missing_tools, read_save_record,
                    write_save_record)

# Design points of what the journey touches (1080 x 1920, origin bottom left). They follow
# the scene files; a moved button is moved here.
LEVEL_1_STROKE = [(380, 380), (380, 475), (700, 475), (700, 380)]  # a roof over the dog
WIN_COLLECT = (729, 687)  # the win page's COLLECT (three stars)
WIN_HOME = (210, 1305)  # the win page's home button
COLLECT_COINS = 20
HOME_SHOP = (760, 265)
SHOP_SECOND_SLOT = (540, 1300)  # the first paid skin
SHOP_CLOSE = (989, 1656)
HOME_PLAY = (540, 760)
HOME_LEVELS = (540, 520)
SELECTOR_ALL_LEVELS = (540, 240)
SELECTOR_CLOSE = (970, 1650)


def selector_entry(position):
    """The level selector's entry at a page position 0 to 9 (two rows of five)."""
    return (540 + (position % 5 - 2) * 192, 1155 - (position // 5) * 450)


def chooser_block(block):
    """The block chooser's entry for a one-based block while the list is at its top."""
    return (540, 1330 - (block - 1) * 420)


def progressions(game, status, name):
    """How many times the analytics table has the progression event."""
    return sum(row[1] == "progression" and row[2] == status and row[-1] == name
               for row in game.analytics_rows() if len(row) >= 6)


def has_progression(game, status, name):
    """Whether the analytics table has the progression event."""
    return progressions(game, status, name) > 0


def step(name):
    print("journey: " + name, flush=True)


def check(condition, what):
    if not condition:
        raise JourneyError(what)


# What a process maps when it loads an OpenGL driver that rasterises on the CPU.
CPU_GL_LIBRARIES = re.compile(r"(swrast_dri|libgallium|libLLVM)[^/]*\.so")


def the_window_draws_without_a_cpu_opengl_driver(game):
    # Xvfb's OpenGL, where it has one, is always drawn on the CPU.
    step("the window draws in software, with no OpenGL driver in the game's process")
    game.wait_log(r"window renderer: ")
    check(game.has_log(r"window renderer: software$"),
          "the window does not draw in software:\n" + game.log_tail())
    with open("/proc/%d/maps" % game.process.pid) as maps:
        loaded = sorted({m.group(0) for m in CPU_GL_LIBRARIES.finditer(maps.read())})
    check(not loaded, "the game's process loaded the CPU OpenGL driver: %s" % loaded)


def play_first_level_and_move_on(game):
    step("the first level shows")
    game.wait_scene("Level", timeout=30)
    game.wait_log(r"Found 1 dogs in the scene")
    time.sleep(0.5)
    step("draw a stroke over the dog")
    game.drag(LEVEL_1_STROKE)
    step("the level is won and the win page opens")
    deadline = time.monotonic() + 20
    while not has_progression(game, "complete", "Level_1") and time.monotonic() < deadline:
        time.sleep(0.2)
    check(has_progression(game, "complete", "Level_1"),
          "no 'complete Level_1' analytics event: the first level was not won\n" +
          game.log_tail())
    record = game.save_record()
    check(record["level"] == 1, "the win did not unlock level 2: %r" % record)
    check(record["levelStar"][:1] == [3], "level 1 was not saved with 3 stars: %r" % record)
    step("COLLECT, and the next level follows")
    # The win page offers it 2 s after it opens; until then the tap lands on the page.
    mark = game.mark()
    game.click_until(WIN_COLLECT, r"scene 'Level' loaded", after=mark, timeout=10)
    game.wait_log(r"第1关卡", after=mark)  # the ink line counts levels from 0
    wait_record(game, lambda r: r["coin"] == record["coin"] + COLLECT_COINS,
                "COLLECT did not pay %d coins" % COLLECT_COINS)


def pick_a_level_from_home(game):
    step("Esc goes home")
    mark = game.mark()
    game.key("Escape")
    game.wait_scene("Home", after=mark)
    time.sleep(0.3)
    step("the level selector, then the block chooser")
    game.click(*HOME_LEVELS)
    time.sleep(0.3)
    game.click(*SELECTOR_ALL_LEVELS)
    time.sleep(0.3)
    step("a locked block does nothing")
    mark = game.mark()
    game.click(*chooser_block(2))
    game.wait_log(r"\bNo$", after=mark, timeout=5)
    step("block 1 opens its page; level 2 starts")
    mark = game.mark()
    game.click(*chooser_block(1))
    game.wait_log(r"\bYes$", after=mark, timeout=5)
    time.sleep(0.3)
    mark = game.mark()
    game.click(*selector_entry(1))
    game.wait_log(r"\bLevel_1$", after=mark, timeout=5)
    game.wait_scene("Level", after=mark)
    game.wait_log(r"第1关卡", after=mark)  # the ink line counts levels from 0
    check(has_progression(game, "start", "Level_2"),
          "no 'start Level_2' analytics event from the level selector")
    step("back home")
    mark = game.mark()
    game.key("Escape")
    game.wait_scene("Home", after=mark)


def wait_record(game, predicate, what, timeout=5.0):
    """Waits for the save file to hold a record that predicate accepts."""
    deadline = time.monotonic() + timeout
    while time.monotonic() < deadline:
        record = game.save_record()
        if predicate(record):
            return record
        time.sleep(0.1)
    raise JourneyError("%s: %r" % (what, game.save_record()))


def buy_a_skin(executable, display, data_dir):
    step("coins seeded in the data folder")
    record = read_save_record(data_dir)
    left = dict(record)
    record["coin"] += 100
    write_save_record(data_dir, record)
    game = Game(executable, display, data_dir)
    try:
        game.wait_scene("Level", timeout=30)
        check(game.save_record()["coin"] == record["coin"],
              "the seeded coins did not load: %r" % game.save_record())
        step("home, then the shop")
        mark = game.mark()
        game.key("Escape")
        game.wait_scene("Home", after=mark)
        time.sleep(0.3)
        game.click(*HOME_SHOP)
        time.sleep(0.5)
        step("buy the first paid skin")
        game.click(*SHOP_SECOND_SLOT)
        bought = wait_record(game, lambda r: r["currentSkin"] == 1,
                             "buying the second slot did not wear skin 1")
        check(bought["coin"] == left["coin"], "the skin did not cost 100 coins: %r" % bought)
        check(bought["shopItemState"][:2] == [1, 2],
              "the first skin is not owned-only and the second worn: %r" % bought)
        game.click(*SHOP_CLOSE)
        step("quit")
        check(game.quit() == 0, "the game ended badly:\n" + game.log_tail())
    finally:
        if game.process.poll() is None:
            game.process.kill()
    return left


def restart_wearing_the_skin(executable, display, data_dir, left):
    step("restart: the dog wears the bought skin")
    game = Game(executable, display, data_dir)
    try:
        game.wait_scene("Level", timeout=30)
        game.wait_log(r"SkinManager '.*': wears skin 1$")
        record = game.save_record()
        check(record["currentSkin"] == 1 and record["coin"] == left["coin"] and
              record["levelStar"] == left["levelStar"] and record["level"] == left["level"],
              "the record after the restart is not as it was left: %r" % record)
        check(game.quit() == 0, "the game ended badly:\n" + game.log_tail())
    finally:
        if game.process.poll() is None:
            game.process.kill()


def leave_a_win_by_the_win_pages_home(executable, display, data_dir):
    step("level 1 again: won, then the win page's home button instead of COLLECT")
    game = Game(executable, display, data_dir, extra_args=("--level", "1"))
    try:
        game.wait_scene("Level", timeout=30)
        game.wait_log(r"Found 1 dogs in the scene")
        before = game.save_record()
        wins = progressions(game, "complete", "Level_1")
        time.sleep(0.5)
        game.drag(LEVEL_1_STROKE)
        deadline = time.monotonic() + 20
        while progressions(game, "complete", "Level_1") == wins and time.monotonic() < deadline:
            time.sleep(0.2)
        check(progressions(game, "complete", "Level_1") > wins,
              "level 1 was not won again\n" + game.log_tail())
        time.sleep(0.5)  # the page's buttons are wired on its first frame
        mark = game.mark()
        game.click_until(WIN_HOME, r"scene 'Home' loaded", after=mark, timeout=10)
        step("home keeps the coins COLLECT would have paid")
        wait_record(game, lambda r: r["coin"] == before["coin"] + COLLECT_COINS,
                    "leaving by home did not keep %d coins" % COLLECT_COINS)
        check(game.quit() == 0, "the game ended badly:\n" + game.log_tail())
    finally:
        if game.process.poll() is None:
            game.process.kill()


def run(executable):
    data_dir = tempfile.mkdtemp(prefix="doodle-guard-journey-")
    display = Display()
    game = None
    try:
        game = Game(executable, display, data_dir)
        the_window_draws_without_a_cpu_opengl_driver(game)
        play_first_level_and_move_on(game)
        pick_a_level_from_home(game)
        step("quit")
        code = game.quit()
        check(code == 0, "the game ended with code %d:\n%s" % (code, game.log_tail()))
        record = game.save_record()
        check(record["level"] == 1 and record["levelStar"][:1] == [3],
              "the record after quitting is not the session's: %r" % record)
        left = buy_a_skin(executable, display, data_dir)
        restart_wearing_the_skin(executable, display, data_dir, left)
        leave_a_win_by_the_win_pages_home(executable, display, data_dir)
    finally:
        if game is not None and game.process.poll() is None:
            game.process.kill()
        display.close()
        shutil.rmtree(data_dir, ignore_errors=True)


def main():
    if len(sys.argv) != 2:
        print(__doc__)
        return 2
    missing = missing_tools()
    if missing:
        print("journey: skipped, %s not installed (scripts/install-deps adds them)"
              % " and ".join(missing))
        return SKIP
    started = time.monotonic()
    try:
        run(sys.argv[1])
    except JourneyError as error:
        print("journey: FAILED: %s" % error)
        return 1
    print("journey: passed in %.1f s" % (time.monotonic() - started))
    return 0


if __name__ == "__main__":
    sys.exit(main())
