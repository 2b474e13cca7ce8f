#pragma once

#include <atomic>
#include <cstdint>
#include <filesystem>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/crypto/aes_cbc.h"

namespace LarkmoorSDK {

/// The codec of the cross-promotion SDK's table files. A table object is JSON serialized as
/// CBOR; a table file is that image, or the image encrypted with AES-128-CBC and PKCS#7 as
/// one cipher text (no header, no stored vector). Keys and vectors are derived from texts
/// with AesKey. The texts are build settings: "codec.readKey" and "codec.readIv" decrypt,
/// "codec.encryptKey" encrypts. Errors (a wrong key, a damaged cipher text, a length that is
/// not whole blocks, a missing resource, an unwritable path) are thrown; keys are never
/// logged. A static utility: the class has no state but the two settings below.
class JSONCodec {
 public:
  /// The app resource Load() reads, under the assets folder.
  static constexpr const char* kResourceName = "crosspromo.list";

  /// Whether SaveTableObj encrypts.
  static inline std::atomic<bool> doEncrypt{false};
  /// The key text SaveTableObj encrypts with: the "codec.encryptKey" setting.
  static std::string encryptKey();

  /// Derives 16 bytes from a text: its UTF-8 bytes XOR-folded onto 16 zero bytes (byte i goes
  /// to position i mod 16).
  static engine::AesBlock AesKey(std::string_view text);
  /// Encrypts with AesKey(key) and AesKey(iv).
  static std::vector<std::uint8_t> AesEncrypt(std::span<const std::uint8_t> bytes,
                                              std::string_view key, std::string_view iv);
  /// Decrypts with the configured reading key and vector.
  static std::vector<std::uint8_t> AesDecrypt(std::span<const std::uint8_t> bytes);
  /// Decrypts with AesKey(key) and AesKey(iv).
  static std::vector<std::uint8_t> AesDecrypt(std::span<const std::uint8_t> bytes,
                                              std::string_view key, std::string_view iv);

  /// Decrypts bytes with the reading key and vector and returns the plain image.
  static std::vector<std::uint8_t> Load(std::span<const std::uint8_t> bytes);
  /// Load of the bytes of the "crosspromo.list" resource found under assetRoot.
  static std::vector<std::uint8_t> Load(const std::filesystem::path& assetRoot);

  /// Writes obj to path (replacing any file there), encrypted with encryptKey() and className
  /// as the vector text when doEncrypt is set.
  static void SaveTableObj(const nlohmann::json& obj, const std::filesystem::path& path,
                           std::string_view className);
  /// Writes obj to path, encrypted with key and className when encrypt is true.
  static void SaveTableObj(const nlohmann::json& obj, const std::filesystem::path& path,
                           std::string_view className, bool encrypt, std::string_view key);

  /// The table object of a plain image; throws std::runtime_error when the bytes are not one
  /// or nest deeper than engine::kMaxJsonDepth.
  static nlohmann::json ReadTableObj(std::span<const std::uint8_t> image);
};

}  // namespace LarkmoorSDK
