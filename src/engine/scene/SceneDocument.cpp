/*
 * Turns a JSON scene or template into live engine objects in two stages: checking and planning
 * once, then building as often as wanted. Parse walks the document with Checker, which gathers ids
 * and references and resolves them after the walk. The constructor then flattens the checked
 * document into a Plan, whose pointers and string views lead into the stored JSON. Each Build runs
 * over that unchanged Plan twice, first creating objects and components and then reading field
 * values, and keeps its own state in a BuildExtension. Both passes must visit components in the
 * same order, because they are paired by position alone.
 */
#include "engine/scene/SceneDocument.h"

#include <algorithm>
#include <map>
#include <set>

#include "engine/Engine.h"
#include "engine/Log.h"
#include "engine/scene/SceneCodecs.h"
#include "engine/serialization/JsonError.h"

namespace engine::serial {
namespace {

// A member added here also needs a place in Entry::Slot, ObjectPlan and BuildObject; otherwise it
// passes the check and its value is dropped.
const std::set<std::string> kObjectMembers = {
    "name", "id", "active", "layer", "position", "rotation", "scale", "components", "children"};
const std::set<std::string> kComponentMembers = {"type", "id", "enabled", "fields"};

// --- Checking ---------------------------------------------------------------------------------

struct Checker {
    const TypeRegistry& types;
    // Shared with Parse, so the scopes opened there and here together form the member path that
    // messages and stored references carry.
    ReadContext& context;
    /// Component type of each component id; objects map to the types on them.
    std::map<std::string, const ComponentType*> componentIds;
    // Lists only the types on the object itself, not those on its children.
    std::map<std::string, std::vector<const ComponentType*>> objectIds;
    std::vector<std::pair<const Json*, std::string>> refs;  // value, path at the point

    // Objects and components share one set of ids, so an object "hand" and a component "hand"
    // clash. This only tests the id; the caller then stores it in the map that fits.
    void AddId(const std::string& id) {
        if (componentIds.count(id) || objectIds.count(id)) {
            context.Fail("the id '" + Excerpt(id) + "' is used twice in this file");
        }
    }

    // The member must be present, since operator[] on a const Json does not allow for a missing
    // key; callers test contains first. An empty string is refused like a value of the wrong kind.
    std::string ReadString(const Json& object, const char* member) {
        ReadContext::MemberScope scope(context, member);
        const Json& v = object[member];
        if (!v.is_string() || v.get_ref<const std::string&>().empty()) {
            context.FailExpected("a non-empty string", v);
        }
        return v.get<std::string>();
    }

    // Checks one object and, by recursion, everything below it. Unknown members are refused first,
    // so that a misspelt optional member is an error instead of being quietly left out.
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
        // Called for its check alone; the text is fetched again when the plan is made.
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
        // The id is entered after the components because its map entry needs their finished type
        // list. If an object and its own component are both called "hand", the component is
        // therefore entered first and the error is raised at the object's id.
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

    // Returns the registered type, which is not null because an unknown one has already raised an
    // error. Only field names are checked here; apart from references and listeners, their values
    // are first looked at when Build reads them.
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
        // A type that is registered without a create function is refused too, since BuildObject
        // has to call it.
        if (!type || !type->create) {
            // ReadString has closed its own scope by now, so the member is opened again for the
            // path in the message.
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
                // Stays open during CollectRefs, which opens no scopes of its own. A reference
                // deep inside an array or record is thus reported with the path of its field.
                ReadContext::MemberScope field(context, key);
                CollectRefs(value);
            }
        }
        return type;
    }

    // References and listeners are checked once every id of the file is known.
    void CollectRefs(const Json& value) {
        // Shape alone decides, not the field's type: an object whose sole member is "ref" is a
        // reference. For the value [{"target": "hand", "method": "Grab"}, {"ref": "player"}] the
        // walk stores two entries, both with the path of the field.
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
        // Exactly these two members make a listener; an object with a third one is only searched
        // for nested references.
        if (value.is_object() && value.size() == 2 && value.contains("target") &&
            value.contains("method")) {
            refs.emplace_back(&value, context.Path());
        }
    }

    bool Declares(const ComponentType* type, const std::string& method) const {
        return type && types.FindMethod(*type, method) != nullptr;
    }

    // Needs the complete id maps, so it runs after the whole document has been walked; that is
    // what lets a reference name something further down the file.
    void CheckRefs() {
        for (const auto& [value, path] : refs) {
            const std::string where = " (member '" + path + "' in '" + context.fileName + "')";
            // The two shapes cannot be confused: a listener was stored only if it has exactly
            // "target" and "method", so it has no "ref".
            if (value->contains("ref")) {
                const Json& id = (*value)["ref"];
                // Only ids that are strings are looked up; a "ref" of another kind passes this
                // check.
                if (id.is_string() && !componentIds.count(id.get<std::string>()) &&
                    !objectIds.count(id.get<std::string>())) {
                    // Thrown directly with the stored path, because the scopes that were open when
                    // the reference was found have closed and the context no longer knows its
                    // place.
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
            // A listener aimed at a component needs the operation on that very type. AddId keeps
            // the two maps disjoint, so the order of these look-ups does not matter.
            if (auto c = componentIds.find(id); c != componentIds.end()) {
                found = Declares(c->second, name);
                if (!found) {
                    throw JsonError(
                        c->second->name + " has no operation '" + Excerpt(name) + "'" + where,
                        context.fileName, path);
                }
            } else if (auto o = objectIds.find(id); o != objectIds.end()) {
                // One component with the operation is enough when the target is an object. An
                // object without components has nothing to offer and ends in the error below.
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

// The members of an object or component entry, found in one pass over the entry; null where the
// entry lacks one. Parse has checked that an entry holds no other members.
struct Entry {
    // One struct serves both kinds of entry: for an object the type, enabled and fields pointers
    // stay null, for a component the ones such as name and children.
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
    // The entry must be a JSON object, as its iterators have keys only then. The pointers lead
    // into the entry and hold no copies.
    explicit Entry(const Json& entry) {
        for (auto it = entry.begin(); it != entry.end(); ++it) {
            Slot(it.key()) = &*it;
        }
    }

  private:
    // Returns the pointer itself by reference so that the constructor can assign to it. The length
    // narrows the choice before any text is compared: "scale" has 5 letters, so it is tested
    // against "layer" and "scale" only. A new name must go under the case of its own length, or
    // its value lands in ignored_ and seems absent.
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

}  // namespace

/// One field value of a component entry: the member's name, its value and the field it sets.
struct FieldPlan {
    // Views the key inside the document, so it lives only as long as the SceneDocument.
    std::string_view name;
    const Json* value;
    const ComponentField* field;
};

struct ComponentPlan {
    /// The entry's "type", as the registry names it.
    std::string_view typeName;
    // Usable only in a build whose registry has the serial the plan was made with; TypeOf makes
    // that choice.
    const ComponentType* type;
    const Json* enabled;
    /// The component's place among the file's ids; -1 without an id.
    int idSlot = -1;
    std::vector<FieldPlan> fields;
};

// The pointers lead to the values in the document, null where the entry has none; name is set in
// each plan, since Parse insists on it. Values stay as JSON here and are decoded anew in every
// build.
struct ObjectPlan {
    const std::string* name;
    const Json* active;
    const Json* layer;
    const Json* position;
    const Json* rotation;
    const Json* scale;
    int idSlot = -1;
    std::vector<ComponentPlan> components;
    std::vector<ObjectPlan> children;
};

struct SceneDocument::Plan {
    /// The scene's objects, or the template's root alone.
    std::vector<ObjectPlan> roots;
    /// Every id of the file with its slot, sorted by id, for the references' look-ups.
    std::vector<std::pair<std::string_view, int>> ids;
    std::size_t objectCount = 0;
    // Counts components at every depth, because BuildExtension::built is one flat list reserved
    // from it.
    std::size_t componentCount = 0;

    // Relies on Parse having run: name, type and the kinds of the containers are used without a
    // test. Recursion returns plans by value, which is harmless as they point into the document
    // and not into one another.
    ObjectPlan MakeObject(const Json& object, const TypeRegistry& types) {
        const Entry entry(object);
        ++objectCount;
        // The initialisers follow the declaration order of ObjectPlan. Several neighbours are of
        // the same pointer type, so a swapped pair would still compile.
        ObjectPlan plan{&entry.name->get_ref<const std::string&>(),
                        entry.active,
                        entry.layer,
                        entry.position,
                        entry.rotation,
                        entry.scale,
                        IdSlot(entry.id),
                        {},
                        {}};
        if (entry.components) {
            plan.components.reserve(entry.components->size());
            for (const Json& component : *entry.components) {
                const Entry item(component);
                ++componentCount;
                ComponentPlan& c = plan.components.emplace_back();
                c.typeName = item.type->get_ref<const std::string&>();
                c.type = types.Find(c.typeName);
                c.enabled = item.enabled;
                c.idSlot = IdSlot(item.id);
                if (item.fields) {
                    c.fields.reserve(item.fields->size());
                    for (auto it = item.fields->begin(); it != item.fields->end(); ++it) {
                        c.fields.push_back({it.key(), &*it, c.type->FindField(it.key())});
                    }
                }
            }
        }
        if (entry.children) {
            plan.children.reserve(entry.children->size());
            for (const Json& child : *entry.children) {
                plan.children.push_back(MakeObject(child, types));
            }
        }
        return plan;
    }

    // Numbers ids in the order they are met, and the number stays with the id when the list is
    // sorted. If "player" gets 0 and "hand" gets 1, sorting yields ("hand", 1), ("player", 0), and
    // FindId("hand") still returns 1.
    int IdSlot(const Json* id) {
        if (!id) {
            return -1;
        }
        const int slot = static_cast<int>(ids.size());
        ids.emplace_back(id->get_ref<const std::string&>(), slot);
        return slot;
    }

    // A binary search, valid only after the constructor has sorted ids. lower_bound yields the
    // first entry not below the key, so equality must still be tested; -1 means the file has no
    // such id.
    int FindId(std::string_view id) const {
        const auto it = std::lower_bound(ids.begin(), ids.end(), id,
                                         [](const std::pair<std::string_view, int>& entry,
                                            std::string_view key) { return entry.first < key; });
        return it != ids.end() && it->first == id ? it->second : -1;
    }
};

namespace {

// The plan's types and fields, or, for a build with another registry than the file was read
// with, that registry's.
const ComponentType* TypeOf(const ComponentPlan& c, const TypeRegistry& types, bool sameTypes) {
    return sameTypes ? c.type : types.Find(c.typeName);
}

// The state of a single Build, reachable for codecs through ReadContext::extension. It borrows the
// registry, asset source and plan by reference and must not outlive them.
class BuildExtension final : public SceneReadExtension {
  public:
    BuildExtension(const TypeRegistry& types, const SceneDocument::AssetSource& assets,
                   const SceneDocument::Plan& plan)
        : types_(types), assets_(assets), plan_(plan) {
        // One entry per id, so that a slot number from the plan is a direct index.
        slots.resize(plan.ids.size());
        built.reserve(plan.componentCount);
    }

    // Null for an id the file lacks, for one that names a component, and for an object that has
    // not been built yet.
    GameObject* FindObject(const std::string& id) const override {
        const int slot = plan_.FindId(id);
        return slot < 0 ? nullptr : slots[static_cast<std::size_t>(slot)].object;
    }
    Component* FindComponent(const std::string& id) const override {
        const int slot = plan_.FindId(id);
        return slot < 0 ? nullptr : slots[static_cast<std::size_t>(slot)].component;
    }
    std::shared_ptr<Asset> LoadAsset(const std::string& path) override {
        // An empty AssetSource counts as every asset missing; calling it would throw.
        return assets_ ? assets_(path) : nullptr;
    }
    const TypeRegistry& Types() const override { return types_; }

    /// What each id of the file names in this copy.
    struct Slot {
        GameObject* object = nullptr;
        Component* component = nullptr;
    };
    std::vector<Slot> slots;
    /// The components built, in the order of the file, so that the field pass can pair each
    /// component entry of the plan with its component.
    std::vector<Component*> built;
    /// Objects built directly under the build's parent (or at the root), for clean-up.
    std::vector<GameObject*> topLevel;
    // BuildObject compares each object's parent with this to tell top-level objects from nested
    // ones.
    Transform* buildParent = nullptr;
    /// Whether the build's registry is the one the plan was made with.
    bool sameTypes = true;

  private:
    const TypeRegistry& types_;
    const SceneDocument::AssetSource& assets_;
    const SceneDocument::Plan& plan_;
};

// An absent member leaves out as the caller set it, so the defaults are those given before the
// call. The member's scope covers just this one read.
template <class T>
void ReadMember(const Json* value, const char* member, T& out, ReadContext& context) {
    if (value) {
        ReadContext::MemberScope scope(context, member);
        ReadValue<T>(*value, out, context);
    }
}

// Creates the object, its components and then its children, without touching field values. Members
// are decoded straight into the new object, so an error can leave it half set up; Build then
// clears it away.
GameObject& BuildObject(Engine& engine, const ObjectPlan& object, Transform* parent,
                        BuildExtension& ext, ReadContext& context) {
    GameObject& o = engine.CreateObject(*object.name, parent);
    // Listed before any value is read, so that clean-up finds the object even if its first member
    // is bad. A child is created under its parent's own transform, which differs from buildParent,
    // and is not listed.
    if (parent == ext.buildParent) {
        ext.topLevel.push_back(&o);
    }
    Transform& t = o.transform();
    ReadMember(object.position, "position", t.localPosition, context);
    ReadMember(object.rotation, "rotation", t.localRotation, context);
    ReadMember(object.scale, "scale", t.localScale, context);
    int layer = 0;
    ReadMember(object.layer, "layer", layer, context);
    // Read as an int first and then limited: 31 passes, 32 and -1 fail here, while 2.5 is already
    // refused by the integer codec. An absent layer stays 0.
    if (layer < 0 || layer > 31) {
        ReadContext::MemberScope scope(context, "layer");
        context.Fail("a layer is 0 to 31");
    }
    o.SetLayer(layer);
    bool active = true;
    ReadMember(object.active, "active", active, context);
    o.SetActive(active);
    if (object.idSlot >= 0) {
        ext.slots[static_cast<std::size_t>(object.idSlot)].object = &o;
    }
    if (!object.components.empty()) {
        ReadContext::MemberScope scope(context, "components");
        std::size_t index = 0;
        for (const ComponentPlan& component : object.components) {
            ReadContext::IndexScope at(context, index++);
            const ComponentType* type = TypeOf(component, engine.types(), ext.sameTypes);
            // Parse made the same test, but against its own registry; a build with another one may
            // lack the type.
            if (!type || !type->create) {
                ReadContext::MemberScope typeScope(context, "type");
                context.Fail("unknown component type '" + Excerpt(std::string(component.typeName)) +
                             "'; register it with TypeRegistry::Register");
            }
            Component& c = o.AddComponentUnwoken(type->create());
            bool enabled = true;
            ReadMember(component.enabled, "enabled", enabled, context);
            c.SetEnabled(enabled);
            if (component.idSlot >= 0) {
                ext.slots[static_cast<std::size_t>(component.idSlot)].component = &c;
            }
            // An object's own components come before those of its children. A root with A and B, a
            // first child with C and a second with D give A, B, C, D, the order ReadObjectFields
            // counts through.
            ext.built.push_back(&c);
        }
    }
    if (!object.children.empty()) {
        ReadContext::MemberScope scope(context, "children");
        std::size_t index = 0;
        for (const ObjectPlan& child : object.children) {
            ReadContext::IndexScope at(context, index++);
            BuildObject(engine, child, &t, ext, context);
        }
    }
    return o;
}

// The field pass: walks the plan as BuildObject did, pairing each component entry with the
// next built component, so that the member path exists only when a message needs it.
void ReadObjectFields(const ObjectPlan& object, const TypeRegistry& types, BuildExtension& ext,
                      std::size_t& next, ReadContext& context) {
    if (!object.components.empty()) {
        ReadContext::MemberScope scope(context, "components");
        for (std::size_t index = 0; index < object.components.size(); ++index) {
            const ComponentPlan& plan = object.components[index];
            // Advances before the test for empty fields; skipping the count there would pair each
            // later entry with the wrong component.
            Component& component = *ext.built[next++];
            if (plan.fields.empty()) {
                continue;
            }
            ReadContext::IndexScope at(context, index);
            ReadContext::MemberScope fieldsScope(context, "fields");
            // Null means that the fields found at Parse can be used. With another registry the
            // result is not null, because BuildObject has already refused types that registry
            // lacks.
            const ComponentType* type = ext.sameTypes ? nullptr : TypeOf(plan, types, false);
            for (const FieldPlan& f : plan.fields) {
                ReadContext::MemberScope member(context, f.name);
                const ComponentField* field = type ? type->FindField(f.name) : f.field;
                // A field known at Parse can be missing from the type of the same name in another
                // registry.
                if (!field) {
                    context.Fail(std::string(plan.typeName) + " has no field '" +
                                 Excerpt(std::string(f.name)) + "'");
                }
                field->read(component, *f.value, context);
            }
        }
    }
    if (!object.children.empty()) {
        ReadContext::MemberScope scope(context, "children");
        std::size_t index = 0;
        for (const ObjectPlan& child : object.children) {
            ReadContext::IndexScope at(context, index++);
            ReadObjectFields(child, types, ext, next, context);
        }
    }
}

}  // namespace

// Takes the document by value, checks it in full and only then moves it into the result, so a
// SceneDocument exists only for a file that passed.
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
    // A missing "kind" or one that is not a string takes the same path as an unknown word, the
    // error in the last branch below.
    const std::string kindText = document.contains("kind") && document["kind"].is_string()
                                     ? document["kind"].get<std::string>()
                                     : std::string();
    Kind kind = Kind::Scene;
    Checker checker{types, context, {}, {}, {}};
    if (kindText == "scene") {
        ReadContext::MemberScope scope(context, "objects");
        // contains must come first: operator[] on a Json that is not const would insert the
        // missing member as null.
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
    // The collected references point into the local document, so this comes before the document is
    // moved away.
    checker.CheckRefs();
    // The constructor is private, which rules out std::make_shared.
    return std::shared_ptr<const SceneDocument>(
        new SceneDocument(std::move(document), std::move(fileName), kind, types));
}

SceneDocument::SceneDocument(Json document, std::string fileName, Kind kind,
                             const TypeRegistry& types)
    : document_(std::move(document)),
      fileName_(std::move(fileName)),
      kind_(kind),
      typesSerial_(types.serial()) {
    // Made in the body, once document_ has its final place, so that the plan points into the
    // member and not into the parameter.
    auto plan = std::make_unique<Plan>();
    if (kind_ == Kind::Template) {
        plan->roots.push_back(plan->MakeObject(document_["root"], types));
    } else {
        plan->roots.reserve(document_["objects"].size());
        for (const Json& object : document_["objects"]) {
            plan->roots.push_back(plan->MakeObject(object, types));
        }
    }
    // Has to follow the last MakeObject, which appends ids in file order. Ids are unique, so the
    // slot in the pair never decides the order.
    std::sort(plan->ids.begin(), plan->ids.end());
    plan_ = std::move(plan);
}

// Defined here because unique_ptr needs the complete Plan to delete it, and the header only
// declares that type.
SceneDocument::~SceneDocument() = default;

// Changes nothing in the document, so it can be called repeatedly, each call yielding separate
// objects. The caller's list is extended only after both passes succeed and stays as it was on
// failure.
bool SceneDocument::Build(Engine& engine, Transform* parent, const AssetSource& assets,
                          std::vector<GameObject*>& roots) const {
    BuildExtension ext(engine.types(), assets, *plan_);
    // Compares serials instead of addresses and decides for the whole build whether the cached
    // types and fields may be used.
    ext.sameTypes = engine.types().serial() == typesSerial_;
    ReadContext context;
    context.strict = true;
    // Makes a number in a text field an error, where the string codec would otherwise read 8 as
    // "8".
    context.numbersAsText = false;
    context.fileName = fileName_;
    context.extension = &ext;
    ext.buildParent = parent;
    try {
        if (kind_ == Kind::Template) {
            ReadContext::MemberScope scope(context, "root");
            BuildObject(engine, plan_->roots.front(), parent, ext, context);
        } else {
            ReadContext::MemberScope scope(context, "objects");
            std::size_t index = 0;
            for (const ObjectPlan& object : plan_->roots) {
                ReadContext::IndexScope at(context, index++);
                BuildObject(engine, object, nullptr, ext, context);
            }
        }
        // Fields are read once every object and component exists, so that references may
        // point forward in the file.
        std::size_t next = 0;
        // Opens the same scopes as the first pass, so that messages from either name the same
        // place.
        if (kind_ == Kind::Template) {
            ReadContext::MemberScope scope(context, "root");
            ReadObjectFields(plan_->roots.front(), engine.types(), ext, next, context);
        } else {
            ReadContext::MemberScope scope(context, "objects");
            std::size_t index = 0;
            for (const ObjectPlan& object : plan_->roots) {
                ReadContext::IndexScope at(context, index++);
                // The counter runs on across roots: if the first root's tree holds 2 components,
                // the second starts at built[2].
                ReadObjectFields(object, engine.types(), ext, next, context);
            }
        }
        roots.insert(roots.end(), ext.topLevel.begin(), ext.topLevel.end());
        return true;
    } catch (const std::exception& e) {
        Log::Error(std::string("Could not build '") + fileName_ + "': " + e.what());
        // Only top-level objects are handed to Destroy; the deeper ones hang below them.
        for (GameObject* o : ext.topLevel) {
            engine.Destroy(*o);
        }
        return false;
    }
}

}  // namespace engine::serial
