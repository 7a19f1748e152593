#pragma once
// Facts about the device the game runs on: package name, version, language, screen.
#include <string>

#include "engine/services/Settings.h"

namespace engine {

class IDevice {
public:
    virtual ~IDevice() = default;
    // The package name, e.g. "com.carmerge.game". A reference, as the store compares
    // it on every save.
    virtual const std::string& ApplicationIdentifier() const = 0;
    virtual std::string Version() const = 0;
    // The build's version code, a whole number as text ("7"), which update offers compare.
    virtual std::string VersionCode() const = 0;
    // The system language as "ll" or "ll-RR" ("fr", "zh-CN"); "en" when unknown.
    virtual std::string SystemLanguage() const = 0;
    // Screen size in pixels.
    virtual int ScreenWidth() const = 0;
    virtual int ScreenHeight() const = 0;
    // Keeps the screen from sleeping (or lets it sleep again); ignored where the
    // platform has no such switch.
    virtual void SetKeepScreenOn(bool /*on*/) {}
};

// Reads the facts once, at construction, from the settings ("application_id",
// "version", "version_code", "screen_width", "screen_height") and the LANG environment variable.
class DesktopDevice final : public IDevice {
public:
    explicit DesktopDevice(const Settings& settings,
                           const Settings::EnvLookup& env = Settings::ProcessEnvironment);

    // "fr_FR.UTF-8" -> "fr-FR", "de" -> "de", "C", "POSIX" or empty -> "en".
    static std::string LanguageFromLocale(const std::string& locale);

    const std::string& ApplicationIdentifier() const override { return applicationId_; }
    std::string Version() const override { return version_; }
    std::string VersionCode() const override { return versionCode_; }
    std::string SystemLanguage() const override { return language_; }
    int ScreenWidth() const override { return screenWidth_; }
    int ScreenHeight() const override { return screenHeight_; }
    // Recorded for the window backend, which owns the screen saver.
    void SetKeepScreenOn(bool on) override { keepScreenOn_ = on; }
    bool KeepScreenOn() const { return keepScreenOn_; }

private:
    std::string applicationId_;
    std::string version_;
    std::string versionCode_;
    std::string language_;
    int screenWidth_;   // pixels
    int screenHeight_;  // pixels
    bool keepScreenOn_ = false;
};

// A device whose facts the test sets directly.
class TestDevice final : public IDevice {
public:
    const std::string& ApplicationIdentifier() const override { return applicationId; }
    std::string Version() const override { return version; }
    std::string VersionCode() const override { return versionCode; }
    std::string SystemLanguage() const override { return language; }
    int ScreenWidth() const override { return screenWidth; }
    int ScreenHeight() const override { return screenHeight; }
    void SetKeepScreenOn(bool on) override { keepScreenOn = on; }

    std::string applicationId = "com.carmerge.test";
    std::string version = "0.0.0";
    std::string versionCode = "0";
    std::string language = "en";
    int screenWidth = 720;    // pixels
    int screenHeight = 1280;  // pixels
    bool keepScreenOn = false;
};

}  // namespace engine
