#pragma once
// AES-128-CBC with PKCS#7 padding and SHA-1 over byte strings. Bytes travel in
// std::string (any byte value, embedded zeros allowed); nothing here knows about
// hex or text encodings, the callers decide those.
#include <stdexcept>
#include <string>
#include <string_view>

namespace engine {

// Raised for every cipher failure: wrong key or IV length, bad padding, a cipher
// text that is not a whole number of blocks, or an OpenSSL internal error.
class CryptoError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

namespace Crypto {

inline constexpr std::size_t kAesBlockSize = 16;
inline constexpr std::size_t kAes128KeySize = 16;
inline constexpr std::size_t kSha1Size = 20;

// Encrypts plain with AES-128-CBC and PKCS#7 padding; the result is a non-empty
// multiple of 16 bytes. key and iv must be exactly 16 bytes.
std::string Aes128CbcEncrypt(std::string_view plain, std::string_view key, std::string_view iv);
// The same, into output (replaced whole; it must not be plain's own buffer); a caller
// that keeps output between calls reuses its buffer.
void Aes128CbcEncrypt(std::string_view plain, std::string_view key, std::string_view iv,
                      std::string& output);

// Reverses Aes128CbcEncrypt; throws CryptoError when the padding does not check out.
std::string Aes128CbcDecrypt(std::string_view cipher, std::string_view key, std::string_view iv);

// The 20-byte SHA-1 digest of data.
std::string Sha1(std::string_view data);

// The SHA-1 digest as 40 lower-case hexadecimal digits.
std::string Sha1Hex(std::string_view data);

}  // namespace Crypto
}  // namespace engine
