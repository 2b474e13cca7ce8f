// Draws one picture of every level into a sprite atlas in the directory given.
#include <filesystem>
#include <iostream>
#include <string>
#include <vector>

#include "engine/core/log.h"
#include "tools/levelpics/level_pictures.h"

int main(int argc, char** argv) {
  if (argc != 4) {
    std::cerr << "usage: dg_levelpics ASSET_DIR GENERATED_DIR OUTPUT_DIR\n";
    return 2;
  }
  const std::filesystem::path out = argv[3];
  std::error_code ec;
  std::filesystem::create_directories(out, ec);
  if (ec) {
    std::cerr << "dg_levelpics: cannot create " << out << ": " << ec.message() << '\n';
    return 1;
  }
  // A level that cannot be built says why in the engine log: show the designer those lines.
  engine::Logger::AddListener([](engine::LogLevel level, std::string_view line) {
    if (level == engine::LogLevel::Error) {
      std::cerr << "dg_levelpics: " << line << '\n';
    }
  });
  std::vector<levelpics::Picture> pictures;
  std::string error;
  if (!levelpics::RenderLevels(argv[1], argv[2], "data/level_data.json", pictures, error) ||
      !levelpics::WriteAtlas(pictures, out / "level_pictures", error)) {
    std::cerr << "dg_levelpics: " << error << '\n';
    return 1;
  }
  return 0;
}
