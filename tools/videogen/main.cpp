// Makes the promotion clips and icons of the maker's other games from the sprite atlases.
#include <filesystem>
#include <iostream>
#include <string>

extern "C" {
#include <libavutil/log.h>
}

#include "tools/videogen/promo_games.h"
#include "tools/videogen/promo_painter.h"
#include "tools/videogen/promo_writer.h"

namespace {

int MakeAll(const std::filesystem::path& art, const std::filesystem::path& out) {
  videogen::SpriteSheet sheet;
  std::string error;
  if (!sheet.Load(art, {"dogs", "actors", "ui"}, error)) {
    std::cerr << "dg_videogen: " << error << '\n';
    return 1;
  }
  for (const videogen::PromoGame& game : videogen::PromoGames()) {
    if (!videogen::WriteClip(sheet, game, out, error) ||
        !videogen::WriteIcon(sheet, game, out, error)) {
      std::cerr << "dg_videogen: " << error << '\n';
      return 1;
    }
  }
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::cerr << "usage: dg_videogen ART_DIR OUTPUT_DIR\n";
    return 2;
  }
  av_log_set_level(AV_LOG_ERROR);  // the encoder's statistics are noise in a build log
  const std::filesystem::path out = argv[2];
  std::error_code ec;
  std::filesystem::create_directories(out, ec);
  if (ec) {
    std::cerr << "dg_videogen: cannot create " << out << ": " << ec.message() << '\n';
    return 1;
  }
  const int code = MakeAll(argv[1], out);
  videogen::ReleaseFontCaches();  // every cairo object is gone with MakeAll
  return code;
}
