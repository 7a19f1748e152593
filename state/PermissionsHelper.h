#pragma once
// The game side of the plugin's permission class. Requests go to the platform's
// permission service; its answer "code|word" comes back through
// onRequestPermissionsResult on the main thread and is raised as one of three events.
// Lives on the persistent "[Singleton]" object.
#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "frame/ISingleton.h"

namespace TolvHelper {

// Names of platform permissions. Only the two storage permissions are used.
class Permission {
public:
    static constexpr std::string_view READ_EXTERNAL_STORAGE =
        "android.permission.READ_EXTERNAL_STORAGE";
    static constexpr std::string_view WRITE_EXTERNAL_STORAGE =
        "android.permission.WRITE_EXTERNAL_STORAGE";
};

// An event of action(int). Add returns a token that Remove takes. Raising runs the
// handlers as they stood when it began, so a handler may remove itself or others.
class PermissionEvent {
public:
    using Handler = std::function<void(int code)>;

    int Add(Handler handler);
    void Remove(int token);
    void Raise(int code) const;
    std::size_t Count() const { return handlers_.size(); }

private:
    std::vector<std::pair<int, Handler>> handlers_;
    int nextToken_ = 1;
};

class PermissionsHelper : public ISingleton<PermissionsHelper> {
public:
    void Initialize() override {}

    // True when every permission in the list is granted.
    bool checkPermissions(const std::vector<std::string>& permissions);
    // Asks for the permissions; the answer arrives later through
    // onRequestPermissionsResult.
    void requestPermission(const std::vector<std::string>& permissions, int requestCode);
    // Opens the system settings page of the app.
    void gotoPermission();
    // Raises the request counter by one and returns it.
    int getRequestCode();
    // The plugin's answer "code|word"; word "success", "fail" or "disabling" raises
    // onSuccess, onFail or onDisabling with the code. Anything else is ignored, as is
    // a code of 0 or less.
    void onRequestPermissionsResult(const std::string& data);

    PermissionEvent onSuccess;    // a request with this code was granted
    PermissionEvent onFail;       // refused
    PermissionEvent onDisabling;  // refused, and the system will not ask again
    int requestCode = 0;          // request counter
};

}  // namespace TolvHelper
