#pragma once
// The system clipboard as text (Services::Clipboard()). The SDL backend installs the
// desktop clipboard; until then (headless runs, tests) a clipboard in memory stands in.
// Main thread only.
#include <string>

namespace engine {

class IClipboard {
public:
    virtual ~IClipboard() = default;
    // The clipboard's text, empty when it holds none.
    virtual std::string GetText() const = 0;
    // Replaces the clipboard's content; false when the system refused.
    virtual bool SetText(const std::string& text) = 0;
};

// Keeps the text in the process (headless runs and tests).
class MemoryClipboard final : public IClipboard {
public:
    std::string GetText() const override { return text_; }
    bool SetText(const std::string& text) override {
        text_ = text;
        return true;
    }

private:
    std::string text_;
};

}  // namespace engine
