// store_check: what a data folder's three copies of the player document hold, as the
// game would read them. For each copy: whether it is there, deciphers and parses as a
// document the store accepts, and the player facts the game loads from it; then which
// copy a start would load and the temporary files a write left behind. Prints one JSON
// object; exit 0 when it could look, 2 on a bad command line, 3 when the settings are
// refused. It never writes into the folder.
//
// --encrypt and --decrypt turn a text on standard input into a copy's cipher text and
// back, under the store key and IV of the settings, so a test can write copies of its own.
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <iostream>
#include <iterator>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/data/DataLoader.h"
#include "engine/services/Services.h"
#include "engine/services/Storage.h"
#include "frame/ProcessState.h"
#include "state/AES.h"
#include "state/DataHelper.h"
#include "state/PlayerData.h"

namespace {

using Json = nlohmann::ordered_json;

struct Options {
    enum class Mode { kCheck, kEncrypt, kDecrypt } mode = Mode::kCheck;
    std::filesystem::path dataDir;
    std::optional<std::filesystem::path> dataRoot;
    std::vector<std::pair<std::string, std::string>> settings;
};

void Usage(std::FILE* out) {
    std::fputs("usage: store_check --data-dir DIR [--data-root DIR] [--set KEY=VALUE]...\n"
               "       store_check --encrypt|--decrypt [--data-root DIR] [--set KEY=VALUE]... < TEXT\n"
               "Prints, as JSON, the state of each copy of the player document in DIR, the facts\n"
               "the game loads from each intact copy, which copy a start loads, and the temporary\n"
               "files left in DIR. The store's key and IV come from the settings (data/settings.json,\n"
               "CARMERGE_<KEY>, --set), as for the game. --encrypt prints the cipher text of standard\n"
               "input as the store writes a copy, --decrypt the plain text of a copy on standard input.\n",
               out);
}

bool Parse(int argc, char** argv, Options& options) {
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--encrypt" || arg == "--decrypt") {
            options.mode = arg == "--encrypt" ? Options::Mode::kEncrypt : Options::Mode::kDecrypt;
            continue;
        }
        if (i + 1 >= argc) return false;
        const std::string value = argv[++i];
        if (arg == "--data-dir") {
            options.dataDir = value;
        } else if (arg == "--data-root") {
            options.dataRoot = value;
        } else if (arg == "--set") {
            const std::size_t equals = value.find('=');
            if (equals == 0 || equals == std::string::npos) return false;
            options.settings.emplace_back(value.substr(0, equals), value.substr(equals + 1));
        } else {
            return false;
        }
    }
    return options.mode != Options::Mode::kCheck || !options.dataDir.empty();
}

int Transform(Options::Mode mode) {
    std::string input(std::istreambuf_iterator<char>(std::cin), {});
    const std::string key = engine::Services::Settings().GetString("store_key");
    try {
        const std::string output =
            mode == Options::Mode::kEncrypt ? AES::EncryptByAES(input, key) : AES::DecryptByAES(input, key);
        std::fwrite(output.data(), 1, output.size(), stdout);
        return 0;
    } catch (const std::exception& error) {
        std::fprintf(stderr, "store_check: %s\n", error.what());
        return 1;
    }
}

// Nesting of a parsed document (an object of scalars is 1).
int Depth(const Json& value) {
    if (!value.is_structured()) return 0;
    int deepest = 0;
    for (const Json& item : value) deepest = std::max(deepest, Depth(item));
    return deepest + 1;
}

// The state of one copy by the store's rules, checked here independently of its load;
// the document when it is intact.
std::string Classify(const engine::StoredText& copy, const std::string& storeKey, Json& document) {
    switch (copy.state) {
    case engine::StoredText::State::kMissing: return "missing";
    case engine::StoredText::State::kUnreadable: return "unreadable";
    case engine::StoredText::State::kTooLarge: return "too-large";
    case engine::StoredText::State::kFound: break;
    }
    if (copy.text.empty()) return "empty";
    std::string plain;
    try {
        plain = AES::DecryptByAES(copy.text, storeKey);
    } catch (const std::exception&) {
        return "not-decrypted";
    }
    try {
        document = Json::parse(plain);
    } catch (const std::exception&) {
        return "not-json";
    }
    if (!document.is_object()) return "not-object";
    if (Depth(document) > DataHelper::kMaxDepth) return "too-deep";
    return "intact";
}

// An amount as the game keeps it, and as one comparable number: log10 of value x 1000^unit.
Json Amount(double value, int unit) {
    Json amount = {{"value", value}, {"unit", unit}};
    amount["log10"] = value > 0 ? std::log10(value) + 3.0 * unit : -1e9;
    return amount;
}

// The facts the game loads from the store as it stands (the typed reads, with their
// defaults for missing or damaged values).
Json LoadedFacts() {
    PlayerData::Load();
    Json facts;
    facts["coins"] = Amount(PlayerData::Coins, PlayerData::CoinUnit);
    facts["coca"] = Amount(PlayerData::Coca, PlayerData::CocaUnit);
    facts["gems"] = PlayerData::Diamonds;
    facts["level"] = PlayerData::Level;
    facts["exp"] = PlayerData::Exp;
    facts["highest_car_level"] = PlayerData::LastLevelUnlocked;
    const Json& document = DataHelper::GetData();
    const auto stamp = document.find(PlayerData::KeyTimeOnline);
    facts["time_online"] = stamp != document.end() && stamp->is_string() ? *stamp : Json();
    facts["keys"] = document.size();
    return facts;
}

// Loads the player through the game's store from the given texts, as a new process
// would; the facts, with the document it loaded in `document`.
Json LoadFrom(const std::map<std::string, std::string>& texts, Json& document) {
    ResetGameState();
    auto memory = std::make_unique<engine::MemoryStorage>();
    memory->files = texts;
    engine::Services::Install(std::move(memory));
    document = DataHelper::GetData();
    return LoadedFacts();
}

std::vector<std::string> TemporaryFiles(const std::filesystem::path& folder,
                                        const std::array<std::string, 3>& names) {
    std::vector<std::string> left;
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator(folder, error)) {
        const std::string file = entry.path().filename().string();
        if (!file.ends_with(".tmp")) continue;
        for (const std::string& name : names) {
            if (file.starts_with("." + name + ".")) left.push_back(file);
        }
    }
    return left;
}

int Run(const Options& options) {
    if (options.dataRoot) engine::SetDataRoot(*options.dataRoot);
    try {
        auto settings = std::make_unique<engine::Settings>(engine::Settings::FromFile(engine::Settings::DefaultFile()));
        for (const auto& [key, value] : options.settings) settings->Set(key, value, "--set");
        if (!options.dataDir.empty()) settings->Set("data_dir", options.dataDir.string(), "--data-dir");
        settings->RequireAsciiText("store_key", 16);
        settings->RequireAsciiText("store_iv", 16);
        engine::Services::Install(std::move(settings));
    } catch (const engine::DataError& error) {
        std::fprintf(stderr, "store_check: %s\n", error.what());
        return 3;
    }
    if (options.mode != Options::Mode::kCheck) return Transform(options.mode);
    // The store's own lines (it logs every copy it reads) would bury the answer.
    engine::Log().set_level(spdlog::level::off);
    engine::World world;  // the store's plugin lives on a persistent object

    const std::array<std::string, 3> names = DataHelper::CopyNames();
    const std::string storeKey = engine::Services::Settings().GetString("store_key");
    engine::DesktopStorage folder(options.dataDir);

    Json result;
    result["folder"] = options.dataDir.string();
    Json copies = Json::array();
    std::map<std::string, std::string> found;
    std::optional<Json> firstDocument;
    bool allEqual = true;
    for (std::size_t i = 0; i < names.size(); ++i) {
        const engine::StoredText copy = folder.Read(names[i], DataHelper::kMaxCopySize);
        Json document;
        Json entry = {{"index", i}, {"name", names[i]}, {"bytes", copy.text.size()}};
        std::string state = Classify(copy, storeKey, document);
        if (copy.Found()) {
            found[names[i]] = copy.text;
            // The game's load of this copy alone must agree with the check above: the
            // same document when intact, nothing (an empty one) when not.
            Json loaded;
            Json facts = LoadFrom({{names[i], copy.text}}, loaded);
            if (state == "intact") {
                if (loaded != document) {
                    state = "refused-by-store";
                } else {
                    entry["facts"] = facts;
                }
            } else if (!loaded.empty()) {
                state = "damaged-but-loaded";
            }
        }
        entry["state"] = state;
        if (state == "intact") {
            if (!firstDocument) firstDocument = document;
            allEqual = allEqual && document == *firstDocument;
        } else {
            allEqual = false;
        }
        copies.push_back(std::move(entry));
    }
    result["copies"] = std::move(copies);
    // What a start loads from the copies as they stand together; null when no copy is
    // intact (a start begins with an empty document).
    Json loadedDocument;
    Json loaded = LoadFrom(found, loadedDocument);
    result["loads"] = firstDocument ? loaded : Json();
    result["loads_first_intact"] = firstDocument ? loadedDocument == *firstDocument : loadedDocument.empty();
    result["all_intact_and_equal"] = allEqual;
    result["temporary_files"] = TemporaryFiles(options.dataDir, names);
    std::printf("%s\n", result.dump(2).c_str());
    ResetProcessState();
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    Options options;
    if (argc == 2 && (std::string(argv[1]) == "--help" || std::string(argv[1]) == "-h")) {
        Usage(stdout);
        return 0;
    }
    if (!Parse(argc, argv, options)) {
        Usage(stderr);
        return 2;
    }
    return Run(options);
}
