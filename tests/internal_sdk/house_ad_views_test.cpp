/*
 * Checks the two views that show a house ad: GetPlane, filled by calling Init, and BannerAdManger,
 * which fills itself on its first frame. Each test serves a catalogue, lets the view pick its
 * entry and then reads the name, the icon sprite and the store pages recorded on a click. Icons
 * arrive some frames later, so the tests run frames until the sprite is set. The banner can also
 * take its icon from a file in the Icon folder, and the server's request count shows which source
 * was used.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "engine/core/game_object.h"
#include "engine/testing/headless_engine.h"
#include "engine/ui/button.h"
#include "engine/ui/image.h"
#include "engine/ui/text.h"
#include "internal_sdk/banner_ad_manger.h"
#include "internal_sdk/get_plane.h"
#include "internal_sdk/house_ads_fixture.h"

namespace RirozoveSDK {
namespace {

using ::testing::ElementsAre;
using testing::HouseAd;
using testing::HouseAdsFixture;

// The host comes from the build setting made by the fixture, and the id is the default package of
// HouseAd.
constexpr const char* kFooPage = "https://store.test/store/apps/details?id=com.example.foo";
constexpr const char* kBarPage = "https://store.test/store/apps/details?id=com.example.bar";

class GetPlaneTest : public HouseAdsFixture {
 protected:
  GetPlaneTest() {
    engine::GameObject& object = host.engine().CreateGameObject("GetPlane");
    plane = &object.AddComponent<GetPlane>();
    plane->getGame = &host.engine().CreateGameObject("GetGame").AddComponent<engine::Button>();
    plane->icon = &host.engine().CreateGameObject("Icon").AddComponent<engine::Image>();
    plane->gameName = &host.engine().CreateGameObject("Name").AddComponent<engine::Text>();
  }

  GetPlane* plane = nullptr;
};

TEST_F(GetPlaneTest, ShowsTheChosenGameAndItsIcon) {
  ASSERT_TRUE(FetchCatalogue({{.gamename = "Bar", .package = "com.example.bar", .weight = 1},
                              {.gamename = "Foo", .weight = 9}}));
  // Init sets the name before it returns, while the icon needs more frames. Foo is chosen because
  // its weight 9 beats 1.
  plane->Init();
  EXPECT_EQ(plane->gameName->text, "Foo");
  ASSERT_TRUE(RunUntil([&] { return plane->icon->sprite != nullptr; }));
  // The served picture is 3 x 2 pixels, so a width of 3 shows that it was decoded.
  EXPECT_EQ(plane->icon->sprite->texture()->width(), 3);
}

TEST_F(GetPlaneTest, AClickOpensTheStoreOnceHoweverOftenThePanelWasFilled) {
  // The inner braces are one entry with every default: Foo, com.example.foo, weight 1.
  ASSERT_TRUE(FetchCatalogue({{}}));
  // Three fills must not leave three click handlers on the button, or one click would open the
  // page three times.
  for (int load = 0; load < 3; ++load) {
    plane->Init();
  }
  plane->getGame->Click();
  EXPECT_THAT(store->opened, ElementsAre(kFooPage));
}

// The second fill has to replace the page of the first: a click opens Bar alone, not Foo and not
// both.
TEST_F(GetPlaneTest, AClickOpensThePageOfTheLastFill) {
  ASSERT_TRUE(FetchCatalogue({{}}));
  plane->Init();
  ASSERT_TRUE(FetchCatalogue({{.gamename = "Bar", .package = "com.example.bar"}}));
  plane->Init();
  plane->getGame->Click();
  EXPECT_THAT(store->opened, ElementsAre(kBarPage));
}

class BannerAdMangerTest : public HouseAdsFixture {
 protected:
  /// A banner whose first frame comes with the next frame run.
  void MakeBanner() {
    // The widgets are attached after the component is added, which works because the banner first
    // uses them on the next frame.
    banner = &host.engine().CreateGameObject("BannerAd").AddComponent<BannerAdManger>();
    banner->but = &host.engine().CreateGameObject("Strip").AddComponent<engine::Button>();
    banner->icon = &host.engine().CreateGameObject("Icon").AddComponent<engine::Image>();
    banner->text = &host.engine().CreateGameObject("Name").AddComponent<engine::Text>();
  }

  BannerAdManger* banner = nullptr;
};

TEST_F(BannerAdMangerTest, TheFirstFrameShowsTheNameTheIconFromItsAddressAndTheStoreLink) {
  ASSERT_TRUE(FetchCatalogue({{}}));
  // Must exist before the frame runs, since the icon address is logged during that frame.
  engine::testing::LogCapture log;
  MakeBanner();
  host.RunFrames(1);
  EXPECT_TRUE(log.Contains("Icon:" + server.Url("/icon.png")));
  EXPECT_EQ(banner->text->text, "Foo");
  ASSERT_TRUE(RunUntil([&] { return banner->icon->sprite != nullptr; }));
  EXPECT_EQ(Requests("/icon.png"), 1);
  banner->but->Click();
  EXPECT_THAT(store->opened, ElementsAre(kFooPage));
}

TEST_F(BannerAdMangerTest, AnIconWaitingInTheIconFolderUnderTheGamesNameIsUsedInstead) {
  std::filesystem::create_directories(folder / "Icon");
  // The file carries the game's name unchanged and without an extension, also for names outside
  // ASCII. Each round adds another banner, and the pointer moves to the newest.
  for (const char* name : {"Foo Bar", "Пёс Боб", "小狗", "v2.1"}) {
    ASSERT_TRUE(FetchCatalogue({{.gamename = name}}));
    std::ofstream(folder / "Icon" / name, std::ios::binary) << testing::RedPng();
    MakeBanner();
    host.RunFrames(1);
    ASSERT_TRUE(RunUntil([&] { return banner->icon->sprite != nullptr; })) << name;
    // The count covers all rounds so far, so it stays 0 only if no banner has fetched the icon.
    EXPECT_EQ(Requests("/icon.png"), 0) << name;
    EXPECT_EQ(banner->icon->sprite->texture()->height(), 2);
    EXPECT_EQ(banner->icon->sprite->pivot().x, 0.0f);
  }
}

TEST_F(BannerAdMangerTest, AnIconNameThatLeavesTheIconFolderIsNotReadFromThere) {
  std::filesystem::create_directories(folder / "Icon");
  // Seen from the Icon folder, "../outside" is exactly this file. It is a valid picture, so
  // reading it would set the sprite with no request, and the count of 1 below tells the two apart.
  std::ofstream(folder / "outside", std::ios::binary) << testing::RedPng();
  ASSERT_TRUE(FetchCatalogue({{.gamename = "../outside"}}));
  MakeBanner();
  host.RunFrames(1);
  ASSERT_TRUE(RunUntil([&] { return banner->icon->sprite != nullptr; }));
  EXPECT_EQ(Requests("/icon.png"), 1) << "the icon came from its address";
}

TEST_F(BannerAdMangerTest, AnUnreadableLocalIconIsLoggedAndShowsNothing) {
  ASSERT_TRUE(FetchCatalogue({{}}));
  std::filesystem::create_directories(folder / "Icon");
  // The file exists but cannot be decoded, and the banner does not fall back to the icon's
  // address.
  std::ofstream(folder / "Icon" / "Foo", std::ios::binary) << "not a picture";
  engine::testing::LogCapture log;
  MakeBanner();
  host.RunFrames(1);
  ASSERT_TRUE(RunUntil([&] { return log.ContainsError("banner icon"); }));
  // A few more frames give a late sprite or request the chance to show up before both are ruled
  // out.
  host.RunFrames(5);
  EXPECT_EQ(banner->icon->sprite, nullptr);
  EXPECT_EQ(Requests("/icon.png"), 0);
}

// No frame is run, so switching works before the banner has been filled and without a catalogue.
TEST_F(BannerAdMangerTest, ShowAndCloseSwitchTheBanner) {
  MakeBanner();
  banner->Close();
  EXPECT_FALSE(banner->gameObject().activeSelf());
  banner->Show();
  EXPECT_TRUE(banner->gameObject().activeSelf());
}

}  // namespace
}  // namespace RirozoveSDK
