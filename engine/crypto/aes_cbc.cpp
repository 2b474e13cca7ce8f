/*
 * Encrypts and decrypts whole buffers through OpenSSL's EVP calls, in the order init, update,
 * final. Both directions reserve one block more than the input, add up what update and final
 * report as written, and shrink the buffer to that sum. A failing EVP call ends in a CryptoError,
 * and since a unique_ptr owns the context, it is freed on that path too.
 */
#include "engine/crypto/aes_cbc.h"

#include <openssl/evp.h>

#include <memory>
#include <string>

namespace engine {

namespace {

constexpr std::size_t kBlockSize = 16;

struct ContextDeleter {
  void operator()(EVP_CIPHER_CTX* context) const { EVP_CIPHER_CTX_free(context); }
};
using Context = std::unique_ptr<EVP_CIPHER_CTX, ContextDeleter>;

Context NewContext() {
  Context context(EVP_CIPHER_CTX_new());
  if (!context) {
    throw CryptoError("cannot create a cipher context");
  }
  return context;
}

// EVP takes int lengths; table files are far below that.
int CheckedLength(std::size_t size) {
  // One block is held back so that the length plus padding still fits the int counts EVP reports.
  if (size > static_cast<std::size_t>(INT32_MAX) - kBlockSize) {
    throw CryptoError("the data is too large for one cipher call");
  }
  return static_cast<int>(size);
}

}  // namespace

std::vector<std::uint8_t> AesCbc::Encrypt(std::span<const std::uint8_t> plain, const AesBlock& key,
                                          const AesBlock& iv) {
  const int length = CheckedLength(plain.size());
  Context context = NewContext();
  if (EVP_EncryptInit_ex(context.get(), EVP_aes_128_cbc(), nullptr, key.data(), iv.data()) != 1) {
    throw CryptoError("cannot start AES-128-CBC encryption");
  }
  // Padding adds 1 to 16 bytes: 20 bytes of input come out as 32, and so do 16.
  std::vector<std::uint8_t> out(plain.size() + kBlockSize);
  int written = 0;
  if (EVP_EncryptUpdate(context.get(), out.data(), &written, plain.data(), length) != 1) {
    throw CryptoError("AES-128-CBC encryption failed");
  }
  int last = 0;
  // Final writes the padded last block directly after the output of update; for 20 bytes, each of
  // them writes 16.
  if (EVP_EncryptFinal_ex(context.get(), out.data() + written, &last) != 1) {
    throw CryptoError("AES-128-CBC encryption failed at the final block");
  }
  out.resize(static_cast<std::size_t>(written + last));
  return out;
}

std::vector<std::uint8_t> AesCbc::Decrypt(std::span<const std::uint8_t> cipher, const AesBlock& key,
                                          const AesBlock& iv) {
  // Zero is a multiple of 16, so empty input would pass the length test below and needs its own.
  if (cipher.empty()) {
    throw CryptoError("the cipher text is empty: it holds at least one 16-byte block");
  }
  if (cipher.size() % kBlockSize != 0) {
    throw CryptoError("the cipher text is " + std::to_string(cipher.size()) +
                      " bytes, not a whole number of 16-byte blocks");
  }
  const int length = CheckedLength(cipher.size());
  Context context = NewContext();
  if (EVP_DecryptInit_ex(context.get(), EVP_aes_128_cbc(), nullptr, key.data(), iv.data()) != 1) {
    throw CryptoError("cannot start AES-128-CBC decryption");
  }
  // OpenSSL asks for room for one block beyond the input when decrypting with padding.
  std::vector<std::uint8_t> out(cipher.size() + kBlockSize);
  int written = 0;
  if (EVP_DecryptUpdate(context.get(), out.data(), &written, cipher.data(), length) != 1) {
    throw CryptoError("AES-128-CBC decryption failed");
  }
  int last = 0;
  // Update keeps the last block back, because its padding is checked and removed only here. For 32
  // bytes that hold 20 of text, update writes 16 and this call 4.
  if (EVP_DecryptFinal_ex(context.get(), out.data() + written, &last) != 1) {
    throw CryptoError("bad padding after decryption: wrong key or vector, or damaged data");
  }
  out.resize(static_cast<std::size_t>(written + last));
  return out;
}

}  // namespace engine
