/*
 * Turns strings into encrypted dashed hexadecimal text and back. To encrypt, the key and IV are
 * cut to 16 checked bytes, the engine's cipher runs and ToDashedHex writes the result; decryption
 * parses the text, deciphers it and drops a leading byte-order mark. The short EncryptByAES reads
 * the IV setting on each call and hands over to the longer overload, which expects bytes that are
 * already checked.
 */
#include "state/AES.h"

#include <cctype>

#include "engine/crypto/Crypto.h"
#include "engine/services/Services.h"

namespace {

constexpr std::size_t kKeyCharacters = 16;

// The first 16 characters of text as bytes. Only ASCII characters are one byte each,
// so any other character among them would not make a 16-byte AES-128 key.
std::string First16Characters(const std::string& text, const char* what) {
    // A short text is refused, not padded, and a longer one is cut, so two keys that differ only
    // after the 16th character act as the same key.
    if (text.size() < kKeyCharacters) {
        throw engine::CryptoError(std::string(what) + " shorter than 16 characters");
    }
    std::string bytes = text.substr(0, kKeyCharacters);
    for (unsigned char c : bytes) {
        if (c >= 0x80) throw engine::CryptoError(std::string(what) + " is not ASCII");
    }
    return bytes;
}

// Sized once, then written through a pointer: a save's cipher text is tens of
// kilobytes, and a push per character costs more than the encryption.
void ToDashedHex(const std::string& bytes, std::string& text) {
    static constexpr char kDigits[] = "0123456789ABCDEF";
    // Without this return, 0 * 3 - 1 would wrap round to a huge unsigned size in the resize below.
    if (bytes.empty()) {
        text.clear();
        return;
    }
    // Each byte takes two digits, with a dash between neighbours: 16 bytes give 32 + 15 = 47
    // characters, exactly what the loop writes.
    text.resize(bytes.size() * 3 - 1);
    char* out = text.data();
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        const auto b = static_cast<unsigned char>(bytes[i]);
        if (i != 0) *out++ = '-';
        out[0] = kDigits[b >> 4];
        out[1] = kDigits[b & 0x0F];
        out += 2;
    }
}

int HexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// One piece between dashes: one or two hexadecimal digits, white space around them.
unsigned char ParseHexByte(const std::string& text, std::size_t begin, std::size_t end) {
    while (begin < end && std::isspace(static_cast<unsigned char>(text[begin]))) ++begin;
    while (end > begin && std::isspace(static_cast<unsigned char>(text[end - 1]))) --end;
    // An empty piece is an error, so an empty text, a doubled dash or a trailing dash throws.
    if (begin == end || end - begin > 2) {
        throw engine::CryptoError("malformed byte in the cipher text");
    }
    int value = 0;
    for (std::size_t i = begin; i < end; ++i) {
        const int digit = HexValue(text[i]);
        if (digit < 0) throw engine::CryptoError("malformed byte in the cipher text");
        // "A0" gives 10, then 10 * 16 + 0 = 160; with at most two digits the value cannot pass
        // 255.
        value = value * 16 + digit;
    }
    return static_cast<unsigned char>(value);
}

std::string FromDashedHex(const std::string& text) {
    std::string bytes;
    // For well-formed text this is the exact count: 47 / 3 + 1 = 16 bytes.
    bytes.reserve(text.size() / 3 + 1);
    std::size_t begin = 0;
    for (;;) {
        const std::size_t dash = text.find('-', begin);
        const std::size_t end = dash == std::string::npos ? text.size() : dash;
        bytes.push_back(static_cast<char>(ParseHexByte(text, begin, end)));
        // The last piece has no dash after it, so the test comes after the push; otherwise the
        // final byte would be lost.
        if (dash == std::string::npos) return bytes;
        begin = dash + 1;
    }
}

}  // namespace

std::string AES::AES_IV() { return IVBytes(engine::Services::Settings().GetString("store_iv")); }

std::string AES::KeyBytes(const std::string& key) { return First16Characters(key, "store key"); }

std::string AES::IVBytes(const std::string& ivText) { return First16Characters(ivText, "store IV"); }

std::string AES::EncryptByAES(const std::string& input, const std::string& key) {
    const std::string keyBytes = KeyBytes(key);
    std::string cipher;
    std::string text;
    EncryptByAES(input, keyBytes, AES_IV(), cipher, text);
    return text;
}

void AES::EncryptByAES(std::string_view input, std::string_view keyBytes, std::string_view ivBytes,
                       std::string& cipherBytes, std::string& text) {
    // Nothing is checked here: the caller passes the 16-byte results of KeyBytes and IVBytes.
    engine::Crypto::Aes128CbcEncrypt(input, keyBytes, ivBytes, cipherBytes);
    ToDashedHex(cipherBytes, text);
}

std::string AES::DecryptByAES(const std::string& input, const std::string& key) {
    std::string plain = engine::Crypto::Aes128CbcDecrypt(
        FromDashedHex(input), First16Characters(key, "store key"), AES_IV());
    static constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";
    if (plain.starts_with(kByteOrderMark)) plain.erase(0, kByteOrderMark.size());
    return plain;
}
