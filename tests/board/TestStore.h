#pragma once
// A fresh store folder under /tmp for a board test, read and written with the game's
// store key and IV through the desktop storage.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <map>
#include <memory>
#include <string>

#include "engine/services/Services.h"
#include "engine/services/Settings.h"
#include "engine/services/Storage.h"

// `pattern` is a mkdtemp pattern ("/tmp/name-XXXXXX"); `dir` receives the store folder.
inline void InstallTestStore(std::string pattern, std::filesystem::path& dir) {
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    dir = std::filesystem::path(pattern) / "data";
    engine::Services::Install(std::make_unique<engine::Settings>(
        std::map<std::string, std::string>{{"store_key", "h4nq8rvw2yjc6tpx"},
                                           {"store_iv", "Wp3kRt9mQx2bLv7N"},
                                           {"data_dir", dir.string()}},
        nullptr));
    engine::Services::Install(std::make_unique<engine::DesktopStorage>(dir));
}
