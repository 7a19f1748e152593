/*
 * Locates the data folder, parses JSON files from it and converts their values to C++ types with
 * strict checks. A caller loads a document, then walks it with the member helpers while a
 * DataContext records the file and the path walked so far. When a check fails, that context turns
 * its position into a DataError. The override set by SetDataRoot is shared by the whole process
 * and is consulted on each DataRoot call, so changing it affects later paths, not those already
 * built.
 */
#include "engine/data/DataLoader.h"

#include <cfloat>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <limits>
#include <system_error>

namespace engine {

namespace {

// Empty means no override is set, and DataRoot goes on to the environment and the folder search.
std::filesystem::path gDataRoot;

std::string DescribeError(const std::string& file, const std::string& field,
                          const std::string& problem) {
    if (field.empty()) return file + ": " + problem;
    return file + ": field '" + field + "': " + problem;
}

// nlohmann's messages start with "[json.exception.parse_error.101] "; the rest reads well.
std::string WithoutExceptionTag(const std::string& message) {
    if (message.empty() || message.front() != '[') return message;
    // Cuts after the first "] ", so "[tag] parse error" becomes "parse error". A message without
    // that ending is kept whole.
    std::size_t end = message.find("] ");
    return end == std::string::npos ? message : message.substr(end + 2);
}

// Accepts only numbers the parser stored as integers, so 3.0 is refused although its value is
// whole. The parser keeps non-negative integers as unsigned and negative ones as signed, hence the
// two branches.
std::int64_t ReadInteger(const nlohmann::json& value, const DataContext& at, std::int64_t lowest,
                         std::int64_t highest) {
    if (!value.is_number_integer()) at.Fail("expected an integer");
    if (value.is_number_unsigned()) {
        auto number = value.get<std::uint64_t>();
        // Compared while still unsigned, because a value above the signed 64-bit maximum would not
        // survive the conversion. No test against lowest is needed here: both callers pass a
        // negative one. Read as an int, 3000000000 stops at this line.
        if (number > static_cast<std::uint64_t>(highest)) at.Fail("integer out of range");
        return static_cast<std::int64_t>(number);
    }
    auto number = value.get<std::int64_t>();
    if (number < lowest || number > highest) at.Fail("integer out of range");
    return number;
}

}  // namespace

// The base class is initialised before the members, so the message is built from the three strings
// before they are moved away.
DataError::DataError(std::string file, std::string field, std::string problem)
    : std::runtime_error(DescribeError(file, field, problem)),
      file_(std::move(file)),
      field_(std::move(field)),
      problem_(std::move(problem)) {}

DataContext::DataContext(std::string file, std::string path)
    : file_(std::move(file)), path_(std::move(path)) {}

DataContext DataContext::ForFile(const std::filesystem::path& file) {
    return DataContext(file.generic_string());
}

// A member of the document root gets no leading dot: "rows" from the root, then "rows.name" below
// it.
DataContext DataContext::Field(std::string_view name) const {
    if (path_.empty()) return DataContext(file_, std::string(name));
    return DataContext(file_, path_ + "." + std::string(name));
}

DataContext DataContext::Index(std::size_t index) const {
    return DataContext(file_, path_ + "[" + std::to_string(index) + "]");
}

void DataContext::Fail(std::string problem) const { throw DataError(file_, path_, std::move(problem)); }

std::optional<std::filesystem::path> FindDataRoot(const std::filesystem::path& executable,
                                                  const std::filesystem::path& workingDirectory,
                                                  const std::function<bool(const std::filesystem::path&)>& isFile) {
    // The result stays relative, so it is resolved against the working directory in force when a
    // file is opened.
    if (isFile(workingDirectory / "data" / kDataRootMarker)) return std::filesystem::path("data");
    if (executable.empty()) return std::nullopt;
    // Climbs one folder at a time, nearest first: for /a/b/app it tries /a/b, /a and then /. A
    // relative path ends the loop when its parent becomes empty.
    for (std::filesystem::path folder = executable.parent_path(); !folder.empty(); folder = folder.parent_path()) {
        if (isFile(folder / "data" / kDataRootMarker)) return folder / "data";
        // The root folder is its own parent, so without this test the loop would never end for an
        // absolute path.
        if (folder == folder.parent_path()) break;
    }
    return std::nullopt;
}

std::filesystem::path DataRoot() {
    if (!gDataRoot.empty()) return gDataRoot;
    const char* fromEnvironment = std::getenv("CARMERGE_DATA_ROOT");
    if (fromEnvironment != nullptr && *fromEnvironment != '\0') return fromEnvironment;
    auto isFile = [](const std::filesystem::path& path) {
        // With an error code the query does not throw on file system errors; a folder that cannot
        // be examined simply counts as no match.
        std::error_code ignored;
        return std::filesystem::is_regular_file(path, ignored);
    };
    // A failed lookup below yields an empty path instead of an exception. An empty executable path
    // makes FindDataRoot stop after the working directory.
    std::error_code ignored;
    const std::filesystem::path workingDirectory = std::filesystem::current_path(ignored);
    // The executable does not move while it runs: its folders are searched once.
    static const std::filesystem::path executable = std::filesystem::read_symlink("/proc/self/exe", ignored);
    // Without a data folder anywhere, "data" still names the missing files in the errors.
    return FindDataRoot(executable, workingDirectory, isFile).value_or("data");
}

void SetDataRoot(std::filesystem::path root) { gDataRoot = std::move(root); }

// An absolute argument replaces the root instead of being appended to it, as is usual for the path
// operator.
std::filesystem::path DataPath(std::string_view relative) { return DataRoot() / relative; }

nlohmann::json LoadJsonFile(const std::filesystem::path& path) {
    const std::string file = path.generic_string();
    std::error_code error;
    // These checks come before opening so that a missing file and a folder get their own messages
    // instead of a vague open or parse error.
    if (!std::filesystem::exists(path, error)) throw DataError(file, "", "file not found");
    if (!std::filesystem::is_regular_file(path, error)) throw DataError(file, "", "not a regular file");

    std::ifstream in(path, std::ios::binary);
    if (!in) throw DataError(file, "", "cannot open the file");
    try {
        return nlohmann::json::parse(in);
    } catch (const nlohmann::json::exception& e) {
        // Not only syntax: a number too large for a double (1e400) is an out_of_range.
        throw DataError(file, "", "malformed JSON: " + WithoutExceptionTag(e.what()));
    }
}

bool DataValue<bool>::Read(const nlohmann::json& value, const DataContext& at) {
    // Numbers and strings are not converted, so 1 or "true" fails. Testing first also keeps the
    // library's own type exception, which knows nothing of the field path, from being raised.
    if (!value.is_boolean()) at.Fail("expected a boolean");
    return value.get<bool>();
}

int DataValue<int>::Read(const nlohmann::json& value, const DataContext& at) {
    return static_cast<int>(ReadInteger(value, at, std::numeric_limits<int>::min(),
                                        std::numeric_limits<int>::max()));
}

std::int64_t DataValue<std::int64_t>::Read(const nlohmann::json& value, const DataContext& at) {
    return ReadInteger(value, at, std::numeric_limits<std::int64_t>::min(),
                       std::numeric_limits<std::int64_t>::max());
}

float DataValue<float>::Read(const nlohmann::json& value, const DataContext& at) {
    double number = DataValue<double>::Read(value, at);
    // The range is tested on the double, since converting one beyond float's range is undefined.
    // 1e39 is refused, while 0.1 is just rounded to the nearest float.
    if (std::fabs(number) > FLT_MAX) at.Fail("number out of range");
    return static_cast<float>(number);
}

double DataValue<double>::Read(const nlohmann::json& value, const DataContext& at) {
    // Integers count as numbers too, so 5 reads as 5.0.
    if (!value.is_number()) at.Fail("expected a number");
    return value.get<double>();
}

std::string DataValue<std::string>::Read(const nlohmann::json& value, const DataContext& at) {
    if (!value.is_string()) at.Fail("expected a string");
    return value.get<std::string>();
}

// A value that is not an object is an error at the context itself, while an absent or null member
// is left to the caller to judge. The pointer refers into the document, so it is usable only while
// that document lives and the member stays in place.
const nlohmann::json* FindMember(const nlohmann::json& object, std::string_view field,
                                 const DataContext& context) {
    if (!object.is_object()) context.Fail("expected an object");
    auto found = object.find(field);
    if (found == object.end() || found->is_null()) return nullptr;
    return &*found;
}

const nlohmann::json& RequireMember(const nlohmann::json& object, std::string_view field,
                                    const DataContext& context) {
    const nlohmann::json* value = FindMember(object, field, context);
    // Reported under the member's own path, so the message names the field that was sought. An
    // explicit null is reported as missing as well. Fail throws, so the dereference below never
    // sees a null pointer.
    if (value == nullptr) context.Field(field).Fail("missing");
    return *value;
}

const nlohmann::json& RequireArray(const nlohmann::json& object, std::string_view field,
                                   const DataContext& context) {
    const nlohmann::json& value = RequireMember(object, field, context);
    // Only the type is checked: an empty array passes, and its elements are checked when they are
    // read.
    if (!value.is_array()) context.Field(field).Fail("expected an array");
    return value;
}

const nlohmann::json& RequireObject(const nlohmann::json& object, std::string_view field,
                                    const DataContext& context) {
    const nlohmann::json& value = RequireMember(object, field, context);
    if (!value.is_object()) context.Field(field).Fail("expected an object");
    return value;
}

}  // namespace engine
