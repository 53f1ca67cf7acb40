/*
 * Builds a fixed scene in one constructor call and keeps references to the objects a test may want
 * to inspect or change. Character puts a body together from Part, Scenery makes the textured
 * boxes, and both get their materials from MakeMaterial. Positions are plain numbers that depend
 * on one another, so moving one object can mean moving others. Order matters for the hand: it is
 * placed and turned before the world position of its child is read as the start of the line.
 */
#pragma once

#include <memory>
#include <string>

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include "builtins/Camera.h"
#include "builtins/Collider.h"
#include "builtins/Renderers.h"
#include "builtins/Ui.h"
#include "engine/Asset.h"
#include "engine/Engine.h"

namespace testing_support {

/// A small level built in code for the frontend's tests: a camera, floor and walls, two
/// six-part characters in two skins with an emoji each, the hand, the web line from the hand
/// to the first character and the web splat where it lands, and a HUD text and button. It
/// needs no assets and no physics.
struct RenderTestScene {
    // The skins differ clearly in chromaticity, about (0.71, 0.15, 0.13) for red and (0.12, 0.23,
    // 0.65) for blue, so SameHue tells them apart with its default tolerance of 0.04.
    static constexpr glm::vec3 kSkinRed{0.85f, 0.18f, 0.16f};
    static constexpr glm::vec3 kSkinBlue{0.16f, 0.32f, 0.9f};
    // Nearly white: its chromaticity is only about 0.02 from pure white, so SameHue at its default
    // tolerance cannot separate the two. ShareAlongLine compares channel values instead.
    static constexpr glm::vec3 kWebColor{0.92f, 0.96f, 1.0f};

    engine::Ref<builtins::Camera> camera;
    engine::Ref<builtins::LineRenderer> line;
    engine::Ref<engine::GameObject> redCharacter;
    engine::Ref<engine::GameObject> blueCharacter;
    engine::Ref<builtins::Button> button;
    engine::Ref<builtins::Text> levelText;

    // Each call makes a new material, so recolouring one object leaves the others as they were.
    static std::shared_ptr<engine::Material> MakeMaterial(const std::string& name,
                                                          const glm::vec3& color,
                                                          const std::string& texture = {}) {
        auto m = std::make_shared<engine::Material>(name);
        m->color = glm::vec4(color, 1.0f);
        m->texture = texture;
        return m;
    }

    // `at` is relative to `root`, the parent of the part. All the measures are stored whatever the
    // shape: spheres and capsules are passed an empty size, and the box keeps the default radius
    // and height.
    static engine::GameObject& Part(engine::Engine& engine, engine::GameObject& root,
                                    const std::string& name, glm::vec3 at,
                                    builtins::Collider::Shape shape, glm::vec3 size,
                                    float radius = 0.5f, float height = 2.0f) {
        engine::GameObject& part = engine.CreateObject(name, &root.transform());
        part.SetLayer(8);
        part.transform().localPosition = at;
        auto& collider = part.AddComponent<builtins::Collider>();
        collider.shape = shape;
        collider.size = size;
        collider.radius = radius;
        collider.height = height;
        return part;
    }

    // The root sits at the feet. Taking height as a capsule's full length, the legs reach from 0
    // to 1.1, the torso from 1.1 to 2.1 and the head from 2.1 to 2.8, so a change to one part
    // leaves a gap or an overlap unless its neighbours move too.
    static engine::GameObject& Character(engine::Engine& engine, const std::string& name,
                                         glm::vec3 at, const glm::vec3& skin, int emoji) {
        using Shape = builtins::Collider::Shape;
        engine::GameObject& root = engine.CreateObject(name);
        root.transform().localPosition = at;
        auto& skinned = root.AddComponent<builtins::SkinnedMeshRenderer>();
        skinned.material = MakeMaterial("Skins/" + name, skin);
        const glm::vec3 box(0.8f, 1.0f, 0.5f);
        engine::GameObject* parts[] = {
            &Part(engine, root, "Torso", {0.0f, 1.6f, 0.0f}, Shape::Box, box),
            &Part(engine, root, "Head", {0.0f, 2.45f, 0.0f}, Shape::Sphere, {}, 0.35f),
            &Part(engine, root, "ArmL", {-0.6f, 1.6f, 0.0f}, Shape::Capsule, {}, 0.15f, 0.95f),
            &Part(engine, root, "ArmR", {0.6f, 1.6f, 0.0f}, Shape::Capsule, {}, 0.15f, 0.95f),
            &Part(engine, root, "LegL", {-0.22f, 0.55f, 0.0f}, Shape::Capsule, {}, 0.18f, 1.1f),
            &Part(engine, root, "LegR", {0.22f, 0.55f, 0.0f}, Shape::Capsule, {}, 0.18f, 1.1f),
        };
        // Bones follow the order of the array, torso first. `skinned` is used here after six more
        // objects were created, which relies on component references staying valid as the engine
        // gains objects.
        for (engine::GameObject* part : parts) {
            skinned.bones.push_back(part->GetRef());
        }
        engine::GameObject& emojiParent = engine.CreateObject("EmojiParent", &root.transform());
        // This is 0.55 above the top of the head (2.45 + 0.35 = 2.8). The scale is set on the
        // child alone, so the parent stays unscaled.
        emojiParent.transform().localPosition = {0.0f, 3.35f, 0.0f};
        engine::GameObject& prop = engine.CreateObject("Emoji", &emojiParent.transform());
        prop.transform().localScale = glm::vec3(0.8f);
        auto& picture = prop.AddComponent<builtins::MeshRenderer>();
        picture.mesh = "billboard";
        // The number goes into both names: 7 gives the material "Emojis/Emoji7" and the texture
        // "emoji7".
        picture.material = MakeMaterial("Emojis/Emoji" + std::to_string(emoji), {1.0f, 0.84f, 0.2f},
                                        "emoji" + std::to_string(emoji));
        return root;
    }

    static engine::GameObject& Scenery(engine::Engine& engine, const std::string& name,
                                       glm::vec3 at, glm::vec3 size, glm::vec3 color,
                                       const std::string& texture, glm::vec2 tiles) {
        engine::GameObject& o = engine.CreateObject(name);
        o.transform().localPosition = at;
        auto& collider = o.AddComponent<builtins::Collider>();
        // The size is kept in the collider; the transform's scale is left alone.
        collider.size = size;
        auto& mesh = o.AddComponent<builtins::MeshRenderer>();
        mesh.mesh = "box";
        mesh.material = MakeMaterial("Materials/" + name, color, texture);
        // The callers pass half the extents of the large face, so one repeat covers 2 units: the
        // 10 by 16 floor gets 5 by 8 tiles. Keep that ratio when resizing a box.
        mesh.material->mainTextureScale = tiles;
        return o;
    }

    explicit RenderTestScene(engine::Engine& engine) {
        engine::GameObject& cam = engine.CreateObject("Main Camera");
        cam.transform().localPosition = {0.0f, 4.0f, -11.0f};
        // A positive turn about X tips the +Z view direction downward. From height 4, the centre
        // of view drops by 13 * tan(12°), about 2.8, on the way to z = 2, and so meets the red
        // character at a height of about 1.2.
        cam.transform().localRotation = glm::angleAxis(glm::radians(12.0f), glm::vec3(1, 0, 0));
        camera = cam.AddComponent<builtins::Camera>().GetRef<builtins::Camera>();

        // The floor's top is at y = 0 (-0.25 + 0.5 / 2), level with the characters' feet.
        Scenery(engine, "Floor", {0.0f, -0.25f, 2.0f}, {10.0f, 0.5f, 16.0f}, {0.78f, 0.76f, 0.7f},
                "floor", {5.0f, 8.0f});
        Scenery(engine, "BackWall", {0.0f, 3.5f, 9.0f}, {10.0f, 8.0f, 0.5f}, {0.86f, 0.8f, 0.68f},
                "wall", {5.0f, 4.0f});
        Scenery(engine, "WallL", {-5.0f, 3.5f, 2.0f}, {0.5f, 8.0f, 16.0f}, {0.7f, 0.78f, 0.72f},
                "wall", {8.0f, 4.0f});
        Scenery(engine, "WallR", {5.0f, 3.5f, 2.0f}, {0.5f, 8.0f, 16.0f}, {0.7f, 0.78f, 0.72f},
                "wall", {8.0f, 4.0f});

        redCharacter = Character(engine, "Red", {-1.8f, 0.0f, 2.0f}, kSkinRed, 7).GetRef();
        blueCharacter = Character(engine, "Blue", {1.8f, 0.0f, 3.0f}, kSkinBlue, 21).GetRef();

        // A point on the red character's chest: the torso is 0.5 deep around z = 2, so its front
        // face is at 1.75 and this lies 0.01 in front, which keeps the splat out of the surface.
        // Move it together with the character.
        const glm::vec3 target{-1.8f, 1.7f, 1.74f};
        engine::GameObject& hand = engine.CreateObject("Hand");
        hand.transform().localPosition = {0.0f, 0.8f, -6.0f};
        // Turns the hand's +Z axis towards the target. The function expects a unit direction that
        // is not parallel to the up vector.
        hand.transform().localRotation = glm::quatLookAtLH(
            glm::normalize(target - hand.transform().localPosition), glm::vec3(0, 1, 0));
        auto& handMesh = hand.AddComponent<builtins::MeshRenderer>();
        handMesh.mesh = "hand";
        handMesh.material = MakeMaterial("Materials/Hand", {0.75f, 0.12f, 0.14f});
        engine::GameObject& shootPoint = engine.CreateObject("ShootPoint", &hand.transform());
        shootPoint.transform().localPosition = {0.0f, 0.2f, 0.1f};

        engine::GameObject& web = engine.CreateObject("WebLine");
        auto& lineRenderer = web.AddComponent<builtins::LineRenderer>();
        lineRenderer.material = MakeMaterial("Materials/Web", kWebColor, "web");
        lineRenderer.width = 0.12f;
        // Both ends are world positions. ShareAlongLine reads the same indices, 0 for the hand and
        // 1 for the target.
        lineRenderer.SetPosition(0, shootPoint.transform().position());
        lineRenderer.SetPosition(1, target);
        line = lineRenderer.GetRef<builtins::LineRenderer>();

        engine::GameObject& splat = engine.CreateObject("WebSplat");
        splat.transform().localPosition = target;
        splat.transform().localScale = glm::vec3(0.9f);
        auto& splatMesh = splat.AddComponent<builtins::MeshRenderer>();
        splatMesh.mesh = "billboard";
        splatMesh.material = MakeMaterial("Materials/WebSplat", {1.0f, 1.0f, 1.0f}, "webSplat");

        engine::GameObject& canvas = engine.CreateObject("Canvas");
        engine::GameObject& text = engine.CreateObject("LevelText", &canvas.transform());
        auto& label = text.AddComponent<builtins::Text>();
        label.text = "LEVEL: 1";
        label.fontSize = 44.0f;
        // Anchored to the top edge, with a negative offset that brings the text down into view;
        // the button below does the reverse from the bottom edge with +70.
        label.anchor = {0.5f, 1.0f};
        label.offset = {0.0f, -60.0f};
        label.size = {360.0f, 70.0f};
        levelText = label.GetRef<builtins::Text>();
        engine::GameObject& restart = engine.CreateObject("RestartButton", &canvas.transform());
        auto& b = restart.AddComponent<builtins::Button>();
        b.label = "RESTART";
        b.anchor = {0.5f, 0.0f};
        b.offset = {0.0f, 70.0f};
        b.size = {220.0f, 64.0f};
        b.color = {0.98f, 0.78f, 0.16f, 1.0f};
        button = b.GetRef<builtins::Button>();
    }
};

}  // namespace testing_support
