#include "save/save_file.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

std::vector<std::uint8_t> Bytes(std::initializer_list<int> values) {
  std::vector<std::uint8_t> out;
  for (int v : values) {
    out.push_back(static_cast<std::uint8_t>(v));
  }
  return out;
}

std::vector<std::uint8_t> Append(std::vector<std::uint8_t> a, const std::string& text) {
  a.insert(a.end(), text.begin(), text.end());
  return a;
}

TEST(SaveFileTest, KnownRecordHasTheExactFramedBytes) {
  UserData data;
  data.level = 3;
  data.coin = 120;
  data.currentSkin = 1;
  data.levelStar = {3, 2, 1};
  data.shopItemState = {2, 1};
  data.allStar = 6;
  const std::string json =
      R"({"level":3,"coin":120,"currentSkin":1,"levelStar":[3,2,1],"shopItemState":[2,1],"allStar":6})";
  ASSERT_EQ(data.ToJson(), json);
  ASSERT_EQ(json.size(), 92u);

  std::vector<std::uint8_t> expected =
      Bytes({0x00, 0x01, 0x00, 0x00, 0x00, 0xFF, 0xFF, 0xFF, 0xFF, 0x01, 0x00, 0x00,
             0x00, 0x00, 0x00, 0x00, 0x00, 0x06, 0x01, 0x00, 0x00, 0x00, 92});
  expected = Append(expected, json);
  expected.push_back(0x0B);
  EXPECT_EQ(SaveFile::Encode(json), expected);
}

TEST(SaveFileTest, FreshRecordIsSixKeysWithEmptyLists) {
  EXPECT_EQ(
      UserData{}.ToJson(),
      R"({"level":0,"coin":0,"currentSkin":0,"levelStar":[],"shopItemState":[],"allStar":0})");
}

TEST(SaveFileTest, LongTextUsesAMultiByteLength) {
  const std::string text(300, 'x');
  const std::vector<std::uint8_t> bytes = SaveFile::Encode(text);
  // 300 = 0b10_0101100: low group 0x2C with the continuation bit, then 0x02.
  EXPECT_EQ(bytes[22], 0xAC);
  EXPECT_EQ(bytes[23], 0x02);
  EXPECT_EQ(bytes.size(), 22u + 2u + 300u + 1u);
  std::string error;
  EXPECT_EQ(SaveFile::Decode(bytes, error), text);
}

TEST(SaveFileTest, DecodeRefusesWhatIsNotAContainer) {
  const std::vector<std::uint8_t> good = SaveFile::Encode(UserData{}.ToJson());
  auto truncated = good;
  truncated.resize(good.size() - 10);
  auto noEnd = good;
  noEnd.back() = 0x00;
  auto badHeader = good;
  badHeader[9] = 0x02;
  auto longer = good;
  longer.push_back(0x0B);
  auto runawayLength = Bytes({0x00, 0x01, 0x00, 0x00, 0x00, 0xFF, 0xFF, 0xFF, 0xFF, 0x01,
                              0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x06, 0x01, 0x00,
                              0x00, 0x00, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x01});
  const std::string plainJson = UserData{}.ToJson();
  const struct {
    const char* name;
    std::vector<std::uint8_t> bytes;
  } cases[] = {
      {"empty", {}},
      {"truncated", truncated},
      {"no end record", noEnd},
      {"other version", badHeader},
      {"trailing bytes", longer},
      {"runaway length", runawayLength},
      {"foreign (plain JSON)", std::vector<std::uint8_t>(plainJson.begin(), plainJson.end())},
  };
  for (const auto& c : cases) {
    std::string error;
    EXPECT_FALSE(SaveFile::Decode(c.bytes, error).has_value()) << c.name;
    EXPECT_FALSE(error.empty()) << c.name;
  }
}

TEST(SaveFileTest, ReaderMatchesKeysByNameAndRefusesWrongTypes) {
  std::string error;
  auto reordered = UserData::FromJson(R"({"coin":5,"extra":true,"level":2})", error);
  ASSERT_TRUE(reordered.has_value());
  EXPECT_EQ(reordered->coin, 5);
  EXPECT_EQ(reordered->level, 2);
  EXPECT_TRUE(reordered->levelStar.empty());

  for (const char* bad :
       {R"({"coin":"5"})", R"({"levelStar":[1,"x"]})", R"({"level":1e12})", "[1,2]", "not json"}) {
    EXPECT_FALSE(UserData::FromJson(bad, error).has_value()) << bad;
  }
}

}  // namespace
