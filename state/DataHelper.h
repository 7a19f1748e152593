#pragma once
// The game's only persistent store: one flat JSON object (insertion-ordered) kept in
// memory after the first read. Every set rewrites the whole document, AES-encrypted
// under the setting "store_key", to three copies named from the encrypted application
// identifier; a load takes the first copy that deciphers and parses. Copies go
// through SDCardHelper (the platform storage), which replaces each file atomically.
//
// Failures: an unusable copy is skipped; no usable copy gives an empty document. A
// typed read of a present key that does not convert to the type throws
// (std::invalid_argument or std::out_of_range). Main thread only.
#include <array>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

class DataHelper {
public:
    using Document = nlohmann::ordered_json;

    DataHelper() = delete;

    // The document, loaded from the copies on the first call.
    static Document& GetData();
    // Writes the document to the three copies.
    static void SetData();

    // Typed reads: the stored value converted to the type when the key is present
    // (whatever its value), else the default.
    static int GetInt(const std::string& key, int defaultValue);
    static float GetFloat(const std::string& key, float defaultValue);
    static std::string GetString(const std::string& key, const std::string& defaultValue);

    // Typed writes: set the property (added at the end, or replaced in place) and
    // write all three copies.
    static void SetInt(const std::string& key, int value);
    static void SetFloat(const std::string& key, float value);
    static void SetString(const std::string& key, const std::string& value);

    // The three copy names: thirds of the encrypted application identifier.
    static std::array<std::string, 3> CopyNames();

    // Forgets the loaded document, as a new process would start.
    static void ResetForTests();

private:
    // The store key text (the field `key`), from the setting "store_key".
    static std::string StoreKey();
    static std::string ReadCopy(const std::string& name);
    static void WriteCopy(const std::string& name, const std::string& cipher);
    static std::optional<Document> LoadFirstUsableCopy();
    template <class Value>
    static void SetValue(const char* operation, const std::string& key, const Value& value);

    // What a save derives from the settings and the device; worked out again only when
    // one of the texts it came from changes, since every save needs it.
    struct CopyKeys {
        std::string keyText;        // the setting "store_key"
        std::string ivText;         // the setting "store_iv"
        std::string applicationId;  // the device's
        std::string key;            // the 16 key bytes
        std::string iv;             // the 16 IV bytes
        std::array<std::string, 3> names;
    };
    static const CopyKeys& CurrentCopyKeys();

    inline static std::optional<Document> data;  // none until the first GetData
    inline static std::optional<CopyKeys> copyKeys;
};
