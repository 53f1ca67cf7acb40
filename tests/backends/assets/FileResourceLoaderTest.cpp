/*
 * Exercises the file loader and the scene source on top of it, using files written to a temporary
 * folder. Tests write JSON or WAVE files, load them directly, asynchronously or as the scene
 * "Main", and then compare the objects, the loader's counters and the log with what the files
 * said. Frame() is the step that drives it all: scene loads, the completion of asynchronous loads
 * and the sweep for unused assets are observed after it. The two component types supply the
 * fields, references and listeners that the files fill in. Rejected files are covered by tables
 * whose rows give the text and the words its error must contain.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <thread>
#include <vector>

#include "backends/assets/FileResourceLoader.h"
#include "engine/Describe.h"
#include "support/EngineFixture.h"
#include "support/TempFolder.h"

namespace {

using testing_support::EngineFixture;

// Receives the calls of listeners wired up in files. It records them so that a test can tell which
// instance was called, how often and with what value.
class Target : public engine::Component {
  public:
    int hits = 0;
    int lastValue = 0;
    void Hit() { ++hits; }
    void Take(int v) { lastValue = v; }
    static void Describe(engine::TypeRegistry::Builder<Target>& t) {
        // Only methods named here can be listeners in these tests' files. Hit fits a list without
        // arguments and Take one that passes an int; the rejected scenes depend on that
        // difference.
        t.Method<&Target::Hit>("Hit").Method<&Target::Take>("Take");
    }
};

// Has a field of each kind the tests set from a file: plain values, references to an object and to
// components, a list of references, an asset and two listener lists. The defaults differ from the
// values in kGoodScene, so a field that was skipped shows up.
class Wired : public engine::Component {
  public:
    float speed = 1.0f;
    std::string label = "none";
    glm::vec3 offset{0.0f};
    engine::Ref<engine::GameObject> other;
    engine::Ref<Target> target;
    std::vector<engine::Ref<Target>> targets;
    std::shared_ptr<engine::Material> material;
    engine::CallbackList<void()> onEvent;
    engine::CallbackList<void(int)> onValue;
    static void Describe(engine::TypeRegistry::Builder<Wired>& t) {
        t.Field("speed", &Wired::speed)
            .Field("label", &Wired::label)
            .Field("offset", &Wired::offset)
            .Field("other", &Wired::other)
            .Field("target", &Wired::target)
            .Field("targets", &Wired::targets)
            .Field("material", &Wired::material)
            .Field("onEvent", &Wired::onEvent)
            .Field("onValue", &Wired::onValue);
    }
};

class FileResourceLoaderTest : public EngineFixture {
  protected:
    FileResourceLoaderTest() {
        engine().types().Register<Target>("Target");
        engine().types().Register<Wired>("Wired");
        // Safe to store only while the fixture lives, as the engine is given a pointer to a
        // member.
        engine().SetSceneSource(&scenes_);
        engine().SetSceneList({"Main"});
    }

    void Write(const std::string& relative, const std::string& text) {
        const auto file = folder_.Path() / relative;
        std::filesystem::create_directories(file.parent_path());
        // The stream is a temporary, so the file is closed before Write returns and a load may
        // follow at once. Existing content is replaced.
        std::ofstream(file) << text;
    }

    // The loader is built with this folder's path and the scene source with the loader, so these
    // three must stay in this order.
    test::TempFolder folder_;
    platform::FileResourceLoader loader_{engine(), folder_.Path()};
    platform::FileSceneSource scenes_{loader_};
};

// References here point forward: "wired" names "b" and "t2", which are defined later in the file.
// "b" is the id of an object and "t2" that of a component, and a reference to a Target may use
// either. B is inactive, which must not keep it or its child from being found.
constexpr const char* kGoodScene = R"({"kind": "scene", "objects": [
  {"name": "A", "id": "a", "position": [1, 2, 3], "layer": 5, "components": [
     {"type": "Wired", "id": "wired", "fields": {
        "speed": 2.5, "label": "42", "offset": [0, 1, 0],
        "other": {"ref": "b"}, "target": {"ref": "b"}, "targets": [{"ref": "t2"}, {"ref": "b"}],
        "material": {"asset": "Skins/Red"},
        "onEvent": [{"target": "t2", "method": "Hit"}, {"target": "b", "method": "Hit"}],
        "onValue": [{"target": "t2", "method": "Take"}]}}]},
  {"name": "B", "id": "b", "active": false, "components": [{"type": "Target"}],
   "children": [{"name": "C", "components": [{"type": "Target", "id": "t2"}]}]}
]})";

TEST_F(FileResourceLoaderTest, SceneFileSetsFieldsReferencesAssetsAndListeners) {
    Write("Skins/Red.json", R"({"kind": "material", "color": [1, 0, 0, 1]})");
    Write("Scenes/Main.json", kGoodScene);
    engine().LoadScene("Main");
    Frame();
    // The streamed front() is evaluated only when the assertion fails, that is when the list has
    // at least one line.
    ASSERT_TRUE(log_.Errors().empty()) << log_.Errors().front();

    engine::Ref<Wired> w = engine().FindObjectOfType<Wired>();
    ASSERT_TRUE(w);
    EXPECT_FLOAT_EQ(w->speed, 2.5f);
    // The digits are quoted in the file, so the value must arrive as a string and not be turned
    // into a number.
    EXPECT_EQ(w->label, "42");
    EXPECT_EQ(w->gameObject().layer(), 5);
    EXPECT_EQ(w->transform().position(), glm::vec3(1, 2, 3));
    ASSERT_TRUE(w->other);
    EXPECT_EQ(w->other->name(), "B");
    EXPECT_FALSE(w->other->activeSelf());
    ASSERT_TRUE(w->target);
    // The id "b" belongs to the object, yet the field holds a component: the reference resolved to
    // the Target on that object.
    EXPECT_EQ(&w->target->gameObject(), w->other.Get());
    ASSERT_EQ(w->targets.size(), 2u);
    // The list keeps the file's order: "t2", which sits on the child C, comes before "b".
    EXPECT_EQ(w->targets[0]->gameObject().name(), "C");
    ASSERT_TRUE(w->material);
    EXPECT_EQ(w->material->color, glm::vec4(1, 0, 0, 1));

    // onEvent has two listeners, so one call raises hits on C's Target and on B's by one each.
    // onValue has just the one on C, which gets the 9.
    w->onEvent.Invoke();
    w->onValue.Invoke(9);
    EXPECT_EQ(w->targets[0]->hits, 1);
    EXPECT_EQ(w->target->hits, 1);
    EXPECT_EQ(w->targets[0]->lastValue, 9);
}

// A scene that must be refused. The name also becomes part of the test's name, and mustMention is
// the piece of the error that tells the writer of the file what to correct.
struct BadFile {
    const char* name;
    const char* scene;
    const char* mustMention;
};

// Adds the table's parameter to the fixture, so each row runs as a separate test with a fresh
// folder, loader and scene source.
class RejectedSceneTest : public FileResourceLoaderTest,
                          public ::testing::WithParamInterface<BadFile> {};

TEST_P(RejectedSceneTest, IsRejectedWithAnErrorNamingTheFileAndTheMember) {
    Write("Scenes/Main.json", GetParam().scene);
    engine().LoadScene("Main");
    Frame();
    // No object may remain: a scene is refused as a whole, even when the fault lies in a component
    // of an otherwise good object.
    EXPECT_EQ(engine().ObjectCount(), 0u);
    const auto errors = log_.Errors();
    // Exactly one line, so one mistake does not set off a series of follow-up errors.
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_NE(errors[0].find("Main.json"), std::string::npos) << errors[0];
    EXPECT_NE(errors[0].find(GetParam().mustMention), std::string::npos) << errors[0];
}

// The last argument builds each test's name from the row's name. GoogleTest wants these unique and
// made of letters and digits, so a new row's name must have no spaces or dashes.
INSTANTIATE_TEST_SUITE_P(
    Files, RejectedSceneTest,
    ::testing::Values(
        BadFile{"UnknownType",
                R"({"kind":"scene","objects":[{"name":"A","components":[{"type":"Nope"}]}]})",
                "Nope"},
        BadFile{
            "UnknownField",
            R"({"kind":"scene","objects":[{"name":"A","components":[{"type":"Wired","fields":{"sped":1}}]}]})",
            "sped"},
        BadFile{"UnknownObjectMember", R"({"kind":"scene","objects":[{"name":"A","colour":1}]})",
                "colour"},
        BadFile{
            "UnknownMethod",
            R"({"kind":"scene","objects":[{"name":"A","components":[{"type":"Target","id":"t"},{"type":"Wired","fields":{"onEvent":[{"target":"t","method":"Hti"}]}}]}]})",
            "Hti"},
        BadFile{
            "WrongListenerSignature",
            R"({"kind":"scene","objects":[{"name":"A","components":[{"type":"Target","id":"t"},{"type":"Wired","fields":{"onValue":[{"target":"t","method":"Hit"}]}}]}]})",
            "Hit"},
        BadFile{
            "UnknownRef",
            R"({"kind":"scene","objects":[{"name":"A","components":[{"type":"Wired","fields":{"other":{"ref":"ghost"}}}]}]})",
            "ghost"},
        BadFile{
            "WrongValueType",
            R"({"kind":"scene","objects":[{"name":"A","components":[{"type":"Wired","fields":{"speed":"fast"}}]}]})",
            "speed"},
        BadFile{"DuplicateId",
                R"({"kind":"scene","objects":[{"name":"A","id":"x"},{"name":"B","id":"x"}]})", "x"},
        BadFile{"NotJson", R"({"kind":"scene", "objects": [)", "Main.json"}),
    [](const auto& param) { return std::string(param.param.name); });

TEST_F(FileResourceLoaderTest, TemplateCopiesAreIndependentAndAsyncLoadsCompleteOnALaterFrame) {
    Write("Props/Thing.json",
          R"({"kind": "template", "root": {"name": "Thing", "position": [0, 1, 0],
        "components": [{"type": "Target", "id": "t"}, {"type": "Wired",
        "fields": {"target": {"ref": "t"}, "onEvent": [{"target": "t", "method": "Hit"}]}}]}})");
    auto op = loader_.LoadAsync("Props/Thing");
    // The result is held back until the next frame, even if the read has already finished, so
    // callers see the same order on a fast or a slow disk.
    EXPECT_FALSE(op.IsDone());
    Frame();
    ASSERT_TRUE(op.IsDone());
    // An asynchronous load yields a plain asset pointer; the cast gives null if the file held
    // another kind of asset.
    auto thing = std::dynamic_pointer_cast<const engine::Template>(op.Result());
    ASSERT_TRUE(thing);

    engine::Ref<engine::GameObject> first = engine().Instantiate(*thing);
    engine::Ref<engine::GameObject> second = engine().Instantiate(*thing);
    ASSERT_TRUE(first && second);
    // Only the first copy's event is raised. If listeners were bound to shared objects, the second
    // copy's count would change as well.
    first->GetComponent<Wired>()->onEvent.Invoke();
    // Each copy's references point inside that copy.
    EXPECT_EQ(first->GetComponent<Target>()->hits, 1);
    EXPECT_EQ(second->GetComponent<Target>()->hits, 0);
    EXPECT_EQ(first->GetComponent<Wired>()->target, first->GetComponent<Target>());
}

TEST_F(FileResourceLoaderTest, AKeptTemplatesLaterCopiesFindItsAssetsInMemory) {
    Write("Materials/Floor.json", R"({"kind": "material", "color": [0, 1, 0, 1]})");
    Write("Props/Thing.json",
          R"({"kind": "template", "root": {"name": "Thing", "components": [
        {"type": "Wired", "fields": {"material": {"asset": "Materials/Floor"}}}]}})");
    auto thing = loader_.LoadTemplate("Props/Thing");
    ASSERT_TRUE(thing);
    engine::Ref<engine::GameObject> first = engine().Instantiate(*thing);
    ASSERT_TRUE(first && first->GetComponent<Wired>()->material);

    // The copy goes, and sweeps run for two levels: nothing but the kept template uses the
    // material any more.
    engine().Destroy(*first);
    // Two sweeps are needed to prove the point: the first merely puts an unused asset aside and
    // the second would release it, were the template not keeping it.
    for (int sweep = 0; sweep < 2; ++sweep) {
        loader_.UnloadUnusedAssets();
        Frame();
    }
    // Gone from the disk, the material is not read again for the next copy.
    std::filesystem::remove(folder_.Path() / "Materials/Floor.json");
    // With the file deleted, a material on this copy can only have come from memory.
    engine::Ref<engine::GameObject> second = engine().Instantiate(*thing);
    ASSERT_TRUE(second);
    const std::shared_ptr<engine::Material> material = second->GetComponent<Wired>()->material;
    ASSERT_TRUE(material);
    EXPECT_EQ(material->color, glm::vec4(0, 1, 0, 1));
    EXPECT_TRUE(log_.Errors().empty()) << log_.Errors().front();
}

// A template read through one engine's loader can be built in another engine, and the component
// types are looked up in the engine that builds.
TEST_F(FileResourceLoaderTest, ACopyTakesItsTypesFromTheEngineItIsBuiltIn) {
    Write("Props/Thing.json",
          R"({"kind": "template", "root": {"name": "Thing", "components": [
        {"type": "Target", "id": "t"},
        {"type": "Wired", "fields": {"speed": 3, "target": {"ref": "t"}}}]}})");
    auto thing = loader_.LoadTemplate("Props/Thing");
    ASSERT_TRUE(thing);

    // An engine that knows both types builds the copy with its own: fields and references
    // as in the engine the file was read with.
    engine::VirtualClock otherClock;
    // The clock is declared before the engine that was configured with it, so it is destroyed
    // after it.
    engine::Engine other(MakeConfig(otherClock));
    other.types().Register<Target>("Target");
    other.types().Register<Wired>("Wired");
    // BuildUnwoken returns a raw pointer, null on failure, and the copy is examined without any
    // frame run in the other engine.
    engine::GameObject* copy = thing->BuildUnwoken(other, nullptr);
    ASSERT_NE(copy, nullptr);
    const engine::Ref<Wired> wired = copy->GetComponent<Wired>();
    ASSERT_TRUE(wired);
    EXPECT_FLOAT_EQ(wired->speed, 3.0f);
    EXPECT_EQ(wired->target, copy->GetComponent<Target>());

    // One that lacks a type builds nothing and says which.
    engine::VirtualClock thirdClock;
    engine::Engine third(MakeConfig(thirdClock));
    third.types().Register<Target>("Target");
    // The third engine knows Target but not Wired. The whole copy is refused, rather than being
    // built with the one component that is known.
    EXPECT_EQ(thing->BuildUnwoken(third, nullptr), nullptr);
    ASSERT_FALSE(log_.Errors().empty());
    EXPECT_NE(log_.Errors().back().find("unknown component type 'Wired'"), std::string::npos)
        << log_.Errors().back();
    other.Shutdown();
    third.Shutdown();
}

TEST_F(FileResourceLoaderTest, MissingAssetsYieldNoneAndUnusedAssetsAreReleased) {
    Write("Skins/Red.json", R"({"kind": "material", "color": [1, 0, 0, 1]})");
    // A path with no file gives null without an error line, and so does a file of the wrong kind
    // on the next line. Only the two paths that lead out of the folder are logged, which makes the
    // count 2.
    EXPECT_EQ(loader_.LoadMaterial("Skins/Blue"), nullptr);
    EXPECT_EQ(loader_.LoadTemplate("Skins/Red"), nullptr);  // a material, not a template
    EXPECT_EQ(loader_.LoadMaterial("../outside"), nullptr);
    EXPECT_EQ(loader_.LoadMaterial("/etc/passwd"), nullptr);
    EXPECT_EQ(log_.Errors().size(), 2u);  // only the unsafe paths are reported

    auto held = loader_.LoadMaterial("Skins/Red");
    // Asking again for a loaded path returns the same object, not an equal copy.
    EXPECT_EQ(held, loader_.LoadMaterial("Skins/Red"));
    loader_.UnloadUnusedAssets();
    Frame();
    // Still counted because `held` refers to it, so the sweep passes it over.
    EXPECT_EQ(loader_.LoadedCount(), 1u);

    // An object destroyed in the frame of the request still holds its asset until the end of
    // that frame; the release waits for it.
    engine::GameObject& holder = engine().CreateObject("holder");
    // The pointer is moved, not copied, so that the component becomes the test's only owner and
    // the material falls out of use together with the holder.
    holder.AddComponent<Wired>().material = std::move(held);
    engine().Destroy(holder);
    loader_.UnloadUnusedAssets();
    // A request to unload does nothing at once; the sweep happens during the frame.
    EXPECT_EQ(loader_.LoadedCount(), 1u);
    Frame();  // the holder is released at the end of this frame, then the sweep runs
    // Put aside for the next level; the sweep after it releases it when nothing asked for it.
    EXPECT_EQ(loader_.LoadedCount(), 1u);
    // The second sweep finds the material still put aside and unclaimed, so this time the count
    // falls to 0.
    loader_.UnloadUnusedAssets();
    Frame();
    EXPECT_EQ(loader_.LoadedCount(), 0u);
}

TEST_F(FileResourceLoaderTest, AnAssetPutAsideAndAskedForAgainIsNotReadAgain) {
    Write("Skins/Red.json", R"({"kind": "material", "color": [1, 0, 0, 1]})");
    Write("Skins/Blue.json", R"({"kind": "material", "color": [0, 0, 1, 1]})");
    // Weak pointers let the test watch the materials without keeping them in use.
    std::weak_ptr<engine::Material> red = loader_.LoadMaterial("Skins/Red");
    std::weak_ptr<engine::Material> blue = loader_.LoadMaterial("Skins/Blue");
    EXPECT_EQ(loader_.FilesRead(), 2u);
    loader_.UnloadUnusedAssets();  // a level change: nothing holds either
    Frame();

    // The next level uses the red one again, from memory.
    const auto op = loader_.LoadAsync("Skins/Red");
    Frame();
    ASSERT_TRUE(op.IsDone());
    // The same object comes back, not a new one with equal values, and the read counter below
    // stays at 2.
    EXPECT_EQ(op.Result(), red.lock());
    // Red now has an owner outside the loader, while Blue has none. That is what sets their fates
    // apart at the next sweep.
    const std::shared_ptr<engine::Asset> held = op.Result();
    EXPECT_EQ(loader_.FilesRead(), 2u);

    loader_.UnloadUnusedAssets();  // the change after it
    Frame();
    // Waits for the helper to finish its work before the weak pointers are tested, so the outcome
    // does not depend on thread timing.
    loader_.WaitForHelper();
    EXPECT_FALSE(red.expired());
    EXPECT_TRUE(blue.expired());
    EXPECT_EQ(loader_.LoadedCount(), 1u);
}

TEST_F(FileResourceLoaderTest, AsyncLoadsReadOnAHelperAndReportOnTheMainThreadAtTheNextFrame) {
    Write("Skins/Red.json", R"({"kind": "material", "color": [1, 0, 0, 1]})");
    Write("Skins/Bad.json", R"({"kind": "material", "colour": [1, 0, 0, 1]})");
    // Which threads write log lines.
    struct Writers {
        std::vector<std::thread::id> ids;
        void OnMessage(const std::string&, const std::string&, engine::LogType) {
            ids.push_back(std::this_thread::get_id());
        }
    } writers;
    // The listener is bound to the local `writers`, so it must be unsubscribed before this
    // function returns.
    const engine::Log::Listener listener =
        engine::Log::Listener::Bind<&Writers::OnMessage>(&writers);
    engine::Log::MessageReceived().Subscribe(listener);

    const auto first = loader_.LoadAsync("Skins/Red");
    const auto second = loader_.LoadAsync("Skins/Red");
    const auto bad = loader_.LoadAsync("Skins/Bad");
    EXPECT_FALSE(first.IsDone());
    // Nothing may be logged at request time, even though one of the three files is faulty; its
    // error belongs to the frame that completes the load.
    EXPECT_TRUE(writers.ids.empty());
    Frame();
    // Done ahead of the ASSERT lines, since a failing ASSERT leaves the function at once and would
    // otherwise leave a subscription to a dead local.
    engine::Log::MessageReceived().Unsubscribe(listener);

    ASSERT_TRUE(first.IsDone() && second.IsDone() && bad.IsDone());
    ASSERT_TRUE(first.Result());
    EXPECT_EQ(first.Result(), second.Result());
    EXPECT_EQ(loader_.LoadMaterial("Skins/Red"), first.Result());
    // The counter includes the rejected file: one read for Red and one for Bad.
    EXPECT_EQ(loader_.FilesRead(), 2u);  // one read for the two requests of Red
    // A failed load still completes; it is told apart by its null result and not by IsDone().
    EXPECT_EQ(bad.Result(), nullptr);
    ASSERT_EQ(log_.Errors().size(), 1u);
    EXPECT_NE(log_.Errors().front().find("colour"), std::string::npos) << log_.Errors().front();
    ASSERT_EQ(writers.ids.size(), 1u);
    // The one line came from the thread that runs the test, although the file was read on a
    // helper.
    EXPECT_EQ(writers.ids.front(), std::this_thread::get_id());
}

TEST_F(FileResourceLoaderTest, ASyncLoadOfAPathInFlightTakesTheHelpersResult) {
    Write("Skins/Red.json", R"({"kind": "material", "color": [1, 0, 0, 1]})");
    const auto op = loader_.LoadAsync("Skins/Red");
    // The path is already being read, so this call takes that read's result instead of opening the
    // file a second time. FilesRead() stays at 1 below.
    const std::shared_ptr<engine::Material> now = loader_.LoadMaterial("Skins/Red");
    ASSERT_TRUE(now);
    EXPECT_FALSE(op.IsDone());  // it still completes at the next frame
    Frame();
    ASSERT_TRUE(op.IsDone());
    EXPECT_EQ(op.Result(), now);
    EXPECT_EQ(loader_.FilesRead(), 1u);
}

TEST_F(FileResourceLoaderTest, ReadsSixteenBitWaveClips) {
    // A 10-sample mono clip at 8 kHz.
    const std::int16_t samples[10] = {0, 1000, -1000, 32767, -32768, 5, 6, 7, 8, 9};
    std::ofstream out(folder_.Path() / "beep.wav", std::ios::binary);
    auto u32 = [&](std::uint32_t v) { out.write(reinterpret_cast<const char*>(&v), 4); };
    auto u16 = [&](std::uint16_t v) { out.write(reinterpret_cast<const char*>(&v), 2); };
    out.write("RIFF", 4);
    // The RIFF size counts everything after its own 8 bytes: 36 bytes of header and 20 of samples,
    // so 56.
    u32(36 + sizeof samples);
    out.write("WAVEfmt ", 8);
    u32(16);
    u16(1);
    u16(1);
    u32(8000);
    // Bytes per second, 8000 samples times 2 bytes; the next value is the 2 bytes that one mono
    // sample takes.
    u32(16000);
    u16(2);
    u16(16);
    out.write("data", 4);
    u32(sizeof samples);
    out.write(reinterpret_cast<const char*>(samples), sizeof samples);
    // Closing writes out what the stream still buffers. Without it the loader could find a file
    // that is cut short.
    out.close();

    auto clip = loader_.LoadClip("beep");
    ASSERT_TRUE(clip);
    EXPECT_EQ(clip->sampleRate, 8000);
    EXPECT_EQ(clip->samples.size(), 10u);
    // The fourth sample is the largest a signed 16-bit number can hold, and it must come through
    // unscaled.
    EXPECT_EQ(clip->samples[3], 32767);
}

// `levels` times `open`, then `core`, then as many `close`.
std::string Nested(int levels, const std::string& open, const std::string& close,
                   const std::string& core = {}) {
    // For example, Nested(2, "[", "]", "1") gives "[[1]]". With no core the innermost pair is
    // simply empty.
    std::string text;
    for (int i = 0; i < levels; ++i) {
        text += open;
    }
    text += core;
    for (int i = 0; i < levels; ++i) {
        text += close;
    }
    return text;
}

// Chooses the way a hostile text is loaded, and with it the file it is written to.
enum class Reader { Scene, Template, Material };

// The text is a std::string, unlike the one in BadFile, because these rows are put together at run
// time from repeated or very long pieces.
struct HostileFile {
    const char* name;
    Reader reader;
    std::string text;
    /// In the last error line.
    const char* mustMention;
    /// Error lines expected: the loader's own line about an asset comes before the scene's.
    std::size_t errorLines = 1;
};

TEST_F(FileResourceLoaderTest, HostileFileIsRejectedWithOneBoundedErrorNamingFileAndMember) {
    // Far longer than the 600 characters allowed for an error line, so a message that quoted the
    // whole value would fail. Rows that look for 'QQQ check that the start of the value is still
    // shown.
    const std::string huge(200000, 'Q');
    // The nested rows go far past the limit of 256 levels and must end in an error, not in an
    // exhausted stack. The row with the long member path puts B inside four nested A objects: the
    // first is objects[0], the other three and B each add a children[0], which gives the four in
    // the expected text.
    const HostileFile cases[] = {
        {"SceneNested100000Deep", Reader::Scene,
         R"({"kind":"scene","objects":)" + Nested(100000, "[", "]") + "}",
         "nested more than 256 levels"},
        {"SceneFieldNested100000Deep", Reader::Scene,
         R"({"kind":"scene","objects":[{"name":"A","components":[{"type":"Wired","fields":)"
         R"({"label":)" +
             Nested(100000, R"({"a":)", "}", "1") + "}}]}]}",
         "nested more than 256 levels"},
        {"TemplateNested100000Deep", Reader::Template,
         R"({"kind":"template","root":)" + Nested(100000, R"({"name":"A","children":[)", "]}") +
             "}",
         "nested more than 256 levels"},
        {"MaterialNested100000Deep", Reader::Material,
         R"({"kind":"material","color":)" + Nested(100000, "[", "]") + "}",
         "nested more than 256 levels"},
        {"SceneKindNumber", Reader::Scene, R"({"kind": 5})", "member 'kind'"},
        {"SceneWrongTypeDeepInTheTree", Reader::Scene,
         R"({"kind":"scene","objects":[)" +
             Nested(4, R"({"name":"A","children":[)", "]}",
                    R"({"name":"B","components":[{"type":"Wired","fields":{"speed":"fast"}}]})") +
             "]}",
         "member 'objects[0].children[0].children[0].children[0].children[0].components[0]."
         "fields.speed'"},
        {"AssetKindNumber", Reader::Material, R"({"kind": 5})", "member 'kind'"},
        {"AssetKindArray", Reader::Template, R"({"kind": ["template"]})", "member 'kind'"},
        {"MaterialMemberOfTheWrongType", Reader::Material,
         R"({"kind":"material","textureScale":[1,"a"]})", "member 'textureScale[1]'"},
        {"MaterialHugeValue", Reader::Material, R"({"kind":"material","color":")" + huge + "\"}",
         "member 'color'"},
        {"AssetHugeKind", Reader::Material, R"({"kind":")" + huge + "\"}", "\"kind\" 'QQQ"},
        {"SceneHugeComponentType", Reader::Scene,
         R"({"kind":"scene","objects":[{"name":"A","components":[{"type":")" + huge + "\"}]}]}",
         "unknown component type 'QQQ"},
        {"SceneHugeFieldName", Reader::Scene,
         R"({"kind":"scene","objects":[{"name":"A","components":[{"type":"Wired","fields":{")" +
             huge + "\":1}}]}]}",
         "Wired has no field 'QQQ"},
        {"SceneHugeAssetPath", Reader::Scene,
         R"({"kind":"scene","objects":[{"name":"A","components":[{"type":"Wired","fields":)"
         R"({"material":{"asset":"../)" +
             huge + "\"}}}]}]}",
         "member 'objects[0].components[0].fields.material'", 2},
        {"SceneHugeUnterminatedString", Reader::Scene, R"({"kind":"scene","objects":[")" + huge,
         "is not valid JSON"},
    };
    for (const HostileFile& c : cases) {
        SCOPED_TRACE(c.name);
        // Rows share one log, so it is emptied for each; the line counts below would otherwise add
        // up.
        log_.Clear();
        // Scenes go through the engine and are judged by the objects left after a frame, while
        // templates and materials are loaded directly and must come back null. Rows of one kind
        // reuse the same path, so a failed load must not be remembered: the next row has to be
        // read afresh.
        switch (c.reader) {
            case Reader::Scene:
                Write("Scenes/Main.json", c.text);
                engine().LoadScene("Main");
                Frame();
                EXPECT_EQ(engine().ObjectCount(), 0u);
                break;
            case Reader::Template:
                Write("Props/Hostile.json", c.text);
                EXPECT_EQ(loader_.LoadTemplate("Props/Hostile"), nullptr);
                break;
            case Reader::Material:
                Write("Skins/Hostile.json", c.text);
                EXPECT_EQ(loader_.LoadMaterial("Skins/Hostile"), nullptr);
                break;
        }
        const auto errors = log_.Errors();
        // An ASSERT, because back() on an empty list would be undefined.
        ASSERT_EQ(errors.size(), c.errorLines);
        const std::string& last = errors.back();
        // The last line names the file that was asked for. Where a bad asset path yields two
        // lines, that is the scene and not the asset.
        EXPECT_NE(last.find(c.reader == Reader::Scene ? "Main.json" : "Hostile.json"),
                  std::string::npos)
            << last.substr(0, 400);
        EXPECT_NE(last.find(c.mustMention), std::string::npos) << last.substr(0, 400);
        // The bound holds for every line, including the loader's own line about an asset. The
        // failure output is cut as well, so a broken bound does not flood the test log.
        for (const std::string& line : errors) {
            EXPECT_LT(line.size(), 600u) << line.substr(0, 600);
        }
    }
}

}  // namespace
