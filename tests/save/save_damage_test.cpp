/*
 * Puts damaged, rule-breaking and foreign files in place of the main save and checks that the
 * manager plays the backup instead. Three builders make the list of cases, and one test runs them
 * all through the same steps: lay out the folder, start, look at what was loaded and kept aside,
 * then save twice. The order of the two saves matters, because the first must leave the backup
 * alone and the second must rotate the first save into it. A last test covers the opposite case, a
 * sound record that merely lacks its checksum file.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <random>
#include <string>
#include <vector>

#include "tests/save/save_fixture.h"

namespace save_test {
namespace {

// The bytes are the whole content of the main save file. Without a side value no checksum file is
// written at all, which is a different case from a checksum file with wrong content.
struct Damage {
  std::string name;
  std::string bytes;
  /// The checksum file beside it, if any.
  std::optional<std::string> side;
};

// Puts the text in the save container, so that a case is judged by its record and not refused for
// its framing.
std::string Text(const std::string& json) {
  return SaveFolderTest::Container(json);
}

// Records in the saved form that break a rule, each as copied in without a checksum and
// with a checksum made for it.
std::vector<Damage> Hostile() {
  const std::string fresh = UserData{}.ToJson();
  // Replaces the first match in a fresh record. The searched text must occur there, since replace
  // throws std::out_of_range when find returns npos.
  auto with = [&fresh](const std::string& from, const std::string& to) {
    std::string text = fresh;
    text.replace(text.find(from), from.size(), to);
    return text;
  };
  // The first element stands before the loop, which then starts at 1, so no comma is left over: a
  // million zeros in 2,000,001 characters.
  std::string million = "[0";
  for (int i = 1; i < 1000000; ++i) {
    million += ",0";
  }
  million += "]";
  std::string manyStars = "[0";
  for (int i = 1; i < 20000; ++i) {
    manyStars += ",0";
  }
  manyStars += "]";
  const std::vector<std::pair<std::string, std::string>> texts = {
      {"empty object", "{}"},
      {"unknown keys only", R"({"a":1,"b":2,"c":3,"d":4,"e":5,"f":6})"},
      {"alhStar", with("allStar", "alhStar")},
      {"level -1", with(R"("level":0)", R"("level":-1)")},
      {"level INT32_MIN", with(R"("level":0)", R"("level":-2147483648)")},
      {"level INT32_MAX", with(R"("level":0)", R"("level":2147483647)")},
      {"coin -5", with(R"("coin":0)", R"("coin":-5)")},
      {"skin 999999", with(R"("currentSkin":0)", R"("currentSkin":999999)")},
      {"stars 1000000", with(R"("levelStar":[])", R"("levelStar":[1000000])")},
      {"20000 stars", with(R"("levelStar":[])", R"("levelStar":)" + manyStars)},
      {"a million shop states", with(R"("shopItemState":[])", R"("shopItemState":)" + million)},
  };
  std::vector<Damage> out;
  // Each text goes in twice. In the second form the checksum matches the text, so only the check
  // of the record itself can refuse it.
  for (const auto& [name, text] : texts) {
    out.push_back({name + ", copied in", Text(text), std::nullopt});
    out.push_back({name + ", with its checksum", Text(text), SaveFile::Checksum(text)});
  }
  return out;
}

// Every truncation and a thousand single-bit flips of a good file, with its checksum.
std::vector<Damage> Broken(const UserData& record) {
  const std::string json = record.ToJson();
  const std::string good = Text(json);
  const std::string side = SaveFile::Checksum(json);
  std::vector<Damage> out;
  // The range stops one short of the full size, because the full length would be the undamaged
  // file. Length 0 is included.
  for (std::size_t n = 0; n < good.size(); ++n) {
    out.push_back({"truncated to " + std::to_string(n), good.substr(0, n), side});
  }
  // The fixed seed repeats the same flips on each run with the same standard library. The upper
  // bound is the index of the last bit in the file.
  std::mt19937 random(15);
  std::uniform_int_distribution<std::size_t> at(0, good.size() * 8 - 1);
  for (int i = 0; i < 1000; ++i) {
    const std::size_t bit = at(random);
    std::string flipped = good;
    // Bit 19, for example, lies in byte 2 (19 / 8) at position 3 (19 % 8), so the mask is 8.
    flipped[bit / 8] = static_cast<char>(flipped[bit / 8] ^ (1 << (bit % 8)));
    out.push_back({"bit " + std::to_string(bit) + " flipped", flipped, side});
  }
  std::string badSide = side;
  // The first digit is sure to change: '0' becomes '1' and anything else becomes '0'.
  badSide[0] = badSide[0] == '0' ? '1' : '0';
  out.push_back({"checksum of another text", good, badSide});
  out.push_back({"checksum file holds junk", good, std::string(5000, 'j')});
  return out;
}

// Files that do not come from a save at all, plus two oversized ones. In the last case the text
// alone has kMaxFileBytes bytes, so the container around it takes the file past that size.
std::vector<Damage> Foreign() {
  const std::string png = std::string("\x89PNG\r\n\x1a\n", 8) + std::string(200, '\x01');
  return {
      {"empty", "", std::nullopt},
      {"plain JSON", UserData{}.ToJson(), std::nullopt},
      {"a web page", "<html><body>not a save</body></html>", std::nullopt},
      {"a picture", png, std::nullopt},
      {"huge", std::string(3 * 1024 * 1024, '\0'), std::nullopt},
      {"huge container", Text(std::string(SaveFile::kMaxFileBytes, ' ')), std::nullopt},
  };
}

class SaveDamageTest : public SaveFolderTest {};

// Each damaged file in place of a good save with a good backup: the backup's record is
// played, the damaged file is kept aside byte for byte, and the next two saves keep the
// backup and then rotate from the clean file only.
TEST_F(SaveDamageTest, DamagedFilesAreRefusedAndTheBackupSurvivesTheNextSaves) {
  const UserData backup = Record(6, 11111);
  std::vector<Damage> damages = Broken(Record(7, 22222));
  for (Damage& d : Hostile()) {
    damages.push_back(std::move(d));
  }
  for (Damage& d : Foreign()) {
    damages.push_back(std::move(d));
  }
  int accepted = 0;
  int backupsLost = 0;
  int notKept = 0;
  for (const Damage& d : damages) {
    // Clears what the previous case left, above all its file kept aside, which would otherwise be
    // mistaken for this case's.
    fs::remove_all(Folder());
    WriteSaved(Backup(), backup);
    WriteRaw(Main(), d.bytes);
    if (d.side) {
      WriteRaw(SaveFile::SidePath(Main()), *d.side);
    }
    engine::testing::LogCapture log;
    SaveManager& m = Start();
    // The damaged files stem from other records than the backup, so any data that differs from the
    // backup counts as accepted.
    const bool wasAccepted = m.data != backup;
    accepted += wasAccepted ? 1 : 0;
    EXPECT_FALSE(wasAccepted) << d.name << ": loaded " << m.data.ToJson();
    EXPECT_TRUE(log.ContainsError("save data")) << d.name;
    // The existence check matters for the empty case, where comparing the content alone could not
    // tell an empty file from none.
    const bool kept = ReadRaw(Aside(1)) == d.bytes && fs::exists(Aside(1));
    notKept += kept ? 0 : 1;
    EXPECT_TRUE(kept) << d.name;

    m.SetCoin(m.Coin() + 1);
    host->RunFrames(1);
    // The backup starts with 11111 coins and must still have them after the first save, which
    // stores 11112. The second save stores 11113 and moves the 11112 record into the backup.
    const bool lostAfterOne = Stored(Backup()) != backup;
    m.SetCoin(m.Coin() + 1);
    host->RunFrames(1);
    UserData second = backup;
    second.coin += 1;
    const bool rotatedWrong = Stored(Backup()) != second;
    backupsLost += lostAfterOne ? 1 : 0;
    EXPECT_FALSE(lostAfterOne) << d.name << ": the first save replaced the backup";
    EXPECT_FALSE(rotatedWrong) << d.name << ": the second save did not keep the first";
    if (wasAccepted || lostAfterOne || !kept) {
      break;  // one case shows the fault; the rest would repeat it
    }
  }
  std::printf("damaged save files: %zu, accepted: %d, backups lost: %d, not kept aside: %d\n",
              damages.size(), accepted, backupsLost, notKept);
}

// The counterpart to the cases copied in without a checksum: this record keeps the rules, so the
// absent checksum file is no reason to refuse it or to log an error.
TEST_F(SaveDamageTest, SaveCopiedInWithoutItsChecksumIsTakenWhenItPassesTheCheck) {
  const UserData copied = Record(4, 900);
  WriteRaw(Main(), Container(copied.ToJson()));
  engine::testing::LogCapture log;
  SaveManager& m = Start();
  EXPECT_EQ(m.data, copied);
  EXPECT_FALSE(log.ContainsError("save data"));
  m.SetCoin(901);
  host->RunFrames(1);
  EXPECT_EQ(ReadRaw(SaveFile::SidePath(Main())), SaveFile::Checksum(m.data.ToJson()))
      << "the next save writes the checksum";
}

}  // namespace
}  // namespace save_test
