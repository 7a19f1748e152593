#pragma once
// The text cipher of the device store, used for both the file names and the file
// contents: AES-128-CBC with PKCS#7 padding, the cipher bytes written as upper-case
// hexadecimal pairs joined by "-" ("3F-A0-...-07"). The IV is the setting "store_iv";
// files written under one key and IV read back only under the same pair.
// Failures (a key or IV shorter than 16 characters, a malformed cipher text, bad
// padding) throw engine::CryptoError.
#include <string>
#include <string_view>

class AES {
public:
    AES() = delete;

    // The cipher text of input (UTF-8, encrypted whole); for B cipher bytes a text of
    // 3B - 1 characters. Only the first 16 characters of key are used.
    static std::string EncryptByAES(const std::string& input, const std::string& key);
    // The plain text of input: pieces between "-" are one hexadecimal byte each, in
    // either case, surrounding white space allowed; a leading UTF-8 byte-order mark
    // of the plain text is dropped.
    static std::string DecryptByAES(const std::string& input, const std::string& key);

    // The 16 IV bytes: the first 16 characters of the setting "store_iv".
    static std::string AES_IV();

    // For a caller that encrypts often under one key and IV: the checked 16 bytes of
    // a key and of an IV text, taken once, and the encryption into caller-owned
    // buffers (cipherBytes holds the raw cipher, text the result; both replaced whole,
    // so kept between calls they stop allocating).
    static std::string KeyBytes(const std::string& key);
    static std::string IVBytes(const std::string& ivText);
    static void EncryptByAES(std::string_view input, std::string_view keyBytes,
                             std::string_view ivBytes, std::string& cipherBytes,
                             std::string& text);
};
