// Draws every sprite atlas and the application icon into the directory given as argument.
#include <cairo.h>

#include <filesystem>
#include <iostream>
#include <string>

#include "tools/artgen/atlas.h"
#include "tools/artgen/catalogue.h"

// Exit status 2 means a wrong argument count. Status 1 means that the directory, an atlas or the
// icon failed, and the run stops there, leaving earlier output in place.
int main(int argc, char** argv) {
  if (argc != 2) {
    std::cerr << "usage: dg_artgen OUTPUT_DIR\n";
    return 2;
  }
  std::filesystem::path out = argv[1];
  std::error_code ec;
  // The error_code overload reports failure through ec instead of throwing, and a directory that
  // already exists is not an error.
  std::filesystem::create_directories(out, ec);
  if (ec) {
    std::cerr << "dg_artgen: cannot create " << out << ": " << ec.message() << '\n';
    return 1;
  }
  for (const artgen::AtlasSpec& spec : artgen::BuildCatalogue()) {
    std::string error;
    std::optional<artgen::RenderedAtlas> atlas = artgen::RenderAtlas(spec, error);
    // The short circuit keeps an empty atlas from being dereferenced; whichever call fails fills
    // the same error string.
    if (!atlas || !artgen::WriteAtlas(*atlas, out, error)) {
      std::cerr << "dg_artgen: " << error << '\n';
      return 1;
    }
  }
  // The icon belongs to no atlas, so it is painted as a single sprite and saved as its own PNG.
  artgen::SpriteSpec icon;
  icon.name = "app_icon";
  icon.width = artgen::kAppIconSize;
  icon.height = artgen::kAppIconSize;
  icon.paint = artgen::PaintAppIcon;
  artgen::SurfacePtr image = artgen::PaintSprite(icon);
  std::filesystem::path iconPath = out / "doodle-guard.png";
  cairo_status_t status = cairo_surface_write_to_png(image.get(), iconPath.string().c_str());
  if (status != CAIRO_STATUS_SUCCESS) {
    std::cerr << "dg_artgen: cannot write " << iconPath << ": " << cairo_status_to_string(status)
              << '\n';
    return 1;
  }
  return 0;
}
