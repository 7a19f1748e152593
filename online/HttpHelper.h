#pragma once
// The account client's HTTP calls, as routines: each sends one request through the
// game's HTTP client (engine::Services::Http(), polled every frame), waits for the
// answer in a later frame and then calls its action on the main thread. The action
// gets the body text when the answer came with status 200 and no error, otherwise
// none. Nothing is retried; the transport's time limits bound the wait.
//
//   co_await HttpHelper::RequestGet(url, [](std::optional<std::string> body) { ... });
#include <functional>
#include <optional>
#include <string>

#include "engine/routine/Routine.h"

namespace HttpHelper {

using Action = std::function<void(std::optional<std::string> body)>;

// GET url. An answer with an error logs the error text.
engine::Routine RequestGet(std::string url, Action action);
// POST postData (its UTF-8 bytes, as given) to url with "Content-Type: application/json".
// A transfer that failed logs the error text.
engine::Routine RequestPost(std::string url, std::string postData, Action action);

}  // namespace HttpHelper
