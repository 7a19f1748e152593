#pragma once
// The HUD's gem counter: shows the gem balance kept by the player's online account,
// asked again every 15 seconds and after the account controller sends a record.
//
// Talks to: the account-service controller (KessaSDKManager); without one the query
// is skipped.
#include <string>

#include "engine/core/Object.h"
#include "frame/Singleton.h"

namespace engine {
class Text;
class Transform;
}

struct Layout;
struct LayoutSchema;

class Gem : public Singleton<Gem> {
public:
    // The counter's elements: its box, icon and number text ("Gem").
    static const LayoutSchema& Schema();
    // Creates the counter under parent from its layout (data/layouts/gem.json).
    static Gem* Build(engine::Transform* parent, const Layout& layout);

    static constexpr float RefreshInterval = 15;  // seconds of game time between queries
    static constexpr const char* GemRecordKey = "racerDiamond";

    Gem() = default;
    Gem(const Gem&) = delete;
    Gem& operator=(const Gem&) = delete;

    // Asks for the balance once at start.
    void Start() override;
    // Counts the time and asks again after RefreshInterval.
    void Update() override;

    // Asks the account for the value stored under GemRecordKey; skipped without an
    // account controller.
    void updateGem();
    // The account's answer: shown in `text`.
    void OnGemValue(float value);
    // The float as the platform prints it by default: shortest round-trip form.
    static std::string FormatGem(float value);

    // Queries asked since start (the skipped ones included).
    int QueryCount() const { return _QueryCount; }

    engine::Ref<engine::Text> text;  // designer: the counter
    float time = 0;                  // seconds since the last query

private:
    int _QueryCount = 0;
};
