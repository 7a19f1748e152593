/*
 * Turns an argument list into a CommandLine and throws UsageError for input it refuses.
 * ParseCommandLine makes two passes over the arguments: the first loads config files through
 * ReadFile and ApplyConfig into cl.options, the second walks the flags and writes over the same
 * fields. Numeric limits stand twice, in ApplyConfig for config values and in the Number calls for
 * flags, so a change to one range has to be made in both. Rules that span several options are
 * checked last, on the merged result.
 */
#include "tools/account_service/Config.h"

#include <fstream>
#include <sstream>

namespace account {
namespace {

using json = nlohmann::json;

// Binary mode leaves line endings as they are in the file, so the caller that loads the secret
// strips both '\r' and '\n'. An empty file yields an empty string, which as a config is then
// refused as not JSON.
std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) throw UsageError("cannot read " + path);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

int Number(const std::string& flag, const std::string& text, long min, long max) {
    try {
        std::size_t used = 0;
        long v = std::stol(text, &used);
        // used is the count of characters stol consumed, so "80x" gives 80 with used 2 against a
        // size of 3 and is refused. The bounds are tested while v is still a long; the narrowing
        // to int is sound only as long as callers pass limits that fit an int.
        if (used == text.size() && v >= min && v <= max) return static_cast<int>(v);
    } catch (const std::exception&) {
    }
    // Reached from both failures: text that stol rejects or that overflows a long lands in the
    // empty catch, and a partly read or out-of-range number falls out of the try block.
    throw UsageError(flag + " needs a whole number from " + std::to_string(min) + " to " + std::to_string(max));
}

}  // namespace

// Plain text that nothing ties to the parser: a new flag, config key, range or default has to be
// entered here by hand as well.
const char* const kUsage = R"(usage: account_service [options]
  --config PATH           JSON file with any of the keys below (flags win)
  --app-key KEY           application key (config: app_key)
  --app-secret SECRET     application secret (config: app_secret)
  --app-secret-file PATH  read the secret from a file (keeps it out of the process list)
  --db PATH               SQLite database (config: db; default account_service.db)
  --host ADDRESS          address to listen on (config: host; default 127.0.0.1)
  --port N                port, 0 for a free one (config: port; default 0)
  --cert PATH --key PATH  serve HTTPS with this certificate and key (config: cert, key)
  --window SECONDS        accepted clock distance of a request (config: window_seconds; 300)
  --max-body BYTES        largest request body (config: max_body_bytes; 65536)
  --threads N             connections served at once (config: threads; 16)
  --keep-alive SECONDS    how long an idle connection stays open (config:
                          keep_alive_seconds; 5); a stop waits for it
  --download-link URL     link shared by the invitation page (config: download_link)
  --exit-with-parent      stop when the process that started the service ends
  --block USER_ID         mark an account blocked and exit
  --unblock USER_ID       clear the blocked mark and exit
The first line on stdout is the port the service listens on.
Config only: remote_settings and geoip (objects over the served defaults).
)";

void ApplyConfig(const json& config, ServiceOptions& o) {
    if (!config.is_object()) throw UsageError("the config must be a JSON object");
    // Keys are applied one at a time, so a throw on a later key leaves the earlier ones already
    // written to o.
    for (const auto& [key, value] : config.items()) {
        auto text = [&]() {
            if (!value.is_string()) throw UsageError("config " + key + " must be text");
            return value.get<std::string>();
        };
        // The type test comes first because get<long>() would quietly convert a float: 8.5 is
        // refused here instead of becoming 8. The quoted "8" is refused too, as config numbers
        // must be JSON numbers.
        auto whole = [&](long min, long max) {
            if (!value.is_number_integer() || value.get<long>() < min || value.get<long>() > max)
                throw UsageError("config " + key + " must be a whole number from " + std::to_string(min) + " to " +
                                 std::to_string(max));
            return value.get<long>();
        };
        // Returns a copy of the object, so the options do not depend on the parsed config, which
        // is gone once its pass is over.
        auto object = [&]() {
            if (!value.is_object()) throw UsageError("config " + key + " must be an object");
            return value;
        };
        if (key == "app_key") o.appKey = text();
        else if (key == "app_secret") o.appSecret = text();
        else if (key == "db") o.dbPath = text();
        else if (key == "host") o.host = text();
        else if (key == "port") o.port = static_cast<int>(whole(0, 65535));
        else if (key == "cert") o.certFile = text();
        else if (key == "key") o.keyFile = text();
        else if (key == "window_seconds") o.windowSeconds = whole(1, 86400);
        else if (key == "max_body_bytes") o.maxBodyBytes = static_cast<std::size_t>(whole(1024, 64 << 20));
        else if (key == "threads") o.threads = static_cast<int>(whole(1, 1024));
        else if (key == "keep_alive_seconds") o.keepAliveSeconds = static_cast<int>(whole(1, 3600));
        else if (key == "download_link") o.downloadLink = text();
        else if (key == "remote_settings") o.remoteSettings = object();
        else if (key == "geoip") o.geoip = object();
        else throw UsageError("unknown config key " + key);
    }
}

CommandLine ParseCommandLine(const std::vector<std::string>& args) {
    CommandLine cl;
    // The config file is read first wherever it stands, so every flag wins over it.
    for (std::size_t i = 0; i + 1 < args.size(); ++i) {
        // With several --config options the files are applied in order, and a later one replaces
        // only the keys it names. A --config standing last has no path to read; the loop bound
        // skips it and the second pass reports the missing value.
        if (args[i] == "--config") {
            // The false argument turns parse exceptions off: bad JSON comes back as a discarded
            // value, which the next line turns into a UsageError naming the file.
            json config = json::parse(ReadFile(args[i + 1]), nullptr, false);
            if (config.is_discarded()) throw UsageError(args[i + 1] + " is not JSON");
            ApplyConfig(config, cl.options);
        }
    }
    for (std::size_t i = 0; i < args.size(); ++i) {
        // Bound to the element and not to the index, so messages still name the option after
        // value() has moved i on to its argument.
        const std::string& flag = args[i];
        // Consumes the next argument by advancing i, so it may be called just once per flag.
        // Whatever follows is taken as the value, even text that begins with "--".
        auto value = [&]() -> const std::string& {
            if (i + 1 >= args.size()) throw UsageError(flag + " needs a value");
            return args[++i];
        };
        ServiceOptions& o = cl.options;
        // The file was applied in the first pass; this only steps over the path, which would
        // otherwise be refused as an unknown option.
        if (flag == "--config") value();
        else if (flag == "--app-key") o.appKey = value();
        else if (flag == "--app-secret") o.appSecret = value();
        else if (flag == "--app-secret-file") {
            // Line ends at the end of the file are dropped because the secret goes byte for byte
            // into the signed text, where a stray newline would change every signature. Other
            // blanks are kept.
            std::string secret = ReadFile(value());
            while (!secret.empty() && (secret.back() == '\n' || secret.back() == '\r')) secret.pop_back();
            o.appSecret = secret;
        } else if (flag == "--db") o.dbPath = value();
        else if (flag == "--host") o.host = value();
        else if (flag == "--port") o.port = Number(flag, value(), 0, 65535);
        else if (flag == "--cert") o.certFile = value();
        else if (flag == "--key") o.keyFile = value();
        else if (flag == "--window") o.windowSeconds = Number(flag, value(), 1, 86400);
        else if (flag == "--max-body") o.maxBodyBytes = static_cast<std::size_t>(Number(flag, value(), 1024, 64 << 20));
        else if (flag == "--threads") o.threads = Number(flag, value(), 1, 1024);
        else if (flag == "--keep-alive") o.keepAliveSeconds = Number(flag, value(), 1, 3600);
        else if (flag == "--download-link") o.downloadLink = value();
        else if (flag == "--block") cl.block = value();
        else if (flag == "--unblock") cl.unblock = value();
        else if (flag == "--exit-with-parent") cl.exitWithParent = true;
        else if (flag == "--help" || flag == "-h") cl.help = true;
        else throw UsageError("unknown option " + flag);
    }
    // Help and the two account marks need no credentials, so they return before the checks below.
    // Unknown flags and bad values have already thrown by now, even alongside --help.
    if (cl.help || cl.block || cl.unblock) return cl;
    if (cl.options.appKey.empty() || cl.options.appSecret.empty())
        throw UsageError("the application key and secret are required (--app-key, --app-secret or --config)");
    // The two sides differ when exactly one path is set, whichever source it came from; both or
    // neither passes.
    if (cl.options.certFile.empty() != cl.options.keyFile.empty())
        throw UsageError("--cert and --key go together");
    return cl;
}

}  // namespace account
