#pragma once
// The desktop clipboard through SDL (needs SDL's video subsystem).
#include "engine/services/Clipboard.h"

namespace engine {

class SdlClipboard final : public IClipboard {
public:
    std::string GetText() const override;
    bool SetText(const std::string& text) override;
};

}  // namespace engine
