#pragma once
// The game side of the plugin's storage class: the named files of the device store
// and the storage permissions. Lives on the persistent "[Singleton]" object.
#include <array>
#include <cstddef>
#include <functional>
#include <string>
#include <vector>

#include "engine/services/Storage.h"
#include "frame/ISingleton.h"

namespace TolvHelper {

class SDCardHelper : public ISingleton<SDCardHelper> {
public:
    SDCardHelper();
    void Initialize() override {}

    // What is stored under fileName: its text, nothing, or why it could not be read.
    // A text longer than maxSize bytes is not read.
    engine::StoredText read(const std::string& fileName, std::size_t maxSize = engine::IStorage::kAnySize);
    // Stores content whole under fileName; false when it could not be stored.
    bool write(const std::string& fileName, const std::string& content);
    // True when the storage can be written.
    bool hasSDCard();
    // True when both storage permissions are granted.
    bool hasPermissions();
    // Requests both storage permissions under a new request code and calls exactly one
    // of the callbacks (a missing one is skipped) when the answer with that code comes.
    void getPermissions(std::function<void()> successCallback, std::function<void()> failCallback,
                        std::function<void()> disablingCallback);
    // Opens the app's system settings page.
    void gotoPermission();

    std::array<std::string, 2> permissions;  // write, then read external storage
    int requestCode = 0;                     // code of the last request
};

}  // namespace TolvHelper
