#pragma once
// The wire rules shared by the game's account client and this service: the ordered
// name/value pairs of a request, their two carried forms (a flat JSON object in a POST
// body, a query string on a GET), the signature over the sorted pairs, and the
// envelope every answer is wrapped in.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

namespace account {

// Answer codes of the envelope; 0 is success.
enum class Code : int {
    Ok = 0,
    Malformed = 1001,        // not a flat JSON object / not a query string
    MissingPair = 1002,      // a required pair is absent or empty
    RepeatedPair = 1003,     // a name appears twice
    BadValue = 1004,         // a value outside its allowed characters or range
    UnknownApp = 2001,       // the appKey is not this service's
    BadSignature = 2002,
    StaleTimestamp = 2003,   // outside the replay window
    UnknownUser = 3001,
    Blocked = 3002,
    InsufficientBalance = 3003,
    AlreadyInvited = 3004,
    BadSession = 3005,       // a page form whose session is unknown or expired
    UnknownPath = 4004,
    BodyTooLarge = 4013,
    Internal = 5000,
};

struct Pair {
    std::string name;
    std::string value;
    // Whether the value travelled as a JSON number (its text is kept as sent).
    bool number = false;
    bool operator==(const Pair&) const = default;
};

using Pairs = std::vector<Pair>;

struct ParseError {
    Code code;
    std::string msg;
};

// Either the pairs in the order they came, or why they were refused.
struct ParsedPairs {
    Pairs pairs;
    std::optional<ParseError> error;
};

// A flat JSON object whose values are strings, numbers or booleans. A number keeps the
// text it was written with, since the signature covers that text. Nested values, null,
// a repeated name or trailing bytes are refused.
ParsedPairs ParseJsonPairs(std::string_view body);

// "a=1&b=2". Percent escapes are decoded; with plusIsSpace (HTML forms) "+" is a blank.
// A piece without "=" or with an empty name, a bad escape or a repeated name is refused.
ParsedPairs ParseQueryPairs(std::string_view query, bool plusIsSpace = false);

// The first pair of that name, if any.
const Pair* Find(const Pairs& pairs, std::string_view name);

// The text the signature is computed over: every pair but "sign", sorted by name
// (byte order), as name=value joined by "&", then the timestamp value and the secret.
std::string SignedText(const Pairs& pairs, std::string_view secret);

// 40 lower-case hex digits of the SHA-1 of SignedText.
std::string Sign(const Pairs& pairs, std::string_view secret);

// Whether two signatures are equal, in time independent of where they differ.
bool SameSignature(std::string_view a, std::string_view b);

// The client's JSON body form: {"name":"text",...} with numbers unquoted, no blanks.
std::string JsonBody(const Pairs& pairs);
// The client's query form: name=value joined by "&", nothing escaped.
std::string QueryString(const Pairs& pairs);

// A 32-bit float in general form: up to 7 significant digits, no trailing zeros.
std::string FloatText(double value);

// {"code":...,"msg":...,"data":...}
std::string Envelope(Code code, std::string_view msg, const nlohmann::json& data = nlohmann::json::object());

// Percent-encodes everything but unreserved characters (for links the service writes).
std::string PercentEncode(std::string_view text);

// Escapes text for HTML element content and attribute values.
std::string HtmlEscape(std::string_view text);

// Lower-case hex of bytes.
std::string Hex(std::string_view bytes);

// n random bytes from the system's generator, as lower-case hex.
std::string RandomHex(std::size_t bytes);

}  // namespace account
