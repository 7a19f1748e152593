#pragma once
// Reads the designer's JSON files into plain records. Every failure throws a DataError
// whose message names the file and the field, so a broken data file is found from the
// log line alone:
//   data/units.json: field '_UnitProperties[3].Extension': expected a string
//
// Typical use:
//   engine::DataContext file = engine::DataContext::ForFile(engine::DataPath("units.json"));
//   nlohmann::json doc = engine::LoadJsonFile(file.File());
//   const nlohmann::json& rows = engine::RequireArray(doc, "_UnitProperties", file);
//   engine::DataContext row = file.Field("_UnitProperties").Index(0);
//   std::string suffix = engine::Require<std::string>(rows[0], "Extension", row);
//
// To read a type of your own, specialise DataValue<T> with
//   static T Read(const nlohmann::json& value, const DataContext& at);
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

namespace engine {

class DataError : public std::runtime_error {
public:
    // field is the path inside the file ("" when the whole file is at fault).
    DataError(std::string file, std::string field, std::string problem);

    const std::string& File() const { return file_; }
    const std::string& Field() const { return field_; }
    const std::string& Problem() const { return problem_; }

private:
    std::string file_;
    std::string field_;
    std::string problem_;
};

// Where a value sits: the file it came from and the path of fields leading to it.
class DataContext {
public:
    explicit DataContext(std::string file, std::string path = {});
    static DataContext ForFile(const std::filesystem::path& file);

    // The context of a member ("rows" -> "rows.name") or an element ("rows" -> "rows[3]").
    DataContext Field(std::string_view name) const;
    DataContext Index(std::size_t index) const;

    const std::string& File() const { return file_; }
    const std::string& Path() const { return path_; }

    // Throws a DataError for this place.
    [[noreturn]] void Fail(std::string problem) const;

private:
    std::string file_;
    std::string path_;
};

// The folder that holds the data files: the folder set by SetDataRoot, else the
// environment variable CARMERGE_DATA_ROOT, else the one FindDataRoot finds for the
// running executable, else "data".
std::filesystem::path DataRoot();
// The file that marks a folder named "data" as the game's data folder.
inline constexpr std::string_view kDataRootMarker = "settings.json";
// The data folder when nothing names it, so the game runs from any working directory:
// "data" in the working directory when it holds the marker, else the nearest folder
// "data" holding it beside the executable or beside one of the folders above it
// (build/<preset>/app/carmerge finds the repository's data/). `isFile` asks the file
// system (tests pass a fake one).
std::optional<std::filesystem::path> FindDataRoot(const std::filesystem::path& executable,
                                                  const std::filesystem::path& workingDirectory,
                                                  const std::function<bool(const std::filesystem::path&)>& isFile);
// Overrides the data root for the process; an empty path restores the default lookup.
void SetDataRoot(std::filesystem::path root);
// A file under the data root, e.g. DataPath("units.json").
std::filesystem::path DataPath(std::string_view relative);

// Reads and parses a whole JSON file. A missing file or malformed JSON throws a
// DataError naming the file.
nlohmann::json LoadJsonFile(const std::filesystem::path& path);

// Reads a value of type T; throws a DataError at `at` when the value has another type.
template <class T>
struct DataValue;

template <>
struct DataValue<bool> {
    static bool Read(const nlohmann::json& value, const DataContext& at);
};
template <>
struct DataValue<int> {
    static int Read(const nlohmann::json& value, const DataContext& at);
};
template <>
struct DataValue<std::int64_t> {
    static std::int64_t Read(const nlohmann::json& value, const DataContext& at);
};
template <>
struct DataValue<float> {
    static float Read(const nlohmann::json& value, const DataContext& at);
};
template <>
struct DataValue<double> {
    static double Read(const nlohmann::json& value, const DataContext& at);
};
template <>
struct DataValue<std::string> {
    static std::string Read(const nlohmann::json& value, const DataContext& at);
};
template <>
struct DataValue<nlohmann::json> {
    static nlohmann::json Read(const nlohmann::json& value, const DataContext&) { return value; }
};
template <class T>
struct DataValue<std::vector<T>> {
    static std::vector<T> Read(const nlohmann::json& value, const DataContext& at) {
        if (!value.is_array()) at.Fail("expected an array");
        std::vector<T> items;
        items.reserve(value.size());
        for (std::size_t i = 0; i < value.size(); ++i) {
            items.push_back(DataValue<T>::Read(value[i], at.Index(i)));
        }
        return items;
    }
};

// The member `field` of `object`; throws when object is not an object or lacks it.
const nlohmann::json& RequireMember(const nlohmann::json& object, std::string_view field,
                                    const DataContext& context);
// The member `field` of `object`, or nullptr when it is absent or null.
const nlohmann::json* FindMember(const nlohmann::json& object, std::string_view field,
                                 const DataContext& context);
// Members that must hold an array or an object.
const nlohmann::json& RequireArray(const nlohmann::json& object, std::string_view field,
                                   const DataContext& context);
const nlohmann::json& RequireObject(const nlohmann::json& object, std::string_view field,
                                    const DataContext& context);

// Reads a value itself (an array element, a whole document).
template <class T>
T As(const nlohmann::json& value, const DataContext& at) {
    return DataValue<T>::Read(value, at);
}

// Reads a member that must be present.
template <class T>
T Require(const nlohmann::json& object, std::string_view field, const DataContext& context) {
    return DataValue<T>::Read(RequireMember(object, field, context), context.Field(field));
}

// Reads a member that may be absent (or null): then the fallback. A member that is
// present with the wrong type is still an error.
template <class T>
T Optional(const nlohmann::json& object, std::string_view field, T fallback,
           const DataContext& context) {
    const nlohmann::json* value = FindMember(object, field, context);
    return value ? DataValue<T>::Read(*value, context.Field(field)) : fallback;
}

}  // namespace engine
