#pragma once
// An in-app browser over the game's window: it loads an address, tells when the page
// finished or failed, and hands the game every address of a registered custom scheme
// ("qz://closeWindow?x=1") as a message instead of opening it, so the page stays.
// Events are queued by the view and delivered from Poll() (once per frame, main
// thread), never from inside a load; a handler may load, show or hide the view.
//
//   IWebView& view = Services::WebView();
//   view.RegisterScheme("qz");
//   view.OnMessage().Subscribe([&](const WebMessage& m) { if (m.path == "closeWindow") view.Hide(); });
//   view.Load(url);
//
// HeadlessWebView is the default; the app installs a windowed view when a window exists.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "engine/net/Http.h"

namespace engine {

// A rectangle in pixels, origin top-left.
struct WebRect {
    int x = 0, y = 0, width = 0, height = 0;
    bool Empty() const { return width <= 0 || height <= 0; }
    bool operator==(const WebRect&) const = default;
};

// Where the game's window sits on the desktop and the logical size of the game's screen
// drawn letter-boxed into it.
struct WebHostGeometry {
    WebRect window;
    int logicalWidth = 0, logicalHeight = 0;
    unsigned long nativeWindow = 0;  // the window's X11 id; 0 when unknown
};

// The desktop rectangle that covers `frame` (game screen pixels, origin top-left; empty:
// the whole game screen) of a game letter-boxed into host.window. Empty when the host
// has no size.
WebRect PlaceOverGame(const WebHostGeometry& host, WebRect frame);

// An address of a registered custom scheme, opened by the page.
struct WebMessage {
    std::string url;     // as the page gave it
    std::string scheme;  // lower case, "qz"
    std::string path;    // "closeWindow" for qz://closeWindow?a=1 (host and path, no slashes around)
    std::string query;   // "a=1", still percent-encoded

    // The percent-decoded value of the query argument `name` ('+' is a space); empty
    // when it is missing.
    std::string Argument(const std::string& name) const;
    // Splits url into the fields above; false when it has no scheme.
    static bool Parse(const std::string& url, WebMessage& message);
};

// Subscribers to one event of a view. A subscriber may unsubscribe itself or another
// while the event is delivered; those removed are not called any more.
template <class... Args>
class WebViewEvent {
public:
    using Handler = std::function<void(Args...)>;
    using Id = std::uint64_t;

    Id Subscribe(Handler handler) {
        handlers_.emplace_back(++lastId_, std::make_shared<Handler>(std::move(handler)));
        return lastId_;
    }
    void Unsubscribe(Id id) {
        std::erase_if(handlers_, [id](const auto& entry) { return entry.first == id; });
    }
    std::size_t Count() const { return handlers_.size(); }
    void Emit(Args... args) {
        const auto calling = handlers_;
        for (const auto& [id, handler] : calling) {
            if (!Subscribed(id)) continue;
            (*handler)(args...);
        }
    }

private:
    bool Subscribed(Id id) const {
        for (const auto& entry : handlers_)
            if (entry.first == id) return true;
        return false;
    }
    std::vector<std::pair<Id, std::shared_ptr<Handler>>> handlers_;
    Id lastId_ = 0;
};

class IWebView {
public:
    // The key code a back key reaches the game with.
    static constexpr int kBackKey = 4;

    virtual ~IWebView() = default;

    // Starts loading url (http or https; a fragment is kept for the page). A load still
    // running is dropped without an event. An address of a registered scheme is a
    // message instead.
    virtual void Load(const std::string& url) = 0;
    // Addresses of this scheme ("qz", any case) become messages from now on.
    virtual void RegisterScheme(const std::string& scheme) = 0;
    // Over the game's window, or not. A hidden view keeps its page.
    virtual void Show() = 0;
    virtual void Hide() = 0;
    virtual bool IsShown() const = 0;
    // The part of the game's screen to cover (game pixels, origin top-left); empty: all.
    virtual void SetFrame(WebRect frame) = 0;
    virtual WebRect Frame() const = 0;
    // Moves the view on (network, the toolkit's events) and delivers the queued events.
    virtual void Poll() = 0;
    // A short notice over the page, for what the game tells the player while the view
    // covers the game's own messages (a text copied for sharing).
    virtual void ShowNotice(const std::string& text) = 0;

    // The page at this address finished loading.
    WebViewEvent<const std::string&>& OnFinished() { return finished_; }
    // The page at this address could not be loaded (refused, not found, TLS ...), why.
    WebViewEvent<const std::string&, const std::string&>& OnError() { return error_; }
    // The page opened an address of a registered scheme.
    WebViewEvent<const WebMessage&>& OnMessage() { return message_; }
    // A key pressed while the view had the focus (kBackKey for back).
    WebViewEvent<int>& OnKey() { return key_; }

protected:
    WebViewEvent<const std::string&> finished_;
    WebViewEvent<const std::string&, const std::string&> error_;
    WebViewEvent<const WebMessage&> message_;
    WebViewEvent<int> key_;
};

// What every view shares: the registered schemes, shown state, frame, and the queue of
// events delivered from Poll(). A backend queues from its own callbacks.
class WebViewBase : public IWebView {
public:
    void RegisterScheme(const std::string& scheme) override;
    void Show() override { shown_ = true; }
    void Hide() override { shown_ = false; }
    bool IsShown() const override { return shown_; }
    void SetFrame(WebRect frame) override { frame_ = frame; }
    WebRect Frame() const override { return frame_; }
    void ShowNotice(const std::string& text) override { notices_.push_back(text); }
    // The notices shown so far, oldest first.
    const std::vector<std::string>& Notices() const { return notices_; }

    // Whether url is an address of a registered scheme.
    bool IsRegisteredScheme(const std::string& url) const;

protected:
    void QueueFinished(std::string url);
    void QueueError(std::string url, std::string reason);
    // Queues url as a message; false when its scheme is not registered (nothing queued).
    bool QueueMessage(const std::string& url);
    void QueueKey(int key);
    // Delivers what was queued before the call; events queued by handlers wait for the
    // next call, so a handler that loads again cannot keep one Poll() running.
    void DeliverQueued();

private:
    std::set<std::string> schemes_;
    std::vector<std::function<void()>> queued_;
    std::vector<std::string> notices_;
    bool shown_ = false;
    WebRect frame_;
};

// Loads pages over HTTP without drawing them: for tests and runs without a window. A
// page that answers 2xx has finished; any other answer, or none, is an error. The
// anchors of the page are kept, and FollowLink() does what a click on one would do.
class HeadlessWebView final : public WebViewBase {
public:
    explicit HeadlessWebView(std::unique_ptr<HttpClient> http = nullptr);

    void Load(const std::string& url) override;
    void Poll() override;

    // The address of the page loaded last (set when it finished), its body and the hrefs
    // of its anchors in page order (entities decoded, not resolved).
    const std::string& Url() const { return url_; }
    const std::string& Page() const { return page_; }
    const std::vector<std::string>& Links() const { return links_; }
    // A click on an anchor with this href on the current page: an address of a
    // registered scheme is a message and the page stays; anything else loads, resolved
    // against the page's address.
    void FollowLink(const std::string& href);
    // The back key, as the player would press it while the view has the focus.
    void PressBack() { QueueKey(kBackKey); }
    // A load is running.
    bool Loading() const { return request_ != 0; }

    // The hrefs of the anchors of an HTML text, in order.
    static std::vector<std::string> FindLinks(const std::string& html);
    // href resolved against the address base (absolute, "//host", "/path", "path", "?q", "#f").
    static std::string Resolve(const std::string& base, const std::string& href);

private:
    std::unique_ptr<HttpClient> http_;
    HttpClient::RequestId request_ = 0;
    std::string url_, page_;
    std::vector<std::string> links_;
};

}  // namespace engine
