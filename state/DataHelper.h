#pragma once
// The game's only persistent store: one flat JSON object (insertion-ordered) kept in
// memory after the first read. Every set rewrites the whole document, AES-encrypted
// under the setting "store_key", to three copies named from the encrypted application
// identifier; a load takes the first copy that deciphers and parses. Copies go
// through SDCardHelper (the platform storage), which replaces each file atomically; the
// game's storage on disk hands the replaces to a writer thread, so a set returns once
// the document is encrypted, and a pause or a quit waits for the files.
//
// Failures: a damaged copy (does not decipher, does not parse as an object, nests
// deeper or is larger than any document the game writes) is skipped, and no usable
// copy gives an empty document. A copy that exists but cannot be read is different:
// it may hold the only good save, so when no other copy gave a document the copies
// are never written for the rest of the process, and the player is told why. A typed
// read of a present key whose value does not convert to the type gives the default,
// with a log line. Main thread only.
#include <array>
#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/services/Storage.h"

class DataHelper {
public:
    using Document = nlohmann::ordered_json;

    DataHelper() = delete;

    // The document, loaded from the copies on the first call.
    static Document& GetData();
    // Writes the document to the three copies; false when not all of them were
    // written (a copy failed, the document is too large, or writing is blocked).
    static bool SetData();

    // True while the copies must not be written: one could not be read and none gave a
    // document. Decided by the load; kept for the life of the process.
    static bool IsWriteBlocked();
    // The message for the player while writing is blocked (the folder and the
    // reason); empty otherwise.
    static const std::string& WriteBlockedReason();

    // A copy is refused on load when it holds more cipher text than kMaxCopySize or
    // its document nests deeper than kMaxDepth (the typed sets only add scalars at
    // the top). A save that would exceed kMaxCopySize is not written.
    static constexpr std::size_t kMaxCopySize = 4u << 20;
    static constexpr int kMaxDepth = 16;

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
    static engine::StoredText ReadCopy(const std::string& name);
    static bool WriteCopy(const std::string& name, const std::string& cipher);
    struct UnreadableCopy {
        std::string name;
        std::string reason;  // the error's text
    };
    // The first copy that gives a document; `unreadable` collects the copies that
    // could not be read.
    static std::optional<Document> LoadFirstUsableCopy(std::vector<UnreadableCopy>& unreadable);
    static std::optional<Document> ParseCopy(const std::string& name, const std::string& content,
                                             const std::string& storeKey);
    static void BlockWrites(const std::vector<UnreadableCopy>& unreadable);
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
    inline static std::string writeBlockedReason;  // empty while the copies may be written
    inline static int blockedSaves = 0;            // saves skipped while blocked
    inline static std::optional<CopyKeys> copyKeys;
};
