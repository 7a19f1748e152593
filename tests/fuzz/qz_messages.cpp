// The account pages' "qz" messages: the fuzzer's text is a page whose links the player
// follows, and also an address the page opens itself. Messages of the registered scheme
// reach the account client's handler (close the window, share an invitation).
#include <memory>
#include <string>

#include "FuzzSupport.h"
#include "engine/core/GameObject.h"
#include "engine/services/Share.h"
#include "engine/services/WebView.h"
#include "online/KessaSDK.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    engine::World& world = fuzz::Process();
    const std::string page = fuzz::Text(data, size);
    // Pages the links lead to are asked for and never come.
    auto* view = engine::Services::Install(
        std::make_unique<engine::HeadlessWebView>(std::make_unique<fuzz::AnsweringHttp>()));
    engine::Services::Install(std::make_unique<engine::RecordingShare>());

    engine::GameObject* object = engine::GameObject::Create(KessaSDK::kObjectName);
    KessaSDK* client = object->AddComponent<KessaSDK>();
    client->SetUserId("fuzz-user");
    view->RegisterScheme(KessaSDK::kScheme);
    view->Show();

    view->Load(page);
    for (const std::string& link : engine::HeadlessWebView::FindLinks(page)) {
        engine::HeadlessWebView::Resolve("http://127.0.0.1:9/page?a=1", link);
        view->FollowLink(link);
        engine::WebMessage message;
        if (engine::WebMessage::Parse(link, message)) {
            message.Argument("code");
            message.Argument("link");
        }
    }
    view->Poll();
    view->Poll();

    engine::GameObject::Destroy(object);
    world.RunFrame(1.0 / 60);
    return 0;
}
