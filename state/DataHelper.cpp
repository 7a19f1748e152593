#include "state/DataHelper.h"

#include <charconv>
#include <cmath>
#include <limits>
#include <optional>
#include <stdexcept>
#include <type_traits>

#include <fmt/format.h>

#include "engine/core/Log.h"
#include "engine/services/Services.h"
#include "state/AES.h"
#include "state/DocumentWriter.h"
#include "state/NativeHelper.h"
#include "state/SDCardHelper.h"

namespace {

constexpr const char* kPresent = "数据获取值";
constexpr const char* kMissing = "数据不存在返回默认值";

std::string Trimmed(const std::string& text) {
    const std::size_t first = text.find_first_not_of(" \t\r\n");
    if (first == std::string::npos) return {};
    return text.substr(first, text.find_last_not_of(" \t\r\n") - first + 1);
}

// A whole number or a number in text, as a stored value may hold it; none when the
// text is not one or does not fit the type.
template <class Number>
std::optional<Number> ParseNumberText(const std::string& text) {
    std::string t = Trimmed(text);
    if (!t.empty() && t.front() == '+') t.erase(0, 1);
    Number value{};
    auto [end, error] = std::from_chars(t.data(), t.data() + t.size(), value);
    if (error != std::errc() || end != t.data() + t.size() || t.empty()) return std::nullopt;
    if constexpr (std::is_floating_point_v<Number>) {
        if (!std::isfinite(value)) return std::nullopt;
    }
    return value;
}

std::optional<int> ToInt(const DataHelper::Document& value) {
    if (value.is_string()) return ParseNumberText<int>(value.get_ref<const std::string&>());
    if (value.is_boolean()) return value.get<bool>() ? 1 : 0;
    if (!value.is_number()) return std::nullopt;
    // Checked in double, which holds every int exactly, so nothing wraps silently.
    double number = 0;
    if (value.is_number_float()) {
        number = std::trunc(value.get<double>());
    } else if (value.is_number_unsigned()) {
        number = static_cast<double>(value.get<std::uint64_t>());
    } else {
        number = static_cast<double>(value.get<std::int64_t>());
    }
    if (!(number >= std::numeric_limits<int>::min() && number <= std::numeric_limits<int>::max())) {
        return std::nullopt;
    }
    return static_cast<int>(number);
}

std::optional<float> ToFloat(const DataHelper::Document& value) {
    if (value.is_string()) return ParseNumberText<float>(value.get_ref<const std::string&>());
    if (value.is_boolean()) return value.get<bool>() ? 1.0f : 0.0f;
    if (!value.is_number()) return std::nullopt;
    const double number = value.get<double>();
    if (!(std::fabs(number) <= std::numeric_limits<float>::max())) return std::nullopt;
    return static_cast<float>(number);
}

std::optional<std::string> ToText(const DataHelper::Document& value) {
    if (value.is_string()) return value.get<std::string>();
    if (value.is_null()) return std::string();
    if (value.is_primitive()) return value.dump();
    return std::nullopt;
}

// The double that prints as the float's shortest text, so the document holds 0.1 and
// not 0.10000000149011612; reading it back as float gives the same float.
double StoredFloat(float value) {
    if (!std::isfinite(value)) return value;
    char text[32];
    auto [end, error] = std::to_chars(text, text + sizeof text, value);
    double shortest = 0;
    if (error != std::errc() || std::from_chars(text, end, shortest).ec != std::errc() ||
        static_cast<float>(shortest) != value) {
        return value;
    }
    return shortest;
}

template <class Value>
void LogRead(const char* operation, const std::string& key, bool present, const Value& defaultValue) {
    engine::Log().info("DataHelper {} {}{}{}", operation, key, present ? kPresent : kMissing,
                       defaultValue);
}

// A damaged value must not end the game at every start: it reads as the default,
// which the next set of the key replaces. Only the value's kind is logged, as the
// document's texts stay out of the log.
template <class Result, class Value>
Result ConvertedOrDefault(const char* operation, const std::string& key, const DataHelper::Document& stored,
                          std::optional<Result> converted, const char* wanted, const Value& defaultValue) {
    if (converted) return *std::move(converted);
    engine::Log().error("DataHelper {} {}: the stored {} is not {}; the default {} is used", operation, key,
                        stored.type_name(), wanted, defaultValue);
    return Result(defaultValue);
}

// A save runs on every lap; its texts are written into buffers kept from one save to
// the next, so once they have grown to the document's size a save allocates nothing.
struct SaveBuffers {
    std::string json;
    std::string cipherBytes;
    std::string cipherText;
};

SaveBuffers& Buffers() {
    static SaveBuffers buffers;
    return buffers;
}

// Counts the nesting of a document without building it, so a crafted copy of
// thousands of nested arrays is refused before it costs memory.
class DepthCheck final : public nlohmann::json_sax<DataHelper::Document> {
public:
    explicit DepthCheck(int maxDepth) : maxDepth_(maxDepth) {}

    bool null() override { return true; }
    bool boolean(bool) override { return true; }
    bool number_integer(number_integer_t) override { return true; }
    bool number_unsigned(number_unsigned_t) override { return true; }
    bool number_float(number_float_t, const string_t&) override { return true; }
    bool string(string_t&) override { return true; }
    bool binary(binary_t&) override { return true; }
    bool start_object(std::size_t) override { return Enter(); }
    bool key(string_t&) override { return true; }
    bool end_object() override { return Leave(); }
    bool start_array(std::size_t) override { return Enter(); }
    bool end_array() override { return Leave(); }
    bool parse_error(std::size_t, const std::string&, const DataHelper::Document::exception&) override {
        return false;
    }

    bool TooDeep() const { return tooDeep_; }

private:
    bool Enter() {
        tooDeep_ = ++depth_ > maxDepth_;
        return !tooDeep_;
    }
    bool Leave() {
        --depth_;
        return true;
    }

    int maxDepth_;
    int depth_ = 0;
    bool tooDeep_ = false;
};

const std::string kStoreKeySetting = "store_key";
const std::string kStoreIvSetting = "store_iv";

}  // namespace

std::string DataHelper::StoreKey() { return engine::Services::Settings().GetString(kStoreKeySetting); }

const DataHelper::CopyKeys& DataHelper::CurrentCopyKeys() {
    const engine::Settings& settings = engine::Services::Settings();
    const std::string& applicationId = engine::Services::Device().ApplicationIdentifier();
    if (copyKeys && settings.ValueEquals(kStoreKeySetting, copyKeys->keyText) &&
        settings.ValueEquals(kStoreIvSetting, copyKeys->ivText) &&
        applicationId == copyKeys->applicationId) {
        return *copyKeys;
    }
    copyKeys.reset();
    CopyKeys keys;
    keys.keyText = settings.GetString(kStoreKeySetting);
    keys.ivText = settings.GetString(kStoreIvSetting);
    keys.applicationId = applicationId;
    keys.key = AES::KeyBytes(keys.keyText);
    keys.iv = AES::IVBytes(keys.ivText);
    std::string cipherBytes;
    std::string t;
    AES::EncryptByAES(applicationId, keys.key, keys.iv, cipherBytes, t);
    const std::size_t n = t.size() / 3;
    keys.names = {t.substr(0, n), t.substr(n, n), t.substr(2 * n, n)};
    copyKeys = std::move(keys);
    return *copyKeys;
}

std::array<std::string, 3> DataHelper::CopyNames() { return CurrentCopyKeys().names; }

engine::StoredText DataHelper::ReadCopy(const std::string& name) {
    TolvHelper::SDCardHelper* storage = TolvHelper::SDCardHelper::Instance();
    // Starting empty here would let the next save overwrite good copies.
    if (!storage) throw std::runtime_error("DataHelper: the storage plugin is not available");
    return storage->read(name, kMaxCopySize);
}

bool DataHelper::WriteCopy(const std::string& name, const std::string& cipher) {
    TolvHelper::SDCardHelper* storage = TolvHelper::SDCardHelper::Instance();
    if (!storage) {
        engine::Log().error("DataHelper: the storage plugin is not available; copy not written");
        return false;
    }
    // A failed copy keeps its previous text (the storage logs why), and the next save
    // tries again.
    return storage->write(name, cipher);
}

std::optional<DataHelper::Document> DataHelper::ParseCopy(const std::string& name, const std::string& content,
                                                          const std::string& storeKey) {
    try {
        const std::string plain = AES::DecryptByAES(content, storeKey);
        // The plain document stays out of the log; its size is enough to follow a load.
        engine::Log().info("DataHelper 拿取数据 ({} bytes)", plain.size());
        DepthCheck depth(kMaxDepth);
        if (!Document::sax_parse(plain, &depth)) {
            if (depth.TooDeep()) {
                engine::Log().error("DataHelper: copy {} nests deeper than {} levels; skipped", name, kMaxDepth);
            }
            return std::nullopt;
        }
        Document document = Document::parse(plain);
        if (document.is_object()) return document;
    } catch (const std::exception&) {
        // An unusable copy: the caller tries the next one.
    }
    return std::nullopt;
}

std::optional<DataHelper::Document> DataHelper::LoadFirstUsableCopy(std::vector<UnreadableCopy>& unreadable) {
    const std::string storeKey = StoreKey();
    for (const std::string& name : CopyNames()) {
        const engine::StoredText copy = ReadCopy(name);
        engine::Log().info("DataHelper 获取外部数据{}", copy.text);
        if (copy.state == engine::StoredText::State::kUnreadable) {
            unreadable.push_back({name, copy.Reason()});
            continue;
        }
        // Missing, empty or too large: there is no document of ours in it. (A storage
        // that ignores the size asked for is held to it here.)
        if (copy.text.empty() || copy.text.size() > kMaxCopySize) continue;
        if (std::optional<Document> document = ParseCopy(name, copy.text, storeKey)) {
            for (const UnreadableCopy& bad : unreadable) {
                engine::Log().error("DataHelper: copy {} could not be read ({}); the next save replaces it", bad.name,
                                    bad.reason);
            }
            return document;
        }
    }
    return std::nullopt;
}

void DataHelper::BlockWrites(const std::vector<UnreadableCopy>& unreadable) {
    std::string reasons;
    std::string copies;
    for (const UnreadableCopy& copy : unreadable) {
        copies += (copies.empty() ? "" : "; ") + copy.name + ": " + copy.reason;
        if (reasons.find(copy.reason) != std::string::npos) continue;
        reasons += (reasons.empty() ? "" : ", ") + copy.reason;
    }
    const std::string folder = engine::Services::Storage().Location();
    writeBlockedReason = fmt::format(
        "The saved game in {} cannot be read ({}). Nothing is saved until it can: fix the folder's "
        "permissions or disk and start the game again.",
        folder, reasons);
    engine::Log().error("DataHelper: no copy could be loaded and some could not be read ({}); the copies in {} "
                        "are kept and nothing is written to them",
                        copies, folder);
    engine::Services::Toasts().Show(writeBlockedReason, TolvHelper::NativeHelper::LONG);
}

DataHelper::Document& DataHelper::GetData() {
    engine::Log().info("DataHelper 获取数据");
    if (data) return *data;
    std::vector<UnreadableCopy> unreadable;
    data = LoadFirstUsableCopy(unreadable);
    if (!data) {
        engine::Log().info("DataHelper 创建一个空的");
        data = Document::object();
        if (!unreadable.empty()) BlockWrites(unreadable);
    }
    return *data;
}

bool DataHelper::IsWriteBlocked() { return !writeBlockedReason.empty(); }

const std::string& DataHelper::WriteBlockedReason() { return writeBlockedReason; }

bool DataHelper::SetData() {
    const Document& document = GetData();
    if (IsWriteBlocked()) {
        // The first skip reaches the terminal; the rest would flood it.
        if (blockedSaves++ == 0) {
            engine::Log().error("DataHelper: not saved, the copies could not be read at the start");
        } else {
            engine::Log().info("DataHelper: not saved ({} saves skipped)", blockedSaves);
        }
        return false;
    }
    const CopyKeys& keys = CurrentCopyKeys();
    engine::Log().info("DataHelper 保存数据");
    SaveBuffers& buffers = Buffers();
    DocumentWriter::Write(document, buffers.json);
    engine::Log().info("DataHelper 写入数据 ({} bytes)", buffers.json.size());
    AES::EncryptByAES(buffers.json, keys.key, keys.iv, buffers.cipherBytes, buffers.cipherText);
    // A copy the next load would refuse must not replace one it accepts.
    if (buffers.cipherText.size() > kMaxCopySize) {
        engine::Log().error("DataHelper: the document has grown to {} bytes of cipher text, over the {} a load "
                            "accepts; not saved",
                            buffers.cipherText.size(), kMaxCopySize);
        return false;
    }
    bool written = true;
    for (const std::string& name : keys.names) written = WriteCopy(name, buffers.cipherText) && written;
    return written;
}

int DataHelper::GetInt(const std::string& key, int defaultValue) {
    const Document& document = GetData();
    const auto it = document.find(key);
    const bool present = it != document.end();
    LogRead("GetInt", key, present, defaultValue);
    if (!present) return defaultValue;
    return ConvertedOrDefault<int>("GetInt", key, *it, ToInt(*it), "a whole number", defaultValue);
}

float DataHelper::GetFloat(const std::string& key, float defaultValue) {
    const Document& document = GetData();
    const auto it = document.find(key);
    const bool present = it != document.end();
    LogRead("GetFloat", key, present, defaultValue);
    if (!present) return defaultValue;
    return ConvertedOrDefault<float>("GetFloat", key, *it, ToFloat(*it), "a number", defaultValue);
}

std::string DataHelper::GetString(const std::string& key, const std::string& defaultValue) {
    const Document& document = GetData();
    const auto it = document.find(key);
    const bool present = it != document.end();
    LogRead("GetString", key, present, defaultValue);
    if (!present) return defaultValue;
    return ConvertedOrDefault<std::string>("GetString", key, *it, ToText(*it), "a scalar", defaultValue);
}

template <class Value>
void DataHelper::SetValue(const char* operation, const std::string& key, const Value& value) {
    Document& document = GetData();
    try {
        // A present key is replaced in place, a text into the text already there, so
        // the usual save (the same keys again and again) copies no key or text.
        if (const auto it = document.find(key); it == document.end()) {
            document[key] = value;
        } else if constexpr (std::is_same_v<Value, std::string>) {
            if (it->is_string()) {
                it->template get_ref<std::string&>() = value;
            } else {
                *it = value;
            }
        } else {
            *it = value;
        }
    } catch (const std::exception& error) {
        engine::Log().error("DataHelper {}{}", operation, error.what());
    }
    SetData();
}

void DataHelper::SetInt(const std::string& key, int value) { SetValue("SetInt", key, value); }

void DataHelper::SetFloat(const std::string& key, float value) {
    SetValue("SetFloat", key, StoredFloat(value));
}

void DataHelper::SetString(const std::string& key, const std::string& value) {
    SetValue("SetString", key, value);
}

void DataHelper::ResetForTests() {
    data.reset();
    copyKeys.reset();
    writeBlockedReason.clear();
    blockedSaves = 0;
}
