// The remote settings document as the service answers it: fetched, activated when it
// is an object, and read with the game's keys and with every key it holds, as integer
// and as switch.
#include <memory>
#include <string>

#include "FuzzSupport.h"
#include "engine/core/GameObject.h"
#include "online/RemoteServicesManager.h"
#include "online/ShowExchange.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    engine::World& world = fuzz::Process();
    fuzz::FreshStore();
    const std::string document = fuzz::Text(data, size);
    engine::Services::Install(std::make_unique<fuzz::AnsweringHttp>(document));
    auto* remote = engine::Services::Install(std::make_unique<engine::DesktopRemoteSettings>());

    // The redeem gate fetches and stores what the document says.
    engine::GameObject* object = engine::GameObject::Create("ShowExchange");
    ShowExchange* gate = object->AddComponent<ShowExchange>();
    bool answered = false;
    gate->isRemoteConfig([&](bool) { answered = true; });
    for (int poll = 0; poll < 3 && !answered; ++poll) engine::Services::PollAll();
    if (!answered) fuzz::Fail("a fetch with an answer never completed");
    engine::GameObject::Destroy(object);
    world.RunFrame(1.0 / 60);

    if (!remote->Active().is_object()) fuzz::Fail("the active document is not an object");
    remote->GetInt(RemoteServicesManager::KeyNotificationTime, 36000);
    remote->GetInt(RemoteServicesManager::KeyUpdateVersion, RemoteServicesManager::kDefaultUpdateVersion);
    remote->GetBool(RemoteServicesManager::KeyUpdateSkip, RemoteServicesManager::kDefaultUpdateSkip);
    for (const auto& [key, value] : remote->Active().items()) {
        if (remote->GetInt(key, 7) != 7 && !value.is_number() && !value.is_string())
            fuzz::Fail("a value that is no number read as an integer");
        const bool on = remote->GetBool(key, false);
        if (on != remote->GetBool(key, true) && (value.is_boolean() || (value.is_number_integer() && (value == 0 || value == 1))))
            fuzz::Fail("a switch read as its fallback");
        if (value.is_string()) RemoteServicesManager::ParseInt64(value.get<std::string>());
    }
    return 0;
}
