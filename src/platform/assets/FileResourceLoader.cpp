/*
 * Turns asset paths into engine objects by reading files under one root folder: 16-bit wav files
 * become audio clips, and JSON files become materials or templates according to their "kind"
 * member. The typed loads, LoadAsync, template copies and scene builds all go through Load, so
 * they share one cache keyed by path. Scene documents are read separately and stay out of that
 * cache. Templates and the scene source call back into the loader while they build, so it must
 * still be alive whenever they do.
 */
#include "platform/assets/FileResourceLoader.h"

#include <SDL.h>

#include <fstream>
#include <sstream>
#include <system_error>

#include "engine/Log.h"
#include "engine/serialization/JsonError.h"
#include "engine/serialization/JsonRecord.h"
#include "engine/serialization/SceneCodecs.h"

namespace platform {
namespace {

namespace serial = engine::serial;

/// A template asset: its checked document, built anew for every copy.
class JsonTemplate final : public engine::Template {
  public:
    JsonTemplate(std::string path, std::shared_ptr<const serial::SceneDocument> document,
                 FileResourceLoader& loader)
        : Template(std::move(path)), document_(std::move(document)), loader_(loader) {}

    engine::GameObject* BuildUnwoken(engine::Engine& engine,
                                     engine::Transform* parent) const override {
        std::vector<engine::GameObject*> roots;
        // Asset paths inside the document are resolved at each build, through the loader's cache;
        // parsing is given no loader, so it loads none of them.
        const serial::SceneDocument::AssetSource assets = [this](const std::string& p) {
            return loader_.Load(p);
        };
        if (!document_->Build(engine, parent, assets, roots) || roots.empty()) {
            return nullptr;
        }
        // The caller gets a single object, so only the first root is handed back.
        return roots.front();
    }

  private:
    std::shared_ptr<const serial::SceneDocument> document_;
    // Not owned: a template kept beyond the loader's life must not be built any more.
    FileResourceLoader& loader_;
};

/// The members of a material file.
struct MaterialFile {
    std::string kind;
    glm::vec4 color{1.0f};
    std::string texture;
    glm::vec2 textureScale{1.0f};
    static void Describe(serial::Schema<MaterialFile>& s) {
        s.Field("kind", &MaterialFile::kind)
            .Field("color", &MaterialFile::color)
            .Field("texture", &MaterialFile::texture)
            .Field("textureScale", &MaterialFile::textureScale);
    }
};

// Asset paths are relative, of plain segments: nothing may reach outside the assets folder.
bool IsPlainPath(const std::string& path) {
    // The loop below can't catch two of these cases: an empty path has no segments to reject, and
    // getline yields no empty segment after a final '/', so "Skins/" would pass as "Skins".
    if (path.empty() || path.front() == '/' || path.back() == '/') {
        return false;
    }
    std::stringstream segments(path);
    std::string segment;
    while (std::getline(segments, segment, '/')) {
        // A doubled slash shows up here: "Skins//Skin1" splits into "Skins", "" and "Skin1", and
        // the middle one is rejected.
        if (segment.empty() || segment == "." || segment == "..") {
            return false;
        }
        for (const char ch : segment) {
            // A dot is not in the set, so a path that carries its extension, such as "Skin1.json",
            // is refused as well.
            const bool ok = (ch >= 'a' && ch <= 'z') || (ch >= 'A' && ch <= 'Z') ||
                            (ch >= '0' && ch <= '9') || ch == '_' || ch == '-' || ch == ' ';
            if (!ok) {
                return false;
            }
        }
    }
    return true;
}

std::optional<std::string> ReadFile(const std::filesystem::path& file) {
    // Binary mode keeps the bytes as they are on disk, without line-end translation.
    std::ifstream in(file, std::ios::binary);
    if (!in) {
        return std::nullopt;
    }
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

std::shared_ptr<engine::AudioClip> LoadWav(const std::string& path,
                                           const std::filesystem::path& file) {
    SDL_AudioSpec spec{};
    Uint8* buffer = nullptr;
    Uint32 length = 0;
    // SDL allocates the buffer only on success, so this early return has nothing to free.
    if (!SDL_LoadWAV(file.c_str(), &spec, &buffer, &length)) {
        engine::Log::Error("Could not read the clip '" + file.string() + "': " + SDL_GetError());
        return nullptr;
    }
    std::shared_ptr<engine::AudioClip> clip;
    if (spec.format == AUDIO_S16LSB && spec.channels > 0) {
        clip = std::make_shared<engine::AudioClip>(path);
        clip->sampleRate = spec.freq;
        clip->channels = spec.channels;
        // The length is in bytes and the samples are 16-bit, counted over all channels: 8000 bytes
        // of stereo give 4000 samples, or 2000 per channel. An odd last byte is dropped, and the
        // copy below uses the rounded size.
        clip->samples.resize(length / sizeof(std::int16_t));
        SDL_memcpy(clip->samples.data(), buffer, clip->samples.size() * sizeof(std::int16_t));
    } else {
        engine::Log::Error("The clip '" + file.string() +
                           "' is not 16-bit PCM; convert it to signed 16-bit samples");
    }
    // The clip holds its own copy by now, and both branches reach this line, so SDL's buffer is
    // released for a rejected format too.
    SDL_FreeWAV(buffer);
    return clip;
}

}  // namespace

FileResourceLoader::FileResourceLoader(engine::Engine& engine, std::filesystem::path root)
    : engine_(engine), root_(std::move(root)) {}

// Everyone who asks for a cached path gets the same object, so a change made to a loaded material
// shows wherever that path is used.
std::shared_ptr<engine::Asset> FileResourceLoader::Load(const std::string& path) {
    if (auto it = cache_.find(path); it != cache_.end()) {
        return it->second;
    }
    std::shared_ptr<engine::Asset> asset = LoadUncached(path);
    // Failures are not remembered: the next request for the path goes to disk again and may
    // succeed.
    if (asset) {
        cache_[path] = asset;
    }
    return asset;
}

std::shared_ptr<engine::Asset> FileResourceLoader::LoadUncached(const std::string& path) {
    if (!IsPlainPath(path)) {
        engine::Log::Error("Asset path '" + serial::Excerpt(path) +
                           "' is not a plain relative path (letters, digits, '_', '-', '/')");
        return nullptr;
    }
    std::error_code ec;
    const std::filesystem::path wav = root_ / (path + ".wav");
    // A wav file wins over a JSON file of the same path. With the error code overload a failed
    // file query doesn't throw but counts as no wav file.
    if (std::filesystem::is_regular_file(wav, ec)) {
        return LoadWav(path, wav);
    }
    const std::filesystem::path json = root_ / (path + ".json");
    const std::optional<std::string> text = ReadFile(json);
    if (!text) {
        return nullptr;
    }
    try {
        std::optional<serial::Json> document = serial::ParseJson(*text, json.string());
        if (!document || !document->is_object()) {
            engine::Log::Error("The asset file '" + json.string() + "' holds no JSON object");
            return nullptr;
        }
        // The kind is read on its own first, because it decides how the rest of the document is
        // read. When the member is absent it stays empty and ends at the error for an unexpected
        // kind below.
        std::string kind;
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
            // The document is moved from here on, so nothing after this may read it.
            auto doc =
                serial::SceneDocument::Parse(std::move(*document), json.string(), engine_.types());
            return std::make_shared<JsonTemplate>(path, std::move(doc), *this);
        }
        engine::Log::Error("The asset file '" + json.string() + "' has \"kind\" '" +
                           serial::Excerpt(kind) + "'; expected \"template\" or \"material\"");
    } catch (const serial::JsonError& e) {
        engine::Log::Error(std::string("Rejected asset: ") + e.what());
    }
    return nullptr;
}

std::shared_ptr<const engine::Template> FileResourceLoader::LoadTemplate(const std::string& path) {
    // An asset of another kind fails the cast and gives null, yet it stays in the cache under its
    // path.
    return std::dynamic_pointer_cast<const engine::Template>(Load(path));
}

std::shared_ptr<engine::Material> FileResourceLoader::LoadMaterial(const std::string& path) {
    return std::dynamic_pointer_cast<engine::Material>(Load(path));
}

std::shared_ptr<const engine::AudioClip> FileResourceLoader::LoadClip(const std::string& path) {
    return std::dynamic_pointer_cast<const engine::AudioClip>(Load(path));
}

engine::AsyncOperation<std::shared_ptr<engine::Asset>> FileResourceLoader::LoadAsync(
    const std::string& path) {
    engine::AsyncOperation<std::shared_ptr<engine::Asset>> op;
    // The files are small: read now, complete on the next frame as an asynchronous load does.
    engine_.PostToMainThread([op, asset = Load(path)] { op.Complete(asset); });
    return op;
}

void FileResourceLoader::UnloadUnusedAssets() {
    // Objects destroyed this frame still hold their assets until the end of the frame: the sweep
    // runs once they are gone. One pending sweep is enough.
    if (sweepPending_) {
        return;
    }
    sweepPending_ = true;
    engine_.AfterRelease([this] {
        // Cleared when the sweep runs, so that a later request can schedule another one.
        sweepPending_ = false;
        // The cache's own pointer counts as one, so a count of 1 means nobody else holds the
        // asset, while a material still on one object counts 2 and stays.
        std::erase_if(cache_, [](const auto& entry) { return entry.second.use_count() == 1; });
    });
}

std::shared_ptr<const serial::SceneDocument> FileResourceLoader::LoadScene(
    const std::string& name) {
    // A name may contain '/', which leads into a subfolder of Scenes.
    if (!IsPlainPath(name)) {
        engine::Log::Error("Scene name '" + serial::Excerpt(name) + "' is not a plain name");
        return nullptr;
    }
    const std::filesystem::path file = root_ / "Scenes" / (name + ".json");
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
        auto doc =
            serial::SceneDocument::Parse(std::move(*document), file.string(), engine_.types());
        // Parse accepts templates as well as scenes, so the kind has to be checked before the
        // document is handed out.
        if (doc->kind() != serial::SceneDocument::Kind::Scene) {
            engine::Log::Error("'" + file.string() + "' is a template, not a scene");
            return nullptr;
        }
        return doc;
    } catch (const serial::JsonError& e) {
        engine::Log::Error(std::string("Rejected scene: ") + e.what());
        return nullptr;
    }
}

bool FileSceneSource::BuildScene(engine::Engine& engine, const std::string& name,
                                 std::vector<engine::GameObject*>& roots) {
    std::shared_ptr<const engine::serial::SceneDocument> doc = loader_.LoadScene(name);
    if (!doc) {
        return false;
    }
    // The null parent puts the scene's roots at the top level. Their assets come from the cache
    // that templates use, so both share the same materials and clips.
    return doc->Build(
        engine, nullptr, [this](const std::string& p) { return loader_.Load(p); }, roots);
}

}  // namespace platform
