/*
 * Passes file reads and writes straight to the storage service and runs the permission dialogue
 * through PermissionsHelper. A permission request takes a fresh code, asks for both permissions,
 * then listens on the helper's three events. The member requestCode links a request to its answer,
 * which reaches callers only through their callbacks.
 */
#include "state/SDCardHelper.h"

#include <memory>

#include "engine/services/Services.h"
#include "state/PermissionsHelper.h"

namespace TolvHelper {

namespace {

// The three subscriptions of one request; any answer that matches removes all three.
struct RequestSubscriptions {
    engine::Ref<PermissionsHelper> helper;
    int success = 0;
    int fail = 0;
    int disabling = 0;

    // Does nothing when the helper reference is empty, so a late answer needs no check of its own.
    void Unsubscribe() const {
        if (PermissionsHelper* h = helper.get()) {
            h->onSuccess.Remove(success);
            h->onFail.Remove(fail);
            h->onDisabling.Remove(disabling);
        }
    }
};

}  // namespace

SDCardHelper::SDCardHelper()
    : permissions{std::string(Permission::WRITE_EXTERNAL_STORAGE),
                  std::string(Permission::READ_EXTERNAL_STORAGE)} {}

engine::StoredText SDCardHelper::read(const std::string& fileName, std::size_t maxSize) {
    return engine::Services::Storage().Read(fileName, maxSize);
}

bool SDCardHelper::write(const std::string& fileName, const std::string& content) {
    return engine::Services::Storage().Write(fileName, content);
}

bool SDCardHelper::hasSDCard() { return engine::Services::Storage().HasStorage(); }

bool SDCardHelper::hasPermissions() {
    PermissionsHelper* helper = PermissionsHelper::Instance();
    // Without a helper the answer is false, the same as permissions not granted.
    return helper && helper->checkPermissions({permissions.begin(), permissions.end()});
}

void SDCardHelper::getPermissions(std::function<void()> successCallback,
                                  std::function<void()> failCallback,
                                  std::function<void()> disablingCallback) {
    PermissionsHelper* helper = PermissionsHelper::Instance();
    // None of the three callbacks runs in this case.
    if (!helper) return;  // the application is quitting
    requestCode = helper->getRequestCode();
    helper->requestPermission({permissions.begin(), permissions.end()}, requestCode);

    // Shared because the handlers are built before Add returns their ids; a copy taken then would
    // hold zeros and remove the wrong entries.
    auto subscriptions = std::make_shared<RequestSubscriptions>();
    subscriptions->helper = helper;
    engine::Ref<SDCardHelper> self(this);
    // If codes 4 and 5 are both pending, answer 4 is ignored and answer 5 runs the callbacks of
    // both requests.
    auto handlerFor = [self, subscriptions](std::function<void()> callback) {
        return [self, subscriptions, callback = std::move(callback)](int code) {
            // Compared with the latest request code, as it stands when the answer comes.
            if (!self || code != self->requestCode) return;
            // A missing callback still ends the request, as the removal below runs either way.
            if (callback) callback();
            subscriptions->Unsubscribe();
        };
    };
    subscriptions->success = helper->onSuccess.Add(handlerFor(std::move(successCallback)));
    subscriptions->fail = helper->onFail.Add(handlerFor(std::move(failCallback)));
    subscriptions->disabling = helper->onDisabling.Add(handlerFor(std::move(disablingCallback)));
}

void SDCardHelper::gotoPermission() {
    if (PermissionsHelper* helper = PermissionsHelper::Instance()) helper->gotoPermission();
}

}  // namespace TolvHelper
