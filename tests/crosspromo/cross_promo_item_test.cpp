/*
 * Checks which events an item raises, in which order, and when a setter stays silent. The
 * fixture's listeners write to one shared list, so comparing that list checks order and count
 * together.
 */
#include "crosspromo/cross_promo_item.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace LarkmoorSDK {
namespace {

// An item whose three events append their names, in the order they are raised.
class CrossPromoItemTest : public ::testing::Test {
 protected:
  CrossPromoItemTest() {
    item.OnChangeEvent.push_back([this](CrossPromoItem&) { raised.push_back("change"); });
    item.OnDownloadCompletedEvent.push_back(
        [this](CrossPromoItem&) { raised.push_back("downloaded"); });
    item.OnImpressionEvent.push_back([this](CrossPromoItem&) { raised.push_back("impression"); });
  }
  CrossPromoItem item;
  std::vector<std::string> raised;
};

TEST_F(CrossPromoItemTest, ANewCachePathCompletesTheDownloadThenChanges) {
  // An empty path on a fresh item raises nothing, and neither does repeating a path, so three
  // calls leave a single pair of events.
  item.SetCachePath("");
  EXPECT_FALSE(item.WasDownloaded());
  item.SetCachePath("/data/a.mp4");
  item.SetCachePath("/data/a.mp4");

  EXPECT_TRUE(item.WasDownloaded());
  EXPECT_EQ(raised, (std::vector<std::string>{"downloaded", "change"}));
}

TEST_F(CrossPromoItemTest, FlagsRaiseAChangeOnlyWhenTheyChange) {
  // Both flags start out false, so these two calls are silent; of the five calls, the two that go
  // from false to true are recorded.
  item.SetIsDownloading(false);
  item.SetIsSkipped(false);
  item.SetIsDownloading(true);
  item.SetIsSkipped(true);
  item.SetIsSkipped(true);

  EXPECT_EQ(raised, (std::vector<std::string>{"change", "change"}));
  EXPECT_TRUE(item.IsDownloading());
  EXPECT_TRUE(item.IsSkipped());
}

TEST_F(CrossPromoItemTest, ImpressionsCountThenRaiseImpressionAndChange) {
  item.OnImpression();
  item.OnImpression();

  EXPECT_EQ(item.Impressions(), 2);
  EXPECT_EQ(raised, (std::vector<std::string>{"impression", "change", "impression", "change"}));
  EXPECT_EQ(item.format, CrossPromoItem::DefaultCrossPromoFormat);
}

}  // namespace
}  // namespace LarkmoorSDK
