/*
 * Holds the one process-wide clipboard behind Get, which makes an in-memory one on first use or
 * after a null Install.
 */
#include "engine/services/Clipboard.h"

namespace engine {

namespace {
std::unique_ptr<IClipboard>& Installed() {
    static std::unique_ptr<IClipboard> clipboard;
    return clipboard;
}
}  // namespace

IClipboard& Clipboard::Get() {
    std::unique_ptr<IClipboard>& clipboard = Installed();
    if (!clipboard) clipboard = std::make_unique<MemoryClipboard>();
    return *clipboard;
}

// The previous clipboard is destroyed here, so references from earlier Get calls end.
void Clipboard::Install(std::unique_ptr<IClipboard> clipboard) { Installed() = std::move(clipboard); }

void Clipboard::Reset() { Installed() = std::make_unique<MemoryClipboard>(); }

}  // namespace engine
