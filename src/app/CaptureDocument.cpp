/*
 * Turns a CaptureDocument into one JSON object on disk and back. Write builds the tree with ToJson
 * and dumps it; Read checks the file, the syntax and the version in that order, then hands the
 * tree to FromJson. Those two functions mirror each other, so a member added to one needs its
 * counterpart in the other, and the options go through CapturedOptionsJson and
 * ReadCapturedOptions. The reading helpers report bad input by throwing, and Read turns what
 * FromJson throws into its error text.
 */
#include "app/CaptureDocument.h"

#include <cinttypes>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <sstream>

#include <nlohmann/json.hpp>

#include "app/Base64.h"
#include "app/CapturedOptions.h"
#include "engine/serialization/JsonError.h"
#include "engine/serialization/JsonParse.h"

namespace app {
namespace {

using engine::serial::Json;

/// The version member's name: it also marks the document as a capture.
constexpr const char* kVersionMember = "webgrabCapture";

/// A file's bytes as text when JSON can carry them as they are (UTF-8), else in base 64.
Json FileJson(const CapturedFile& file) {
    Json json;
    json["path"] = file.path;
    Json text = file.bytes;
    try {
        // NOTE: the JSON library refuses a string that is not UTF-8 only when it writes it.
        (void)text.dump();
        // Reached only when the trial dump went through, so a document holding this member can be
        // written later without the library refusing it.
        json["text"] = std::move(text);
    } catch (const nlohmann::json::exception&) {
        // A byte such as 0xFF, which UTF-8 never contains, makes the trial dump throw and brings
        // the file here.
        json["base64"] = EncodeBase64(file.bytes);
    }
    return json;
}

// Undoes FileJson. "text" wins when present; with neither member, at("base64") throws. The path is
// read first so that the base 64 error can name the file.
CapturedFile ReadFileJson(const Json& json) {
    CapturedFile file;
    file.path = json.at("path").get<std::string>();
    if (json.contains("text")) {
        file.bytes = json.at("text").get<std::string>();
    } else {
        const std::optional<std::string> bytes = DecodeBase64(json.at("base64").get<std::string>());
        if (!bytes) {
            throw std::runtime_error("the base 64 of " + file.path + " does not read");
        }
        file.bytes = *bytes;
    }
    return file;
}

// An absent file becomes an explicit null, not a missing member: FromJson looks the member up with
// at(), which throws when it is not there.
Json OptionalFileJson(const std::optional<CapturedFile>& file) {
    return file ? FileJson(*file) : Json();
}

std::optional<CapturedFile> ReadOptionalFile(const Json& json) {
    if (json.is_null()) {
        return std::nullopt;
    }
    return ReadFileJson(json);
}

std::uint64_t ReadHash(const Json& json) {
    const std::string text = json.get<std::string>();
    std::uint64_t value = 0;
    // The length test is needed because sscanf would take a short text such as "1f" and give 31.
    if (text.size() != 16 || std::sscanf(text.c_str(), "%16" SCNx64, &value) != 1) {
        throw std::runtime_error("the hash \"" + engine::serial::Excerpt(text) +
                                 "\" is not 16 hex digits");
    }
    return value;
}

Json ToJson(const CaptureDocument& d) {
    Json json;
    json[kVersionMember] = CaptureDocument::kVersion;
    json["kind"] = d.kind == CaptureDocument::Kind::Window ? "window" : "headless";
    json["program"] = d.program;
    json["options"] = CapturedOptionsJson(d.options);
    json["startTime"] = d.startTime;
    Json files;
    // Starting from an empty array makes a run without such files write [] where an untouched
    // member would be null. The lists under "frames" do the same.
    files["dataFolder"] = Json::array();
    for (const CapturedFile& file : d.dataFolder) {
        files["dataFolder"].push_back(FileJson(file));
    }
    files["deviceProfile"] = OptionalFileJson(d.deviceProfile);
    files["machineDevice"] = d.machineDevice ? Json(*d.machineDevice) : Json();
    files["remoteConfig"] = OptionalFileJson(d.remoteConfig);
    json["files"] = std::move(files);
    Json frames;
    // The JSON library writes doubles with enough digits to read back the same value, so the frame
    // times survive the round trip exactly.
    frames["seconds"] = d.frameSeconds;
    frames["pointer"] = Json::array();
    for (const CapturedPointer& p : d.pointer) {
        // Each inner pair starts with a string, which makes the library build an object from the
        // braces and not an array of arrays.
        frames["pointer"].push_back({{"frame", p.frame}, {"x", p.x}, {"y", p.y}, {"down", p.down}});
    }
    frames["viewport"] = Json::array();
    for (const CapturedViewport& v : d.viewports) {
        frames["viewport"].push_back({{"frame", v.frame},
                                      {"width", v.width},
                                      {"height", v.height},
                                      {"top", v.top},
                                      {"bottom", v.bottom}});
    }
    frames["actions"] = Json::array();
    for (const CapturedAction& a : d.actions) {
        frames["actions"].push_back({{"frame", a.frame}, {"action", ToString(a.action)}});
    }
    frames["remoteEdits"] = Json::array();
    for (const CapturedRemoteEdit& e : d.remoteEdits) {
        frames["remoteEdits"].push_back({{"frame", e.frame}, {"key", e.key}, {"text", e.text}});
    }
    frames["checkpoints"] = Json::array();
    for (std::uint64_t hash : d.checkpoints) {
        // Hashes travel as text because many JSON tools hold numbers as doubles, which lose
        // exactness above 2^53.
        frames["checkpoints"].push_back(HashText(hash));
    }
    json["frames"] = std::move(frames);
    Json end;
    end["frames"] = d.frames;
    end["stateHash"] = HashText(d.stateHash);
    end["botStateHash"] = d.botStateHash ? Json(HashText(*d.botStateHash)) : Json();
    json["end"] = std::move(end);
    return json;
}

/// Reads every member but the version; throws a JSON or runtime error naming what is wrong.
CaptureDocument FromJson(const Json& json) {
    CaptureDocument d;
    const std::string kind = json.at("kind").get<std::string>();
    // Checked before the mapping below, which would otherwise turn every unknown word into
    // Headless.
    if (kind != "window" && kind != "headless") {
        throw std::runtime_error("kind \"" + engine::serial::Excerpt(kind) +
                                 "\" is neither headless nor window");
    }
    d.kind = kind == "window" ? CaptureDocument::Kind::Window : CaptureDocument::Kind::Headless;
    d.program = json.at("program").get<std::string>();
    // ReadCapturedOptions returns its complaint as text; throwing it here sends it down the same
    // path as the other failures, to the catch in Read.
    if (std::string wrong = ReadCapturedOptions(json.at("options"), d.options); !wrong.empty()) {
        throw std::runtime_error(wrong);
    }
    d.startTime = json.at("startTime").get<std::string>();
    // The parsed value is dropped: the call only proves that the text reads, and the document
    // keeps the text itself.
    if (!ReadStartTime(d.startTime)) {
        throw std::runtime_error("startTime \"" + engine::serial::Excerpt(d.startTime) +
                                 "\" is not MM/DD/YYYY HH:MM:SS");
    }
    const Json& files = json.at("files");
    for (const Json& file : files.at("dataFolder")) {
        d.dataFolder.push_back(ReadFileJson(file));
    }
    d.deviceProfile = ReadOptionalFile(files.at("deviceProfile"));
    // Null means the run had none, while a missing member still throws.
    if (!files.at("machineDevice").is_null()) {
        d.machineDevice = files.at("machineDevice").get<std::string>();
    }
    d.remoteConfig = ReadOptionalFile(files.at("remoteConfig"));
    const Json& frames = json.at("frames");
    d.frameSeconds = frames.at("seconds").get<std::vector<double>>();
    for (const Json& p : frames.at("pointer")) {
        // The braces fill CapturedPointer by position, so this order must follow the order of its
        // fields. The same holds for the other lists read below.
        d.pointer.push_back({p.at("frame").get<std::int64_t>(), p.at("x").get<float>(),
                             p.at("y").get<float>(), p.at("down").get<bool>()});
    }
    for (const Json& v : frames.at("viewport")) {
        d.viewports.push_back({v.at("frame").get<std::int64_t>(), v.at("width").get<int>(),
                               v.at("height").get<int>(), v.at("top").get<float>(),
                               v.at("bottom").get<float>()});
    }
    for (const Json& a : frames.at("actions")) {
        const std::string name = a.at("action").get<std::string>();
        // Must accept the names that ToString gives in ToJson, or a capture just written would not
        // read back.
        const std::optional<WindowAction> action = WindowActionNamed(name);
        if (!action) {
            throw std::runtime_error("the action \"" + engine::serial::Excerpt(name) +
                                     "\" is not one a window does");
        }
        d.actions.push_back({a.at("frame").get<std::int64_t>(), *action});
    }
    // Captures made before the inspector's edits were captured have none.
    if (frames.contains("remoteEdits")) {
        for (const Json& e : frames.at("remoteEdits")) {
            d.remoteEdits.push_back({e.at("frame").get<std::int64_t>(),
                                     e.at("key").get<std::string>(),
                                     e.at("text").get<std::string>()});
        }
    }
    for (const Json& hash : frames.at("checkpoints")) {
        d.checkpoints.push_back(ReadHash(hash));
    }
    const Json& end = json.at("end");
    d.frames = end.at("frames").get<std::int64_t>();
    d.stateHash = ReadHash(end.at("stateHash"));
    if (!end.at("botStateHash").is_null()) {
        d.botStateHash = ReadHash(end.at("botStateHash"));
    }
    return d;
}

}  // namespace

// The six numbers must be followed by the end of the text. The final %c catches anything more:
// "01/31/2024 10:00:00x" gives 7 conversions, not 6, and is refused.
std::optional<engine::DateTime> ReadStartTime(const std::string& text) {
    int month = 0;
    int day = 0;
    int year = 0;
    int hour = 0;
    int minute = 0;
    int second = 0;
    char end = 0;
    const int read = std::sscanf(text.c_str(), "%2d/%2d/%4d %2d:%2d:%2d%c", &month, &day, &year,
                                 &hour, &minute, &second, &end);
    // Evaluated even when sscanf stopped early, which is why the numbers start at 0. The lower
    // bounds on the time matter because %2d also takes a sign: "-5" reads as minus five.
    const bool fits = month >= 1 && month <= 12 && day >= 1 && day <= 31 && year >= 1 &&
                      hour >= 0 && hour < 24 && minute >= 0 && minute < 60 && second >= 0 &&
                      second < 60;
    if (read != 6 || !fits) {
        return std::nullopt;
    }
    return engine::DateTime::FromCivil(year, month, day, hour, minute, second);
}

// Pads with zeros to the 16 digits that ReadHash insists on: 255 becomes "00000000000000ff". The
// buffer's 17th byte holds the terminating null.
std::string HashText(std::uint64_t hash) {
    char text[17];
    std::snprintf(text, sizeof text, "%016" PRIx64, hash);
    return text;
}

bool CaptureDocument::Write(const std::filesystem::path& file, std::string& error) const {
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    if (!out) {
        error = "the capture could not be written to \"" + file.string() +
                "\": the file cannot be opened for writing";
        return false;
    }
    out << ToJson(*this).dump(1) << '\n';
    // Closing flushes what is still buffered, so a full disk may show only now. Testing the stream
    // before this could report success for a file that is cut short.
    out.close();
    if (!out) {
        error = "the capture could not be written to \"" + file.string() + "\" (is the disk full?)";
        return false;
    }
    return true;
}

std::optional<CaptureDocument> CaptureDocument::Read(const std::filesystem::path& file,
                                                     std::string& error) {
    const std::string name = "the capture \"" + file.string() + "\"";
    std::error_code ec;
    // The error_code overloads keep a file system failure from throwing; it ends in this branch
    // with a message instead. A folder gets "is not a file".
    if (!std::filesystem::is_regular_file(file, ec)) {
        error = name + (std::filesystem::exists(file, ec) ? " is not a file" : " does not exist") +
                ": give the file that a run with --capture FILE wrote";
        return std::nullopt;
    }
    std::ifstream in(file, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    // Catches an open or read that failed. An empty file does not stop here: inserting nothing
    // marks `text` as failed, not `in`, so the empty text goes on to the parser.
    if (!in) {
        error = name + " cannot be read (its permissions?)";
        return std::nullopt;
    }
    std::optional<Json> json;
    try {
        json = engine::serial::ParseJson(text.str(), file.string());
    } catch (const engine::serial::JsonError& e) {
        error = name + " is not JSON (" + e.what() + "): give a file that --capture wrote";
        return std::nullopt;
    }
    // The object test comes first because looking up a member by name below throws on an array or
    // a number, and that lookup is outside any try.
    if (!json || !json->is_object() || !json->contains(kVersionMember)) {
        error = name + " is not a capture: it lacks the \"" + std::string(kVersionMember) +
                "\" member that --capture writes";
        return std::nullopt;
    }
    const Json& version = (*json)[kVersionMember];
    // Settled before any other member is read, so a capture with another layout is reported by its
    // version and not by some member it lacks. The type test guards get, which would throw on a
    // string; a version written as 1.0 is a float and is refused too.
    if (!version.is_number_integer() || version.get<std::int64_t>() != kVersion) {
        error = name + " is a capture of version " + engine::serial::Excerpt(version.dump()) +
                ", and this program replays version " + std::to_string(kVersion) +
                " only: capture the run again with this program";
        return std::nullopt;
    }
    try {
        // Every failure inside arrives as a std::exception, both the library's own errors and the
        // runtime errors thrown above, so one handler covers them.
        return FromJson(*json);
    } catch (const std::exception& e) {
        error = name + " does not read as a capture: " + e.what() +
                "; capture the run again, or mend the member";
        return std::nullopt;
    }
}

}  // namespace app
