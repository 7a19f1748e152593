/*
 * Sorts addresses into messages for the game and pages to fetch, and reads fetched HTML as plain
 * text to find its links. An address with a registered scheme is queued as a message; an http or
 * https one goes to the HTTP client, and its callback stores the page before queuing the result.
 * Listeners hear of queued events when the queue is delivered, which Poll does right after polling
 * the client, so a response handled in a poll is announced in that same poll.
 */
#include "engine/services/WebView.h"

#include <algorithm>
#include <cctype>
#include <cmath>

#include "engine/core/Log.h"

namespace engine {

namespace {

// The byte goes in as unsigned char because std::tolower is undefined for negative values. The
// length stays the same, so a position in the lowered copy is valid in the original too.
std::string Lower(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::tolower(c); });
    return text;
}

// The scheme of an address ("qz" of "QZ://x"), lower case; empty when it has none.
std::string SchemeOf(const std::string& url) {
    const auto colon = url.find(':');
    if (colon == std::string::npos || colon == 0) return {};
    if (!std::isalpha(static_cast<unsigned char>(url[0]))) return {};
    // A character that no scheme may hold before the colon means the colon belongs to something
    // else: "page?t=1:2" stops at the '?' and counts as having no scheme.
    for (std::size_t i = 1; i < colon; ++i) {
        const unsigned char c = url[i];
        if (!std::isalnum(c) && c != '+' && c != '-' && c != '.') return {};
    }
    return Lower(url.substr(0, colon));
}

int HexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// Decodes form-style text: '+' is a space and "%2B" is 2 * 16 + 11 = 43, a real plus. A '%'
// without two hex digits after it stays as written, so "100%" comes out unchanged.
std::string PercentDecode(const std::string& text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '+') {
            out += ' ';
        } else if (c == '%' && i + 2 < text.size() && HexValue(text[i + 1]) >= 0 && HexValue(text[i + 2]) >= 0) {
            out += static_cast<char>(HexValue(text[i + 1]) * 16 + HexValue(text[i + 2]));
            i += 2;
        } else {
            out += c;
        }
    }
    return out;
}

// One pass over the source, so decoded output is not decoded again: "&amp;lt;" gives "&lt;", not
// "<". An entity missing from the table is copied as it stands.
std::string DecodeEntities(const std::string& text) {
    static const std::pair<const char*, char> kNamed[] = {
        {"&amp;", '&'}, {"&quot;", '"'}, {"&#39;", '\''}, {"&apos;", '\''}, {"&lt;", '<'}, {"&gt;", '>'}};
    std::string out;
    for (std::size_t i = 0; i < text.size();) {
        bool replaced = false;
        if (text[i] == '&') {
            for (const auto& [name, c] : kNamed) {
                if (text.compare(i, std::char_traits<char>::length(name), name) == 0) {
                    out += c;
                    i += std::char_traits<char>::length(name);
                    replaced = true;
                    break;
                }
            }
        }
        if (!replaced) out += text[i++];
    }
    return out;
}

std::string WithoutFragment(const std::string& url) { return url.substr(0, url.find('#')); }

}  // namespace

// Maps a frame in the game's logical units to window coordinates. An 800x400 game in a 1000x600
// window at 0,0 has scale min(1.25, 1.5) = 1.25 and bars of 50 above and below, so the frame {100,
// 100, 200, 100} lands at {125, 175, 250, 125}.
WebRect PlaceOverGame(const WebHostGeometry& host, WebRect frame) {
    const WebRect& window = host.window;
    // Also keeps the divisions below from dividing by zero.
    if (window.Empty() || host.logicalWidth <= 0 || host.logicalHeight <= 0) return {};
    if (frame.Empty()) frame = {0, 0, host.logicalWidth, host.logicalHeight};
    // The game is drawn at one scale, centred, with bars on the two spare sides.
    const double scale = std::min(static_cast<double>(window.width) / host.logicalWidth,
                                  static_cast<double>(window.height) / host.logicalHeight);
    const double left = window.x + (window.width - host.logicalWidth * scale) / 2;
    const double top = window.y + (window.height - host.logicalHeight * scale) / 2;
    // Edges are rounded, not sizes, so two frames that share an edge still share it after scaling,
    // with no gap or overlap.
    const auto x0 = static_cast<int>(std::lround(left + frame.x * scale));
    const auto y0 = static_cast<int>(std::lround(top + frame.y * scale));
    const auto x1 = static_cast<int>(std::lround(left + (frame.x + frame.width) * scale));
    const auto y1 = static_cast<int>(std::lround(top + (frame.y + frame.height) * scale));
    return {x0, y0, x1 - x0, y1 - y0};
}

bool WebMessage::Parse(const std::string& url, WebMessage& message) {
    const std::string scheme = SchemeOf(url);
    if (scheme.empty()) return false;
    message.url = url;
    message.scheme = scheme;
    // The fragment goes first, so a '?' inside it is not taken for the start of the query.
    std::string rest = WithoutFragment(url.substr(scheme.size() + 1));
    const auto question = rest.find('?');
    message.query = question == std::string::npos ? std::string() : rest.substr(question + 1);
    rest = rest.substr(0, question);
    const auto first = rest.find_first_not_of('/');
    const auto last = rest.find_last_not_of('/');
    message.path = first == std::string::npos ? std::string() : rest.substr(first, last - first + 1);
    return true;
}

// The first pair with the name wins, and names are decoded before they are compared. In
// "a=1&b=x+y" the argument "b" is "x y". An absent name and a name without a value both give an
// empty string.
std::string WebMessage::Argument(const std::string& name) const {
    std::size_t start = 0;
    while (start <= query.size()) {
        std::size_t end = query.find('&', start);
        if (end == std::string::npos) end = query.size();
        const std::string pair = query.substr(start, end - start);
        const auto equals = pair.find('=');
        if (PercentDecode(pair.substr(0, equals)) == name) {
            return equals == std::string::npos ? std::string() : PercentDecode(pair.substr(equals + 1));
        }
        start = end + 1;
    }
    return {};
}

// Stored in lower case because SchemeOf answers in lower case; otherwise a scheme registered with
// capitals would not match.
void WebViewBase::RegisterScheme(const std::string& scheme) { schemes_.insert(Lower(scheme)); }

bool WebViewBase::IsRegisteredScheme(const std::string& url) const {
    const std::string scheme = SchemeOf(url);
    return !scheme.empty() && schemes_.count(scheme) > 0;
}

void WebViewBase::QueueFinished(std::string url) {
    queued_.push_back([this, url = std::move(url)] { finished_.Emit(url); });
}

void WebViewBase::QueueError(std::string url, std::string reason) {
    Log().warn("WebView: {} failed: {}", url, reason);
    queued_.push_back([this, url = std::move(url), reason = std::move(reason)] { error_.Emit(url, reason); });
}

// True means the address was taken as a message, and Load and FollowLink then go no further with
// it.
bool WebViewBase::QueueMessage(const std::string& url) {
    WebMessage message;
    if (!IsRegisteredScheme(url) || !WebMessage::Parse(url, message)) return false;
    queued_.push_back([this, message = std::move(message)] { message_.Emit(message); });
    return true;
}

void WebViewBase::QueueKey(int key) {
    queued_.push_back([this, key] { key_.Emit(key); });
}

void WebViewBase::DeliverQueued() {
    // The queue is emptied before the handlers run, so an event queued by a handler waits for the
    // next delivery and does not change the container being walked.
    auto delivering = std::exchange(queued_, {});
    for (auto& event : delivering) event();
}

HeadlessWebView::HeadlessWebView(std::unique_ptr<HttpClient> http)
    : http_(http ? std::move(http) : std::make_unique<CurlHttpClient>()) {}

void HeadlessWebView::Load(const std::string& url) {
    // A new address gives up the load in progress, even when it turns out to be a message or
    // unsupported. A request_ of 0 means no load is waiting.
    if (request_ != 0) {
        http_->Cancel(request_);
        request_ = 0;
    }
    if (QueueMessage(url)) return;
    const std::string scheme = SchemeOf(url);
    if (scheme != "http" && scheme != "https") {
        QueueError(url, "unsupported address");
        return;
    }
    HttpRequest request;
    request.url = WithoutFragment(url);  // the fragment is the page's own, never sent
    request.headers.emplace_back("Accept", "text/html,*/*");
    // The callback keeps the full url, fragment included, since the request was sent without it.
    request_ = http_->Send(std::move(request), [this, url](const HttpResponse& response) {
        request_ = 0;
        // A failed load returns before the page, its address and its links are replaced, so those
        // of the last successful load remain. The client's own error text is preferred; without
        // one the reason is the status, such as "HTTP 404".
        if (!response.IsSuccess()) {
            QueueError(url, response.error.empty() ? "HTTP " + std::to_string(response.status) : response.error);
            return;
        }
        url_ = url;
        page_ = response.body;
        links_ = FindLinks(page_);
        QueueFinished(url);
    });
}

void HeadlessWebView::Poll() {
    http_->Poll();
    DeliverQueued();
}

// The link is tried as a message before it is resolved, so a registered scheme works even when no
// page has been loaded.
void HeadlessWebView::FollowLink(const std::string& href) {
    if (QueueMessage(href)) return;
    const std::string target = Resolve(url_, href);
    // A link to a place on the same page moves nothing.
    if (!href.empty() && href[0] == '#') return;
    Load(target);
}

// Tags and attribute names are matched in a lower-case copy, while values are cut from html at the
// same positions and so keep their case.
std::vector<std::string> HeadlessWebView::FindLinks(const std::string& html) {
    std::vector<std::string> links;
    const std::string lower = Lower(html);
    std::size_t at = 0;
    while ((at = lower.find("<a", at)) != std::string::npos) {
        const std::size_t nameEnd = at + 2;
        at = nameEnd;
        // Whitespace must follow the name, which passes over longer names such as "<abbr" and a
        // bare "<a>" that has no attributes.
        if (nameEnd >= lower.size() || !std::isspace(static_cast<unsigned char>(lower[nameEnd]))) continue;
        const std::size_t tagEnd = lower.find('>', nameEnd);
        if (tagEnd == std::string::npos) break;
        // Attributes one by one, so an "href" inside another attribute's value is not taken.
        std::size_t i = nameEnd;
        while (i < tagEnd) {
            while (i < tagEnd && (std::isspace(static_cast<unsigned char>(lower[i])) || lower[i] == '/')) ++i;
            const std::size_t nameStart = i;
            while (i < tagEnd && lower[i] != '=' && !std::isspace(static_cast<unsigned char>(lower[i]))) ++i;
            const std::string name = lower.substr(nameStart, i - nameStart);
            while (i < tagEnd && std::isspace(static_cast<unsigned char>(lower[i]))) ++i;
            std::string value;
            if (i < tagEnd && lower[i] == '=') {
                ++i;
                while (i < tagEnd && std::isspace(static_cast<unsigned char>(lower[i]))) ++i;
                if (i < tagEnd && (lower[i] == '"' || lower[i] == '\'')) {
                    const char quote = lower[i];
                    const std::size_t close = lower.find(quote, i + 1);
                    // A quote that is not closed ends its value at the end of the tag.
                    const std::size_t valueEnd = close == std::string::npos ? tagEnd : close;
                    value = html.substr(i + 1, valueEnd - i - 1);
                    i = valueEnd + 1;
                } else {
                    // An unquoted value runs to the next space or the end of the tag, so slashes
                    // stay part of it.
                    const std::size_t valueStart = i;
                    while (i < tagEnd && !std::isspace(static_cast<unsigned char>(lower[i]))) ++i;
                    value = html.substr(valueStart, i - valueStart);
                }
            }
            if (name == "href") {
                // Addresses in HTML are escaped: "?a=1&amp;b=2" must become "?a=1&b=2" before it
                // is used. The first href of a tag is the one that counts.
                links.push_back(DecodeEntities(value));
                break;
            }
            if (name.empty()) ++i;
        }
        at = tagEnd;
    }
    return links;
}

// Builds the address a link leads to from the page it stands on. On a page with path "/a/b?x", "c"
// leads to "/a/c", "/c" to "/c" and "?y" to "/a/b?y"; a link with its own scheme is returned as it
// is.
std::string HeadlessWebView::Resolve(const std::string& base, const std::string& href) {
    if (!SchemeOf(href).empty()) return href;
    const std::string scheme = SchemeOf(base);
    if (href.rfind("//", 0) == 0) return scheme + ":" + href;
    const std::string page = WithoutFragment(base);
    if (href.empty()) return page;
    if (href[0] == '#') return page + href;
    // The query is cut before slashes are looked for, so a slash inside it is not taken for part
    // of the path.
    const std::string withoutQuery = page.substr(0, page.find('?'));
    if (href[0] == '?') return withoutQuery + href;
    // scheme://host[:port] ends at the first slash after the authority.
    const std::size_t authority = scheme.size() + 3;
    const std::size_t pathStart = withoutQuery.find('/', authority);
    const std::string origin = withoutQuery.substr(0, pathStart);
    if (href[0] == '/') return origin + href;
    // A base with no path counts as "/", so the relative name still gets a slash between it and
    // the host.
    const std::string path = pathStart == std::string::npos ? "/" : withoutQuery.substr(pathStart);
    return origin + path.substr(0, path.rfind('/') + 1) + href;
}

}  // namespace engine
