/*
 * Checks AES-128 in CBC mode against known cipher texts and checks how bad input is refused. Hex
 * strings are turned into bytes and 16-byte blocks, then each vector is run through encryption and
 * decryption. The failure tests expect a CryptoError and look at part of its message, so that the
 * right check is known to have fired.
 */
#include "engine/crypto/aes_cbc.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace engine {
namespace {

// Reads two digits per byte; an odd last digit is ignored, and an empty string gives no bytes.
std::vector<std::uint8_t> FromHex(const std::string& hex) {
  std::vector<std::uint8_t> bytes;
  for (std::size_t i = 0; i + 1 < hex.size(); i += 2) {
    bytes.push_back(static_cast<std::uint8_t>(std::stoi(hex.substr(i, 2), nullptr, 16)));
  }
  return bytes;
}

// Takes at most 32 digits, because the copy does not check the block's size. A shorter string
// leaves the remaining bytes zero.
AesBlock BlockFromHex(const std::string& hex) {
  AesBlock block{};
  const std::vector<std::uint8_t> bytes = FromHex(hex);
  std::copy(bytes.begin(), bytes.end(), block.begin());
  return block;
}

// Cipher texts made with `openssl enc -aes-128-cbc -K <key> -iv <iv>`.
struct Vector {
  const char* key;
  const char* iv;
  std::string plain;
  const char* cipher;
};

class AesCbcVectorTest : public ::testing::TestWithParam<Vector> {};

TEST_P(AesCbcVectorTest, MatchesOpensslInBothDirections) {
  const Vector& v = GetParam();
  const std::vector<std::uint8_t> plain(v.plain.begin(), v.plain.end());
  EXPECT_EQ(AesCbc::Encrypt(plain, BlockFromHex(v.key), BlockFromHex(v.iv)), FromHex(v.cipher));
  EXPECT_EQ(AesCbc::Decrypt(FromHex(v.cipher), BlockFromHex(v.key), BlockFromHex(v.iv)), plain);
}

// Padding always adds 1 to 16 bytes, so 40 bytes of text become 48, 16 become 32, and an empty
// text becomes one block of 16.
INSTANTIATE_TEST_SUITE_P(
    Openssl, AesCbcVectorTest,
    ::testing::Values(
        Vector{"30313233343536373839616263646566", "66656463626139383736353433323130",
               "Doodle table codec: the quick brown fox.",
               "c84b21498cec22137408d501d422e098b2d7b7cbc901f451f7c9b75458405190a5c802e52e13dace"
               "13c48d775ae655f7"},
        // A whole block of plain text gets a whole block of padding.
        Vector{"1042434445464748494a4b4c4d4e4f50", "50726f6d6f4c69737400000000000000",
               "sixteen bytes!!!",
               "effed456b129591e09034d2c6d33d0928f2b8e7b8fb78d89d2c802f4d57b61c1"},
        Vector{"4b455900000000000000000000000000", "00000000000000000000000000000000", "",
               "70b8f8f7e6954825e2e30716fd129159"}),
    [](const ::testing::TestParamInfo<Vector>& info) {
      // Named by index, since the plain texts hold spaces and punctuation that test names do not
      // allow.
      return "Vector" + std::to_string(info.index);
    });

TEST(AesCbcDecrypt, RefusesLengthsThatAreNotWholeBlocks) {
  // Zero is in the list because even an empty text encrypts to one block. The others lie just
  // beside a block boundary or leave a single byte.
  for (const std::size_t length : {0u, 1u, 15u, 17u, 47u}) {
    const std::vector<std::uint8_t> cipher(length, 0x5a);
    try {
      AesCbc::Decrypt(cipher, AesBlock{}, AesBlock{});
      // Reached only if nothing was thrown; without it, a decryption that succeeds would pass
      // unnoticed.
      ADD_FAILURE() << length << " bytes decrypted";
    } catch (const CryptoError& e) {
      EXPECT_THAT(e.what(), ::testing::HasSubstr("16-byte block")) << length;
    }
  }
}

// Uses the cipher text and IV of the second vector and changes only the key. A wrong key can
// produce valid padding by chance, so the inputs are fixed to a combination that does not.
TEST(AesCbcDecrypt, AWrongKeyIsABadPaddingError) {
  const std::vector<std::uint8_t> cipher =
      FromHex("effed456b129591e09034d2c6d33d0928f2b8e7b8fb78d89d2c802f4d57b61c1");
  try {
    AesCbc::Decrypt(cipher, BlockFromHex("00112233445566778899aabbccddeeff"),
                    BlockFromHex("50726f6d6f4c69737400000000000000"));
    ADD_FAILURE() << "decrypted with a wrong key";
  } catch (const CryptoError& e) {
    EXPECT_THAT(e.what(), ::testing::HasSubstr("wrong key"));
  }
}

}  // namespace
}  // namespace engine
