#include "engine/services/Share.h"

#include "engine/core/Log.h"
#include "engine/services/Services.h"

namespace engine {

bool DesktopShare::ShareText(const std::string& text, const std::string& subject, const std::string& copiedNotice) {
    // The subject has no place on a clipboard; a share sheet would use it as the title.
    (void)subject;
    if (!Services::Clipboard().SetText(text)) {
        Log().warn("Share: the clipboard refused the text");
        return false;
    }
    if (!copiedNotice.empty()) {
        Services::Toasts().Show(copiedNotice, 0);
        // A page shown over the game hides the toast: the page shows the notice too.
        if (IWebView& view = Services::WebView(); view.IsShown()) view.ShowNotice(copiedNotice);
    }
    return true;
}

}  // namespace engine
