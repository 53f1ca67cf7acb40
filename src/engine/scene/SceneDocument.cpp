#include "engine/scene/SceneDocument.h"

#include <map>
#include <set>

#include "engine/Engine.h"
#include "engine/Log.h"
#include "engine/scene/SceneCodecs.h"
#include "engine/serialization/JsonError.h"

namespace engine::serial {
namespace {

const std::set<std::string> kObjectMembers = {
    "name", "id", "active", "layer", "position", "rotation", "scale", "components", "children"};
const std::set<std::string> kComponentMembers = {"type", "id", "enabled", "fields"};

// --- Checking ---------------------------------------------------------------------------------

struct Checker {
    const TypeRegistry& types;
    ReadContext& context;
    /// Component type of each component id; objects map to the types on them.
    std::map<std::string, const ComponentType*> componentIds;
    std::map<std::string, std::vector<const ComponentType*>> objectIds;
    std::vector<std::pair<const Json*, std::string>> refs;  // value, path at the point

    void AddId(const std::string& id) {
        if (componentIds.count(id) || objectIds.count(id)) {
            context.Fail("the id '" + Excerpt(id) + "' is used twice in this file");
        }
    }

    std::string ReadString(const Json& object, const char* member) {
        ReadContext::MemberScope scope(context, member);
        const Json& v = object[member];
        if (!v.is_string() || v.get_ref<const std::string&>().empty()) {
            context.FailExpected("a non-empty string", v);
        }
        return v.get<std::string>();
    }

    void CheckObject(const Json& object) {
        if (!object.is_object()) {
            context.FailExpected("an object", object);
        }
        for (const auto& [key, value] : object.items()) {
            if (!kObjectMembers.count(key)) {
                context.FailUnknownMember(key);
            }
        }
        if (!object.contains("name")) {
            context.Fail("an object needs a \"name\"");
        }
        ReadString(object, "name");
        std::vector<const ComponentType*> onObject;
        if (object.contains("components")) {
            ReadContext::MemberScope scope(context, "components");
            const Json& list = object["components"];
            if (!list.is_array()) {
                context.FailExpected("an array", list);
            }
            std::size_t index = 0;
            for (const Json& component : list) {
                ReadContext::IndexScope at(context, index++);
                onObject.push_back(CheckComponent(component));
            }
        }
        if (object.contains("id")) {
            const std::string id = ReadString(object, "id");
            AddId(id);
            objectIds[id] = onObject;
        }
        if (object.contains("children")) {
            ReadContext::MemberScope scope(context, "children");
            const Json& list = object["children"];
            if (!list.is_array()) {
                context.FailExpected("an array", list);
            }
            std::size_t index = 0;
            for (const Json& child : list) {
                ReadContext::IndexScope at(context, index++);
                CheckObject(child);
            }
        }
    }

    const ComponentType* CheckComponent(const Json& component) {
        if (!component.is_object()) {
            context.FailExpected("a component object", component);
        }
        for (const auto& [key, value] : component.items()) {
            if (!kComponentMembers.count(key)) {
                context.FailUnknownMember(key);
            }
        }
        if (!component.contains("type")) {
            context.Fail("a component needs a \"type\"");
        }
        const std::string typeName = ReadString(component, "type");
        const ComponentType* type = types.Find(typeName);
        if (!type || !type->create) {
            ReadContext::MemberScope scope(context, "type");
            context.Fail("unknown component type '" + Excerpt(typeName) +
                         "'; register it with TypeRegistry::Register");
        }
        if (component.contains("id")) {
            const std::string id = ReadString(component, "id");
            AddId(id);
            componentIds[id] = type;
        }
        if (component.contains("fields")) {
            ReadContext::MemberScope scope(context, "fields");
            const Json& fields = component["fields"];
            if (!fields.is_object()) {
                context.FailExpected("an object of field values", fields);
            }
            for (const auto& [key, value] : fields.items()) {
                if (!type->FindField(key)) {
                    ReadContext::MemberScope field(context, key);
                    context.Fail(typeName + " has no field '" + Excerpt(key) + "'");
                }
                ReadContext::MemberScope field(context, key);
                CollectRefs(value);
            }
        }
        return type;
    }

    // References and listeners are checked once every id of the file is known.
    void CollectRefs(const Json& value) {
        if (value.is_object()) {
            if (value.size() == 1 && value.contains("ref")) {
                refs.emplace_back(&value, context.Path());
                return;
            }
            for (const auto& [key, item] : value.items()) {
                CollectRefs(item);
            }
        } else if (value.is_array()) {
            for (const Json& item : value) {
                CollectRefs(item);
            }
        }
        if (value.is_object() && value.size() == 2 && value.contains("target") &&
            value.contains("method")) {
            refs.emplace_back(&value, context.Path());
        }
    }

    bool Declares(const ComponentType* type, const std::string& method) const {
        return type && types.FindMethod(*type, method) != nullptr;
    }

    void CheckRefs() {
        for (const auto& [value, path] : refs) {
            const std::string where = " (member '" + path + "' in '" + context.fileName + "')";
            if (value->contains("ref")) {
                const Json& id = (*value)["ref"];
                if (id.is_string() && !componentIds.count(id.get<std::string>()) &&
                    !objectIds.count(id.get<std::string>())) {
                    throw JsonError("no object or component with id '" +
                                        Excerpt(id.get<std::string>()) + "' in this file" + where,
                                    context.fileName, path);
                }
                continue;
            }
            const Json& target = (*value)["target"];
            const Json& method = (*value)["method"];
            if (!target.is_string() || !method.is_string()) {
                continue;  // reported with its value when the field is read
            }
            const std::string id = target.get<std::string>();
            const std::string name = method.get<std::string>();
            bool found = false;
            if (auto c = componentIds.find(id); c != componentIds.end()) {
                found = Declares(c->second, name);
                if (!found) {
                    throw JsonError(
                        c->second->name + " has no operation '" + Excerpt(name) + "'" + where,
                        context.fileName, path);
                }
            } else if (auto o = objectIds.find(id); o != objectIds.end()) {
                for (const ComponentType* t : o->second) {
                    found = found || Declares(t, name);
                }
                if (!found) {
                    throw JsonError("no component of object '" + Excerpt(id) +
                                        "' has an operation '" + Excerpt(name) + "'" + where,
                                    context.fileName, path);
                }
            } else {
                throw JsonError(
                    "no object or component with id '" + Excerpt(id) + "' in this file" + where,
                    context.fileName, path);
            }
        }
    }
};

// --- Building ---------------------------------------------------------------------------------

class BuildExtension final : public SceneReadExtension {
  public:
    BuildExtension(const TypeRegistry& types, const SceneDocument::AssetSource& assets)
        : types_(types), assets_(assets) {}

    GameObject* FindObject(const std::string& id) const override {
        auto it = objects.find(id);
        return it == objects.end() ? nullptr : it->second;
    }
    Component* FindComponent(const std::string& id) const override {
        auto it = components.find(id);
        return it == components.end() ? nullptr : it->second;
    }
    std::shared_ptr<Asset> LoadAsset(const std::string& path) override {
        return assets_ ? assets_(path) : nullptr;
    }
    const TypeRegistry& Types() const override { return types_; }

    std::map<std::string, GameObject*> objects;
    std::map<std::string, Component*> components;
    /// The components built, in the order of the file, so that the field pass can pair each
    /// component entry of the document with its component.
    struct Built {
        Component* component;
        const ComponentType* type;
        /// Its "fields" entry; null when it has none.
        const Json* fields;
    };
    std::vector<Built> built;
    /// Objects built directly under the build's parent (or at the root), for clean-up.
    std::vector<GameObject*> topLevel;
    Transform* buildParent = nullptr;

  private:
    const TypeRegistry& types_;
    const SceneDocument::AssetSource& assets_;
};

// The members of an object or component entry, found in one pass over the entry (a search per
// member name costs a level's copy a tenth of its time); null where the entry lacks one. Parse
// has checked that an entry holds no other members.
struct Entry {
    const Json* name = nullptr;
    const Json* id = nullptr;
    const Json* active = nullptr;
    const Json* layer = nullptr;
    const Json* position = nullptr;
    const Json* rotation = nullptr;
    const Json* scale = nullptr;
    const Json* components = nullptr;
    const Json* children = nullptr;
    const Json* type = nullptr;
    const Json* enabled = nullptr;
    const Json* fields = nullptr;

  private:
    // Where members of no interest here go.
    const Json* ignored_ = nullptr;

  public:
    explicit Entry(const Json& entry) {
        for (auto it = entry.begin(); it != entry.end(); ++it) {
            Slot(it.key()) = &*it;
        }
    }

  private:
    const Json*& Slot(const std::string& key) {
        switch (key.size()) {
            case 2:
                return key == "id" ? id : ignored_;
            case 4:
                return key == "name" ? name : key == "type" ? type : ignored_;
            case 5:
                return key == "layer" ? layer : key == "scale" ? scale : ignored_;
            case 6:
                return key == "active" ? active : key == "fields" ? fields : ignored_;
            case 7:
                return key == "enabled" ? enabled : ignored_;
            case 8:
                return key == "position"   ? position
                       : key == "rotation" ? rotation
                       : key == "children" ? children
                                           : ignored_;
            case 10:
                return key == "components" ? components : ignored_;
            default:
                return ignored_;
        }
    }
};

template <class T>
void ReadMember(const Json* value, const char* member, T& out, ReadContext& context) {
    if (value) {
        ReadContext::MemberScope scope(context, member);
        ReadValue<T>(*value, out, context);
    }
}

GameObject& BuildObject(Engine& engine, const Json& object, Transform* parent, BuildExtension& ext,
                        ReadContext& context) {
    const Entry entry(object);
    GameObject& o = engine.CreateObject(entry.name->get<std::string>(), parent);
    if (parent == ext.buildParent) {
        ext.topLevel.push_back(&o);
    }
    Transform& t = o.transform();
    ReadMember(entry.position, "position", t.localPosition, context);
    ReadMember(entry.rotation, "rotation", t.localRotation, context);
    ReadMember(entry.scale, "scale", t.localScale, context);
    int layer = 0;
    ReadMember(entry.layer, "layer", layer, context);
    if (layer < 0 || layer > 31) {
        ReadContext::MemberScope scope(context, "layer");
        context.Fail("a layer is 0 to 31");
    }
    o.SetLayer(layer);
    bool active = true;
    ReadMember(entry.active, "active", active, context);
    o.SetActive(active);
    if (entry.id) {
        ext.objects[entry.id->get<std::string>()] = &o;
    }
    if (entry.components) {
        ReadContext::MemberScope scope(context, "components");
        std::size_t index = 0;
        for (const Json& component : *entry.components) {
            ReadContext::IndexScope at(context, index++);
            const Entry item(component);
            const ComponentType* type =
                engine.types().Find(item.type->get_ref<const std::string&>());
            Component& c = o.AddComponentUnwoken(type->create());
            bool enabled = true;
            ReadMember(item.enabled, "enabled", enabled, context);
            c.SetEnabled(enabled);
            if (item.id) {
                ext.components[item.id->get<std::string>()] = &c;
            }
            ext.built.push_back({&c, type, item.fields});
        }
    }
    if (entry.children) {
        ReadContext::MemberScope scope(context, "children");
        std::size_t index = 0;
        for (const Json& child : *entry.children) {
            ReadContext::IndexScope at(context, index++);
            BuildObject(engine, child, &t, ext, context);
        }
    }
    return o;
}

// The field pass: walks the document as BuildObject did, pairing each component entry with the
// next built component, so that the member path exists only when a message needs it.
void ReadObjectFields(const Json& object, BuildExtension& ext, std::size_t& next,
                      ReadContext& context) {
    const Entry entry(object);
    if (entry.components) {
        ReadContext::MemberScope scope(context, "components");
        for (std::size_t index = 0; index < entry.components->size(); ++index) {
            const BuildExtension::Built& c = ext.built[next++];
            if (!c.fields) {
                continue;
            }
            ReadContext::IndexScope at(context, index);
            ReadContext::MemberScope fieldsScope(context, "fields");
            for (auto it = c.fields->begin(); it != c.fields->end(); ++it) {
                ReadContext::MemberScope member(context, it.key());
                c.type->FindField(it.key())->read(*c.component, *it, context);
            }
        }
    }
    if (entry.children) {
        ReadContext::MemberScope scope(context, "children");
        std::size_t index = 0;
        for (const Json& child : *entry.children) {
            ReadContext::IndexScope at(context, index++);
            ReadObjectFields(child, ext, next, context);
        }
    }
}

}  // namespace

std::shared_ptr<const SceneDocument> SceneDocument::Parse(Json document, std::string fileName,
                                                          const TypeRegistry& types) {
    ReadContext context;
    context.strict = true;
    context.fileName = fileName;
    if (!document.is_object()) {
        context.FailExpected("an object with \"kind\"", document);
    }
    for (const auto& [key, value] : document.items()) {
        if (key != "kind" && key != "objects" && key != "root") {
            context.FailUnknownMember(key);
        }
    }
    const std::string kindText = document.contains("kind") && document["kind"].is_string()
                                     ? document["kind"].get<std::string>()
                                     : std::string();
    Kind kind = Kind::Scene;
    Checker checker{types, context, {}, {}, {}};
    if (kindText == "scene") {
        ReadContext::MemberScope scope(context, "objects");
        if (!document.contains("objects") || !document["objects"].is_array() ||
            document.contains("root")) {
            context.Fail("a scene holds an \"objects\" array and no \"root\"");
        }
        std::size_t index = 0;
        for (const Json& object : document["objects"]) {
            ReadContext::IndexScope at(context, index++);
            checker.CheckObject(object);
        }
    } else if (kindText == "template") {
        kind = Kind::Template;
        ReadContext::MemberScope scope(context, "root");
        if (!document.contains("root") || document.contains("objects")) {
            context.Fail("a template holds one \"root\" object and no \"objects\"");
        }
        checker.CheckObject(document["root"]);
    } else {
        ReadContext::MemberScope scope(context, "kind");
        context.Fail("\"kind\" must be \"scene\" or \"template\" in a scene or template file");
    }
    checker.CheckRefs();
    return std::shared_ptr<const SceneDocument>(
        new SceneDocument(std::move(document), std::move(fileName), kind));
}

bool SceneDocument::Build(Engine& engine, Transform* parent, const AssetSource& assets,
                          std::vector<GameObject*>& roots) const {
    BuildExtension ext(engine.types(), assets);
    ReadContext context;
    context.strict = true;
    context.numbersAsText = false;
    context.fileName = fileName_;
    context.extension = &ext;
    ext.buildParent = parent;
    try {
        if (kind_ == Kind::Template) {
            ReadContext::MemberScope scope(context, "root");
            BuildObject(engine, document_["root"], parent, ext, context);
        } else {
            ReadContext::MemberScope scope(context, "objects");
            std::size_t index = 0;
            for (const Json& object : document_["objects"]) {
                ReadContext::IndexScope at(context, index++);
                BuildObject(engine, object, nullptr, ext, context);
            }
        }
        // Fields are read once every object and component exists, so that references may
        // point forward in the file.
        std::size_t next = 0;
        if (kind_ == Kind::Template) {
            ReadContext::MemberScope scope(context, "root");
            ReadObjectFields(document_["root"], ext, next, context);
        } else {
            ReadContext::MemberScope scope(context, "objects");
            std::size_t index = 0;
            for (const Json& object : document_["objects"]) {
                ReadContext::IndexScope at(context, index++);
                ReadObjectFields(object, ext, next, context);
            }
        }
        roots.insert(roots.end(), ext.topLevel.begin(), ext.topLevel.end());
        return true;
    } catch (const std::exception& e) {
        Log::Error(std::string("Could not build '") + fileName_ + "': " + e.what());
        for (GameObject* o : ext.topLevel) {
            engine.Destroy(*o);
        }
        return false;
    }
}

}  // namespace engine::serial
