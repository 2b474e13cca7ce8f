#!/usr/bin/env python3
"""scripts/check-layers on small trees of its own: each case adds one file to a clean tree
(a folder order of three, an engine with one backend behind a header) and says whether the
check must pass.

Usage: check_layers_test.py CHECK_LAYERS_SCRIPT
"""
import os
import subprocess
import sys
import tempfile
import unittest

SCRIPT = None

CLEAN_TREE = {
    "cmake/Game.cmake": "set(DG_GAME_FOLDERS sdk common ads game ui)\n",
    "engine/core/log.h": "#pragma once\n#include <string>\n",
    "engine/net/http.h": '#pragma once\n#include "engine/net/transfer.h"\n',
    "engine/net/transfer.h": "#pragma once\n#include <curl/curl.h>\n",
    "engine/net/http.cpp": '#include "engine/net/http.h"\n#include <SDL2/SDL.h>\n',
    "sdk/ads/network.h": '#pragma once\n#include "engine/core/log.h"\n',
    "common/tools.h": '#pragma once\n#include "sdk/ads/network.h"\n#include <fmt/format.h>\n',
    "ads/manager.cpp": '#include "ads/manager.h"\n#include "common/tools.h"\n',
    "ads/manager.h": "#pragma once\n#include <nlohmann/json.hpp>\n",
    "game/level.cpp": '#include "ads/manager.h"\n#include "level.h"\n',
    "game/level.h": "#pragma once\n",
    "ui/page.cpp": '#include "game/level.h"\n#include "engine/core/log.h"\n',
    "app/main.cpp": '#include "ui/page.h"\n#include <CLI/CLI.hpp>\n',
    "tests/engine/net/http_test.cpp": "#include <SDL2/SDL.h>\n",
    "tools/art/paint.cpp": "#include <cairo.h>\n",
    "bench/physics_bench.cpp": "#include <box2d/box2d.h>\n",
}

# (name, file added to the clean tree, its text, whether the check passes)
CASES = [
    ("clean tree", None, None, True),
    ("a folder uses one after it", "ads/late.cpp", '#include "game/level.h"\n', False),
    ("a folder uses itself and those before", "ui/more.cpp",
     '#include "ui/page.h"\n#include "sdk/ads/network.h"\n', True),
    ("a folder outside the order", "game/tooling.cpp", '#include "tools/art/paint.h"\n', False),
    ("a test header from a game folder", "ui/fixture.cpp", '#include "tests/ui/fix.h"\n', False),
    ("a relative path up and over", "ads/sneak.cpp", '#include "../ui/page.cpp"\n', False),
    ("the engine uses a game folder", "engine/core/game.cpp", '#include "game/level.h"\n',
     False),
    ("a backend in a game folder", "game/window.cpp", "#include <SDL2/SDL.h>\n", False),
    ("a backend with spaces after the hash", "ads/net.h", "#  include <curl/curl.h>\n", False),
    ("a backend through engine headers", "common/net.cpp", '#include "engine/net/http.h"\n',
     False),
    ("a backend behind an engine .cpp only", "common/log.cpp", '#include "engine/core/log.h"\n',
     True),
    ("a backend in app", "app/video.cpp", "#include <libavcodec/avcodec.h>\n", False),
    ("a backend in a game folder's test", "tests/ads/store_test.cpp", "#include <sqlite3.h>\n",
     False),
    ("a backend in the engine's test", "tests/engine/crypto/aes_test.cpp",
     "#include <openssl/evp.h>\n", True),
]


def write_tree(root, files):
    for path, text in files.items():
        full = os.path.join(root, path)
        os.makedirs(os.path.dirname(full), exist_ok=True)
        with open(full, "w", encoding="utf-8") as f:
            f.write(text)


class CheckLayersTest(unittest.TestCase):
    def test_cases(self):
        for name, path, text, passes in CASES:
            with self.subTest(name), tempfile.TemporaryDirectory() as root:
                files = dict(CLEAN_TREE)
                if path:
                    files[path] = text
                write_tree(root, files)
                run = subprocess.run([sys.executable, SCRIPT, root], capture_output=True,
                                     text=True)
                self.assertEqual(run.returncode == 0, passes, run.stdout + run.stderr)
                if not passes:
                    self.assertIn(path + ":", run.stdout, "the line names the file")


if __name__ == "__main__":
    SCRIPT = os.path.abspath(sys.argv.pop(1))
    unittest.main()
