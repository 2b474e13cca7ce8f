// Doodle Guard: command line, host set-up, and the frame loop (headless or windowed).
#include <CLI/CLI.hpp>

#include <cstdio>
#include <memory>
#include <string>

#include "app/app_options.h"
#include "app/game_host.h"

// Each option writes straight into its field of options, so one left out keeps the default that
// AppOptions gives it. Nothing is started here until the whole command line has been accepted.
int main(int argc, char** argv) {
  app::AppOptions options;
  CLI::App cli{"Doodle Guard: draw one line, guard the dogs from the bees."};
  cli.add_flag("--headless", options.headless, "Run without a window or audio device");
  // The check turns down 0 and negative counts while parsing, so any value given here is at least
  // 1.
  cli.add_option("--frames", options.frames,
                 "Quit the normal way after N frames (pause and quit notifications run)")
      ->check(CLI::PositiveNumber);
  cli.add_option("--data-dir", options.dataDir,
                 "Folder for saved progress and settings (default: the user's data folder)");
  cli.add_flag(
      "--dev", options.dev,
      "Development build behaviour: engine log on, designer keys (F5 reload, F6 save the stroke)");
  cli.add_flag("--autoplay", options.autoplay, "Play through without input and print results");
  cli.add_option("--level", options.level,
                 "Open level N (from 1); with --autoplay: play only this level")
      ->check(CLI::PositiveNumber);
  cli.add_flag("--baseline", options.baseline,
               "With --autoplay: tap the level's losing baseline instead of its solution");
  cli.add_option("--result-frames", options.resultFrames,
                 "With --autoplay: keep the last attempt's result page N more frames, in real "
                 "time, before quitting")
      ->check(CLI::PositiveNumber);
  cli.add_option("--scene", options.scene, "Start in this scene of the build list");
  cli.add_option("--screenshot", options.screenshot, "Save the last frame as PNG (with --frames)");
  // Only these three exact words pass; anything else is a usage error and never reaches the game.
  cli.add_option("--ads", options.ads,
                 "Simulated ad network: fill (every ad loads), nofill (none does) or flaky")
      ->check(CLI::IsMember({"fill", "nofill", "flaky"}));
  cli.add_option("--promo-base", options.promoBase,
                 "Point the catalogue and house-ad addresses at this server for the run "
                 "(e.g. http://127.0.0.1:8000, as scripts/play does with tools/promo-server)");
  // The option is kept in a variable so that --fullscreen can exclude it: giving both is a parse
  // error, not a case of the last one winning.
  auto* windowed = cli.add_flag("--windowed", options.windowed, "Start in a window");
  cli.add_flag("--fullscreen", options.fullscreen, "Start full screen")->excludes(windowed);
  // The macro returns from main itself on a parse error or --help, printing the message and giving
  // CLI11's exit code, so RunGame runs only with options that parsed.
  CLI11_PARSE(cli, argc, argv);
  return app::RunGame(options);
}
