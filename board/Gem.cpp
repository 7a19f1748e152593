/*
 * Fetches a balance from the online account and shows it in a text label. Start and the timer in
 * Update both go through updateGem, which sends the query and returns; the answer comes back
 * through a callback to OnGemValue, which formats and writes it. The label keeps its last text
 * until an answer arrives.
 */
#include "board/Gem.h"

#include <charconv>
#include <cmath>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/ui/Widgets.h"
#include "online/KessaSDKManager.h"
#include "ui/LayoutBuilder.h"

namespace {

// Build looks up the text by the name "Gem", so the two must change together.
constexpr LayoutSchema::Widget kWidgets[] = {
    {"GemBox", LayoutKind::Picture},
    {"Gem", LayoutKind::Text},
};
constexpr LayoutSchema kSchema{kWidgets, {}};

}  // namespace

const LayoutSchema& Gem::Schema() { return kSchema; }

Gem* Gem::Build(engine::Transform* parent, const Layout& layout) {
    engine::GameObject* root = engine::GameObject::Create("Gem", parent);
    BuiltLayout built(layout, root);
    auto* gem = root->AddComponent<Gem>();
    gem->text = built.Widget<engine::Text>("Gem");
    return gem;
}

void Gem::Start() { updateGem(); }

void Gem::Update() {
    time += static_cast<float>(engine::Time::deltaTime());
    if (time > RefreshInterval) {
        // Reset to 0 rather than reduced by the interval, so the overshoot is dropped: 15.02
        // seconds starts again from 0.
        time = 0;
        updateGem();
    }
}

void Gem::updateGem() {
    ++_QueryCount;
    KessaSDKManager* account = KessaSDKManager::Instance();
    if (!account) {
        engine::Log().debug("Gem: no account service, the \"{}\" balance is not asked", GemRecordKey);
        return;
    }
    // The answer may arrive after the counter is destroyed; the Ref then tests false and the value
    // is ignored.
    engine::Ref<Gem> self(this);
    account->getData(GemRecordKey, [self](float value) {
        if (self) self->OnGemValue(value);
    });
}

void Gem::OnGemValue(float value) {
    if (engine::Text* label = text.get()) label->SetText(FormatGem(value));
}

std::string Gem::FormatGem(float value) {
    // Handled first because to_chars would print "nan" and "inf" instead of these spellings.
    if (std::isnan(value)) return "NaN";
    if (std::isinf(value)) return value > 0 ? "Infinity" : "-Infinity";
    // The shortest form of a float fits easily in 32 characters, so the result needs no overflow
    // branch. 1250.5 gives "1250.5" and 10000000 gives "1E+07".
    char buffer[32];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    std::string printed(buffer, result.ptr);
    // The platform writes exponents as "E+07", not "e+07".
    if (const auto e = printed.find('e'); e != std::string::npos) printed[e] = 'E';
    return printed;
}
