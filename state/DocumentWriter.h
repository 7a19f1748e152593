#pragma once
// The text form of the store's document, written into a caller's buffer so a save
// that runs on every lap allocates nothing once the buffer has grown. The text is
// the JSON object model's indented form (two spaces per level, floats with their
// shortest round-trip digits and a ".0" when whole), and a text that is not valid
// UTF-8 is written with U+FFFD in place of each bad sequence rather than refused, so
// one bad text cannot stop every later save.
#include <string>

#include <nlohmann/json.hpp>

class DocumentWriter {
public:
    DocumentWriter() = delete;

    // Replaces out with the indented text of document.
    static void Write(const nlohmann::ordered_json& document, std::string& out);
};
