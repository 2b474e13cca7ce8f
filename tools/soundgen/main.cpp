// Synthesises every sound into the directory given as argument.
#include <filesystem>
#include <iostream>
#include <string>

#include "tools/soundgen/sound_catalogue.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::cerr << "usage: dg_soundgen OUTPUT_DIR\n";
    return 2;
  }
  std::filesystem::path out = argv[1];
  std::error_code ec;
  // A directory that already exists is not an error, so the tool can be run again on the same one.
  std::filesystem::create_directories(out, ec);
  if (ec) {
    std::cerr << "dg_soundgen: cannot create " << out << ": " << ec.message() << '\n';
    return 1;
  }
  for (const soundgen::SoundEntry& entry : soundgen::SoundCatalogue()) {
    std::string error;
    // The first failure ends the run; files written before it stay in place.
    if (!soundgen::WriteWav(entry.render(), out / entry.file, error)) {
      std::cerr << "dg_soundgen: " << error << '\n';
      return 1;
    }
  }
  return 0;
}
