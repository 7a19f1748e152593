/*
 * Records analytics events in a journal file, one JSON object per line, and uploads them in
 * batches. LogEvent appends an event to the file and to pending_; Poll posts the oldest pending
 * events, one batch at a time, and OnUploadAnswer either removes them and stores the last
 * delivered id in a marker file or schedules a retry. On start, Open compares marker and journal
 * to rebuild pending_. Delivered lines stay in the journal until it reaches its size limit and
 * MakeRoomFor rewrites it from pending_. pendingBytes_ and journalBytes_ count each line with its
 * newline.
 */
#include "engine/services/Analytics.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <ctime>
#include <fstream>
#include <random>
#include <sstream>
#include <stdexcept>
#include <system_error>

#include <nlohmann/json.hpp>

#include "engine/core/Log.h"
#include "engine/data/DataLoader.h"
#include "engine/services/Services.h"

namespace engine {

namespace {

constexpr const char* kUrlKey = "analytics_url";
constexpr const char* kJournalBytesKey = "analytics_journal_bytes";

std::string ErrorText(int error) { return std::system_category().message(error); }

bool StartsWithNoCase(std::string_view text, std::string_view prefix) {
    if (text.size() < prefix.size()) return false;
    for (std::size_t i = 0; i < prefix.size(); ++i) {
        if (std::tolower(static_cast<unsigned char>(text[i])) != prefix[i]) return false;
    }
    return true;
}

// from_chars takes no leading space or plus sign, and the end check refuses leftovers: '5000'
// passes, while '5000 ', '1e6', '0' and a number too large for 64 bits give nothing.
std::optional<std::uint64_t> PositiveWholeNumber(std::string_view text) {
    std::uint64_t value = 0;
    const char* end = text.data() + text.size();
    auto [stop, error] = std::from_chars(text.data(), end, value);
    if (error != std::errc() || stop != end || value == 0) return std::nullopt;
    return value;
}

// Four 32-bit words of eight hex digits each give 32 characters, lowest digit first within a word:
// 0x1F becomes 'f1000000'.
std::string RandomSessionId() {
    std::random_device device;
    std::string id;
    constexpr char kHex[] = "0123456789abcdef";
    for (int i = 0; i < 4; ++i) {
        std::uint32_t word = device();
        for (int nibble = 0; nibble < 8; ++nibble) {
            id += kHex[word & 0xF];
            word >>= 4;
        }
    }
    return id;
}

// "2024-03-14T09:26:53.123Z".
std::string UtcText(IClock::TimePoint moment) {
    using namespace std::chrono;
    const auto millis = duration_cast<milliseconds>(moment.time_since_epoch()).count();
    std::time_t seconds = static_cast<std::time_t>(millis / 1000);
    int rest = static_cast<int>(millis % 1000);
    // Division truncates toward zero, so a moment before 1970 can leave a negative rest: -1 ms
    // gives 0 s and -1, corrected to -1 s and 999 ms, that is 23:59:59.999 on the last day of
    // 1969.
    if (rest < 0) {
        rest += 1000;
        seconds -= 1;
    }
    std::tm parts{};
    gmtime_r(&seconds, &parts);
    char text[96];
    std::snprintf(text, sizeof text, "%04d-%02d-%02dT%02d:%02d:%02d.%03dZ", parts.tm_year + 1900, parts.tm_mon + 1,
                  parts.tm_mday, parts.tm_hour, parts.tm_min, parts.tm_sec, rest);
    return text;
}

// write may take only part of the data, so the loop goes on with the rest. On false, errno holds
// the cause and part of the data may already be in the file.
bool WriteAll(int fd, std::string_view data) {
    while (!data.empty()) {
        const ssize_t written = ::write(fd, data.data(), data.size());
        if (written < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        data.remove_prefix(static_cast<std::size_t>(written));
    }
    return true;
}

// Temporary file, fsync, rename over the old one, fsync of the folder: a crash leaves
// the old file or the new one, never a mix.
bool ReplaceFile(const std::filesystem::path& path, std::string_view content) {
    // In the same folder as the target, so the rename stays within one file system and is atomic.
    const std::filesystem::path temporary = path.string() + ".tmp";
    const int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0) {
        Log().error("Analytics: cannot create {}: {}", temporary.string(), ErrorText(errno));
        return false;
    }
    const bool written = WriteAll(fd, content) && ::fsync(fd) == 0;
    // Saved before close, which may overwrite errno.
    const int error = errno;
    if (::close(fd) != 0 || !written) {
        Log().error("Analytics: cannot write {}: {}", temporary.string(), ErrorText(written ? errno : error));
        ::unlink(temporary.c_str());
        return false;
    }
    if (::rename(temporary.c_str(), path.c_str()) != 0) {
        Log().error("Analytics: cannot replace {}: {}", path.string(), ErrorText(errno));
        ::unlink(temporary.c_str());
        return false;
    }
    const std::filesystem::path folder = path.has_parent_path() ? path.parent_path() : ".";
    const int dir = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir >= 0) {
        ::fsync(dir);
        ::close(dir);
    }
    return true;
}

std::optional<std::string> ReadFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return std::nullopt;
    std::ostringstream text;
    text << in.rdbuf();
    return std::move(text).str();
}

nlohmann::ordered_json ParametersJson(const AnalyticsParameters& parameters) {
    nlohmann::ordered_json object = nlohmann::ordered_json::object();
    for (const AnalyticsParameter& parameter : parameters) {
        // Keeps the order of the parameters; a repeated name overwrites the earlier value at its
        // first position.
        std::visit([&](const auto& value) { object[parameter.name] = value; }, parameter.value);
    }
    return object;
}

}  // namespace

void CheckAnalyticsSettings(const Settings& settings) {
    if (const std::string url = settings.GetString(kUrlKey); !url.empty()) {
        const bool http = StartsWithNoCase(url, "http://") && url.size() > 7;
        const bool https = StartsWithNoCase(url, "https://") && url.size() > 8;
        if (!http && !https) {
            throw DataError(settings.OriginOf(kUrlKey), kUrlKey,
                            "'" + url + "' is not an http:// or https:// address (leave it empty for no upload)");
        }
    }
    if (auto bytes = settings.Find(kJournalBytesKey); bytes && !PositiveWholeNumber(*bytes)) {
        throw DataError(settings.OriginOf(kJournalBytesKey), kJournalBytesKey,
                        "'" + *bytes + "' is not a positive whole number of bytes");
    }
}

DesktopAnalytics::Options DesktopAnalytics::OptionsFromSettings(const Settings& settings,
                                                                const std::filesystem::path& dataDirectory) {
    CheckAnalyticsSettings(settings);
    Options options;
    options.journal = dataDirectory / "analytics.jsonl";
    options.uploadUrl = settings.GetString(kUrlKey);
    if (auto bytes = settings.Find(kJournalBytesKey)) options.maxJournalBytes = *PositiveWholeNumber(*bytes);
    // The collector may be a private service with an authority of its own.
    if (!options.uploadUrl.empty()) options.http = std::make_unique<CurlHttpClient>(HttpClientOptions::FromSettings(settings));
    return options;
}

DesktopAnalytics::DesktopAnalytics(Options options) : options_(std::move(options)), session_(RandomSessionId()) {
    Open();
}

// Needs no flush: LogEvent has already written its events to the file, and those still undelivered
// are loaded by the next Open.
DesktopAnalytics::~DesktopAnalytics() {
    // The client goes first: no answer may arrive for a batch this object forgot.
    options_.http.reset();
    if (fd_ >= 0) ::close(fd_);
}

std::filesystem::path DesktopAnalytics::DeliveredMarker() const {
    std::filesystem::path marker = options_.journal;
    marker.replace_extension(".delivered");
    return marker;
}

void DesktopAnalytics::Open() {
    std::error_code ignored;
    if (options_.journal.has_parent_path()) std::filesystem::create_directories(options_.journal.parent_path(), ignored);

    std::string deliveredId;
    if (auto marker = ReadFile(DeliveredMarker())) {
        try {
            // Bad JSON, a missing last_id and a last_id that is not a string throw alike and leave
            // deliveredId empty.
            deliveredId = nlohmann::json::parse(*marker).at("last_id").get<std::string>();
        } catch (const std::exception& error) {
            // Without it every journaled event goes again; collectors tell resends by id.
            Log().warn("Analytics: {} is unreadable ({}); its events are sent again", DeliveredMarker().string(),
                       error.what());
        }
    }
    // Loaded first, as it may add a newline to the file that the size taken below must include.
    LoadJournal(deliveredId);

    fd_ = ::open(options_.journal.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0600);
    if (fd_ < 0) {
        Log().error("Analytics: cannot open {}: {}; events are not recorded", options_.journal.string(),
                    ErrorText(errno));
        return;
    }
    struct stat info {};
    if (::fstat(fd_, &info) == 0) journalBytes_ = static_cast<std::uint64_t>(info.st_size);
}

void DesktopAnalytics::LoadJournal(std::string& deliveredId) {
    std::optional<std::string> text = ReadFile(options_.journal);
    if (!text || text->empty()) return;

    // A crash can leave the last line torn: it is ended, so the next event starts a line.
    if (text->back() != '\n') {
        const int fd = ::open(options_.journal.c_str(), O_WRONLY | O_APPEND | O_CLOEXEC);
        if (fd >= 0) {
            if (!WriteAll(fd, "\n")) Log().error("Analytics: cannot end the torn last line of the journal");
            ::close(fd);
        }
        // Mirrored in memory, so the find in the loop below always meets a newline and end is
        // never npos.
        text->push_back('\n');
    }

    std::vector<Entry> entries;
    std::size_t lineNumber = 0;
    std::size_t start = 0;
    while (start < text->size()) {
        const std::size_t end = text->find('\n', start);
        std::string line = text->substr(start, end - start);
        start = end + 1;
        ++lineNumber;
        if (line.empty()) continue;
        std::string id;
        try {
            const nlohmann::json event = nlohmann::json::parse(line);
            id = event.at("id").get<std::string>();
        } catch (const std::exception&) {
            // A skipped line stays in the file until RewriteJournal, which writes only pending_,
            // leaves it out.
            Log().warn("Analytics: skipped line {} of {}: not a JSON event", lineNumber, options_.journal.string());
            continue;
        }
        entries.push_back(Entry{0, std::move(id), std::move(line)});
    }

    // Everything up to the last delivered event was delivered; when it is no longer in
    // the journal (a rewrite dropped it), everything left came after it.
    std::size_t firstUndelivered = 0;
    if (!deliveredId.empty()) {
        // Searched from the newest entry back. With ids a, b, c and b delivered, firstUndelivered
        // becomes 2 and only c is queued.
        for (std::size_t i = entries.size(); i-- > 0;) {
            if (entries[i].id == deliveredId) {
                firstUndelivered = i + 1;
                break;
            }
        }
    }
    for (std::size_t i = firstUndelivered; i < entries.size(); ++i) {
        // Ordinals rise along pending_; OnUploadAnswer relies on that to remove a delivered batch.
        entries[i].ordinal = nextOrdinal_++;
        pendingBytes_ += entries[i].line.size() + 1;
        pending_.push_back(std::move(entries[i]));
    }
    if (!pending_.empty()) Log().info("Analytics: {} journaled events wait for delivery", pending_.size());
}

void DesktopAnalytics::LogEvent(const std::string& name, const AnalyticsParameters& parameters) {
    if (fd_ < 0) throw std::runtime_error("the analytics journal " + options_.journal.string() + " is not open");

    const std::uint64_t sequence = nextSequence_++;
    nlohmann::ordered_json event;
    event["id"] = session_ + "-" + std::to_string(sequence);
    event["session"] = session_;
    event["n"] = sequence;
    event["time"] = UtcText(Services::Clock().UtcNow());
    event["name"] = name;
    event["params"] = ParametersJson(parameters);
    // Indent -1 keeps the event on one line, with line breaks inside strings escaped, as the
    // journal needs. Invalid UTF-8 is replaced rather than thrown on.
    std::string line = event.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);

    // The extra byte is the newline: with a limit of 1000, a line of 999 bytes fits and one of
    // 1000 is dropped.
    if (line.size() + 1 > options_.maxJournalBytes) {
        Log().warn("Analytics: event '{}' ({} bytes) is larger than the whole journal may be; dropped", name,
                   line.size() + 1);
        return;
    }
    MakeRoomFor(line.size() + 1);
    if (!WriteAll(fd_, line + "\n")) {
        throw std::runtime_error("cannot append to " + options_.journal.string() + ": " + ErrorText(errno));
    }
    // On disk before the game goes on: a crash after this keeps the event.
    ::fdatasync(fd_);
    // Counted and queued only after the write worked, so an event whose append threw is not
    // uploaded from pending_.
    journalBytes_ += line.size() + 1;
    pendingBytes_ += line.size() + 1;
    pending_.push_back(Entry{nextOrdinal_++, event["id"].get<std::string>(), std::move(line)});
}

// Delivered lines still in the file go first. With a limit of 1000, a journal of 950 bytes, 300 of
// them pending, and 100 to add, 300 + 100 fits, so no event is dropped and the rewrite shrinks the
// file to 300. Had all 950 been pending, the oldest would go until at most 900 remained.
void DesktopAnalytics::MakeRoomFor(std::uint64_t bytes) {
    if (journalBytes_ + bytes <= options_.maxJournalBytes) return;
    std::size_t dropped = 0;
    while (!pending_.empty() && pendingBytes_ + bytes > options_.maxJournalBytes) {
        pendingBytes_ -= pending_.front().line.size() + 1;
        pending_.pop_front();
        ++dropped;
    }
    if (dropped > 0) {
        Log().warn("Analytics: the journal is full ({} bytes); dropped the {} oldest undelivered events",
                   options_.maxJournalBytes, dropped);
    }
    RewriteJournal();
}

bool DesktopAnalytics::RewriteJournal() {
    std::string content;
    content.reserve(pendingBytes_);
    for (const Entry& entry : pending_) {
        content += entry.line;
        content += '\n';
    }
    if (!ReplaceFile(options_.journal, content)) return false;
    // The old descriptor still refers to the file that the rename replaced; events appended there
    // would be lost.
    if (fd_ >= 0) ::close(fd_);
    fd_ = ::open(options_.journal.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0600);
    if (fd_ < 0) {
        Log().error("Analytics: cannot reopen {}: {}", options_.journal.string(), ErrorText(errno));
        return false;
    }
    journalBytes_ = content.size();
    return true;
}

double DesktopAnalytics::Now() const {
    return std::chrono::duration<double>(Services::Clock().UtcNow().time_since_epoch()).count();
}

void DesktopAnalytics::Poll() {
    if (options_.uploadUrl.empty()) return;
    // Polled before the inFlight_ test, so an answer delivered here lets the next batch start in
    // the same call.
    if (options_.http) options_.http->Poll();
    if (inFlight_ || pending_.empty()) return;
    // With the last try at 1000 and the next at 1060, a clock reading 1030 waits, while 1060 or
    // 990 uploads now.
    const double now = Now();
    // A clock set back must not hold the uploads for as long as it moved.
    if (now < nextAttempt_ && now >= lastAttempt_) return;
    StartUpload();
}

void DesktopAnalytics::StartUpload() {
    if (!options_.http) options_.http = std::make_unique<CurlHttpClient>();
    const std::size_t count = std::min(options_.batchEvents, pending_.size());
    std::string body = "{\"events\":[";
    for (std::size_t i = 0; i < count; ++i) {
        if (i > 0) body += ',';
        body += pending_[i].line;
    }
    body += "]}";

    HttpRequest request;
    request.method = "POST";
    request.url = options_.uploadUrl;
    request.headers = {{"Content-Type", "application/json"}};
    request.body = std::move(body);
    request.timeoutSeconds = options_.requestTimeoutSeconds;
    // Connecting gets at most 10 s of the whole: a request timeout of 30 gives 10, one of 5 gives
    // 5.
    request.connectTimeoutSeconds = std::min(options_.requestTimeoutSeconds, 10.0);

    lastAttempt_ = Now();
    const Entry& last = pending_[count - 1];
    // Marked by ordinal, not by count, since MakeRoomFor may drop entries from the front of
    // pending_ while the request runs.
    Batch batch{0, last.ordinal, last.id};
    inFlight_ = batch;
    inFlight_->request = options_.http->Send(std::move(request), [this](const HttpResponse& response) {
        OnUploadAnswer(response);
    });
}

void DesktopAnalytics::OnUploadAnswer(const HttpResponse& response) {
    if (!inFlight_) return;
    const Batch batch = *inFlight_;
    inFlight_.reset();
    const double now = Now();

    if (response.IsSuccess()) {
        // If this write fails, the events still leave pending_, and a restart may send them again
        // from the journal.
        WriteDeliveredMarker(batch.lastId);
        std::size_t delivered = 0;
        while (!pending_.empty() && pending_.front().ordinal <= batch.lastOrdinal) {
            pendingBytes_ -= pending_.front().line.size() + 1;
            pending_.pop_front();
            ++delivered;
        }
        if (failures_ > 0) Log().info("Analytics: uploads work again after {} failures", failures_);
        failures_ = 0;
        nextAttempt_ = now;
        Log().debug("Analytics: {} events delivered", delivered);
        return;
    }

    ++failures_;
    // Doubles with each failure in a row: with a base of 5 s and a limit of 300 s, the waits are
    // 5, 10, 20 and so on, and the seventh, 320, is cut to 300. The exponent stops at 30.
    const double delay = std::min(options_.retryMaxSeconds,
                                  options_.retryBaseSeconds * std::pow(2.0, std::min(failures_ - 1, 30)));
    nextAttempt_ = now + delay;
    const std::string why = response.error.empty() ? "status " + std::to_string(response.status) : response.error;
    Log().warn("Analytics: upload to {} failed ({}); next try in {:.0f} s", options_.uploadUrl, why, delay);
}

// Replaces the whole file, so it holds one id: that of the newest delivered event, which Open
// reads back.
bool DesktopAnalytics::WriteDeliveredMarker(const std::string& id) {
    const nlohmann::json marker = {{"last_id", id}};
    return ReplaceFile(DeliveredMarker(), marker.dump() + "\n");
}

void RecordingAnalytics::LogEvent(const std::string& name, const AnalyticsParameters& parameters) {
    // Counted before the failure check, so attempts includes calls that threw and left events
    // unchanged.
    ++attempts;
    if (failure) throw std::runtime_error(*failure);
    events.push_back(Event{name, parameters});
}

}  // namespace engine
