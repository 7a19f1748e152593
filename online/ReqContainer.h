#pragma once
// The account service's answer envelope and the payloads of its operations. A field
// absent from the answer keeps its default (code 0, empty text, false, 0). An answer
// that is not a JSON object, or whose field has the wrong type, is refused whole.
//
//   auto answer = ReqContainer<ReqLogin>::Parse(body);
//   if (answer && answer->code == 0) use(answer->data.inBlackList);
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

namespace reqjson {

using json = nlohmann::json;

// Reads object[name] into out when present and not null; false when it has another type.
bool Read(const json& object, const char* name, std::string& out);
bool Read(const json& object, const char* name, bool& out);
bool Read(const json& object, const char* name, int& out);
bool Read(const json& object, const char* name, float& out);

}  // namespace reqjson

// Time sync: the server's clock, whole seconds since 1970 UTC, written as text.
struct ReqTime {
    std::string timestamp;
    bool ReadFrom(const nlohmann::json& data);
    // timestamp as a number; none when it is not a whole number.
    std::optional<std::int64_t> Seconds() const;
};

struct ReqRegister {
    std::string userId;
    bool ReadFrom(const nlohmann::json& data) { return reqjson::Read(data, "userId", userId); }
};

struct ReqLogin {
    bool inBlackList = false;
    bool hasFilledInviteCode = false;
    bool ReadFrom(const nlohmann::json& data) {
        return reqjson::Read(data, "inBlackList", inBlackList) &&
               reqjson::Read(data, "hasFilledInviteCode", hasFilledInviteCode);
    }
};

struct ReqSync {
    std::string data;  // not read by the game
    bool ReadFrom(const nlohmann::json& object) { return reqjson::Read(object, "data", data); }
};

struct ReqQuery {
    float value = 0;
    bool ReadFrom(const nlohmann::json& data) { return reqjson::Read(data, "value", value); }
};

template <class T>
struct ReqContainer {
    int code = 0;  // 0: success
    std::string msg;
    T data;

    // None when text is not an envelope the game can read.
    static std::optional<ReqContainer> Parse(std::string_view text) {
        const nlohmann::json body = nlohmann::json::parse(text, nullptr, false);
        if (!body.is_object()) return std::nullopt;
        ReqContainer answer;
        if (!reqjson::Read(body, "code", answer.code) || !reqjson::Read(body, "msg", answer.msg)) return std::nullopt;
        if (const auto data = body.find("data"); data != body.end() && !data->is_null()) {
            if (!data->is_object() || !answer.data.ReadFrom(*data)) return std::nullopt;
        }
        return answer;
    }
};
