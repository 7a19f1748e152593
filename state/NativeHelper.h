#pragma once
// The game side of the plugin's native class: system toasts. Lives on the persistent
// "[Singleton]" object.
#include <string>

#include "frame/ISingleton.h"

namespace TolvHelper {

class NativeHelper : public ISingleton<NativeHelper> {
public:
    // SHOT (sic) is the short toast.
    enum ToastLength { SHOT = 0, LONG = 1 };

    void Initialize() override {}

    // Shows content as a system toast for a short or long time.
    void showToast(const std::string& content, ToastLength length);
};

}  // namespace TolvHelper
