/*
 * Loads assets and scenes from files below a root folder and keeps assets in memory while they are
 * in use. An asset moves through several maps: inFlight_ while a job reads it, assetsAhead_ when
 * decoded for a scene or template that names it, cache_ once it is asked for, and aside_ between
 * two sweeps when nothing else holds it. Load searches these before it reads a file. Helper jobs
 * only decode and collect log lines; the calls that take their results change the maps and write
 * the lines. FileSceneSource builds scenes from this and starts reading the next ones.
 */
#include "backends/assets/FileResourceLoader.h"

#include <algorithm>
#include <fstream>
#include <sstream>
#include <system_error>

#include "backends/assets/SharedDocuments.h"
#include "backends/assets/WaveFile.h"
#include "engine/Log.h"
#include "engine/scene/SceneCodecs.h"
#include "engine/serialization/JsonError.h"
#include "engine/serialization/JsonRecord.h"

namespace platform {
namespace {

namespace serial = engine::serial;

/// A template asset: its checked document, built anew for every copy. It holds the assets its
/// copies have used for as long as it lives, so that a template kept for later copies (a level
/// that comes round again) finds its materials in memory instead of reading and parsing them
/// again in the frame that places the copy.
class JsonTemplate final : public engine::Template {
  public:
    JsonTemplate(std::string path, std::shared_ptr<const serial::SceneDocument> document,
                 FileResourceLoader& loader)
        : Template(std::move(path)), document_(std::move(document)), loader_(loader) {}

    // Returns the first root that the document builds, or null when the build fails or makes no
    // root.
    engine::GameObject* BuildUnwoken(engine::Engine& engine,
                                     engine::Transform* parent) const override {
        std::vector<engine::GameObject*> roots;
        const serial::SceneDocument::AssetSource assets = [this](const std::string& p) {
            std::shared_ptr<engine::Asset> asset = loader_.LoadNamed(p, document_->fileName());
            // Compares pointers, so an asset that many copies use is held once. This reference
            // also keeps the asset's use count above one, so Sweep leaves it in cache_ while the
            // template lives.
            if (asset && std::find(used_.begin(), used_.end(), asset) == used_.end()) {
                used_.push_back(asset);
            }
            return asset;
        };
        if (!document_->Build(engine, parent, assets, roots) || roots.empty()) {
            return nullptr;
        }
        return roots.front();
    }

  private:
    // Shared and const: SharedDocuments may hand the same parsed document to other templates, so a
    // build must not change it.
    std::shared_ptr<const serial::SceneDocument> document_;
    // Held by reference, so the loader must still exist whenever a copy is built.
    FileResourceLoader& loader_;
    /// Copies are built on the main thread only.
    mutable std::vector<std::shared_ptr<engine::Asset>> used_;
};

/// The members of a material file.
struct MaterialFile {
    std::string kind;
    glm::vec4 color{1.0f};
    std::string texture;
    glm::vec2 textureScale{1.0f};
    // "kind" is described along with the rest although LoadUncached has already read it to choose
    // this branch.
    static void Describe(serial::Schema<MaterialFile>& s) {
        s.Field("kind", &MaterialFile::kind)
            .Field("color", &MaterialFile::color)
            .Field("texture", &MaterialFile::texture)
            .Field("textureScale", &MaterialFile::textureScale);
    }
};

// Asset paths are relative, of plain segments: nothing may reach outside the assets folder.
bool IsPlainPath(const std::string& path) {
    // The check of the last character is needed because getline yields no empty segment after a
    // final slash: "a/" would pass as just "a". A doubled slash, as in "a//b", does give an empty
    // segment and is refused below.
    if (path.empty() || path.front() == '/' || path.back() == '/') {
        return false;
    }
    std::stringstream segments(path);
    std::string segment;
    while (std::getline(segments, segment, '/')) {
        if (segment.empty() || segment == "." || segment == "..") {
            return false;
        }
        for (const char ch : segment) {
            // A dot is not allowed anywhere, so "Red.json" is refused: callers name an asset
            // without its extension, which the loader adds.
            const bool ok = (ch >= 'a' && ch <= 'z') || (ch >= 'A' && ch <= 'Z') ||
                            (ch >= '0' && ch <= '9') || ch == '_' || ch == '-' || ch == ' ';
            if (!ok) {
                return false;
            }
        }
    }
    return true;
}

// Gives nullopt only when the file cannot be opened. An empty file gives an empty string, which
// the callers then report as holding no document.
std::optional<std::string> ReadFromDisk(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    if (!in) {
        return std::nullopt;
    }
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// SharedDocuments gets ReadFromDisk as the way to read the bytes, so it can decide whether the
// disk is needed.
std::optional<std::string> ReadFile(const std::filesystem::path& file) {
    return SharedDocuments::Bytes(file, ReadFromDisk);
}

// Both failures log an error and return null. `path` becomes the clip's name, while `file` serves
// for reading and for the messages.
std::shared_ptr<engine::AudioClip> LoadWav(const std::string& path,
                                           const std::filesystem::path& file) {
    const std::optional<std::string> bytes = ReadFile(file);
    if (!bytes) {
        engine::Log::Error("Could not read the clip '" + file.string() + "'; it stays silent");
        return nullptr;
    }
    std::string error;
    std::optional<WaveSound> sound = ReadWave(*bytes, error);
    if (!sound) {
        engine::Log::Error("The clip '" + file.string() + "' cannot be played: " + error +
                           "; it stays silent until the file is a 16-bit PCM WAVE file");
        return nullptr;
    }
    auto clip = std::make_shared<engine::AudioClip>(path);
    clip->sampleRate = sound->sampleRate;
    clip->channels = sound->channels;
    clip->samples = std::move(sound->samples);
    return clip;
}

// The paths of the asset values ({"asset": "path"}) anywhere in `value`, each once.
void CollectAssetPaths(const serial::Json& value, std::vector<std::string>& paths) {
    // Only an object whose single member is a string "asset" counts; with a second member beside
    // it, the object is walked like any other. A list naming A, B and A again gives A, B, in order
    // of first appearance.
    if (value.is_object()) {
        if (value.size() == 1) {
            if (const auto it = value.find("asset"); it != value.end() && it->is_string()) {
                const std::string& path = it->get_ref<const std::string&>();
                if (std::find(paths.begin(), paths.end(), path) == paths.end()) {
                    paths.push_back(path);
                }
                return;
            }
        }
        for (const auto& item : value) {
            CollectAssetPaths(item, paths);
        }
    } else if (value.is_array()) {
        for (const auto& item : value) {
            CollectAssetPaths(item, paths);
        }
    }
}

}  // namespace

FileResourceLoader::FileResourceLoader(engine::Engine& engine, std::filesystem::path root)
    : engine_(engine), root_(std::move(root)) {}

// Neither reads nor waits: null means that the asset is in neither cache_ nor aside_, not that its
// file is missing.
std::shared_ptr<engine::Asset> FileResourceLoader::FromMemory(const std::string& path) {
    if (auto it = cache_.find(path); it != cache_.end()) {
        return it->second;
    }
    if (auto it = aside_.find(path); it != aside_.end()) {
        // Asked for again: it is in use once more.
        std::shared_ptr<engine::Asset> asset = std::move(it->second);
        // An asset is moved between the two maps, not copied: left in aside_, it would have a
        // second holder there, and Sweep would not see its use count fall to one.
        aside_.erase(it);
        cache_[path] = asset;
        return asset;
    }
    return nullptr;
}

// Tries memory, then a load under way, then what was read ahead, and the disk last. A failed load
// is not cached, so the next call tries the file again.
std::shared_ptr<engine::Asset> FileResourceLoader::Load(const std::string& path) {
    if (std::shared_ptr<engine::Asset> asset = FromMemory(path)) {
        return asset;
    }
    if (auto it = inFlight_.find(path); it != inFlight_.end()) {
        // A copy, because Finish erases the map entry that `it` points to.
        const InFlight load = it->second;
        return Finish(path, load);
    }
    // Counts requests that memory and loads under way could not serve, failed ones included. An
    // asset read ahead is counted here when first asked for, not when it was decoded.
    ++filesRead_;
    if (auto it = assetsAhead_.find(path); it != assetsAhead_.end()) {
        // Read ahead with the scene or template that names it: its file was read then.
        const Decoded decoded = std::move(it->second);
        assetsAhead_.erase(it);
        WriteOnce(decoded.lines);
        if (decoded.asset) {
            cache_[path] = decoded.asset;
        }
        return decoded.asset;
    }
    // No list of paths is asked for, so what a template names is loaded when a copy of it is
    // built.
    const Decoded decoded = Decode(path, nullptr);
    WriteOnce(decoded.lines);
    if (decoded.asset) {
        cache_[path] = decoded.asset;
    }
    return decoded.asset;
}

// Returns null only for a path that is not plain. For a missing or unusable file it returns an
// UnusableAsset, so that the build of the scene or template can go on.
std::shared_ptr<engine::Asset> FileResourceLoader::LoadNamed(const std::string& path,
                                                             const std::string& namedBy) {
    if (std::shared_ptr<engine::Asset> asset = Load(path)) {
        return asset;
    }
    // A path that could reach outside the folder is the naming file's fault: its build fails.
    if (!IsPlainPath(path)) {
        return nullptr;
    }
    std::error_code ec;
    const std::filesystem::path json = root_ / (path + ".json");
    const std::filesystem::path wav = root_ / (path + ".wav");
    // Said once a run, by the first file that names it: every level may name the same one.
    if (!std::filesystem::exists(json, ec) && !std::filesystem::exists(wav, ec) &&
        missingSaid_.insert(path).second) {
        engine::Log::Error("The asset '" + path + "' that '" + namedBy +
                           "' names is missing: neither '" + json.string() + "' nor '" +
                           wav.string() +
                           "' exists. A material is drawn plain and a clip stays silent "
                           "without it; restore the file from the game's assets");
    }
    // Present but unusable: Load has said why.
    return std::make_shared<engine::UnusableAsset>(path);
}

void FileResourceLoader::WriteOnce(const std::vector<engine::LogDeferral::Line>& lines) {
    for (const engine::LogDeferral::Line& line : lines) {
        // Errors are written once for each text, however many loads repeat them. The test of the
        // type comes first, so other lines are written each time and never enter said_.
        if (line.type != engine::LogType::Error || said_.insert(line.text).second) {
            engine::LogDeferral::Replay({line});
        }
    }
}

// Takes the result of a load, waiting if need be. It can run more than once for one load: Load may
// finish it before the callback that LoadAsync posted. The number tells this load from a later one
// of the same path: if load 3 is finished and load 4 has begun, the callback of load 3 leaves the
// entry of load 4 alone.
std::shared_ptr<engine::Asset> FileResourceLoader::Finish(const std::string& path,
                                                          const InFlight& load) {
    // A helper that has not been given the processor yet does not hold the frame up: the job
    // runs here instead.
    worker_.RunHereIfWaiting(load.job);
    const AsyncRead& read = load.result.get();
    const Decoded& decoded = read.decoded;
    if (auto it = inFlight_.find(path); it != inFlight_.end() && it->second.number == load.number) {
        // The first to finish this load writes its lines and keeps its asset.
        inFlight_.erase(it);
        WriteOnce(decoded.lines);
        if (decoded.asset) {
            cache_[path] = decoded.asset;
        }
        // What the template names waits for the copy that loads it, unless it is in memory or
        // on its way already.
        for (const auto& [named, namedDecoded] : read.named) {
            if (!cache_.count(named) && !aside_.count(named) && !inFlight_.count(named)) {
                assetsAhead_.emplace(named, namedDecoded);
            }
        }
        return decoded.asset;
    }
    // Prefers the asset in memory, so that those who asked for the same path share one object. If
    // the load failed or the asset has been swept since, this load's own result serves, which may
    // be null.
    std::shared_ptr<engine::Asset> kept = FromMemory(path);
    return kept ? kept : decoded.asset;
}

// Runs on the helper or in the caller. The deferral has to exist before LoadUncached logs
// anything; the lines travel with the asset, and whoever takes the result writes them.
FileResourceLoader::Decoded FileResourceLoader::Decode(const std::string& path,
                                                       std::vector<std::string>* assetPaths) {
    engine::LogDeferral deferral;
    Decoded decoded;
    decoded.asset = LoadUncached(path, assetPaths);
    decoded.lines = deferral.Take();
    return decoded;
}

// Goes one level deep: paths named by a template found here are not followed, so templates that
// name each other cannot make it run for ever. `except` leaves out the template being read, should
// it name itself.
std::map<std::string, FileResourceLoader::Decoded> FileResourceLoader::DecodeAll(
    const std::vector<std::string>& paths, const std::string& except) {
    std::map<std::string, Decoded> decoded;
    for (const std::string& path : paths) {
        if (path != except) {
            decoded.emplace(path, Decode(path, nullptr));
        }
    }
    return decoded;
}

// Looks for a .wav before a .json, so the sound wins when both exist. A missing file returns null
// without a message, which LoadNamed gives with the name of the file that asked.
std::shared_ptr<engine::Asset> FileResourceLoader::LoadUncached(
    const std::string& path, std::vector<std::string>* assetPaths) {
    if (!IsPlainPath(path)) {
        engine::Log::Error("Asset path '" + serial::Excerpt(path) +
                           "' is not a plain relative path (letters, digits, '_', '-', '/')");
        return nullptr;
    }
    const std::filesystem::path wav = root_ / (path + ".wav");
    if (SharedDocuments::IsRegularFile(wav)) {
        return LoadWav(path, wav);
    }
    const std::filesystem::path json = root_ / (path + ".json");
    // A template parsed earlier needs neither reading nor parsing. Its paths come from the entry,
    // as there is no JSON here to walk, and the new JsonTemplate starts with no used assets of its
    // own.
    if (std::optional<SharedDocuments::Entry> shared = SharedDocuments::Find(json);
        shared && shared->document->kind() == serial::SceneDocument::Kind::Template) {
        if (assetPaths) {
            assetPaths->insert(assetPaths->end(), shared->assetPaths.begin(),
                               shared->assetPaths.end());
        }
        return std::make_shared<JsonTemplate>(path, std::move(shared->document), *this);
    }
    const std::optional<std::string> text = ReadFile(json);
    if (!text) {
        return nullptr;
    }
    // Declared outside the try so that the handler can tell a rejected material from a rejected
    // template.
    std::string kind;
    try {
        std::optional<serial::Json> document = serial::ParseJson(*text, json.string());
        if (!document || !document->is_object()) {
            engine::Log::Error("The asset file '" + json.string() + "' holds no JSON object");
            return nullptr;
        }
        if (const auto found = document->find("kind"); found != document->end()) {
            serial::ReadContext context;
            context.fileName = json.string();
            serial::ReadContext::MemberScope scope(context, "kind");
            if (!found->is_string()) {
                context.FailExpected("\"template\" or \"material\"", *found);
            }
            kind = found->get<std::string>();
        }
        if (kind == "material") {
            serial::ReadContext context;
            context.strict = true;
            context.numbersAsText = false;
            context.fileName = json.string();
            MaterialFile file;
            serial::ReadInto(*document, file, context);
            auto material = std::make_shared<engine::Material>(path);
            material->color = file.color;
            material->texture = file.texture;
            material->mainTextureScale = file.textureScale;
            return material;
        }
        if (kind == "template") {
            std::vector<std::string> named;
            // Has to come before Parse, which is given the document by move.
            CollectAssetPaths(*document, named);
            if (assetPaths) {
                assetPaths->insert(assetPaths->end(), named.begin(), named.end());
            }
            auto doc =
                serial::SceneDocument::Parse(std::move(*document), json.string(), engine_.types());
            // The entry takes a copy of the `doc` pointer, so this has to stand before the return
            // that moves it away.
            SharedDocuments::Keep(json, {doc, std::move(named)});
            return std::make_shared<JsonTemplate>(path, std::move(doc), *this);
        }
        // A file without "kind" ends here too, with an empty kind in the message.
        engine::Log::Error("The asset file '" + json.string() + "' has \"kind\" '" +
                           serial::Excerpt(kind) + "'; expected \"template\" or \"material\"");
    } catch (const serial::JsonError& e) {
        engine::Log::Error(std::string("Rejected asset: ") + e.what() +
                           (kind == "material" ? "; what uses it is drawn plain" : ""));
    }
    return nullptr;
}

// The cast gives null when the path holds another kind of asset, a material for instance. That
// asset stays in cache_ all the same. LoadMaterial and LoadClip work alike.
std::shared_ptr<const engine::Template> FileResourceLoader::LoadTemplate(const std::string& path) {
    return std::dynamic_pointer_cast<const engine::Template>(Load(path));
}

std::shared_ptr<engine::Material> FileResourceLoader::LoadMaterial(const std::string& path) {
    return std::dynamic_pointer_cast<engine::Material>(Load(path));
}

std::shared_ptr<const engine::AudioClip> FileResourceLoader::LoadClip(const std::string& path) {
    return std::dynamic_pointer_cast<const engine::AudioClip>(Load(path));
}

// The operation is completed from a call posted to the main thread even when the asset is in
// memory, so the caller has it in hand before it completes.
engine::AsyncOperation<std::shared_ptr<engine::Asset>> FileResourceLoader::LoadAsync(
    const std::string& path) {
    engine::AsyncOperation<std::shared_ptr<engine::Asset>> op;
    if (std::shared_ptr<engine::Asset> asset = FromMemory(path)) {
        engine_.PostToMainThread([op, asset] { op.Complete(asset); });
        return op;
    }
    InFlight load;
    if (auto it = inFlight_.find(path); it != inFlight_.end()) {
        // A second request for the same path joins the running load and posts its own callback;
        // the file is not read twice.
        load = it->second;
    } else {
        ++filesRead_;
        // A packaged_task cannot be copied; behind a shared pointer, the small lambda given to the
        // worker can carry it.
        auto task = std::make_shared<std::packaged_task<AsyncRead()>>([this, path] {
            AsyncRead read;
            std::vector<std::string> paths;
            read.decoded = Decode(path, &paths);
            // A template's materials and the like are read here too, rather than by the frame
            // that builds its copy.
            read.named = DecodeAll(paths, path);
            return read;
        });
        // The job's number is known only once Run returns, so it starts as 0 and is filled in
        // before the load goes into inFlight_, where Finish needs it.
        load = InFlight{++loadsStarted_, task->get_future().share(), 0};
        load.job = worker_.Run([task] { (*task)(); });
        inFlight_[path] = load;
    }
    // The next frame takes the result, waiting for the helper if it is still reading.
    engine_.PostToMainThread([this, life = std::weak_ptr<int>(life_), op, path, load] {
        // When the loader is gone, `this` must not be touched: the result is then taken straight
        // from the future, which the callback holds by value.
        op.Complete(life.lock() ? Finish(path, load) : load.result.get().decoded.asset);
    });
    return op;
}

void FileResourceLoader::UnloadUnusedAssets() {
    // Objects destroyed this frame still hold their assets until the end of the frame: the sweep
    // runs once they are gone. One pending sweep is enough.
    if (sweepPending_) {
        return;
    }
    sweepPending_ = true;
    engine_.AfterRelease([this, life = std::weak_ptr<int>(life_)] {
        if (life.lock()) {
            // Cleared before the sweep, so that a later request can queue another.
            sweepPending_ = false;
            Sweep();
        }
    });
}

void FileResourceLoader::Sweep() {
    // Assets a template named that no copy of it asked for.
    assetsAhead_.clear();
    // What was put aside last time and not asked for since goes now; what nothing holds now is
    // put aside in its place. Nothing but the loader holds those, so the helper frees them: a
    // level template's parsed document is thousands of small blocks, which would cost the frame
    // of a level change a tenth of a millisecond.
    if (!aside_.empty()) {
        auto released = std::make_shared<std::map<std::string, std::shared_ptr<engine::Asset>>>(
            std::move(aside_));
        // A map that has been moved from is only sure to be valid, not empty; the loop below fills
        // it anew.
        aside_.clear();
        worker_.Run([released]() mutable { released.reset(); });
    }
    for (auto it = cache_.begin(); it != cache_.end();) {
        // A count of one means that cache_ is the only holder. An unused asset is thus put aside
        // by one sweep and released by the next, unless FromMemory takes it back in between.
        if (it->second.use_count() == 1) {
            aside_.insert(std::move(*it));
            it = cache_.erase(it);
        } else {
            ++it;
        }
    }
}

// Blocks the caller until the jobs queued so far are done. A job on the helper must not call it,
// as it would wait for a job queued behind itself.
void FileResourceLoader::WaitForHelper() {
    // The helper runs its jobs in order: once this one has run, so have those before it.
    auto done = std::make_shared<std::promise<void>>();
    std::future<void> finished = done->get_future();
    worker_.Run([done] { done->set_value(); });
    finished.wait();
}

// A scene read ahead serves one load: its entry is removed here, and the next load of that name
// goes through ReadScene again.
std::shared_ptr<const serial::SceneDocument> FileResourceLoader::LoadScene(
    const std::string& name) {
    auto it = scenesAhead_.find(name);
    if (it == scenesAhead_.end()) {
        return ReadScene(name, nullptr);
    }
    const SceneAhead ahead = std::move(it->second);
    scenesAhead_.erase(it);
    worker_.RunHereIfWaiting(ahead.job);
    const SceneRead& read = ahead.result.get();
    engine::LogDeferral::Replay(read.lines);
    // Replaces whatever an earlier scene or template left. The log lines of these assets are still
    // unwritten; Load writes them when the build asks for each one.
    assetsAhead_ = read.assets;
    return read.document;
}

// Does nothing when a read of this scene is already waiting to be taken.
void FileResourceLoader::ReadSceneAhead(const std::string& name) {
    if (scenesAhead_.count(name)) {
        return;
    }
    auto task = std::make_shared<std::packaged_task<SceneRead()>>([this, name] {
        SceneRead read;
        std::vector<std::string> paths;
        {
            // The inner block ends this deferral before DecodeAll, where Decode opens one for each
            // asset; the scene's lines and the assets' lines stay apart.
            engine::LogDeferral deferral;
            read.document = ReadScene(name, &paths);
            read.lines = deferral.Take();
        }
        // A scene that could not be read will not be built, so no assets are decoded for it.
        if (read.document) {
            read.assets = DecodeAll(paths, {});
        }
        return read;
    });
    SceneAhead ahead{task->get_future().share(), 0};
    ahead.job = worker_.Run([task] { (*task)(); });
    scenesAhead_.emplace(name, std::move(ahead));
}

// Runs on the helper for a scene read ahead, else in the caller. Each failure logs an error and
// returns null; unlike LoadUncached it reports a missing file itself.
std::shared_ptr<const serial::SceneDocument> FileResourceLoader::ReadScene(
    const std::string& name, std::vector<std::string>* assetPaths) {
    if (!IsPlainPath(name)) {
        engine::Log::Error("Scene name '" + serial::Excerpt(name) + "' is not a plain name");
        return nullptr;
    }
    const std::filesystem::path file = root_ / "Scenes" / (name + ".json");
    if (std::optional<SharedDocuments::Entry> shared = SharedDocuments::Find(file);
        shared && shared->document->kind() == serial::SceneDocument::Kind::Scene) {
        if (assetPaths) {
            assetPaths->insert(assetPaths->end(), shared->assetPaths.begin(),
                               shared->assetPaths.end());
        }
        return shared->document;
    }
    const std::optional<std::string> text = ReadFile(file);
    if (!text) {
        engine::Log::Error("Scene file '" + file.string() + "' is missing");
        return nullptr;
    }
    try {
        std::optional<serial::Json> document = serial::ParseJson(*text, file.string());
        if (!document) {
            engine::Log::Error("Scene file '" + file.string() + "' is empty");
            return nullptr;
        }
        std::vector<std::string> named;
        CollectAssetPaths(*document, named);
        if (assetPaths) {
            assetPaths->insert(assetPaths->end(), named.begin(), named.end());
        }
        auto doc =
            serial::SceneDocument::Parse(std::move(*document), file.string(), engine_.types());
        // Checked before Keep, so a template lying in the scenes folder is refused without being
        // stored as a scene.
        if (doc->kind() != serial::SceneDocument::Kind::Scene) {
            engine::Log::Error("'" + file.string() + "' is a template, not a scene");
            return nullptr;
        }
        SharedDocuments::Keep(file, {doc, std::move(named)});
        return doc;
    } catch (const serial::JsonError& e) {
        engine::Log::Error(std::string("Rejected scene: ") + e.what());
        return nullptr;
    }
}

// Loads the document, builds its roots, lets go of the assets read ahead that the build did not
// use, and only after a successful build starts on the scenes that may follow.
bool FileSceneSource::BuildScene(engine::Engine& engine, const std::string& name,
                                 std::vector<engine::GameObject*>& roots) {
    std::shared_ptr<const engine::serial::SceneDocument> doc = loader_.LoadScene(name);
    if (!doc) {
        loader_.DropAssetsReadAhead();
        return false;
    }
    const bool built = doc->Build(
        engine, nullptr,
        [this, &doc](const std::string& p) { return loader_.LoadNamed(p, doc->fileName()); },
        roots);
    loader_.DropAssetsReadAhead();
    if (built) {
        // Every pair recorded for this scene starts a read, so one scene can have several likely
        // successors. The results go into scenesAhead_ and wait there for LoadScene.
        for (const auto& [after, next] : readAhead_) {
            if (after == name) {
                loader_.ReadSceneAhead(next);
            }
        }
    }
    return built;
}

// Only records the pair; reading starts each time BuildScene has built `after`. The scene `next`
// is then read while `after` is running.
void FileSceneSource::ReadAhead(std::string after, std::string next) {
    readAhead_.emplace_back(std::move(after), std::move(next));
}

}  // namespace platform
