/*
 * Checks how remote text becomes a file name in the cache folder. SafeName turns text into a name,
 * For turns text into a path inside a given folder, and Resolve takes a finished name and accepts
 * or refuses it as it stands. The fixture puts the cache one level below a scratch root, so a test
 * can write through a returned path and then look for files that landed elsewhere. Hostile texts
 * and refused names run as parameterised suites, and a table of scripts checks that its texts all
 * get different names.
 */
#include "internal_sdk/cache_path.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <vector>

namespace RirozoveSDK {
namespace {

namespace fs = std::filesystem;

// A cache folder inside a scratch folder, so that a file that escapes the cache lands where
// the test can see it.
class CachePathTest : public ::testing::Test {
 protected:
  // A run that was killed can leave its folder behind under a process id that comes up again, so
  // root is emptied before the cache folder is made.
  CachePathTest() {
    fs::remove_all(root);
    fs::create_directories(cache);
  }
  ~CachePathTest() override { fs::remove_all(root); }

  // Every file under root that is not directly in the cache folder.
  std::vector<fs::path> FilesOutsideCache() const {
    std::vector<fs::path> out;
    for (const auto& entry : fs::recursive_directory_iterator(root)) {
      // The walk starts at root, so an entry's parent equals cache only for files directly in it.
      // A file in a subfolder of the cache therefore counts as outside.
      if (entry.is_regular_file() && entry.path().parent_path() != cache) {
        out.push_back(entry.path());
      }
    }
    return out;
  }

  // The process id keeps test programs running side by side apart. root must stay declared above
  // cache, whose initialiser reads it.
  fs::path root = fs::temp_directory_path() / ("dg-cache-path-" + std::to_string(getpid()));
  fs::path cache = root / "cache";
};

struct HostileName {
  const char* label;
  // A std::string and not a C string, because one case carries a zero byte in the middle.
  std::string text;
};

class CachePathHostile : public CachePathTest, public ::testing::WithParamInterface<HostileName> {};

TEST_P(CachePathHostile, RemoteTextNamesOneFileInsideTheCacheFolder) {
  const std::string name = CachePath::SafeName(GetParam().text, ".mp4");
  EXPECT_LE(name.size(), CachePath::kMaxNameBytes);
  EXPECT_EQ(name.find('/'), std::string::npos) << name;
  EXPECT_EQ(name.find('\0'), std::string::npos);
  EXPECT_TRUE(name.ends_with(".mp4")) << name;

  std::string error;
  const std::optional<fs::path> file = CachePath::For(cache, GetParam().text, ".mp4", error);
  ASSERT_TRUE(file) << error;
  // The file is really written, since FilesOutsideCache can only find an escape that exists on
  // disk.
  std::ofstream(*file, std::ios::binary) << "video";

  // Also catches a path such as /tmp/escaped, which lies above root where the walk does not look.
  // The folder is made canonical first because the temp directory may itself be reached through a
  // link.
  EXPECT_EQ(file->parent_path(), fs::canonical(cache));
  EXPECT_TRUE(FilesOutsideCache().empty());
}

// The Nul text passes its length of 10; built from the literal alone, the string would end after
// "game" and lose the "/../x" part.
INSTANTIATE_TEST_SUITE_P(Names, CachePathHostile,
                         ::testing::Values(HostileName{"ParentFolder", "../escaped"},
                                           HostileName{"ParentOnly", ".."}, HostileName{"Dot", "."},
                                           HostileName{"Empty", ""},
                                           HostileName{"Absolute", "/tmp/escaped"},
                                           HostileName{"NestedParents", "a/../../../escaped"},
                                           HostileName{"Nul", std::string("game\0/../x", 10)},
                                           HostileName{"Backslash", "..\\..\\escaped"},
                                           HostileName{"TenThousand", std::string(10000, 'a')},
                                           HostileName{"TenThousandParents",
                                                       [] {
                                                         std::string s;
                                                         // Each turn adds three bytes, so the loop ends after
                                                         // 3334 turns with 10002 bytes.
                                                         while (s.size() < 10000)
                                                           s += "../";
                                                         return s;
                                                       }()}),
                         [](const auto& info) { return info.param.label; });

struct ScriptName {
  const char* script;
  std::string text;
  /// A name that is safe as it stands is its own file name.
  bool kept;
};

// Names in several scripts, in pairs that clean alike byte for byte (same length, every
// byte replaced), beside names that are safe as they stand.
const ScriptName kScriptNames[] = {
    {"Latin", "Puddle Jumper", true},
    {"Latin", "moth-lantern_v2.1", true},
    {"Latin", "Rivet_Rally", true},
    {"Cyrillic", "Собака", false},
    {"Cyrillic", "Кошкин", false},
    {"CJK", "小狗", false},
    {"CJK", "小猫", false},
    {"Arabic", "كلب", false},
    {"Arabic", "قطة", false},
    {"Emoji", "🐶", false},
    {"Emoji", "🐱", false},
    {"Mixed", "Пёс Jumper", false},
    {"Mixed", "Кот Jumper", false},
    {"Spaces", "  ", true},
    {"Dots", "v2.1", true},
    {"Dots", "..", true},  // "...mp4" is a plain file name
    {"Dots", "__", true},
    {"Separators", "a/b\\c:d", false},
    {"Separators", "a:b/c\\d", false},
    {"Empty", "", true},
    {"Underscores", "_", true},
};

// All rows share one set, so a clash between any two rows fails, not just within a pair. "a/b\c:d"
// and "a:b/c\d" both read a_b_c_d once their separators are replaced, which leaves the hash to
// tell them apart.
TEST(CachePathName, NamesInEveryScriptStayApartAndSafeNamesStayAsTheyAre) {
  std::set<std::string> names;
  for (const ScriptName& c : kScriptNames) {
    const std::string name = CachePath::SafeName(c.text, ".mp4");
    if (c.kept) {
      EXPECT_EQ(name, c.text + ".mp4") << c.script;
    } else {
      EXPECT_NE(name, c.text + ".mp4") << c.script << " " << c.text;
    }
    EXPECT_EQ(name.find_first_not_of("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ"
                                     "0123456789 -_."),
              std::string::npos)
        << c.script << " " << name;
    EXPECT_EQ(CachePath::SafeName(c.text, ".mp4"), name) << "the same name every time";
    EXPECT_TRUE(names.insert(name).second) << c.script << " " << c.text << " shares " << name;
  }
  // The word has six letters of two UTF-8 bytes each, so 12 underscores and the dash make up the
  // 13 characters compared.
  EXPECT_EQ(CachePath::SafeName("Собака", ".mp4").substr(0, 13), "____________-")
      << "each replaced byte is one '_', then the hash";
}

// With no extension behind them, ".." would name the parent folder and "" no file at all, so
// neither can be kept as it is.
TEST(CachePathName, WithoutAnExtensionDotsAndNothingBecomeNamesOfTheirOwn) {
  const std::string dots = CachePath::SafeName("..");
  const std::string empty = CachePath::SafeName("");
  // Position 0 means that the very first character is something other than a dot.
  EXPECT_EQ(dots.find_first_not_of('.'), 0u) << dots;
  EXPECT_FALSE(empty.empty());
  EXPECT_NE(dots, CachePath::SafeName("__"));
  EXPECT_NE(empty, CachePath::SafeName("_"));
  EXPECT_EQ(CachePath::SafeName("__"), "__");
}

// The texts differ only in byte 10001, so shortening them by cutting off the end would give both
// the same name.
TEST(CachePathName, LongNamesThatShareTheirStartStayApart) {
  const std::string a = std::string(10000, 'x') + "a";
  const std::string b = std::string(10000, 'x') + "b";
  EXPECT_NE(CachePath::SafeName(a, ".mp4"), CachePath::SafeName(b, ".mp4"));
  EXPECT_EQ(CachePath::SafeName(a, ".mp4"), CachePath::SafeName(a, ".mp4"));
  EXPECT_EQ(CachePath::SafeName(a, ".mp4").size(), CachePath::kMaxNameBytes);
}

struct RefusedName {
  const char* label;
  std::string name;
};

class CachePathRefused : public CachePathTest, public ::testing::WithParamInterface<RefusedName> {};

// Unlike SafeName, Resolve does not repair a name: it returns nothing and must give a reason in
// error.
TEST_P(CachePathRefused, ResolveRefusesNamesThatLeaveTheFolder) {
  std::string error;
  EXPECT_FALSE(CachePath::Resolve(cache, GetParam().name, error));
  EXPECT_FALSE(error.empty());
}

// "sub/file.mp4" would stay below the cache folder and is refused all the same, so a name has to
// lie directly in the folder.
INSTANTIATE_TEST_SUITE_P(Names, CachePathRefused,
                         ::testing::Values(RefusedName{"Parent", "../escaped.mp4"},
                                           RefusedName{"ParentOnly", ".."}, RefusedName{"Dot", "."},
                                           RefusedName{"Empty", ""},
                                           RefusedName{"Absolute", "/tmp/escaped.mp4"},
                                           RefusedName{"Nul", std::string("a\0b", 3)},
                                           RefusedName{"Subfolder", "sub/file.mp4"}),
                         [](const auto& info) { return info.param.label; });

// target.mp4 is never created, so the link dangles and the refusal cannot depend on its target
// existing. plain.mp4 does not exist either and is accepted, which shows that a missing file is no
// ground for refusal.
TEST_F(CachePathTest, ResolveRefusesALinkThatPointsOutOfTheFolder) {
  fs::create_directories(root / "outside");
  fs::create_symlink(root / "outside" / "target.mp4", cache / "link.mp4");
  std::string error;
  EXPECT_FALSE(CachePath::Resolve(cache, "link.mp4", error));
  EXPECT_TRUE(CachePath::Resolve(cache, "plain.mp4", error)) << error;
}

}  // namespace
}  // namespace RirozoveSDK
