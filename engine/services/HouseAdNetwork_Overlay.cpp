// The widgets the house ad network draws: the full-screen overlay of interstitials and
// rewarded videos, the bottom banner, and the click targets of native ads. Sizes are
// laid out for a 16 units tall view and scaled to the camera's, so the ads fill any
// window the same way.
#include <algorithm>
#include <string>
#include <utility>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/input/Camera.h"
#include "engine/services/HouseAdNetwork.h"
#include "engine/services/Services.h"
#include "engine/ui/Widgets.h"

namespace engine {

namespace {

// Half of this, 8 units, lies above the view's centre and 8 below, so the y offsets in
// BuildFullScreen have to stay between -8 and 8.
constexpr float kDesignHeight = 16;  // the view the sizes below are given for

const Color kBackdrop{0.05f, 0.06f, 0.09f, 1};
const Color kWhite{1, 1, 1, 1};
const Color kMuted{0.72f, 0.74f, 0.82f, 1};
const Color kInk{0.17f, 0.16f, 0.25f, 1};
const Color kBadge{1.0f, 0.79f, 0.24f, 1};
const Color kAction{0.11f, 0.42f, 0.82f, 1};  // white labels read on it at 5:1
const Color kTrack{1, 1, 1, 0.18f};

// The part of the world the main camera shows.
struct View {
    Vector3 centre;
    float width, height;
    float unit;  // world units per design unit
};

// The orthographic size is half the view's height: 5 gives a height of 10 and a unit of 10 / 16 =
// 0.625. With no camera, or a size that is not positive, 5 stands in; with no screen height a 9:16
// portrait aspect (0.5625) does, which also avoids dividing by zero.
View ViewOf(const World& world) {
    const Camera* camera = world.mainCamera();
    const float half = camera && camera->orthographicSize > 0 ? camera->orthographicSize : 5.0f;
    const float aspect = world.screenHeight() > 0 ? static_cast<float>(world.screenWidth()) / world.screenHeight() : 0.5625f;
    View view;
    view.centre = camera ? camera->gameObject()->transform()->position() : Vector3{};
    // The camera's own depth is dropped, so the ads lie in the plane z = 0 wherever the camera
    // stands.
    view.centre.z = 0;
    view.height = 2 * half;
    view.width = view.height * aspect;
    view.unit = view.height / kDesignHeight;
    return view;
}

// local is an offset from the parent in world units; design sizes must already be multiplied by
// the view's unit.
GameObject* Child(const std::string& name, GameObject* parent, Vector3 local) {
    GameObject* object = GameObject::Create(name, parent->transform());
    object->transform()->SetLocalPosition(local);
    return object;
}

Image* Rect(GameObject* object, Vector2 size, Color color, int order, float radius = 0) {
    auto* image = object->AddComponent<Image>();
    image->size = size;
    image->color = color;
    image->sortingOrder = order;
    image->cornerRadius = radius;
    return image;
}

Image* Picture(GameObject* object, const Sprite& sprite, Vector2 size, int order) {
    Image* image = Rect(object, size, kWhite, order);
    image->sprite = sprite;
    return image;
}

Text* Label(GameObject* object, const std::string& shown, float fontSize, Color color, int order, Vector2 box,
            Text::Align align = Text::Align::Center, bool wrap = false) {
    auto* text = object->AddComponent<Text>();
    text->SetText(shown);
    text->fontSize = fontSize;
    text->color = color;
    text->sortingOrder = order;
    text->box = box;
    text->align = align;
    text->wrap = wrap;
    return text;
}

Button* Tap(GameObject* object, Vector2 size, int order, std::function<void()> onClick) {
    auto* button = object->AddComponent<Button>();
    button->size = size;
    button->sortingOrder = order;
    button->onClick = std::move(onClick);
    return button;
}

// "https://www.blockgarden.example/play" -> "blockgarden.example": who the ad is for.
std::string Host(const std::string& link) {
    // The host starts after the first "//" and ends at a path, query or fragment mark. With none
    // of these find_first_of gives npos, and the next line keeps the whole rest.
    std::string host = link.substr(link.find("//") + 2);
    host = host.substr(0, host.find_first_of("/?#"));
    if (host.starts_with("www.")) host.erase(0, 4);
    return host;
}

// Makes a tap on a game object open a native ad's link; the latest ad registered on
// the object is the one a tap opens.
class NativeAdClick final : public Component {
public:
    std::string link;
    // The links service only answers false on failure and leaves telling the player to its caller,
    // hence the toast.
    void Open() const {
        if (!Services::Links().Open(link)) {
            Log().warn("House ads: could not open {}", link);
            Services::Toasts().Show(HouseAdNetwork::kLinkFailedText, 0);
        }
    }
};

// Looks only at components on the object itself, not at its children, and starts from 0, so
// negative orders count as 0. An image at 3 with a text at 4 gives 4, and RegisterView then puts
// its button at 5.
int DrawnOrder(const GameObject& view) {
    int order = 0;
    if (auto* image = view.GetComponent<Image>()) order = std::max(order, image->sortingOrder);
    if (auto* sprite = view.GetComponent<SpriteRenderer>()) order = std::max(order, sprite->sortingOrder);
    if (auto* text = view.GetComponent<Text>()) order = std::max(order, text->sortingOrder);
    return order;
}

class HouseNativeAd final : public NativeAd {
public:
    explicit HouseNativeAd(std::string link) : link_(std::move(link)) {}

    // The first registration on an object adds the click component and hooks the tap; later ones
    // only replace the link, so a button's handler is never wrapped twice. The view's role is
    // ignored: whatever part of the ad it shows, a tap opens the same link. A null or dying object
    // is refused.
    bool RegisterView(NativeAdView, GameObject* view) override {
        if (!view || view->isDestroying()) return false;
        NativeAdClick* click = view->GetComponent<NativeAdClick>();
        if (!click) {
            click = view->AddComponent<NativeAdClick>();
            // The button's handler can outlast this component, so it holds a Ref and checks it at
            // each tap instead of keeping a bare pointer.
            const Ref<NativeAdClick> target = click;
            auto open = [target] {
                if (NativeAdClick* live = target.get()) live->Open();
            };
            if (Button* button = view->GetComponent<Button>()) {
                // The panel's own button keeps doing what it did, then counts as the ad's click.
                button->onClick = [before = std::move(button->onClick), open] {
                    if (before) before();
                    open();
                };
            } else {
                // A view without a button gets one covering what it draws. The area is in world
                // units while the button's size is scaled with the object, so it is divided by the
                // scale: 4 wide at scale 2 gives 2. abs keeps the size positive on mirrored
                // objects, and an empty area or a zero scale leaves 1 x 1.
                const WorldRect area = DrawnArea(*view);
                const Vector3 scale = view->transform()->lossyScale();
                Vector2 size{1, 1};
                if (!area.empty && scale.x != 0 && scale.y != 0) {
                    size = {(area.xMax - area.xMin) / std::abs(scale.x), (area.yMax - area.yMin) / std::abs(scale.y)};
                }
                Tap(view, size, DrawnOrder(*view) + 1, open);
            }
        }
        // Reached by first and repeated registrations alike; Open reads the link at the time of
        // the tap.
        click->link = link_;
        return true;
    }

private:
    std::string link_;
};

}  // namespace

std::shared_ptr<NativeAd> HouseAdNetwork::MakeNativeAd(const AdCreative& creative) {
    auto ad = std::make_shared<HouseNativeAd>(creative.link);
    ad->headline = creative.headline;
    ad->body = creative.body;
    ad->callToAction = creative.callToAction;
    ad->icon = creative.icon;
    ad->images = {creative.image};
    return ad;
}

void HouseAdNetwork::BuildFullScreen(FullScreen& ad) {
    const View view = ViewOf(World::Current());
    const float u = view.unit;
    // The height is always 16 design units, so only the width varies: 9 in a 9:16 window, about
    // 28.4 in a 16:9 one.
    const float designWidth = view.width / u;
    const AdCreative& creative = *ad.creative;
    const int o = kOverlayOrder;
    const bool rewarded = ad.format == AdFormat::RewardedVideo;

    GameObject* root = GameObject::Create(kOverlayName);
    root->transform()->SetPosition(view.centre);
    root->SetPersistent();
    ad.root = root;
    Rect(Child("AdBackdrop", root, {}), {view.width, view.height}, kBackdrop, o);

    const float top = 7.3f * u;
    // Placed from the left edge: at a design width of 9 the centre is at -3.75 and the badge spans
    // -4.2 to -3.3, which leaves a margin of 0.3.
    GameObject* badge = Child("AdBadge", root, {(-designWidth / 2 + 0.75f) * u, top, 0});
    Rect(badge, {0.9f * u, 0.5f * u}, kBadge, o + 2, 0.12f * u);
    Label(badge, "Ad", 0.32f * u, kInk, o + 3, {0.8f * u, 0.45f * u});

    GameObject* countDown = Child(kCountDownName, root, {0, top, 0});
    Rect(countDown, {3.9f * u, 0.64f * u}, Color{1, 1, 1, 0.14f}, o + 2, 0.32f * u);
    ad.countDownText = Label(countDown, "", 0.36f * u, kWhite, o + 3, {3.6f * u, 0.5f * u});
    ad.countDown = countDown;

    GameObject* close = Child(kCloseName, root, {(designWidth / 2 - 0.7f) * u, top, 0});
    Picture(close, Sprite{"ads/close"}, {0.8f * u, 0.8f * u}, o + 4);
    // The tap area is wider than the 0.8 picture, so a tap just beside it still closes. Its centre
    // is 0.7 from the window's edge and it reaches 0.6 out, so it stays inside.
    Tap(close, {1.2f * u, 1.2f * u}, o + 4, Guarded([this] { CloseFullScreen(); }));
    // An interstitial offers its close only after its seconds.
    close->SetActive(rewarded || settings_.interstitialCloseSeconds <= 0);
    ad.close = close;

    // Leaves 0.3 on each side and stops growing at 8.4: a design width of 7.2 gives 6.6, while 9
    // and anything wider give 8.4. At 8.4 the height is 6.3, so the picture spans y -0.65 to 5.65,
    // clear of the top row and of the icon, whose top is at -1.2.
    const float pictureWidth = std::min(designWidth - 0.6f, 8.4f);
    const float pictureHeight = pictureWidth * 0.75f;
    const float pictureY = 2.5f;
    Picture(Child("AdPicture", root, {0, pictureY * u, 0}), creative.image,
            {pictureWidth * u, pictureHeight * u}, o + 1);
    if (rewarded) {
        GameObject* track = Child("AdProgress", root, {0, (pictureY - pictureHeight / 2 - 0.25f) * u, 0});
        Rect(track, {pictureWidth * u, 0.14f * u}, kTrack, o + 1);
        // The fill has the track's size and lies one order above it; it starts empty and grows
        // through fillAmount.
        ad.progress = Rect(Child("AdProgressFill", track, {}), {pictureWidth * u, 0.14f * u}, kBadge, o + 2);
        ad.progress->filled = true;
        ad.progress->fillAmount = 0;
    }

    // Icon and texts line up with the picture's left edge. At a picture width of 8.4 the icon
    // spans -4.2 to -2.7, the texts start at -2.45, and their box of 6.65 ends at 4.2, the
    // picture's right edge.
    const float left = -pictureWidth / 2;
    Picture(Child("AdIcon", root, {(left + 0.75f) * u, -1.95f * u, 0}), creative.icon, {1.5f * u, 1.5f * u}, o + 2);
    const Vector2 headBox{(pictureWidth - 1.75f) * u, 0.7f * u};
    Label(Child("AdHeadline", root, {(left + 1.75f) * u, -1.7f * u, 0}), creative.headline, 0.56f * u, kWhite, o + 2,
          headBox, Text::Align::Left);
    Label(Child("AdSponsor", root, {(left + 1.75f) * u, -2.35f * u, 0}), Host(creative.link), 0.3f * u, kMuted,
          o + 2, headBox, Text::Align::Left);
    Label(Child("AdBody", root, {0, -3.8f * u, 0}), creative.body, 0.4f * u, Color{0.88f, 0.9f, 0.95f, 1}, o + 2,
          {pictureWidth * u, 1.5f * u}, Text::Align::Center, true);

    GameObject* action = Child(kCallToActionName, root, {0, -5.55f * u, 0});
    Rect(action, {5.6f * u, 1.25f * u}, kAction, o + 2, 0.62f * u);
    Label(action, creative.callToAction, 0.5f * u, kWhite, o + 3, {5.0f * u, 0.9f * u});
    // The handler keeps a reference to the creative, which must therefore stay alive and in place
    // while this button can be tapped.
    Tap(action, {5.6f * u, 1.25f * u}, o + 3, Guarded([this, &creative] { OpenLink(creative); }));

    if (rewarded) {
        Label(Child("AdHint", root, {0, -7.1f * u, 0}), "Watch to the end to earn your reward", 0.3f * u, kMuted,
              o + 2, {(designWidth - 0.6f) * u, 0.5f * u});
    }
}

// Safe to repeat: without a banner creative nothing changes, and a banner already showing this
// creative is kept. Otherwise the old one is dropped and a new one built along the bottom edge.
void HouseAdNetwork::ShowBanner() {
    const AdCreative* creative = slots_[Index(AdFormat::Banner)].creative;
    if (!creative) return;
    // Both tests are needed: bannerCreative_ alone does not tell whether its banner still exists.
    if (banner_ && bannerCreative_ == creative) return;
    Drop(banner_);
    World* world = World::CurrentOrNull();
    if (!world) return;
    bannerCreative_ = creative;

    const View view = ViewOf(*world);
    // A 320 x 50 banner across the window, and never more than 9 % of its height.
    const float h = std::min(view.width * 50 / 320, 0.09f * view.height);
    // The width stays full even where the cap lowers the height. In a view 17.78 x 10 the ratio
    // gives 2.78 and the cap 0.9, so the parts below take their sizes from h and only their places
    // from w.
    const float w = view.width;
    const int o = kBannerOrder;
    // Shared by the strip and the action button, so a tap on either opens the same link. The
    // creative must outlive the banner.
    auto open = Guarded([this, creative] { OpenLink(*creative); });

    GameObject* root = GameObject::Create(kBannerName);
    // Raised by half its height so that the strip's lower edge meets the view's: with centre 0,
    // height 10 and h 0.9, y is -4.55 and the strip spans -5 to -4.1.
    root->transform()->SetPosition({view.centre.x, view.centre.y - view.height / 2 + h / 2, 0});
    root->SetPersistent();
    banner_ = root;

    GameObject* strip = Child("AdBannerStrip", root, {});
    Rect(strip, {w, h}, Color{0.98f, 0.98f, 1, 1}, o);
    Tap(strip, {w, h}, o, open);
    Rect(Child("AdBannerEdge", root, {0, h * 0.49f, 0}), {w, h * 0.03f}, Color{kInk.r, kInk.g, kInk.b, 0.3f}, o + 1);
    Picture(Child("AdBannerIcon", root, {-w / 2 + h * 0.62f, 0, 0}), creative->icon, {h * 0.78f, h * 0.78f}, o + 1);
    GameObject* badge = Child("AdBannerBadge", root, {-w / 2 + h * 0.24f, h * 0.34f, 0});
    Rect(badge, {h * 0.4f, h * 0.24f}, kBadge, o + 2, h * 0.06f);
    Label(badge, "Ad", h * 0.17f, kInk, o + 3, {h * 0.36f, h * 0.22f});

    // The icon ends at 1.01 h from the left, so text starts at 1.2 h. The action button begins
    // 1.875 h from the right, and the box stops at 2.1 h to keep a gap there too.
    const float textLeft = -w / 2 + h * 1.2f;
    const Vector2 textBox{w - h * 1.2f - h * 2.1f, h * 0.42f};
    Label(Child("AdBannerHeadline", root, {textLeft, h * 0.2f, 0}), creative->headline, h * 0.28f, kInk, o + 1,
          textBox, Text::Align::Left);
    Label(Child("AdBannerBody", root, {textLeft, -h * 0.2f, 0}), creative->body, h * 0.16f,
          Color{0.33f, 0.32f, 0.43f, 1}, o + 1, {textBox.x, h * 0.42f}, Text::Align::Left, true);

    GameObject* action = Child("AdBannerCallToAction", root, {w / 2 - h * 1.0f, 0, 0});
    Rect(action, {h * 1.75f, h * 0.6f}, kAction, o + 2, h * 0.3f);
    Label(action, creative->callToAction, h * 0.24f, kWhite, o + 3, {h * 1.55f, h * 0.4f});
    Tap(action, {h * 1.75f, h * 0.6f}, o + 3, open);
}

}  // namespace engine
