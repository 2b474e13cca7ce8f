/*
 * Pins down the stored form of a save at three levels: the JSON text of a record, the binary
 * container around it and the checksum of the text. The container tests compare exact bytes and
 * then break a good container in one way at a time. The record test does the same with the JSON,
 * using small limits so that both sides of a bound can be tried. Refusals must come with a reason,
 * which the tests check along with the result.
 */
#include "save/save_file.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Takes ints so that values such as 0xFF can be listed without a cast; each one is reduced to its
// low eight bits.
std::vector<std::uint8_t> Bytes(std::initializer_list<int> values) {
  std::vector<std::uint8_t> out;
  for (int v : values) {
    out.push_back(static_cast<std::uint8_t>(v));
  }
  return out;
}

// The vector is taken by value, so the caller's bytes stay as they are and the extended copy is
// returned.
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

  // The length follows 22 leading bytes. At 92 it is below 128 and fits in one byte without a
  // continuation bit; the text comes next, then a single closing byte.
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
  // The 22 leading bytes, two for the length, the text and the closing byte make 325.
  EXPECT_EQ(bytes.size(), 22u + 2u + 300u + 1u);
  std::string error;
  EXPECT_EQ(SaveFile::Decode(bytes, error), text);
}

TEST(SaveFileTest, DecodeRefusesWhatIsNotAContainer) {
  const std::vector<std::uint8_t> good = SaveFile::Encode(UserData{}.ToJson());
  auto truncated = good;
  // Ten bytes are missing at the end, so the stored length promises more text than is left.
  truncated.resize(good.size() - 10);
  // Built rather than edited in place: -O3 cannot prove a copy non-empty and warns on back().
  std::vector<std::uint8_t> noEnd(good.begin(), good.end() - 1);
  noEnd.push_back(0x00);
  auto badHeader = good;
  // This byte is 0x01 in a good container, and it is the only one changed.
  badHeader[9] = 0x02;
  auto longer = good;
  // The container is complete before this byte, so the case checks that Decode also insists on the
  // end of the input.
  longer.push_back(0x0B);
  // Six length bytes in a row carry the continuation bit. Five groups of seven bits already cover
  // 32 bits, so a length that runs on like this has to be refused.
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
    // Declared anew for each case, so that a reason left by an earlier one cannot pass for this
    // one's.
    std::string error;
    EXPECT_FALSE(SaveFile::Decode(c.bytes, error).has_value()) << c.name;
    EXPECT_FALSE(error.empty()) << c.name;
  }
}

TEST(SaveFileTest, ReaderTakesOnlyTheWritersFormWithinTheGamesLimits) {
  // Small limits bring the bounds within reach. With 12 levels and 4 skins, level 12, skin 3 and a
  // star total of 36 (12 times 3) are the highest that pass, while 13, 4 and 37 are refused below.
  RecordLimits limits;
  limits.levels = 12;
  limits.skins = 4;
  UserData full;
  full.level = 12;
  full.coin = RecordLimits::kMaxCoins;
  full.currentSkin = 3;
  full.levelStar = std::vector<std::int32_t>(12, 3);
  // Four states for four skins is the longest list allowed; the refused case below has five.
  full.shopItemState = {2, 1, 0, 1};
  full.allStar = 36;
  std::string error;
  EXPECT_EQ(UserData::FromJson(full.ToJson(), limits, error), full) << error;
  EXPECT_EQ(UserData::FromJson(UserData{}.ToJson(), limits, error), UserData{}) << error;

  const std::string good = UserData{}.ToJson();
  // Only the first match is replaced, so the whitespace case gains a single space after the first
  // comma, which is enough to leave the writer's form. The searched text must occur in the fresh
  // record.
  auto with = [&good](const std::string& from, const std::string& to) {
    std::string text = good;
    text.replace(text.find(from), from.size(), to);
    return text;
  };
  // The field is a piece of text that the reason must contain. Six unknown keys have the right
  // count, so the reason there is a missing key; reordered or repeated keys carry acceptable
  // values and fail for their form.
  const struct {
    const char* name;
    std::string text;
    const char* field;  // named in the reason
  } refused[] = {
      {"empty object", "{}", "keys"},
      {"unknown keys only", R"({"a":1,"b":2,"c":3,"d":4,"e":5,"f":6})", "missing"},
      {"flipped key", with("allStar", "alhStar"), "allStar"},
      {"keys reordered",
       R"({"coin":0,"level":0,"currentSkin":0,"levelStar":[],"shopItemState":[],"allStar":0})",
       "form"},
      {"extra key", with("}", R"(,"extra":1})"), "keys"},
      {"repeated key", with(R"("coin":0)", R"("coin":0,"coin":0)"), "form"},
      {"whitespace", with(",", ", "), "form"},
      {"level -1", with(R"("level":0)", R"("level":-1)"), "level"},
      {"level past the count", with(R"("level":0)", R"("level":13)"), "level"},
      {"level INT32_MIN", with(R"("level":0)", R"("level":-2147483648)"), "level"},
      {"level INT32_MAX", with(R"("level":0)", R"("level":2147483647)"), "level"},
      {"coin -5", with(R"("coin":0)", R"("coin":-5)"), "coin"},
      {"coin over a billion", with(R"("coin":0)", R"("coin":1000000001)"), "coin"},
      {"coin as text", with(R"("coin":0)", R"("coin":"5")"), "coin"},
      {"coin as float", with(R"("coin":0)", R"("coin":5.0)"), "coin"},
      {"skin 999999", with(R"("currentSkin":0)", R"("currentSkin":999999)"), "currentSkin"},
      {"skin past the catalogue", with(R"("currentSkin":0)", R"("currentSkin":4)"), "currentSkin"},
      {"stars 1000000", with(R"("levelStar":[])", R"("levelStar":[1000000])"), "levelStar"},
      {"stars 4", with(R"("levelStar":[])", R"("levelStar":[3,4])"), "levelStar"},
      {"stars -1", with(R"("levelStar":[])", R"("levelStar":[-1])"), "levelStar"},
      {"more stars than levels",
       with(R"("levelStar":[])", R"("levelStar":[0,0,0,0,0,0,0,0,0,0,0,0,0])"), "levelStar"},
      {"state 3", with(R"("shopItemState":[])", R"("shopItemState":[3])"), "shopItemState"},
      {"more states than skins", with(R"("shopItemState":[])", R"("shopItemState":[2,0,0,0,0])"),
       "shopItemState"},
      {"stars not a list", with(R"("levelStar":[])", R"("levelStar":3)"), "levelStar"},
      {"star total past every star", with(R"("allStar":0)", R"("allStar":37)"), "allStar"},
      {"a list", "[1,2]", "object"},
      {"not JSON", "not json", "object"},
  };
  for (const auto& c : refused) {
    // The string is shared by all cases, so it is emptied first; an old reason could otherwise
    // satisfy the search below.
    error.clear();
    EXPECT_FALSE(UserData::FromJson(c.text, limits, error).has_value()) << c.name;
    EXPECT_NE(error.find(c.field), std::string::npos) << c.name << ": " << error;
  }
}

// The checksum is text: eight lower-case hex digits and a newline, the same string that the
// checksum file beside a save holds.
TEST(SaveFileTest, ChecksumIsTheCrc32OfTheText) {
  // The standard check value of CRC-32.
  EXPECT_EQ(SaveFile::Checksum("123456789"), "cbf43926\n");
  // The texts differ in one character, a change that CRC-32 always detects between texts of equal
  // length.
  EXPECT_NE(SaveFile::Checksum(R"({"level":0})"), SaveFile::Checksum(R"({"level":1})"));
}

}  // namespace
