/*
 * Checks when a text label redraws its pixels, what those pixels hold and how long they are kept.
 * Most cases change a label on a small offscreen device, run frames, then read its render count,
 * its size or the draw list the UI fills. A second fixture adds a hidden page, whose labels are
 * drawn ahead over several frames. The font cache is also tested alone, for its eviction order and
 * its search folders. Frames must run between a change and a check, because the counts and sizes
 * read here come from the last drawing.
 */
#include "engine/ui/text.h"

#include <SDL2/SDL_ttf.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "engine/render/texture.h"
#include "engine/ui/font_cache.h"
#include "engine/ui/ui_test_world.h"

namespace engine {
namespace {

using test::UiTestWorld;

/// A label drawn every frame on a small offscreen device.
class TextTest : public ::testing::Test {
 protected:
  TextTest() {
    // The rectangle is centred on (540, 960), so it spans 240 to 840 across and 860 to 1060 up;
    // the alignment test relies on these edges.
    GameObject& o = world_.Widget(world_.canvas(), "Label", {0, 0}, {0, 0}, {0.5f, 0.5f},
                                  {600, 200}, {540, 960});
    text_ = &o.AddComponent<Text>();
    text_->text = "LEVEL 1";
  }
  void SetUp() override {
    if (world_.ui().fonts().regularFile().empty()) {
      // Skipping in SetUp keeps the test body from running. The fixtures' constructors have run by
      // then, so they must not need a font.
      GTEST_SKIP() << "no UI font installed (fonts-comfortaa or fonts-dejavu-core)";
    }
  }

  UiTestWorld world_{270, 480};
  Text* text_ = nullptr;
};

TEST_F(TextTest, DrawsTheStringOnceWhileNothingChanges) {
  world_.RunFrames(5);
  EXPECT_EQ(text_->renderCount(), 1);
  EXPECT_GT(text_->renderedSize().x, 0.0f);
}

// The change is a plain function pointer, so the lambdas in the table cannot capture anything and
// get the label as their argument.
struct ChangeCase {
  const char* name;
  void (*change)(Text&);
  bool redraws;
};

// A change counts as a redraw when the glyph pixels themselves differ. Place, tint and alpha alone
// leave the render count as it was.
const ChangeCase kChanges[] = {
    {"sameStringAgain", [](Text& t) { t.text = "LEVEL 1"; }, false},
    {"newString", [](Text& t) { t.text = "LEVEL 2"; }, true},
    {"fontSize", [](Text& t) { t.fontSize += 10; }, true},
    {"colour",
     [](Text& t) {
       t.color = {1.0f, 0.0f, 0.0f, 1.0f};
     },
     true},
    {"alphaOnlyFades", [](Text& t) { t.color.a = 0.4f; }, false},
    {"outlineOn", [](Text& t) { t.outline = true; }, true},
    {"bold", [](Text& t) { t.bold = true; }, true},
    {"moved",
     [](Text& t) {
       auto* rt = t.GetComponent<RectTransform>();
       rt->SetAnchoredPosition(rt->anchoredPosition() + Vector2{120, 0});
     },
     false},
    {"tinted",
     [](Text& t) {
       t.SetTint({0.5f, 0.5f, 0.5f, 1.0f});
     },
     false},
};

class TextChanges : public TextTest, public ::testing::WithParamInterface<ChangeCase> {};

TEST_P(TextChanges, RedrawsOnlyWhenItsPixelsChange) {
  world_.RunFrames(2);
  // The label must have settled at one drawing first, or the count of 2 below would not prove a
  // redraw.
  ASSERT_EQ(text_->renderCount(), 1);
  GetParam().change(*text_);
  // Three frames follow a single change, so a label that redraws on each frame would overshoot 2.
  world_.RunFrames(3);
  EXPECT_EQ(text_->renderCount(), GetParam().redraws ? 2 : 1);
}

INSTANTIATE_TEST_SUITE_P(Cases, TextChanges, ::testing::ValuesIn(kChanges),
                         [](const auto& info) { return std::string(info.param.name); });

// Runs drawn before are kept (a countdown, a page opened again), but only for the same
// string drawn the same way.
TEST_F(TextTest, AStringDrawnBeforeShowsItsOwnPixelsAgain) {
  text_->text = "1";
  world_.RunFrames(1);
  const Vector2 one = text_->renderedSize();
  text_->text = "10";
  world_.RunFrames(1);
  const Vector2 ten = text_->renderedSize();
  // The two strings must differ in width, or the size could not tell whose pixels are shown later.
  EXPECT_GT(ten.x, one.x);
  text_->text = "1";
  world_.RunFrames(1);
  EXPECT_EQ(text_->renderedSize(), one);
  // A run looked up by its string alone would come back at the old height and fail the 1.5 times
  // check.
  text_->fontSize *= 2;
  world_.RunFrames(1);
  EXPECT_GT(text_->renderedSize().y, one.y * 1.5f) << "the same string at another size";
  GameObject& other =
      world_.Widget(world_.canvas(), "Other", {0, 0}, {0, 0}, {0.5f, 0.5f}, {600, 200}, {540, 400});
  // The twin has the default look, in which "10" was drawn above; the first label has twice the
  // font size by now.
  Text& twin = other.AddComponent<Text>();
  twin.text = "10";
  world_.RunFrames(1);
  EXPECT_EQ(twin.renderedSize(), ten) << "another label with the same string and look";
  EXPECT_EQ(twin.renderCount(), 1);
}

TEST_F(TextTest, WrapsLongStringsAtTheRectangleWidth) {
  world_.RunFrames(1);
  const float oneLine = text_->renderedSize().y;
  text_->text = "Draw one line to keep the dog safe from the bees";
  world_.RunFrames(1);
  EXPECT_LE(text_->renderedSize().x, 600.0f);
  // Two lines or more are expected, with 1.8 leaving some room for line spacing. Without wrapping,
  // the same string must pass the 600 wide rectangle and fall back to the height of one line.
  EXPECT_GT(text_->renderedSize().y, oneLine * 1.8f);
  text_->wrap = false;
  world_.RunFrames(1);
  EXPECT_GT(text_->renderedSize().x, 600.0f);
  EXPECT_NEAR(text_->renderedSize().y, oneLine, 1.0f);
}

TEST_F(TextTest, AlignsTheBlockInsideItsRectangle) {
  auto leftEdge = [&](TextAnchor a) {
    // No frame runs between setting the alignment and drawing, so the new alignment has to take
    // effect in the draw itself.
    text_->alignment = a;
    DrawList list;
    world_.ui().DrawOverlay(world_.render().CurrentLetterbox(), list);
    // The label is the only thing on the canvas that draws, so the last command is its own. The
    // first frame must have run before this, as back() needs a command to return.
    const Rect dest = list.commands().back().dest;
    // The bottom left corner is taken in output pixels, where y grows downwards, and turned into
    // design units, where it grows upwards.
    return world_.render().CurrentLetterbox().OutputToDesign({dest.x, dest.y + dest.height});
  };
  world_.RunFrames(1);
  const float w = text_->renderedSize().x;
  // The 4 units of tolerance are one output pixel at a quarter of the design size. For a block 200
  // wide, the left edges would be 240, 440 and 640.
  EXPECT_NEAR(leftEdge(TextAnchor::MiddleLeft).x, 240.0f, 4.0f);
  EXPECT_NEAR(leftEdge(TextAnchor::MiddleCenter).x, 540.0f - w * 0.5f, 4.0f);
  EXPECT_NEAR(leftEdge(TextAnchor::MiddleRight).x, 840.0f - w, 4.0f);
  EXPECT_NEAR(leftEdge(TextAnchor::LowerLeft).y, 860.0f, 4.0f);
}

TEST_F(TextTest, ShrinksWithItsObjectAndShowsNothingAtNoSize) {
  auto drawnWidth = [&](float scale) {
    text_->transform().SetLocalScale({scale, scale, 1.0f});
    world_.RunFrames(1);
    DrawList list;
    world_.ui().DrawOverlay(world_.render().CurrentLetterbox(), list);
    // At scale zero an empty draw list is a valid result, and it reads as width 0.
    return list.commands().empty() ? 0.0f : list.commands().back().dest.width;
  };
  const float full = drawnWidth(1.0f);
  ASSERT_GT(full, 0.0f);
  EXPECT_NEAR(drawnWidth(0.5f), full * 0.5f, 1.0f);
  EXPECT_EQ(drawnWidth(0.0f), 0.0f);
}

/// The texture of the label as last drawn.
const Texture* LabelTexture(UiTestWorld& world) {
  world.RunFrames(1);
  DrawList list;
  world.ui().DrawOverlay(world.render().CurrentLetterbox(), list);
  // The caller does not own the texture, so it copies the pixels it needs before the label is
  // drawn again.
  return list.commands().empty() ? nullptr : list.commands().back().texture;
}

// Red glyphs: every texel that shows is red, its edges only fade. The same glyphs in a blue
// stroke: where the stroke is solid, each texel is red by the glyph's own coverage there and
// blue by the rest, and the stroke shows solid blue around them.
TEST_F(TextTest, GlyphsOverTheirStrokeBlendByTheGlyphsCoverage) {
  text_->color = {1.0f, 0.0f, 0.0f, 1.0f};
  text_->fontSize = 120;
  const Texture* plainTexture = LabelTexture(world_);
  ASSERT_NE(plainTexture, nullptr);
  // This copy outlives the redraw with a stroke further down, which compares against it.
  const std::vector<std::uint8_t> plain = plainTexture->pixels();
  const int pw = plainTexture->width();
  int edges = 0;
  // A texel is four bytes, red, green, blue and alpha, so i / 4 is its index.
  for (std::size_t i = 0; i < plain.size(); i += 4) {
    if (plain[i + 3] == 0) {
      continue;
    }
    edges += plain[i + 3] < 255 ? 1 : 0;
    // The colour is not multiplied by alpha: a half covered edge texel still holds 255 red, and
    // only its alpha drops.
    ASSERT_EQ(plain[i], 255) << "texel " << i / 4;
    ASSERT_EQ(plain[i + 1], 0) << "texel " << i / 4;
    ASSERT_EQ(plain[i + 2], 0) << "texel " << i / 4;
  }
  EXPECT_GT(edges, 0) << "anti-aliased edges";
  // Its coverage is the font library's own, texel for texel (at a quarter of the design size).
  constexpr int kPixelSize = 30;
  TTF_Font* font = world_.ui().fonts().Get(false, kPixelSize, 0);
  ASSERT_NE(font, nullptr);
  SDL_Surface* glyphs = TTF_RenderUTF8_Blended(font, "LEVEL 1", SDL_Color{255, 0, 0, 255});
  ASSERT_NE(glyphs, nullptr);
  ASSERT_EQ(glyphs->format->format, SDL_PIXELFORMAT_ARGB8888);
  ASSERT_EQ(glyphs->w, pw);
  ASSERT_EQ(glyphs->h, plainTexture->height());
  for (int y = 0; y < glyphs->h; ++y) {
    // Rows are stepped by the pitch, since a surface may pad them beyond four bytes a pixel.
    const auto* row = static_cast<const std::uint8_t*>(glyphs->pixels) + y * glyphs->pitch;
    for (int x = 0; x < glyphs->w; ++x) {
      std::uint32_t argb;
      // Copying the bytes avoids reading an integer through a byte pointer. The alpha is then the
      // top eight bits, whatever the machine's byte order.
      std::memcpy(&argb, row + x * 4, sizeof argb);
      ASSERT_EQ(plain[(static_cast<std::size_t>(y) * pw + x) * 4 + 3], argb >> 24)
          << "at " << x << "," << y;
    }
  }
  SDL_FreeSurface(glyphs);

  text_->outline = true;
  text_->outlineColor = {0.0f, 0.0f, 1.0f, 1.0f};
  text_->outlineWidth = 6;
  const Texture* strokedTexture = LabelTexture(world_);
  ASSERT_NE(strokedTexture, nullptr);
  const std::vector<std::uint8_t> stroked = strokedTexture->pixels();
  const int sw = strokedTexture->width();
  // The stroke grows the texture equally on both sides, so plain texel (x, y) lies at (x + o, y +
  // o) in the stroked one. With widths of 100 and 104, o would be 2.
  const int o = (sw - pw) / 2;  // the stroke's width in texels, on each side
  ASSERT_GT(o, 0);
  int blended = 0;
  int blue = 0;
  for (std::size_t i = 0; i < plain.size(); i += 4) {
    const int x = static_cast<int>(i / 4) % pw + o;
    const int y = static_cast<int>(i / 4) / pw + o;
    const std::uint8_t* t = &stroked[(static_cast<std::size_t>(y) * sw + x) * 4];
    if (t[3] != 255) {
      continue;  // the stroke's own soft edge
    }
    const int coverage = plain[i + 3];
    // A coverage of 100 must give red 100 and blue 155, with one step allowed for rounding.
    ASSERT_NEAR(t[0], coverage, 1) << "at " << x << "," << y;
    ASSERT_EQ(t[1], 0) << "at " << x << "," << y;
    ASSERT_NEAR(t[2], 255 - coverage, 1) << "at " << x << "," << y;
    // These counters prove that the loop met both blended and bare stroke texels; otherwise
    // skipping all of them would pass.
    blended += coverage > 0 && coverage < 255 ? 1 : 0;
    blue += coverage == 0 ? 1 : 0;
  }
  EXPECT_GT(blended, 0) << "the glyphs' edges over the stroke";
  EXPECT_GT(blue, 0) << "the stroke around them";
}

/// Sets an environment variable for the scope and puts the old value back.
class ScopedEnv {
 public:
  ScopedEnv(const char* name, const char* value) : name_(name) {
    const char* old = std::getenv(name);
    had_ = old != nullptr;
    // The value is copied before setenv, which may invalidate the pointer getenv returned. The
    // flag tells an unset variable from an empty one, so the destructor can remove what was not
    // there.
    old_ = had_ ? old : "";
    setenv(name, value, 1);
  }
  ~ScopedEnv() {
    if (had_) {
      setenv(name_, old_.c_str(), 1);
    } else {
      unsetenv(name_);
    }
  }

 private:
  // Only the pointer is kept, so the name must outlive the object; string literals do.
  const char* name_;
  bool had_;
  std::string old_;
};

// Drawn labels are kept within a budget of pixels no label shows, the longest unused going
// first; a run a label still shows costs the budget nothing.
/// A hidden page of three labels beside the shown one: the UI draws its labels ahead, a few
/// a frame, so the page opens with its pixels ready.
class HiddenPageTest : public TextTest {
 protected:
  HiddenPageTest() {
    page_ = &world_.Widget(world_.canvas(), "Page", {0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0});
    for (const char* word : {"RETRY", "SKIP", "NEXT"}) {
      GameObject& o =
          world_.Widget(*page_, word, {0, 0}, {0, 0}, {0.5f, 0.5f}, {600, 200}, {540, 400});
      Text& label = o.AddComponent<Text>();
      label.text = word;
      label.outline = true;
      labels_.push_back(&label);
    }
    // The page is hidden last, before any frame has run, so none of its labels has been drawn
    // while shown.
    page_->SetActive(false);
  }

  int LabelsDrawn() const {
    int drawn = 0;
    for (const Text* label : labels_) {
      drawn += label->renderCount();
    }
    return drawn;
  }

  GameObject* page_ = nullptr;
  std::vector<Text*> labels_;
};

TEST_F(HiddenPageTest, LabelsAreDrawnAheadAFewAFrameAndNotAgainWhenThePageOpens) {
  // Three steps are told apart: nothing in the first frame, one frame's share in the second, and
  // the rest within four more. Those four suffice even at one label a frame.
  world_.RunFrames(1);
  EXPECT_EQ(LabelsDrawn(), 0) << "in the frame the canvas came on (a scene's first)";
  world_.RunFrames(1);
  EXPECT_EQ(LabelsDrawn(), UiSystem::kLabelsPreparedPerFrame);
  world_.RunFrames(static_cast<int>(labels_.size()) + 1);
  ASSERT_FALSE(world_.ui().preparing());
  for (const Text* label : labels_) {
    // A single drawing per label, with the right words, shows that the work ahead was neither
    // repeated nor mixed up.
    EXPECT_EQ(label->renderCount(), 1) << label->text;
    EXPECT_EQ(label->drawnText(), label->text);
  }
  page_->SetActive(true);
  world_.RunFrames(2);
  EXPECT_EQ(LabelsDrawn(), static_cast<int>(labels_.size())) << "drawn again when shown";
}

TEST_F(HiddenPageTest, AHiddenLabelChangingEveryFrameIsDrawnAheadOnce) {
  Text& timer = *labels_.front();
  for (int frame = 0; frame < 10; ++frame) {
    // The text differs in each of the ten frames. Drawing it ahead each time would be wasted work
    // and would keep the preparation from finishing.
    timer.text = std::to_string(frame);
    world_.RunFrames(1);
  }
  EXPECT_FALSE(world_.ui().preparing());
  EXPECT_EQ(timer.renderCount(), 1);
}

// The shows field is the string expected on the opened page, and resizes says whether the new
// pixels must also differ in size. A colour change keeps the size, so there only the render count
// gives it away.
struct HiddenChangeCase {
  const char* name;
  void (*change)(Text&);
  const char* shows;
  bool resizes;
};

// What changed on the hidden page after its labels were drawn ahead: another language, a
// new value, another look. The page must show the change, not the pixels drawn ahead.
const HiddenChangeCase kHiddenChanges[] = {
    {"language", [](Text& t) { t.text = "REESSAYER"; }, "REESSAYER", true},
    {"value", [](Text& t) { t.text = "3/180"; }, "3/180", true},
    {"fontSize", [](Text& t) { t.fontSize += 20; }, "RETRY", true},
    {"colour",
     [](Text& t) {
       t.color = {1.0f, 0.8f, 0.2f, 1.0f};
     },
     "RETRY", false},
};

class HiddenPageChanges : public HiddenPageTest,
                          public ::testing::WithParamInterface<HiddenChangeCase> {};

TEST_P(HiddenPageChanges, APageOpenedAfterAChangeShowsTheChange) {
  Text& retry = *labels_.front();
  // Five frames for three labels let the drawing ahead finish before the change.
  world_.RunFrames(static_cast<int>(labels_.size()) + 2);
  ASSERT_EQ(retry.renderCount(), 1);
  const Vector2 ahead = retry.renderedSize();
  GetParam().change(retry);
  page_->SetActive(true);
  // One frame after opening must be enough, so the stale pixels are not shown first.
  world_.RunFrames(1);
  EXPECT_EQ(retry.drawnText(), GetParam().shows);
  EXPECT_EQ(retry.renderCount(), 2);
  if (GetParam().resizes) {
    EXPECT_NE(retry.renderedSize(), ahead) << "the pixels drawn ahead are shown";
  }
}

INSTANTIATE_TEST_SUITE_P(Cases, HiddenPageChanges, ::testing::ValuesIn(kHiddenChanges),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(FontCache, ForgetsIdleRunsLongestUnusedFirstAndKeepsShownOnes) {
  FontCache fonts;
  // Each run takes 0.4 of the idle budget at four bytes a texel: two idle runs use 0.8 and fit, a
  // third makes 1.2 and pushes one out.
  const int side = static_cast<int>(std::sqrt(FontCache::kIdleRunBytes * 0.4 / 4.0));
  const auto run = [side] {
    return FontCache::Run{
        std::make_shared<Texture>(
            side, side, std::vector<std::uint8_t>(static_cast<std::size_t>(side) * side * 4)),
        0};
  };
  // Holding this run keeps a second reference to its texture, which is what makes it count as
  // shown. The others are handed over as temporaries, leaving the cache as their holder.
  const FontCache::Run shown = run();
  fonts.KeepRun("a", run());
  fonts.KeepRun("shown", shown);
  fonts.KeepRun("c", run());
  EXPECT_EQ(fonts.runsKept(), 3u) << "within the budget";
  // The idle runs are now a, c and d, and a is the oldest.
  fonts.KeepRun("d", run());
  EXPECT_EQ(fonts.FindRun("a"), nullptr) << "over the budget, the longest unused goes";
  EXPECT_NE(fonts.FindRun("d"), nullptr);
  // Looking a run up also marks it as used. That puts c after d, so adding e drops d although c
  // was stored earlier.
  fonts.FindRun("c");
  fonts.KeepRun("e", run());
  EXPECT_EQ(fonts.FindRun("d"), nullptr) << "c was used since";
  EXPECT_NE(fonts.FindRun("c"), nullptr);
  EXPECT_NE(fonts.FindRun("e"), nullptr);
  ASSERT_NE(fonts.FindRun("shown"), nullptr) << "a shown run costs nothing";
  EXPECT_EQ(fonts.FindRun("shown")->texture, shown.texture);
}

TEST(FontCache, SearchesTheXdgDataFolders) {
  std::vector<std::filesystem::path> folders;
  {
    // The inner scope restores both variables before the checks, so a failing one cannot leave
    // them changed. The user's own folder is expected ahead of the system ones.
    ScopedEnv dirs("XDG_DATA_DIRS", "/first:/second");
    ScopedEnv home("XDG_DATA_HOME", "/home-data");
    folders = FontCache::FontFolders();
  }
  ASSERT_EQ(folders.size(), 3u);
  EXPECT_EQ(folders[0], std::filesystem::path("/home-data/fonts"));
  EXPECT_EQ(folders[1], std::filesystem::path("/first/fonts"));
  EXPECT_EQ(folders[2], std::filesystem::path("/second/fonts"));
}

}  // namespace
}  // namespace engine
