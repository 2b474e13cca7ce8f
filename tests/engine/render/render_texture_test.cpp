/*
 * Checks render textures from template to drawn pixels. A JSON template loads through the asset
 * database, and its descriptor makes a second texture whose storage exists only between Create and
 * Release. Malformed templates are written to temporary files and must load as null with an error
 * text. The last test clears a texture through an offscreen device and reads it back before and
 * after a release.
 */
#include "engine/render/render_texture.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "engine/render/render_device.h"
#include "engine/scene/asset_database.h"

namespace engine {
namespace {

TEST(RenderTextureTemplate, TheVideoTemplateLoadsByNameAndMakesLikeTextures) {
  AssetDatabase assets;
  assets.SetRoot(DG_ASSET_DIR);
  const auto templ = assets.Load<RenderTexture>("textures/VideoPlayerTexture.json");
  ASSERT_NE(templ, nullptr);
  EXPECT_EQ(templ->width(), 540);
  EXPECT_EQ(templ->height(), 960);

  // Only the descriptor is handed over, so the new texture takes the template's size but starts
  // without storage of its own.
  const auto made = std::make_shared<RenderTexture>(templ->descriptor());
  EXPECT_NE(made, templ);
  EXPECT_EQ(made->width(), templ->width());
  EXPECT_EQ(made->height(), templ->height());
  EXPECT_FALSE(made->IsCreated());
  made->Create();
  EXPECT_TRUE(made->IsCreated());
  made->Release();
  EXPECT_FALSE(made->IsCreated());
}

struct BadTemplate {
  const char* name;
  const char* text;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// BadTemplate.
void PrintTo(const BadTemplate& t, std::ostream* out) {
  *out << t.name;
}

class RenderTextureBadTemplate : public ::testing::TestWithParam<BadTemplate> {};

TEST_P(RenderTextureBadTemplate, IsRefusedWithAReason) {
  const std::filesystem::path path =
      std::filesystem::temp_directory_path() /
      (std::string("dg_render_texture_") + GetParam().name + ".json");
  // The unnamed stream closes at the end of this statement, so the text is on disk before the
  // loader opens it.
  std::ofstream(path) << GetParam().text;
  std::string error;
  EXPECT_EQ(RenderTexture::LoadFromFile(path, error), nullptr);
  EXPECT_FALSE(error.empty());
  std::filesystem::remove(path);
}

// Except for NotJson and List, each case spoils one field of an otherwise accepted 4 x 4 template,
// so a refusal points at that field.
INSTANTIATE_TEST_SUITE_P(
    Templates, RenderTextureBadTemplate,
    ::testing::Values(
        BadTemplate{"NotJson", "width: 540"},
        BadTemplate{"OtherType", R"({"type": "Texture", "width": 4, "height": 4})"},
        BadTemplate{"NoType", R"({"width": 4, "height": 4})"},
        BadTemplate{"NoHeight", R"({"type": "RenderTexture", "width": 4})"},
        BadTemplate{"ZeroWidth", R"({"type": "RenderTexture", "width": 0, "height": 4})"},
        BadTemplate{"Huge", R"({"type": "RenderTexture", "width": 4, "height": 40000})"},
        BadTemplate{"Fraction", R"({"type": "RenderTexture", "width": 4.5, "height": 4})"},
        BadTemplate{"List", "[540, 960]"}),
    [](const ::testing::TestParamInfo<BadTemplate>& info) { return info.param.name; });

TEST(RenderTextureRelease, DiscardsWhatWasDrawnIntoIt) {
  auto device = RenderDevice::CreateOffscreen(8, 8);
  ASSERT_NE(device, nullptr);
  RenderTexture target(RenderTextureDescriptor{4, 4});
  target.Create();
  std::vector<std::uint8_t> rgba;
  ASSERT_TRUE(device->SetTarget(target));
  device->Clear(Color{1.0f, 0.0f, 0.0f, 1.0f});
  ASSERT_TRUE(device->ReadPixels(rgba));
  device->ResetTarget();
  EXPECT_EQ(rgba[0], 255);
  EXPECT_EQ(rgba[3], 255);

  target.Release();
  // Nothing is cleared or drawn between binding and reading, so the zeros can only come from the
  // release.
  ASSERT_TRUE(device->SetTarget(target));
  ASSERT_TRUE(device->ReadPixels(rgba));
  device->ResetTarget();
  EXPECT_EQ(rgba[0], 0);
  EXPECT_EQ(rgba[3], 0) << "the released texture kept its contents";
}

}  // namespace
}  // namespace engine
