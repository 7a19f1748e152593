#pragma once
// The web view as a WebKitGTK browser in an undecorated GTK window kept over the game's
// SDL window. GTK runs on the main thread only: Poll() (once per frame, from the game's
// frame loop) places the window where the host says the game is and iterates GTK's
// main context without blocking; there is no second loop and no GTK thread.
//
// Addresses of a registered scheme are registered with WebKit as well: a navigation to
// one (a click on a "qz://closeWindow" link, a script setting location) is stopped
// before it leaves the page and queued as a message; a sub-resource of that scheme is
// answered empty. Escape (or the keyboard's back key) in the window is the back key.
// When the host names its X11 window, the view is that window's transient, so a
// window manager keeps it over the game (and only over the game); otherwise it is kept
// above all windows.
#include <functional>
#include <memory>
#include <string>

#include "engine/services/WebView.h"

namespace engine {

class WebKitView final : public WebViewBase {
public:
    // Asked on every Poll() where the game's window is and what it draws.
    using HostGeometry = std::function<WebHostGeometry()>;

    // Starts GTK on the X display (once per process) and makes the hidden window;
    // throws std::runtime_error when GTK cannot start (no display).
    explicit WebKitView(HostGeometry host);
    ~WebKitView() override;
    WebKitView(const WebKitView&) = delete;
    WebKitView& operator=(const WebKitView&) = delete;

    void Load(const std::string& url) override;
    void RegisterScheme(const std::string& scheme) override;
    void Show() override;
    void Hide() override;
    void Poll() override;
    void ShowNotice(const std::string& text) override;

    // Runs a script in the page; what it returns is dropped.
    void RunScript(const std::string& script);
    // The desktop rectangle the window was last placed at (empty before the first show).
    WebRect Placed() const { return placed_; }
    // GTK has the window on screen.
    bool WindowVisible() const;
    // The view's X11 window id; 0 before it was first shown.
    unsigned long NativeWindow() const;

    struct Gtk;

private:
    void Place();

    std::unique_ptr<Gtk> gtk_;
    HostGeometry host_;
    WebRect placed_;
};

}  // namespace engine
