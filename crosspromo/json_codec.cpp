/*
 * Turns JSON objects into CBOR table images and back, with optional AES-CBC encryption around the
 * image. Saving serializes first, encrypts the result when asked and writes it in one go. Reading
 * takes two calls: Load only decrypts, and its bytes then go to ReadTableObj. Key texts are looked
 * up in the current build settings on each call that needs them, so none are kept here.
 */
#include "crosspromo/json_codec.h"

#include <fstream>
#include <iterator>
#include <stdexcept>

#include "engine/core/bounded_json.h"
#include "engine/storage/build_settings.h"

namespace LarkmoorSDK {

namespace {

constexpr const char* kReadKeySetting = "codec.readKey";
constexpr const char* kReadIvSetting = "codec.readIv";
constexpr const char* kEncryptKeySetting = "codec.encryptKey";

std::vector<std::uint8_t> ReadFile(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    throw std::runtime_error("cannot open " + path.string());
  }
  // The extra parentheses around the first iterator keep this from being parsed as a function
  // declaration.
  std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(in)),
                                  std::istreambuf_iterator<char>());
  if (in.bad()) {
    throw std::runtime_error("cannot read " + path.string());
  }
  return bytes;
}

void WriteFile(const std::filesystem::path& path, std::span<const std::uint8_t> bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  if (!out) {
    throw std::runtime_error("cannot create " + path.string());
  }
  out.write(reinterpret_cast<const char*>(bytes.data()),
            static_cast<std::streamsize>(bytes.size()));
  // Closing flushes what the stream still buffers, so a write that fails only at that point is
  // caught by the check below.
  out.close();
  if (!out) {
    throw std::runtime_error("cannot write " + path.string());
  }
}

}  // namespace

std::string JSONCodec::encryptKey() {
  return engine::BuildSettings::Current().Get(kEncryptKeySetting);
}

engine::AesBlock JSONCodec::AesKey(std::string_view text) {
  engine::AesBlock key{};
  for (std::size_t i = 0; i < text.size(); ++i) {
    // A 20-byte text folds bytes 16 to 19 onto positions 0 to 3; a 5-byte text leaves positions 5
    // to 15 zero.
    key[i % key.size()] ^= static_cast<std::uint8_t>(text[i]);
  }
  return key;
}

std::vector<std::uint8_t> JSONCodec::AesEncrypt(std::span<const std::uint8_t> bytes,
                                                std::string_view key, std::string_view iv) {
  return engine::AesCbc::Encrypt(bytes, AesKey(key), AesKey(iv));
}

std::vector<std::uint8_t> JSONCodec::AesDecrypt(std::span<const std::uint8_t> bytes) {
  const engine::BuildSettings& settings = engine::BuildSettings::Current();
  return AesDecrypt(bytes, settings.Get(kReadKeySetting), settings.Get(kReadIvSetting));
}

std::vector<std::uint8_t> JSONCodec::AesDecrypt(std::span<const std::uint8_t> bytes,
                                                std::string_view key, std::string_view iv) {
  return engine::AesCbc::Decrypt(bytes, AesKey(key), AesKey(iv));
}

std::vector<std::uint8_t> JSONCodec::Load(std::span<const std::uint8_t> bytes) {
  return AesDecrypt(bytes);
}

std::vector<std::uint8_t> JSONCodec::Load(const std::filesystem::path& assetRoot) {
  return Load(ReadFile(assetRoot / kResourceName));
}

void JSONCodec::SaveTableObj(const nlohmann::json& obj, const std::filesystem::path& path,
                             std::string_view className) {
  // The flag is read once, so a change from another thread cannot pair encryption with the empty
  // key text meant for plain files.
  const bool encrypt = doEncrypt.load();
  SaveTableObj(obj, path, className, encrypt, encrypt ? encryptKey() : std::string());
}

void JSONCodec::SaveTableObj(const nlohmann::json& obj, const std::filesystem::path& path,
                             std::string_view className, bool encrypt, std::string_view key) {
  std::vector<std::uint8_t> bytes = nlohmann::json::to_cbor(obj);
  if (encrypt) {
    // The vector text is not written to the file, so decrypting needs the same className again.
    bytes = AesEncrypt(bytes, key, className);
  }
  WriteFile(path, bytes);
}

nlohmann::json JSONCodec::ReadTableObj(std::span<const std::uint8_t> image) {
  std::string error;
  std::optional<nlohmann::json> table = engine::ParseCbor(image, error);
  if (!table) {
    throw std::runtime_error("the table is not readable: " + error);
  }
  // Without the move, returning from inside the optional would copy the whole tree.
  return std::move(*table);
}

}  // namespace LarkmoorSDK
