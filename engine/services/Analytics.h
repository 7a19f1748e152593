#pragma once
// The analytics client: named events with named text, integer and floating-point
// parameters. The desktop client keeps every event in a journal on disk and, when an
// upload address is set, posts them in batches from Poll() until a collector takes
// them; a recording client keeps them in memory for tests.
#include <chrono>
#include <cstdint>
#include <deque>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "engine/net/Http.h"
#include "engine/services/Settings.h"

namespace engine {

using AnalyticsValue = std::variant<std::string, std::int64_t, double>;

struct AnalyticsParameter {
    std::string name;
    AnalyticsValue value;
    bool operator==(const AnalyticsParameter&) const = default;
};

using AnalyticsParameters = std::vector<AnalyticsParameter>;

class IAnalytics {
public:
    virtual ~IAnalytics() = default;
    // Whether the client can take events.
    virtual bool IsReady() const = 0;
    // Takes one event; throws std::runtime_error when it cannot (callers that must not
    // fail catch it).
    virtual void LogEvent(const std::string& name, const AnalyticsParameters& parameters) = 0;
    // Once per frame (Services::PollAll): moves deliveries on without waiting.
    virtual void Poll() = 0;
};

// The settings the desktop client reads: "analytics_url" (empty: no upload; else an
// http or https address) and "analytics_journal_bytes" (a positive whole number).
// Throws engine::DataError naming the key of a value it refuses.
void CheckAnalyticsSettings(const Settings& settings);

// The journal is <data dir>/analytics.jsonl: one JSON object per line,
//   {"id":"<session>-<n>","session":"<session>","n":<n>,"time":"2024-03-14T09:26:53.000Z",
//    "name":"touch_button","params":{"name":"find_shop"}}
// with the parameters in the order they were given. The session is random per client,
// so ids stay unique across restarts. Beside it, analytics.delivered names the last
// event a collector took (replaced atomically); the events after it are sent again
// after a restart, those up to it never.
//
// Upload: a POST of {"events":[<journal objects>]} with at most batchEvents events; any
// 2xx marks the batch delivered, anything else (no answer, an error status, a timeout)
// is retried after a delay that doubles from retryBaseSeconds up to retryMaxSeconds,
// measured on Services::Clock().
//
// Size: when an append would take the journal past maxJournalBytes, the journal is
// rewritten without its delivered events; if that is not enough, the oldest undelivered
// events go too, with a log line.
class DesktopAnalytics final : public IAnalytics {
public:
    struct Options {
        std::filesystem::path journal;
        std::string uploadUrl;  // empty: events are only journaled
        std::uint64_t maxJournalBytes = 1024 * 1024;
        std::size_t batchEvents = 50;
        double retryBaseSeconds = 2;
        double retryMaxSeconds = 300;
        double requestTimeoutSeconds = 20;  // real time
        std::unique_ptr<HttpClient> http;   // default: CurlHttpClient (made on the first upload)
    };

    // From the settings (CheckAnalyticsSettings's rules) with the journal in `dataDirectory`.
    static Options OptionsFromSettings(const Settings& settings, const std::filesystem::path& dataDirectory);

    explicit DesktopAnalytics(Options options);
    ~DesktopAnalytics() override;
    DesktopAnalytics(const DesktopAnalytics&) = delete;
    DesktopAnalytics& operator=(const DesktopAnalytics&) = delete;

    // Ready once the journal is open: on the desktop that is the moment the client
    // reports ready (there is no remote dependency check to wait for).
    bool IsReady() const override { return fd_ >= 0; }
    void LogEvent(const std::string& name, const AnalyticsParameters& parameters) override;
    void Poll() override;

    const std::filesystem::path& Journal() const { return options_.journal; }
    std::filesystem::path DeliveredMarker() const;
    const std::string& SessionId() const { return session_; }
    // Events journaled and not yet taken by a collector.
    std::size_t Undelivered() const { return pending_.size(); }
    // Whether a batch is on its way.
    bool IsUploading() const { return inFlight_.has_value(); }

private:
    struct Entry {
        std::uint64_t ordinal;  // position in this client's memory, rising
        std::string id;
        std::string line;  // without the newline
    };
    struct Batch {
        HttpClient::RequestId request;
        std::uint64_t lastOrdinal;
        std::string lastId;
    };

    void Open();
    void LoadJournal(std::string& deliveredId);
    bool Append(const std::string& line);
    void MakeRoomFor(std::uint64_t bytes);
    bool RewriteJournal();
    void StartUpload();
    void OnUploadAnswer(const HttpResponse& response);
    bool WriteDeliveredMarker(const std::string& id);
    double Now() const;

    Options options_;
    std::string session_;
    std::uint64_t nextSequence_ = 1;
    std::uint64_t nextOrdinal_ = 1;
    int fd_ = -1;
    std::uint64_t journalBytes_ = 0;  // size of the file
    std::uint64_t pendingBytes_ = 0;  // of it, the undelivered lines with their newlines
    std::deque<Entry> pending_;       // undelivered, oldest first
    std::optional<Batch> inFlight_;
    int failures_ = 0;        // in a row
    double nextAttempt_ = 0;  // seconds on Services::Clock()
    double lastAttempt_ = 0;
};

// Keeps events in memory, for tests. `ready` answers IsReady; a set `failure` makes
// LogEvent throw it after counting the attempt.
class RecordingAnalytics final : public IAnalytics {
public:
    struct Event {
        std::string name;
        AnalyticsParameters parameters;
        bool operator==(const Event&) const = default;
    };

    bool IsReady() const override { return ready; }
    void LogEvent(const std::string& name, const AnalyticsParameters& parameters) override;
    void Poll() override {}

    bool ready = true;
    std::optional<std::string> failure;
    int attempts = 0;
    std::vector<Event> events;
};

}  // namespace engine
