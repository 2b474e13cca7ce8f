#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <stdexcept>
#include <vector>

namespace engine {

/// A 128-bit AES key or initialisation vector.
using AesBlock = std::array<std::uint8_t, 16>;

/// Thrown when a cipher text cannot be decrypted or the cipher cannot run; the message says
/// which.
class CryptoError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

/// AES-128 in CBC mode with PKCS#7 padding, through OpenSSL's EVP interface.
class AesCbc {
 public:
  /// Encrypts plain, padding it to whole blocks (a full block of padding when it is already
  /// a whole number of blocks). Throws CryptoError when the cipher cannot run.
  static std::vector<std::uint8_t> Encrypt(std::span<const std::uint8_t> plain, const AesBlock& key,
                                           const AesBlock& iv);
  /// Decrypts and removes the padding. Throws CryptoError for a length that is not a whole
  /// number of blocks and for bad padding (a wrong key or vector, or damaged data).
  static std::vector<std::uint8_t> Decrypt(std::span<const std::uint8_t> cipher,
                                           const AesBlock& key, const AesBlock& iv);
};

}  // namespace engine
