/*
 * Holds the codec to fixed byte vectors and to round trips, from folding a text into a key up to
 * reading and writing whole files. The fixture puts known texts in the process-wide build
 * settings, which Load and SaveTableObj draw on, and its destructor clears them and turns
 * doEncrypt off so that no state leaks into the next test. The last test leaves the fixture aside
 * and looks at the settings in the assets.
 */
#include "crosspromo/json_codec.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cctype>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "engine/storage/build_settings.h"
#include "engine/testing/headless_engine.h"
#include "engine/testing/temp_data_folder.h"

namespace LarkmoorSDK {
namespace {

using ::testing::HasSubstr;

// Takes two digits per byte; an odd last digit is dropped, so "abc" gives the single byte ab. A
// pair that does not start with a hex digit makes stoi throw.
std::vector<std::uint8_t> FromHex(const std::string& hex) {
  std::vector<std::uint8_t> bytes;
  for (std::size_t i = 0; i + 1 < hex.size(); i += 2) {
    bytes.push_back(static_cast<std::uint8_t>(std::stoi(hex.substr(i, 2), nullptr, 16)));
  }
  return bytes;
}

std::vector<std::uint8_t> Bytes(const std::string& text) {
  return {text.begin(), text.end()};
}

// The block starts zeroed, so shorter input is padded with zeros. The input must not exceed the
// block, because the copy has no bound of its own.
engine::AesBlock Block(const std::string& hex) {
  engine::AesBlock block{};
  const std::vector<std::uint8_t> bytes = FromHex(hex);
  std::copy(bytes.begin(), bytes.end(), block.begin());
  return block;
}

struct KeyCase {
  const char* name;
  const char* text;
  const char* hex;
};

class AesKeyTest : public ::testing::TestWithParam<KeyCase> {};

TEST_P(AesKeyTest, FoldsTheUtf8BytesOntoSixteen) {
  EXPECT_EQ(JSONCodec::AesKey(GetParam().text), Block(GetParam().hex));
}

// In the seventeen-byte case 0x41 ^ 0x51 = 0x10 becomes the first byte, while the other fifteen
// stay as they were. Shorter texts are filled up with zeros, and the accented letter counts as its
// two UTF-8 bytes, not as one character. The names become test name suffixes, so they must be
// plain alphanumerics.
INSTANTIATE_TEST_SUITE_P(
    Texts, AesKeyTest,
    ::testing::Values(KeyCase{"Empty", "", "00000000000000000000000000000000"},
                      KeyCase{"Short", "KEY", "4b455900000000000000000000000000"},
                      KeyCase{"Sixteen", "0123456789abcdef", "30313233343536373839616263646566"},
                      // 'A' ^ 'Q': bytes 0 and 16 both land on byte 0.
                      KeyCase{"Seventeen", "ABCDEFGHIJKLMNOPQ", "1042434445464748494a4b4c4d4e4f50"},
                      KeyCase{"Utf8", "\xC3\xA9", "c3a90000000000000000000000000000"}),
    [](const ::testing::TestParamInfo<KeyCase>& info) { return info.param.name; });

// Made with `openssl enc -aes-128-cbc -K 1042434445464748494a4b4c4d4e4f50
// -iv 50726f6d6f4c69737400000000000000`: the keys AesKey gives for these texts.
constexpr const char* kKeyText = "ABCDEFGHIJKLMNOPQ";
constexpr const char* kIvText = "PromoList";
// Exactly one block long, so the padding adds a whole second block and the cipher text has 32
// bytes.
const std::string kPlain = "sixteen bytes!!!";
constexpr const char* kCipherHex =
    "effed456b129591e09034d2c6d33d0928f2b8e7b8fb78d89d2c802f4d57b61c1";

class JSONCodecTest : public ::testing::Test {
 protected:
  JSONCodecTest() {
    engine::BuildSettings::Current().Set("codec.readKey", kKeyText);
    engine::BuildSettings::Current().Set("codec.readIv", kIvText);
    engine::BuildSettings::Current().Set("codec.encryptKey", "TABLE_KEY_FOR_TESTS_123");
  }
  // Both doEncrypt and the current settings outlive the test object, so a test that changes them
  // relies on this reset.
  ~JSONCodecTest() override {
    JSONCodec::doEncrypt = false;
    engine::BuildSettings::Current().Clear();
  }

  static std::vector<std::uint8_t> ReadFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  }

  // Must stay above folder, which is initialised from it; members are built in declaration order.
  engine::testing::TempDataFolder folderOwner{"codec"};
  std::filesystem::path folder = folderOwner.path();
};

TEST_F(JSONCodecTest, EncryptsAndDecryptsLikeOpenssl) {
  EXPECT_EQ(JSONCodec::AesEncrypt(Bytes(kPlain), kKeyText, kIvText), FromHex(kCipherHex));
  EXPECT_EQ(JSONCodec::AesDecrypt(FromHex(kCipherHex), kKeyText, kIvText), Bytes(kPlain));
}

TEST_F(JSONCodecTest, LoadDecryptsWithTheConfiguredReadingPair) {
  EXPECT_EQ(JSONCodec::Load(FromHex(kCipherHex)), Bytes(kPlain));
}

TEST_F(JSONCodecTest, LoadOfTheResourceReadsCrosspromoList) {
  // The length is given because cipher bytes may include zeros, which would end a C string early.
  // The temporary stream closes with the statement, before Load opens the file.
  std::ofstream(folder / "crosspromo.list", std::ios::binary)
      << std::string(reinterpret_cast<const char*>(FromHex(kCipherHex).data()), 32);
  EXPECT_EQ(JSONCodec::Load(folder), Bytes(kPlain));
  std::filesystem::remove(folder / "crosspromo.list");
  EXPECT_THROW(JSONCodec::Load(folder), std::runtime_error);
}

TEST_F(JSONCodecTest, AWrongKeyFailsWithAClearError) {
  // Changing the setting after the constructor has run is enough, since Load looks up the key text
  // when it is called.
  engine::BuildSettings::Current().Set("codec.readKey", "WRONG_KEY_TEXT");
  try {
    JSONCodec::Load(FromHex(kCipherHex));
    ADD_FAILURE() << "decrypted with the wrong key";
  } catch (const engine::CryptoError& e) {
    EXPECT_THAT(e.what(), HasSubstr("wrong key"));
  }
}

TEST_F(JSONCodecTest, ALengthThatIsNotWholeBlocksFails) {
  std::vector<std::uint8_t> cipher = FromHex(kCipherHex);
  cipher.pop_back();
  try {
    JSONCodec::Load(cipher);
    ADD_FAILURE() << "decrypted 31 bytes";
  } catch (const engine::CryptoError& e) {
    EXPECT_THAT(e.what(), HasSubstr("not a whole number of 16-byte blocks"));
  }
}

TEST_F(JSONCodecTest, APlainTableIsTheCborImage) {
  JSONCodec::SaveTableObj({{"a", 1}}, folder / "plain.bytes", "PromoTable");
  // Byte by byte: a1 is a map of one pair, 61 a text of one byte, 61 the letter a, and 01 the
  // number one.
  EXPECT_EQ(ReadFile(folder / "plain.bytes"), FromHex("a1616101"));  // {"a": 1} in CBOR
}

TEST_F(JSONCodecTest, AnEncryptedTableReadsBackOnlyWithItsKeyAndClassName) {
  const nlohmann::json table = {{"games", {{{"id", "com.example.one"}, {"weight", 3}}}}};
  JSONCodec::doEncrypt = true;
  // The class name serves as the text for the initialisation vector, so the same name has to be
  // given again to decrypt.
  JSONCodec::SaveTableObj(table, folder / "table.bytes", "PromoTable");
  const std::vector<std::uint8_t> file = ReadFile(folder / "table.bytes");
  EXPECT_EQ(file.size() % 16, 0u);
  EXPECT_NE(file, nlohmann::json::to_cbor(table));
  EXPECT_EQ(
      JSONCodec::ReadTableObj(JSONCodec::AesDecrypt(file, "TABLE_KEY_FOR_TESTS_123", "PromoTable")),
      table);
  // CBC with another vector garbles the first block only: the padding still checks out.
  EXPECT_NE(JSONCodec::AesDecrypt(file, "TABLE_KEY_FOR_TESTS_123", "OtherTable"),
            nlohmann::json::to_cbor(table));
  // A wrong key usually breaks the padding and throws, but a garbled last block can by chance end
  // in valid padding. Both outcomes are accepted: the exception becomes an empty result, and the
  // check fails only if the real table comes back.
  const auto withKey = [&file](const char* key) {
    try {
      return JSONCodec::AesDecrypt(file, key, "PromoTable");
    } catch (const engine::CryptoError&) {
      return std::vector<std::uint8_t>();
    }
  };
  EXPECT_NE(withKey("OTHER_KEY_FOR_TESTS_123"), nlohmann::json::to_cbor(table));
}

TEST_F(JSONCodecTest, AnUnwritablePathThrows) {
  // The parent folders do not exist, and the call is expected to report that instead of creating
  // them.
  EXPECT_THROW(JSONCodec::SaveTableObj({{"a", 1}}, folder / "no" / "such" / "file", "T"),
               std::runtime_error);
}

// An underscore passes whatever the test says, and an empty text passes as a whole, so callers
// check the size as well. The cast matters because the cctype functions are undefined for negative
// char values.
template <typename Pred>
bool AllOf(const std::string& text, Pred test) {
  return std::all_of(text.begin(), text.end(),
                     [test](char c) { return test(static_cast<unsigned char>(c)) || c == '_'; });
}

TEST(JSONCodecSettings, TheShippedKeyTextsHaveTheirShapes) {
  // A separate object keeps the process-wide settings untouched. Only lengths and character
  // classes are compared, so a failure does not print the texts.
  engine::BuildSettings settings;
  ASSERT_TRUE(settings.Load(engine::testing::AssetDir() + "/" + engine::BuildSettings::kAssetPath));
  const std::string readKey = settings.Get("codec.readKey");
  const std::string readIv = settings.Get("codec.readIv");
  const std::string encryptKey = settings.Get("codec.encryptKey");
  EXPECT_EQ(readKey.size(), 14u);
  EXPECT_EQ(std::count(readKey.begin(), readKey.end(), '_'), 1);
  EXPECT_TRUE(AllOf(readKey, [](int c) { return std::isupper(c) != 0; }));
  EXPECT_EQ(readIv.size(), 9u);
  EXPECT_TRUE(AllOf(readIv, [](int c) { return std::isalpha(c) != 0; }));
  // Longer than sixteen, so this text depends on the folding: its bytes 16 to 22 are combined with
  // bytes 0 to 6.
  EXPECT_EQ(encryptKey.size(), 23u);
  EXPECT_TRUE(
      AllOf(encryptKey, [](int c) { return std::isupper(c) != 0 || std::isdigit(c) != 0; }));
}

}  // namespace
}  // namespace LarkmoorSDK
