/*
 * Hands the text to the engine's toast service, with the length as 0 or 1.
 */
#include "state/NativeHelper.h"

#include "engine/services/Services.h"

namespace TolvHelper {

void NativeHelper::showToast(const std::string& content, ToastLength length) {
    engine::Services::Toasts().Show(content, static_cast<int>(length));
}

}  // namespace TolvHelper
