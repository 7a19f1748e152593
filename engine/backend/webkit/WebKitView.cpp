/*
 * Runs a WebKitGTK page in its own X11 window and turns what happens there into queued events. The
 * GTK handlers only queue messages, load results and back keys on the owner; Poll() first moves
 * the window, then runs the handlers through IterateGtk(), then delivers the queue, so an event
 * raised in a frame is delivered in that same frame and outside GTK's callbacks. Handlers and
 * methods share the Gtk struct, which holds the widgets and the state of the running load. The
 * constructor must succeed in starting GTK before any widget is made.
 */
#include "engine/backend/webkit/WebKitView.h"

#include <gdk/gdkx.h>
#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <stdexcept>

#include <nlohmann/json.hpp>

#include "engine/core/Log.h"

namespace engine {

namespace {

// Enough for a busy page in one frame; the rest waits for the next frame.
constexpr int kMaxIterationsPerPoll = 200;

// The pending check and the FALSE argument both keep this from waiting for events. The null
// context is GLib's default one, where GTK's events arrive.
void IterateGtk() {
    for (int i = 0; i < kMaxIterationsPerPoll && g_main_context_pending(nullptr); ++i) {
        g_main_context_iteration(nullptr, FALSE);
    }
}

}  // namespace

// The signal handlers are static because GTK calls plain functions; each gets this struct back
// through `data`. `web` is a child of `window` and goes with it, while `context` and `game` hold
// references that the destructor releases.
struct WebKitView::Gtk {
    WebKitView* owner = nullptr;
    WebKitWebContext* context = nullptr;
    GtkWidget* window = nullptr;
    WebKitWebView* web = nullptr;
    GdkWindow* game = nullptr;  // the host's window, once the view is its transient
    bool failed = false;  // the running load already reported its error

    // Answers requests for a registered scheme that did not end in the policy handler. Each
    // request has to be finished, so it gets an empty body of length 0; the stream's own reference
    // is dropped afterwards because WebKit holds one while reading.
    static void OnSchemeRequest(WebKitURISchemeRequest* request, gpointer data) {
        auto* self = static_cast<Gtk*>(data);
        self->owner->QueueMessage(webkit_uri_scheme_request_get_uri(request));
        GInputStream* empty = g_memory_input_stream_new();
        webkit_uri_scheme_request_finish(request, empty, 0, "text/plain");
        g_object_unref(empty);
    }

    // TRUE tells WebKit that the decision was made here, FALSE leaves it to the default handling,
    // which goes on with the load.
    static gboolean OnDecidePolicy(WebKitWebView* web, WebKitPolicyDecision* decision,
                                   WebKitPolicyDecisionType type, gpointer data) {
        auto* self = static_cast<Gtk*>(data);
        // Other decisions, such as the one about a response, are not navigation decisions, so the
        // cast below would be wrong for them.
        if (type != WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION &&
            type != WEBKIT_POLICY_DECISION_TYPE_NEW_WINDOW_ACTION) {
            return FALSE;
        }
        WebKitNavigationAction* action =
            webkit_navigation_policy_decision_get_navigation_action(WEBKIT_NAVIGATION_POLICY_DECISION(decision));
        const gchar* uri = webkit_uri_request_get_uri(webkit_navigation_action_get_request(action));
        if (!uri) return FALSE;
        if (self->owner->QueueMessage(uri)) {
            // The page stays where it is.
            webkit_policy_decision_ignore(decision);
            return TRUE;
        }
        if (type == WEBKIT_POLICY_DECISION_TYPE_NEW_WINDOW_ACTION) {
            // One window only: a link aimed at a new one opens in this one.
            webkit_policy_decision_ignore(decision);
            webkit_web_view_load_uri(web, uri);
            return TRUE;
        }
        return FALSE;
    }

    static void OnLoadChanged(WebKitWebView* web, WebKitLoadEvent event, gpointer data) {
        auto* self = static_cast<Gtk*>(data);
        if (event == WEBKIT_LOAD_STARTED) self->failed = false;
        // WebKit sends the finished event after a failed load too; `failed` keeps that load from
        // being reported a second time, as a success.
        if (event != WEBKIT_LOAD_FINISHED || self->failed) return;
        const gchar* uri = webkit_web_view_get_uri(web);
        const std::string address = uri ? uri : "";
        // A page the server refused (404, 500) is shown by WebKit but counts as failed here,
        // as it does for the headless view.
        guint status = 0;
        if (WebKitWebResource* resource = webkit_web_view_get_main_resource(web)) {
            if (WebKitURIResponse* response = webkit_web_resource_get_response(resource)) {
                status = webkit_uri_response_get_status_code(response);
            }
        }
        // A load without an HTTP response leaves the status at 0 and counts as finished; 200 does
        // as well, while 404 is queued as the error "HTTP 404".
        if (status >= 400) {
            self->owner->QueueError(address, "HTTP " + std::to_string(status));
        } else {
            self->owner->QueueFinished(address);
        }
    }

    static gboolean OnLoadFailed(WebKitWebView*, WebKitLoadEvent, gchar* uri, GError* error, gpointer data) {
        auto* self = static_cast<Gtk*>(data);
        // A load replaced by another, or stopped because it was a message, is no error.
        if (g_error_matches(error, WEBKIT_NETWORK_ERROR, WEBKIT_NETWORK_ERROR_CANCELLED) ||
            g_error_matches(error, WEBKIT_POLICY_ERROR, WEBKIT_POLICY_ERROR_FRAME_LOAD_INTERRUPTED_BY_POLICY_CHANGE)) {
            return FALSE;
        }
        self->failed = true;
        self->owner->QueueError(uri ? uri : "", error ? error->message : "load failed");
        return TRUE;  // no error page: the game tells the player
    }

    // Connected to the window, so it runs before the key is passed on to the page: TRUE keeps the
    // back key from the page, FALSE lets typing through to its forms.
    static gboolean OnKeyPress(GtkWidget*, GdkEventKey* event, gpointer data) {
        auto* self = static_cast<Gtk*>(data);
        if (event->keyval == GDK_KEY_Escape || event->keyval == GDK_KEY_Back) {
            self->owner->QueueKey(kBackKey);
            return TRUE;
        }
        return FALSE;
    }

    // Shown, the view takes the keyboard (the pages have forms), also where no window
    // manager hands the focus over.
    static gboolean OnMapped(GtkWidget* window, GdkEvent*, gpointer) {
        gdk_window_focus(gtk_widget_get_window(window), GDK_CURRENT_TIME);
        return FALSE;
    }

    // TRUE stops GTK from destroying the window, which the view goes on using; a close request
    // only hides it.
    static gboolean OnDelete(GtkWidget*, GdkEvent*, gpointer data) {
        static_cast<Gtk*>(data)->owner->Hide();
        return TRUE;
    }
};

WebKitView::WebKitView(HostGeometry host) : gtk_(std::make_unique<Gtk>()), host_(std::move(host)) {
    // The window is placed in the X desktop's coordinates, where SDL's window is too.
    gdk_set_allowed_backends("x11");
    if (!gtk_init_check(nullptr, nullptr)) throw std::runtime_error("GTK could not open the display");
    gtk_->owner = this;
    gtk_->context = webkit_web_context_new();
    gtk_->web = WEBKIT_WEB_VIEW(webkit_web_view_new_with_context(gtk_->context));
    gtk_->window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    gtk_window_set_decorated(GTK_WINDOW(gtk_->window), FALSE);
    gtk_window_set_skip_taskbar_hint(GTK_WINDOW(gtk_->window), TRUE);
    gtk_container_add(GTK_CONTAINER(gtk_->window), GTK_WIDGET(gtk_->web));

    // The handlers keep the raw address of the Gtk struct. It stays put on the heap as long as the
    // view lives, and the destructor finds the handlers again by the same address.
    g_signal_connect(gtk_->web, "decide-policy", G_CALLBACK(Gtk::OnDecidePolicy), gtk_.get());
    g_signal_connect(gtk_->web, "load-changed", G_CALLBACK(Gtk::OnLoadChanged), gtk_.get());
    g_signal_connect(gtk_->web, "load-failed", G_CALLBACK(Gtk::OnLoadFailed), gtk_.get());
    g_signal_connect(gtk_->window, "key-press-event", G_CALLBACK(Gtk::OnKeyPress), gtk_.get());
    g_signal_connect(gtk_->window, "delete-event", G_CALLBACK(Gtk::OnDelete), gtk_.get());
    g_signal_connect(gtk_->window, "map-event", G_CALLBACK(Gtk::OnMapped), gtk_.get());
}

// The handlers are disconnected first, since destroying the window and the last iteration can emit
// signals that would reach a view being torn down. That iteration lets GTK carry out the pending
// work of closing the window.
WebKitView::~WebKitView() {
    g_signal_handlers_disconnect_by_data(gtk_->web, gtk_.get());
    g_signal_handlers_disconnect_by_data(gtk_->window, gtk_.get());
    gtk_widget_destroy(gtk_->window);
    if (gtk_->game) g_object_unref(gtk_->game);
    g_object_unref(gtk_->context);
    IterateGtk();
}

void WebKitView::Load(const std::string& url) {
    // A message address never replaces the page that is showing.
    if (QueueMessage(url)) return;
    webkit_web_view_stop_loading(gtk_->web);
    webkit_web_view_load_uri(gtk_->web, url.c_str());
}

void WebKitView::RegisterScheme(const std::string& scheme) {
    // Read before the base class records the scheme, after which the answer would always be yes.
    // The first "qz" asks for "qz:", finds it unknown and registers it with WebKit; a second "qz"
    // skips that.
    const bool known = IsRegisteredScheme(scheme + ":");
    WebViewBase::RegisterScheme(scheme);
    // WebKit takes each scheme once per context.
    if (!known) {
        webkit_web_context_register_uri_scheme(gtk_->context, scheme.c_str(), Gtk::OnSchemeRequest, gtk_.get(),
                                               nullptr);
    }
}

void WebKitView::Show() {
    WebViewBase::Show();
    Place();
    // Done on the first show only. Realizing creates the X11 window without showing it, and the
    // transient link needs that window to exist.
    if (!gtk_->game && !gtk_widget_get_realized(gtk_->window)) {
        const unsigned long game = host_ ? host_().nativeWindow : 0;
        gtk_widget_realize(gtk_->window);
        if (game != 0) gtk_->game = gdk_x11_window_foreign_new_for_display(gdk_display_get_default(), game);
        // Null when the host gave no window id (0) or GDK could not find the window; both fall
        // back to staying above all windows.
        if (gtk_->game) {
            gdk_window_set_transient_for(gtk_widget_get_window(gtk_->window), gtk_->game);
        } else {
            gtk_window_set_keep_above(GTK_WINDOW(gtk_->window), TRUE);
        }
    }
    gtk_widget_show_all(gtk_->window);
    gtk_window_present(GTK_WINDOW(gtk_->window));
    gtk_widget_grab_focus(GTK_WIDGET(gtk_->web));
}

void WebKitView::Hide() {
    WebViewBase::Hide();
    gtk_widget_hide(gtk_->window);
}

void WebKitView::Poll() {
    // A hidden view is not moved; Show() places it again before it appears.
    if (IsShown()) Place();
    IterateGtk();
    DeliverQueued();
}

void WebKitView::RunScript(const std::string& script) {
    // The length -1 means the text ends at its null byte. With no callback the result is dropped,
    // and the call returns before the script has run.
    webkit_web_view_evaluate_javascript(gtk_->web, script.c_str(), -1, nullptr, nullptr, nullptr, nullptr, nullptr);
}

void WebKitView::ShowNotice(const std::string& text) {
    WebViewBase::ShowNotice(text);
    // The text goes in as a JSON string (every non-ASCII character escaped), so nothing
    // in it can end the script.
    const std::string literal = nlohmann::json(text).dump(-1, ' ', true);
    // textContent shows any markup in the text as plain characters, and the enclosing function
    // keeps the names out of the page's globals. The box removes itself after 2.5 seconds.
    RunScript("(function(t){var n=document.createElement('div');n.textContent=t;"
              "n.style.cssText='position:fixed;left:8%;right:8%;bottom:12%;padding:14px 18px;border-radius:10px;"
              "background:rgba(20,20,20,.88);color:#fff;font:bold 18px sans-serif;text-align:center;z-index:2147483647';"
              "document.body.appendChild(n);setTimeout(function(){n.remove();},2500);})(" + literal + ");");
}

bool WebKitView::WindowVisible() const { return gtk_widget_get_visible(gtk_->window); }

unsigned long WebKitView::NativeWindow() const {
    // Null until the window is realized, which the first Show() does.
    GdkWindow* window = gtk_widget_get_window(gtk_->window);
    return window ? gdk_x11_window_get_xid(window) : 0;
}

void WebKitView::Place() {
    const WebRect rect = PlaceOverGame(host_ ? host_() : WebHostGeometry{}, Frame());
    // An empty rectangle leaves the window at its last place. An unchanged one is skipped, so a
    // game standing still costs one move and resize, not one per frame.
    if (rect.Empty() || rect == placed_) return;
    placed_ = rect;
    gtk_window_move(GTK_WINDOW(gtk_->window), rect.x, rect.y);
    gtk_window_resize(GTK_WINDOW(gtk_->window), rect.width, rect.height);
}

}  // namespace engine
