#include "state/DataHelper.h"

#include <charconv>
#include <cmath>
#include <limits>
#include <memory>
#include <stdexcept>
#include <type_traits>

#include <fmt/format.h>

#include "engine/core/Log.h"
#include "engine/services/Services.h"
#include "state/AES.h"
#include "state/SDCardHelper.h"

namespace {

constexpr const char* kPresent = "数据获取值";
constexpr const char* kMissing = "数据不存在返回默认值";

std::string Trimmed(const std::string& text) {
    const std::size_t first = text.find_first_not_of(" \t\r\n");
    if (first == std::string::npos) return {};
    return text.substr(first, text.find_last_not_of(" \t\r\n") - first + 1);
}

[[noreturn]] void FailConversion(const std::string& key, const char* type) {
    throw std::invalid_argument("DataHelper: the value of '" + key + "' is not " + type);
}

template <class Number>
Number ParseWholeText(const std::string& key, const std::string& text, const char* type) {
    std::string t = Trimmed(text);
    if (!t.empty() && t.front() == '+') t.erase(0, 1);
    Number value{};
    auto [end, error] = std::from_chars(t.data(), t.data() + t.size(), value);
    if (error == std::errc::result_out_of_range) {
        throw std::out_of_range("DataHelper: the value of '" + key + "' is out of range");
    }
    if (error != std::errc() || end != t.data() + t.size() || t.empty()) FailConversion(key, type);
    return value;
}

int ToInt(const std::string& key, const DataHelper::Document& value) {
    if (value.is_string()) return ParseWholeText<int>(key, value.get<std::string>(), "a whole number");
    if (value.is_boolean()) return value.get<bool>() ? 1 : 0;
    if (!value.is_number()) FailConversion(key, "a whole number");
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
        throw std::out_of_range("DataHelper: the value of '" + key + "' is out of range");
    }
    return static_cast<int>(number);
}

float ToFloat(const std::string& key, const DataHelper::Document& value) {
    if (value.is_string()) return ParseWholeText<float>(key, value.get<std::string>(), "a number");
    if (value.is_boolean()) return value.get<bool>() ? 1.0f : 0.0f;
    if (!value.is_number()) FailConversion(key, "a number");
    return static_cast<float>(value.get<double>());
}

std::string ToText(const std::string& key, const DataHelper::Document& value) {
    if (value.is_string()) return value.get<std::string>();
    if (value.is_null()) return {};
    if (value.is_primitive()) return value.dump();
    FailConversion(key, "a scalar");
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

// A save runs on every lap; its texts are written into buffers kept from one save to
// the next, so once they have grown to the document's size a save allocates nothing.
struct SaveBuffers {
    std::string json;
    std::string cipherBytes;
    std::string cipherText;
    // Invalid UTF-8 in a text is replaced rather than thrown on, so one bad text
    // cannot stop every later save.
    nlohmann::detail::serializer<DataHelper::Document> serializer{
        std::make_shared<nlohmann::detail::output_string_adapter<char>>(json), ' ',
        DataHelper::Document::error_handler_t::replace};
};

SaveBuffers& Buffers() {
    static SaveBuffers buffers;
    return buffers;
}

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

std::string DataHelper::ReadCopy(const std::string& name) {
    TolvHelper::SDCardHelper* storage = TolvHelper::SDCardHelper::Instance();
    // Starting empty here would let the next save overwrite good copies.
    if (!storage) throw std::runtime_error("DataHelper: the storage plugin is not available");
    return storage->read(name);
}

void DataHelper::WriteCopy(const std::string& name, const std::string& cipher) {
    TolvHelper::SDCardHelper* storage = TolvHelper::SDCardHelper::Instance();
    if (!storage) {
        engine::Log().error("DataHelper: the storage plugin is not available; copy not written");
        return;
    }
    // The result is not acted on: a failed copy keeps its previous text, and the next
    // save tries again.
    storage->write(name, cipher);
}

std::optional<DataHelper::Document> DataHelper::LoadFirstUsableCopy() {
    const std::string storeKey = StoreKey();
    for (const std::string& name : CopyNames()) {
        const std::string content = ReadCopy(name);
        engine::Log().info("DataHelper 获取外部数据{}", content);
        if (content.empty()) continue;
        try {
            const std::string plain = AES::DecryptByAES(content, storeKey);
            // The plain document stays out of the log; its size is enough to follow a load.
            engine::Log().info("DataHelper 拿取数据 ({} bytes)", plain.size());
            Document document = Document::parse(plain);
            if (document.is_object()) return document;
        } catch (const std::exception&) {
            // An unusable copy: try the next one.
        }
    }
    return std::nullopt;
}

DataHelper::Document& DataHelper::GetData() {
    engine::Log().info("DataHelper 获取数据");
    if (data) return *data;
    data = LoadFirstUsableCopy();
    if (!data) {
        engine::Log().info("DataHelper 创建一个空的");
        data = Document::object();
    }
    return *data;
}

void DataHelper::SetData() {
    const CopyKeys& keys = CurrentCopyKeys();
    engine::Log().info("DataHelper 保存数据");
    SaveBuffers& buffers = Buffers();
    // The same text as dump(2, ' ', false, replace).
    buffers.json.clear();
    buffers.serializer.dump(GetData(), true, false, 2);
    engine::Log().info("DataHelper 写入数据 ({} bytes)", buffers.json.size());
    AES::EncryptByAES(buffers.json, keys.key, keys.iv, buffers.cipherBytes, buffers.cipherText);
    for (const std::string& name : keys.names) WriteCopy(name, buffers.cipherText);
}

int DataHelper::GetInt(const std::string& key, int defaultValue) {
    const Document& document = GetData();
    const auto it = document.find(key);
    const bool present = it != document.end();
    LogRead("GetInt", key, present, defaultValue);
    return present ? ToInt(key, *it) : defaultValue;
}

float DataHelper::GetFloat(const std::string& key, float defaultValue) {
    const Document& document = GetData();
    const auto it = document.find(key);
    const bool present = it != document.end();
    LogRead("GetFloat", key, present, defaultValue);
    return present ? ToFloat(key, *it) : defaultValue;
}

std::string DataHelper::GetString(const std::string& key, const std::string& defaultValue) {
    const Document& document = GetData();
    const auto it = document.find(key);
    const bool present = it != document.end();
    LogRead("GetString", key, present, defaultValue);
    return present ? ToText(key, *it) : defaultValue;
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
}
