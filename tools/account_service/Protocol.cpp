/*
 * Reads, signs and writes the name/value pairs of a request, and holds the text encoders the pages
 * and answers use. ParseJsonPairs and ParseQueryPairs both produce a ParsedPairs with either pairs
 * or an error, so code after them need not know which form a request had. Sign hashes the output
 * of SignedText, and SameSignature compares two such results. The order and the exact text of the
 * values matter throughout, since the signature is computed over them.
 */
#include "tools/account_service/Protocol.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <stdexcept>

#include <openssl/crypto.h>
#include <openssl/rand.h>
#include <openssl/sha.h>

namespace account {
namespace {

using json = nlohmann::json;

// Reads one flat object into pairs, refusing anything else; the parser stops at the
// first false.
class FlatObjectReader : public nlohmann::json_sax<json> {
public:
    explicit FlatObjectReader(ParsedPairs& out) : out_(out) {}

    // Null gets BadValue, while the other unsupported kinds of value are Malformed.
    bool null() override { return Fail(Code::BadValue, "null value"); }
    bool boolean(bool v) override { return Value(v ? "true" : "false", false); }
    bool number_integer(number_integer_t v) override { return Value(std::to_string(v), true); }
    bool number_unsigned(number_unsigned_t v) override { return Value(std::to_string(v), true); }
    // Takes the source text and ignores the parsed double, so 1.50 stays "1.50" and the signature
    // still matches.
    bool number_float(number_float_t, const string_t& text) override { return Value(text, true); }
    bool string(string_t& v) override { return Value(v, false); }
    bool binary(binary_t&) override { return Fail(Code::Malformed, "binary value"); }
    bool start_object(std::size_t) override {
        // The depth is 0 only for the outermost object; an object met as a value finds it at 1 and
        // stops the parse.
        if (depth_++ > 0) return Fail(Code::Malformed, "nested object");
        return true;
    }
    bool key(string_t& name) override {
        if (name.empty()) return Fail(Code::Malformed, "empty name");
        // Runs before the value is read, so the second "a" in {"a":1,"a":2} is caught while the
        // first is already stored.
        if (Find(out_.pairs, name)) return Fail(Code::RepeatedPair, "repeated pair: " + name);
        key_ = name;
        return true;
    }
    bool end_object() override {
        --depth_;
        return true;
    }
    bool start_array(std::size_t) override { return Fail(Code::Malformed, "array value"); }
    // Not reached in a parse, since start_array has already stopped it.
    bool end_array() override { return false; }
    bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception&) override {
        return Fail(Code::Malformed, "malformed JSON");
    }

private:
    bool Value(std::string text, bool number) {
        // A document that is a bare value, such as 42, arrives here at depth 0 without a key and
        // is refused.
        if (depth_ != 1) return Fail(Code::Malformed, "not a JSON object");
        out_.pairs.push_back({key_, std::move(text), number});
        return true;
    }
    bool Fail(Code code, std::string msg) {
        // The first reason is kept, so a later report cannot replace the more exact one.
        if (!out_.error) out_.error = ParseError{code, std::move(msg)};
        return false;
    }

    ParsedPairs& out_;
    int depth_ = 0;
    // Name from the latest key event, waiting for the value event that follows it.
    std::string key_;
};

int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

bool Decode(std::string_view in, bool plusIsSpace, std::string& out) {
    out.clear();
    for (std::size_t i = 0; i < in.size(); ++i) {
        char c = in[i];
        if (c == '%') {
            // Both digits must lie inside the input: "%4" is refused, while "%41" gives 4 * 16 + 1
            // = 65, 'A'. On false, out may hold a partly decoded text.
            if (i + 2 >= in.size()) return false;
            int hi = HexDigit(in[i + 1]), lo = HexDigit(in[i + 2]);
            if (hi < 0 || lo < 0) return false;
            out.push_back(static_cast<char>(hi * 16 + lo));
            i += 2;
        } else if (c == '+' && plusIsSpace) {
            out.push_back(' ');
        } else {
            out.push_back(c);
        }
    }
    return true;
}

}  // namespace

ParsedPairs ParseJsonPairs(std::string_view body) {
    ParsedPairs out;
    FlatObjectReader reader(out);
    bool ok = false;
    try {
        // sax_parse demands the end of input after the object by default, which is what refuses
        // trailing bytes.
        ok = json::sax_parse(body.begin(), body.end(), &reader);
    } catch (const std::exception&) {
        ok = false;
    }
    if (!ok && !out.error) out.error = ParseError{Code::Malformed, "malformed JSON"};
    // Pairs read before the failure are dropped, so a caller never sees half a request.
    if (out.error) out.pairs.clear();
    return out;
}

ParsedPairs ParseQueryPairs(std::string_view query, bool plusIsSpace) {
    ParsedPairs out;
    auto fail = [&](Code code, std::string msg) {
        out.pairs.clear();
        out.error = ParseError{code, std::move(msg)};
        return out;
    };
    std::size_t start = 0;
    // The last piece sets start to size + 1, which ends the loop. After a trailing '&' start
    // equals size, so one more, empty piece is read and refused: "a=1&" is malformed. An empty
    // query gives no pairs and no error.
    while (start <= query.size() && !query.empty()) {
        std::size_t end = query.find('&', start);
        if (end == std::string_view::npos) end = query.size();
        std::string_view piece = query.substr(start, end - start);
        // Splitting happens before decoding, so "%26" and "%3D" can stand inside a value. Only the
        // first '=' separates: "a=b=c" gives the value "b=c".
        std::size_t eq = piece.find('=');
        if (eq == std::string_view::npos || eq == 0) return fail(Code::Malformed, "malformed query");
        Pair pair;
        if (!Decode(piece.substr(0, eq), plusIsSpace, pair.name) ||
            !Decode(piece.substr(eq + 1), plusIsSpace, pair.value))
            return fail(Code::Malformed, "malformed escape in query");
        // Compares decoded names, so "%61=1&a=2" counts as a repeat.
        if (Find(out.pairs, pair.name)) return fail(Code::RepeatedPair, "repeated pair: " + pair.name);
        out.pairs.push_back(std::move(pair));
        start = end + 1;
    }
    return out;
}

// The pointer refers into pairs and is valid only until that vector changes.
const Pair* Find(const Pairs& pairs, std::string_view name) {
    for (const auto& p : pairs)
        if (p.name == name) return &p;
    return nullptr;
}

// Example: the pairs b=2, timestamp=9, a=1, sign=x with the secret "s" give
// "a=1&b=2&timestamp=99s". The timestamp appears once as a pair and once more, without a
// separator, before the secret; if the pair is absent, nothing is added for it.
std::string SignedText(const Pairs& pairs, std::string_view secret) {
    std::vector<const Pair*> sorted;
    for (const auto& p : pairs)
        if (p.name != "sign") sorted.push_back(&p);
    std::stable_sort(sorted.begin(), sorted.end(),
                     [](const Pair* a, const Pair* b) { return a->name < b->name; });
    std::string text;
    for (std::size_t i = 0; i < sorted.size(); ++i) {
        if (i) text += '&';
        text += sorted[i]->name;
        text += '=';
        text += sorted[i]->value;
    }
    if (const Pair* ts = Find(pairs, "timestamp")) text += ts->value;
    text += secret;
    return text;
}

std::string Sign(const Pairs& pairs, std::string_view secret) {
    std::string text = SignedText(pairs, secret);
    unsigned char digest[SHA_DIGEST_LENGTH];
    SHA1(reinterpret_cast<const unsigned char*>(text.data()), text.size(), digest);
    // The text ends with the secret, so it is wiped before its memory is released; OPENSSL_cleanse
    // is not optimised away as a plain memset could be.
    OPENSSL_cleanse(text.data(), text.size());
    return Hex(std::string_view(reinterpret_cast<const char*>(digest), sizeof digest));
}

bool SameSignature(std::string_view a, std::string_view b) {
    // The length test guards the comparison, which reads a.size() bytes from both sides. Case
    // counts: upper-case hex does not match what Sign returns.
    return a.size() == b.size() && CRYPTO_memcmp(a.data(), b.data(), a.size()) == 0;
}

// Written by hand so that pairs keep their order and numbers their text; a default json object
// would sort the names. {a, 1, number} and {b, x} give {"a":1,"b":"x"}.
std::string JsonBody(const Pairs& pairs) {
    std::string out = "{";
    for (std::size_t i = 0; i < pairs.size(); ++i) {
        if (i) out += ',';
        out += '"' + pairs[i].name + "\":";
        out += pairs[i].number ? pairs[i].value : '"' + pairs[i].value + '"';
    }
    return out + "}";
}

std::string QueryString(const Pairs& pairs) {
    std::string out;
    for (std::size_t i = 0; i < pairs.size(); ++i) {
        if (i) out += '&';
        out += pairs[i].name + "=" + pairs[i].value;
    }
    return out;
}

std::string FloatText(double value) {
    char buffer[32];
    // Narrowing to float first drops digits a float cannot hold. 2.50 gives "2.5"; from 10000000
    // upwards %g switches to exponent form, "1e+07".
    std::snprintf(buffer, sizeof buffer, "%.7g", static_cast<double>(static_cast<float>(value)));
    return buffer;
}

std::string Envelope(Code code, std::string_view msg, const nlohmann::json& data) {
    json envelope = {{"code", static_cast<int>(code)}, {"msg", msg}, {"data", data}};
    // With the replace handler, invalid UTF-8 in msg or data becomes the replacement character;
    // the default handler would throw and no answer would be written.
    return envelope.dump(-1, ' ', false, json::error_handler_t::replace);
}

std::string PercentEncode(std::string_view text) {
    static const char* digits = "0123456789ABCDEF";
    std::string out;
    // unsigned char matters here: a negative char would be undefined for isalnum and would index
    // digits out of range. '&' is 0x26, so the two lookups give "%26".
    for (unsigned char c : text) {
        if (std::isalnum(c) || c == '-' || c == '_' || c == '.' || c == '~') {
            out.push_back(static_cast<char>(c));
        } else {
            out.push_back('%');
            out.push_back(digits[c >> 4]);
            out.push_back(digits[c & 15]);
        }
    }
    return out;
}

// One pass over the input, so the '&' of an entity just written is not escaped again. Escaping
// both quote kinds lets the result stand in either style of attribute.
std::string HtmlEscape(std::string_view text) {
    std::string out;
    for (char c : text) {
        switch (c) {
            case '&': out += "&amp;"; break;
            case '<': out += "&lt;"; break;
            case '>': out += "&gt;"; break;
            case '"': out += "&quot;"; break;
            case '\'': out += "&#39;"; break;
            default: out.push_back(c);
        }
    }
    return out;
}

std::string Hex(std::string_view bytes) {
    static const char* digits = "0123456789abcdef";
    std::string out;
    out.reserve(bytes.size() * 2);
    for (unsigned char c : bytes) {
        out.push_back(digits[c >> 4]);
        out.push_back(digits[c & 15]);
    }
    return out;
}

std::string RandomHex(std::size_t bytes) {
    std::string raw(bytes, '\0');
    // RAND_bytes reports success only with 1. Throwing on anything else keeps the zero-filled
    // buffer from being returned as a random value. The result has twice as many characters as
    // bytes asked for, and the count must fit an int.
    if (RAND_bytes(reinterpret_cast<unsigned char*>(raw.data()), static_cast<int>(bytes)) != 1)
        throw std::runtime_error("no random bytes");
    return Hex(raw);
}

}  // namespace account
