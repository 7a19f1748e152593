// Loads, fill, the clock and the events of the house ad network; the widgets it draws
// are built in HouseAdNetwork_Overlay.cpp.
#include "engine/services/HouseAdNetwork.h"

#include <cmath>
#include <cstdlib>
#include <utility>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/data/DataLoader.h"
#include "engine/services/Services.h"
#include "engine/services/Settings.h"
#include "engine/ui/Widgets.h"

namespace engine {

namespace {

// Frame times add up in binary fractions: 90 steps of 1/60 s may fall just short of 1.5 s.
constexpr double kEpsilon = 1e-6;

std::string Origin(const Settings& settings, const std::string& key) {
    std::string origin = settings.OriginOf(key);
    // The error needs a place to name even when no origin is recorded for the key.
    return origin.empty() ? "settings" : origin;
}

// A number setting within [low, high]; absent keeps the fallback.
double ReadSeconds(const Settings& settings, const std::string& key, double fallback, double low, double high,
                   const std::string& wanted) {
    const std::optional<std::string> text = settings.Find(key);
    if (!text) return fallback;
    const char* begin = text->c_str();
    char* end = nullptr;
    const double value = std::strtod(begin, &end);
    // No digits read leaves end at begin, and a trailing rest as in "15s" leaves *end set. strtod
    // accepts "nan", which would pass the range check below because its comparisons are false.
    if (text->empty() || end == begin || *end != '\0' || !std::isfinite(value)) {
        throw DataError(Origin(settings, key), key, "'" + *text + "' is not a number; it must be " + wanted);
    }
    if (value < low || value > high) throw DataError(Origin(settings, key), key, "must be " + wanted + ", not " + *text);
    return value;
}

void SetActive(const Ref<GameObject>& object, bool active) {
    if (GameObject* o = object.get()) o->SetActive(active);
}

}  // namespace

// An object already gone is skipped. The reference is cleared either way, so a second call does
// nothing.
void HouseAdNetwork::Drop(Ref<GameObject>& object) {
    if (GameObject* o = object.get()) {
        o->SetActive(false);
        GameObject::Destroy(o);
    }
    object.reset();
}

HouseAdSettings HouseAdSettings::FromSettings(const Settings& settings) {
    HouseAdSettings read;
    const std::string network = settings.GetString("ad_network", "house");
    if (network == "none") {
        // The other keys are still read and checked, so a bad value throws for "none" too.
        read.fills = false;
    } else if (network != "house") {
        throw DataError(Origin(settings, "ad_network"), "ad_network",
                        "unknown network '" + network + "' (house or none)");
    }
    read.fillRate = ReadSeconds(settings, "ad_fill_rate", read.fillRate, 0, 1, "between 0 and 1");
    read.loadSeconds = ReadSeconds(settings, "ad_load_seconds", read.loadSeconds, 0, 600, "0 to 600 seconds");
    read.rewardedSeconds =
        ReadSeconds(settings, "ad_rewarded_seconds", read.rewardedSeconds, 1, 600, "1 to 600 seconds");
    read.interstitialCloseSeconds = ReadSeconds(settings, "ad_interstitial_close_seconds",
                                                read.interstitialCloseSeconds, 0, 600, "0 to 600 seconds");
    return read;
}

// Slots, the overlay and the banner point into creatives_, so the vector must not change after
// construction.
HouseAdNetwork::HouseAdNetwork(std::vector<AdCreative> creatives, HouseAdSettings settings)
    : creatives_(std::move(creatives)), settings_(settings) {}

HouseAdNetwork::~HouseAdNetwork() {
    // Comes first, so guarded callbacks of widgets that live on to the frame's end already do
    // nothing.
    alive_.reset();
    if (showing_) Drop(showing_->root);
    Drop(banner_);
}

std::unique_ptr<HouseAdNetwork> HouseAdNetwork::FromSettings(const Settings& settings) {
    const HouseAdSettings read = HouseAdSettings::FromSettings(settings);
    std::vector<AdCreative> creatives;
    if (read.fills) creatives = LoadAdCreatives(DataPath("ads"));
    return std::make_unique<HouseAdNetwork>(std::move(creatives), read);
}

// The callback holds alive_ weakly, so it does not prolong the token's life. Once the destructor
// has reset it, lock() fails and the action, which may hold a dangling pointer to the network, is
// not run.
std::function<void()> HouseAdNetwork::Guarded(std::function<void()> action) const {
    return [alive = std::weak_ptr<int>(alive_), action = std::move(action)] {
        if (alive.lock()) action();
    };
}

// Queued events look their handler up when they run, so events already waiting reach the new
// handlers.
void HouseAdNetwork::SetHandlers(AdFormat format, AdHandlers handlers) {
    handlers_[Index(format)] = std::move(handlers);
}

// Adds only the time since the previous call, so several calls in one frame count it once. World
// times 10.0 and then 10.5 add 0.5; a different world, or a time that ran backwards, adds nothing
// and becomes the new base.
void HouseAdNetwork::AdvanceClock() {
    const World* world = World::CurrentOrNull();
    if (!world) return;
    const double time = world->time().unscaledTime;
    // Another world (a new run, a test) starts its own time from 0: take it from here.
    if (world == clockWorld_ && time >= clockWorldTime_) now_ += time - clockWorldTime_;
    clockWorld_ = world;
    clockWorldTime_ = time;
}

void HouseAdNetwork::Load(AdFormat format, const std::string& unitId) {
    // Without this the latency would count from the last poll instead of from now.
    AdvanceClock();
    Log().debug("House ads: {} load for unit '{}'", AdFormatName(format), unitId);
    // Even a latency of 0 is answered in a later Poll. Repeated loads of one format are not
    // merged; each gets its own answer.
    pending_.push_back({format, now_ + settings_.loadSeconds});
}

// Native ads go straight to their handler and fill no slot.
bool HouseAdNetwork::IsLoaded(AdFormat format) const {
    return format != AdFormat::Native && slots_[Index(format)].creative != nullptr;
}

bool HouseAdNetwork::Fills() {
    // Rates of 0 and 1 are settled without a draw, so they take nothing from the world's random
    // sequence. In between, a rate of 0.25 fills on a draw of 0.2 but not on 0.3.
    if (!settings_.fills || settings_.fillRate <= 0) return false;
    if (settings_.fillRate >= 1) return true;
    World* world = World::CurrentOrNull();
    const float draw = world ? world->random().Value() : fallbackRandom_.Value();
    return draw < settings_.fillRate;
}

const AdCreative* HouseAdNetwork::NextCreative(AdFormat format) {
    // Round the creatives that suit the format, so a session sees them all.
    const std::size_t count = creatives_.size();
    for (std::size_t tried = 0; tried < count; ++tried) {
        // The counter moves past unsuitable creatives too: with three creatives of which the first
        // and third suit, successive calls give first, third, first.
        const AdCreative& creative = creatives_[nextCreative_[Index(format)]++ % count];
        if (creative.Suits(format)) return &creative;
    }
    return nullptr;
}

// Due loads leave pending_ before any is resolved, and they keep the order in which they were
// requested.
void HouseAdNetwork::ResolveLoads() {
    std::vector<PendingLoad> due;
    for (auto it = pending_.begin(); it != pending_.end();) {
        if (it->due <= now_ + kEpsilon) {
            due.push_back(*it);
            it = pending_.erase(it);
        } else {
            ++it;
        }
    }
    for (const PendingLoad& load : due) Resolve(load.format);
}

// Outcomes are queued here, not delivered. A load without fill leaves the slot alone, so a
// creative loaded earlier can still be shown.
void HouseAdNetwork::Resolve(AdFormat format) {
    const int i = Index(format);
    const AdCreative* creative = Fills() ? NextCreative(format) : nullptr;
    if (!creative) {
        Queue([this, i] {
            if (handlers_[i].failedToLoad) handlers_[i].failedToLoad("no fill");
        });
        return;
    }
    if (format == AdFormat::Native) {
        // The ad is made now and kept alive by the event; nativeLoaded runs before loaded.
        Queue([this, i, ad = MakeNativeAd(*creative)] {
            if (handlers_[i].nativeLoaded) handlers_[i].nativeLoaded(ad);
            if (handlers_[i].loaded) handlers_[i].loaded();
        });
        return;
    }
    slots_[i].creative = creative;
    // A banner on screen shows the new creative at once, as a refreshed banner view does.
    if (format == AdFormat::Banner && banner_) ShowBanner();
    Queue([this, i] {
        if (handlers_[i].loaded) handlers_[i].loaded();
    });
}

void HouseAdNetwork::Show(AdFormat format) {
    AdvanceClock();
    const int i = Index(format);
    if (format == AdFormat::Native) return;
    if (format == AdFormat::Banner) {
        if (!slots_[i].creative) {
            Log().debug("House ads: no banner loaded to show");
            return;
        }
        ShowBanner();
        return;
    }
    // The first reason that applies is reported. A refusal does not spend the creative, so a later
    // Show can still use it.
    const char* refused = !slots_[i].creative       ? "ad not ready"
                          : showing_                ? "another ad is on screen"
                          : !World::CurrentOrNull() ? "no scene to show it in"
                                                    : nullptr;
    if (refused) {
        Queue([this, i, message = std::string(refused)] {
            if (handlers_[i].failedToShow) handlers_[i].failedToShow(message);
        });
        return;
    }
    OpenFullScreen(format);
}

// The banner's slot keeps its creative, so it can be shown again without a new load.
void HouseAdNetwork::Hide(AdFormat format) {
    if (format == AdFormat::Banner) DropBanner();
}

bool HouseAdNetwork::BannerVisible() const {
    const GameObject* banner = banner_.get();
    return banner && banner->activeInHierarchy();
}

void HouseAdNetwork::OpenFullScreen(AdFormat format) {
    const int i = Index(format);
    // Built from a temporary: clang takes the nested struct for not default-constructible here.
    FullScreen& ad = showing_.emplace(FullScreen{});
    ad.format = format;
    ad.creative = std::exchange(slots_[i].creative, nullptr);  // a show spends the ad
    ad.started = now_;
    BuildFullScreen(ad);
    // The capture needs the root, so it comes after the widgets are built.
    World::Current().input().Capture(ad.root.get());
    Queue([this, i] {
        if (handlers_[i].opened) handlers_[i].opened();
    });
    // Fills in the count-down at once instead of at the next poll; with a close delay of 0 the
    // close button appears right away.
    RunFullScreen();
}

void HouseAdNetwork::RunFullScreen() {
    if (!showing_) return;
    FullScreen& ad = *showing_;
    if (!ad.root) {
        // Its world went away under it: the ad ends as if closed.
        CloseFullScreen();
        // The close has reset showing_, so `ad` no longer refers to a live object.
        return;
    }
    const double elapsed = now_ - ad.started;
    if (ad.format == AdFormat::RewardedVideo) {
        const double left = settings_.rewardedSeconds - elapsed;
        // This runs on every poll while the overlay stays open; the flag keeps the reward to one
        // event per show.
        if (left <= kEpsilon && !ad.rewarded) {
            ad.rewarded = true;
            const int i = Index(ad.format);
            Queue([this, i] {
                if (handlers_[i].rewarded) handlers_[i].rewarded();
            });
        }
        if (Text* text = ad.countDownText.get()) {
            // Seconds are rounded up: 14.2 left reads "15 s". Taking kEpsilon off keeps 14.0000001
            // from reading 15 as well.
            text->SetText(ad.rewarded ? "Reward earned"
                                      : "Reward in " + std::to_string(static_cast<int>(std::ceil(left - kEpsilon))) + " s");
        }
        if (Image* bar = ad.progress.get()) {
            // Capped because the overlay stays after the end: 20 s into a 15 s video the bar is
            // still at 1.
            bar->fillAmount = static_cast<float>(std::min(1.0, elapsed / settings_.rewardedSeconds));
        }
        return;
    }
    const double left = settings_.interstitialCloseSeconds - elapsed;
    if (left <= kEpsilon) {
        ad.mayClose = true;
        SetActive(ad.close, true);
        SetActive(ad.countDown, false);
    } else if (Text* text = ad.countDownText.get()) {
        text->SetText("Close in " + std::to_string(static_cast<int>(std::ceil(left - kEpsilon))) + " s");
    }
}

void HouseAdNetwork::CloseFullScreen() {
    if (!showing_) return;
    // The tap may come late in a frame: count the time up to it, so a video watched to
    // its last frame is not cut short by a poll still to come.
    AdvanceClock();
    // With the root gone RunFullScreen would call back into here, so the test prevents endless
    // recursion. A reward that falls due in this call is queued before the closed event.
    if (showing_->root) RunFullScreen();
    // An interstitial ignores a close before its delay has passed, unless its root is gone. A
    // rewarded video may close at any time, with no reward if it is early.
    if (showing_->format == AdFormat::Interstitial && !showing_->mayClose && showing_->root) return;
    // Moved out first, so the network no longer counts as showing an ad when the closed handler
    // runs and may show the next one.
    FullScreen ad = std::move(*showing_);
    showing_.reset();
    if (World* world = World::CurrentOrNull()) world->input().ReleaseCapture(ad.root.get());
    Drop(ad.root);
    const int i = Index(ad.format);
    Queue([this, i] {
        if (handlers_[i].closed) handlers_[i].closed();
    });
}

void HouseAdNetwork::OpenLink(const AdCreative& creative) const {
    if (!Services::Links().Open(creative.link)) {
        Log().warn("House ads: could not open {}", creative.link);
        Services::Toasts().Show(kLinkFailedText, 0);
    }
}

// ShowBanner can build a new strip from the slot's creative after this, as only the strip on
// screen is forgotten.
void HouseAdNetwork::DropBanner() {
    Drop(banner_);
    bannerCreative_ = nullptr;
}

// The clock moves first, so loads and count-downs judge the same moment. Events go out last, after
// the slots and overlay have reached their state for this poll.
void HouseAdNetwork::Poll() {
    AdvanceClock();
    ResolveLoads();
    RunFullScreen();
    // Events queued while delivering wait for the next poll, as a real network's would.
    std::deque<std::function<void()>> due = std::exchange(queue_, {});
    // A handler may call Show, which queues more events; looping over the swapped-out deque keeps
    // that from invalidating the iteration.
    for (auto& event : due) event();
}

}  // namespace engine
