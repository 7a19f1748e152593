// The account client on answers it did not expect: every request it sends (time sync,
// register, sign-in, balance change and query) gets the fuzzer's text as the body of a
// 200 answer, read through the envelope of that request's payload type and handed to
// the client's own handlers.
#include <memory>
#include <string>

#include "FuzzSupport.h"
#include "engine/core/GameObject.h"
#include "online/KessaSDK.h"
#include "online/ReqContainer.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    engine::World& world = fuzz::Process();
    fuzz::FreshStore();
    const std::string body = fuzz::Text(data, size);
    engine::Services::Install(std::make_unique<fuzz::AnsweringHttp>(body));
    engine::Services::Install(std::make_unique<engine::HeadlessWebView>(std::make_unique<fuzz::AnsweringHttp>()));

    engine::GameObject* object = engine::GameObject::Create(KessaSDK::kObjectName);
    KessaSDK* client = object->AddComponent<KessaSDK>();
    client->Init("fuzz-key", "fuzz-secret");
    client->autoLogin = true;  // its start-up syncs the time, registers and signs in
    client->SyncData("Ticket", 3, "fuzz");
    client->QueryData("Ticket", [](float) {});
    for (int frame = 0; frame < 8; ++frame) {
        engine::Services::PollAll();
        world.RunFrame(1.0 / 60);
    }
    // A second round signs with the clock difference the first one took.
    client->StartCoroutine(client->SyncTime());
    client->SyncData("Ticket", 4, "fuzz");
    for (int frame = 0; frame < 3; ++frame) {
        engine::Services::PollAll();
        world.RunFrame(1.0 / 60);
    }
    engine::GameObject::Destroy(object);
    world.RunFrame(1.0 / 60);

    // The envelopes themselves, for the payloads no request above reads.
    ReqContainer<ReqSync>::Parse(body);
    return 0;
}
