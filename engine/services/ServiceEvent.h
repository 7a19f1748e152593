#pragma once
// Subscribers to one event of a platform service. Each subscription carries a key (the
// address of something the subscriber owns, or of a static handler), so a subscriber
// can remove its own subscriptions by key without holding ids. Subscribing twice under
// the same key calls the handler twice, as a delegate added twice does; a subscriber
// that must be called once removes its key first. A handler may unsubscribe any key
// while the event is delivered; those removed are not called any more.
#include <algorithm>
#include <cstddef>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

namespace engine {

template <class... Args>
class ServiceEvent {
public:
    using Handler = std::function<void(Args...)>;

    void Subscribe(const void* key, Handler handler) {
        handlers_.push_back({key, ++lastSerial_, std::make_shared<Handler>(std::move(handler))});
    }
    // Removes every subscription under key.
    void Unsubscribe(const void* key) {
        std::erase_if(handlers_, [key](const Entry& entry) { return entry.key == key; });
    }
    std::size_t Count(const void* key) const {
        return static_cast<std::size_t>(
            std::count_if(handlers_.begin(), handlers_.end(), [key](const Entry& e) { return e.key == key; }));
    }
    std::size_t Count() const { return handlers_.size(); }

    void Emit(Args... args) {
        const auto calling = handlers_;
        for (const Entry& entry : calling) {
            if (!Subscribed(entry.serial)) continue;
            (*entry.handler)(args...);
        }
    }

private:
    struct Entry {
        const void* key;
        unsigned long long serial;
        std::shared_ptr<Handler> handler;
    };
    bool Subscribed(unsigned long long serial) const {
        return std::any_of(handlers_.begin(), handlers_.end(), [serial](const Entry& e) { return e.serial == serial; });
    }
    std::vector<Entry> handlers_;
    unsigned long long lastSerial_ = 0;
};

}  // namespace engine
