/*
 * Encrypts and decrypts whole byte strings with AES-128-CBC and hashes them with SHA-1, on top of
 * OpenSSL's EVP interface. Both cipher directions share RunCipher, which checks sizes, then runs
 * the init, update and final steps in that order; decryption checks the cipher text length before
 * that. Detected failures go through Fail and reach the caller as CryptoError. The OpenSSL
 * contexts sit in owning pointers, so a throw halfway still frees them, and no state is kept
 * between calls.
 */
#include "engine/crypto/Crypto.h"

#include <openssl/err.h>
#include <openssl/evp.h>

#include <limits>
#include <memory>

namespace engine::Crypto {

namespace {

struct CipherContextDeleter {
    void operator()(EVP_CIPHER_CTX* ctx) const { EVP_CIPHER_CTX_free(ctx); }
};
using CipherContext = std::unique_ptr<EVP_CIPHER_CTX, CipherContextDeleter>;

struct DigestContextDeleter {
    void operator()(EVP_MD_CTX* ctx) const { EVP_MD_CTX_free(ctx); }
};
using DigestContext = std::unique_ptr<EVP_MD_CTX, DigestContextDeleter>;

[[noreturn]] void Fail(const std::string& what) {
    // Leave no stale entries behind for the next caller of OpenSSL.
    ERR_clear_error();
    throw CryptoError(what);
}

// Must run before the cipher is initialised: OpenSSL receives bare pointers without lengths and
// would read past the end of a shorter string.
void CheckKeyAndIv(std::string_view key, std::string_view iv) {
    if (key.size() != kAes128KeySize) {
        Fail("AES-128 key must be 16 bytes, got " + std::to_string(key.size()));
    }
    if (iv.size() != kAesBlockSize) {
        Fail("AES IV must be 16 bytes, got " + std::to_string(iv.size()));
    }
}

const unsigned char* Bytes(std::string_view s) {
    return reinterpret_cast<const unsigned char*>(s.data());
}

unsigned char* Bytes(std::string& s) { return reinterpret_cast<unsigned char*>(s.data()); }

// Runs one whole CBC pass; encrypt selects the direction. PKCS#7 padding is
// OpenSSL's default for block ciphers.
void RunCipher(std::string_view input, std::string_view key, std::string_view iv, bool encrypt,
               std::string& output) {
    CheckKeyAndIv(key, iv);
    // EVP counts bytes in int. Keeping one block in reserve means the padded total still fits, so
    // the largest accepted input is 2147483647 - 16 = 2147483631 bytes.
    if (input.size() > static_cast<std::size_t>(std::numeric_limits<int>::max()) - kAesBlockSize) {
        Fail("AES input too large");
    }
    CipherContext ctx(EVP_CIPHER_CTX_new());
    if (!ctx) Fail("cannot allocate a cipher context");
    if (EVP_CipherInit_ex(ctx.get(), EVP_aes_128_cbc(), nullptr, Bytes(key), Bytes(iv),
                          encrypt ? 1 : 0) != 1) {
        Fail("cannot initialise AES-128-CBC");
    }

    // Padding adds 1 to 16 bytes, so one extra block is the most a pass can need. The surplus is
    // cut off at the end.
    output.resize(input.size() + kAesBlockSize);
    int written = 0;
    if (EVP_CipherUpdate(ctx.get(), Bytes(output), &written, Bytes(input),
                         static_cast<int>(input.size())) != 1) {
        Fail(encrypt ? "AES encryption failed" : "AES decryption failed");
    }
    int tail = 0;
    // Final handles the block Update held back. Encrypting 20 bytes gives 16 from Update and 16
    // here; decrypting those 32 gives 16, then 4 once the padding is removed.
    if (EVP_CipherFinal_ex(ctx.get(), Bytes(output) + written, &tail) != 1) {
        Fail(encrypt ? "AES encryption failed" : "bad AES padding or cipher text length");
    }
    output.resize(static_cast<std::size_t>(written + tail));
}

}  // namespace

std::string Aes128CbcEncrypt(std::string_view plain, std::string_view key, std::string_view iv) {
    std::string output;
    RunCipher(plain, key, iv, true, output);
    return output;
}

void Aes128CbcEncrypt(std::string_view plain, std::string_view key, std::string_view iv,
                      std::string& output) {
    RunCipher(plain, key, iv, true, output);
}

std::string Aes128CbcDecrypt(std::string_view cipher, std::string_view key, std::string_view iv) {
    // Even an empty plain text encrypts to one full block of padding, so an empty cipher text
    // cannot be a valid result.
    if (cipher.empty() || cipher.size() % kAesBlockSize != 0) {
        Fail("AES cipher text must be a non-empty multiple of 16 bytes, got " +
             std::to_string(cipher.size()));
    }
    std::string output;
    RunCipher(cipher, key, iv, false, output);
    return output;
}

std::string Sha1(std::string_view data) {
    DigestContext ctx(EVP_MD_CTX_new());
    if (!ctx) Fail("cannot allocate a digest context");
    std::string digest(kSha1Size, '\0');
    unsigned int length = 0;
    if (EVP_DigestInit_ex(ctx.get(), EVP_sha1(), nullptr) != 1 ||
        EVP_DigestUpdate(ctx.get(), data.data(), data.size()) != 1 ||
        EVP_DigestFinal_ex(ctx.get(), Bytes(digest), &length) != 1 || length != kSha1Size) {
        Fail("SHA-1 failed");
    }
    return digest;
}

std::string Sha1Hex(std::string_view data) {
    static constexpr char kDigits[] = "0123456789abcdef";
    const std::string digest = Sha1(data);
    std::string hex;
    hex.reserve(digest.size() * 2);
    // The unsigned type keeps bytes of 0x80 and above from becoming negative table indexes. The
    // high half goes first: 0xA7 gives 10 and 7, hence "a7".
    for (unsigned char byte : digest) {
        hex.push_back(kDigits[byte >> 4]);
        hex.push_back(kDigits[byte & 0x0F]);
    }
    return hex;
}

}  // namespace engine::Crypto
