/*
 * Checks the transform hierarchy by comparing independent ways to the same result. Point
 * conversion is measured against the matrix chain and its own inverse, the combined pose setter
 * against the two separate setters, and the inherited active state against a series of reparenting
 * steps. Comparisons of computed world values allow a small tolerance, while those between setters
 * are exact.
 */
#include <gtest/gtest.h>

#include <glm/gtc/matrix_transform.hpp>

#include "support/EngineFixture.h"

namespace {

using testing_support::EngineFixture;

class TransformTest : public EngineFixture {};

TEST_F(TransformTest, WorldPointsAgreeWithTheMatrixChainBothWays) {
    engine::GameObject& a = engine().CreateObject("a");
    engine::GameObject& b = engine().CreateObject("b", &a.transform());
    engine::GameObject& c = engine().CreateObject("c", &b.transform());
    a.transform().localPosition = {1.0f, -2.0f, 3.0f};
    a.transform().localRotation = glm::angleAxis(0.7f, glm::normalize(glm::vec3(1, 2, 3)));
    // Unequal scales above rotated children shear the space, which a single position, rotation and
    // scale cannot express. A shortcut that merges the parents into such a triple would fail here.
    a.transform().localScale = {2.0f, 0.5f, 1.5f};
    b.transform().localPosition = {0.2f, 4.0f, -1.0f};
    b.transform().localRotation = glm::angleAxis(-1.2f, glm::vec3(0, 1, 0));
    b.transform().localScale = {1.0f, 3.0f, 0.25f};
    c.transform().localPosition = {-0.5f, 0.1f, 2.0f};
    c.transform().localRotation = glm::angleAxis(0.3f, glm::vec3(1, 0, 0));

    const glm::vec3 points[] = {{0, 0, 0}, {1, 1, 1}, {-3.0f, 0.5f, 7.0f}};
    for (const glm::vec3& p : points) {
        // The fourth component of 1 makes the translation apply; with 0 the point would be turned
        // and scaled but not moved.
        const glm::vec3 byMatrix = glm::vec3(c.transform().LocalToWorldMatrix() * glm::vec4(p, 1));
        const glm::vec3 world = c.transform().TransformPoint(p);
        EXPECT_NEAR(glm::distance(world, byMatrix), 0.0f, 1e-4f);
        EXPECT_NEAR(glm::distance(c.transform().InverseTransformPoint(world), p), 0.0f, 1e-4f);
    }
    glm::vec3 position;
    glm::quat rotation;
    c.transform().GetPositionAndRotation(position, rotation);
    EXPECT_NEAR(glm::distance(position, c.transform().position()), 0.0f, 1e-5f);
    // A quaternion and its negative describe the same rotation, so the absolute dot product is
    // compared with 1.
    EXPECT_NEAR(std::abs(glm::dot(rotation, c.transform().rotation())), 1.0f, 1e-6f);
}

TEST_F(TransformTest, SettingBothInOneWalkGivesExactlyWhatSettingEachGives) {
    // The physics writes body poses back through the one-walk form; a seeded run depends on
    // it matching the two setters to the bit, a zero scale included.
    engine::GameObject& a = engine().CreateObject("a");
    engine::GameObject& b = engine().CreateObject("b", &a.transform());
    // Both objects hang under the same parent, so the way the pose is set is the only difference
    // between them.
    engine::GameObject& one = engine().CreateObject("one", &b.transform());
    engine::GameObject& each = engine().CreateObject("each", &b.transform());
    engine::GameObject& root = engine().CreateObject("root");
    a.transform().localPosition = {1.0f, -2.0f, 3.0f};
    a.transform().localRotation = glm::angleAxis(0.7f, glm::normalize(glm::vec3(1, 2, 3)));
    // The zero on y cannot be inverted by plain division. NaN never equals itself, so the exact
    // comparisons below also fail if that axis yields NaN.
    a.transform().localScale = {2.0f, 0.0f, 1.5f};
    b.transform().localPosition = {0.2f, 4.0f, -1.0f};
    b.transform().localRotation = glm::angleAxis(-1.2f, glm::vec3(0, 1, 0));
    b.transform().localScale = {1.0f, 3.0f, 0.25f};
    const glm::vec3 position{-3.0f, 0.5f, 7.0f};
    const glm::quat rotation = glm::angleAxis(2.1f, glm::normalize(glm::vec3(-1, 0.3f, 2)));

    one.transform().SetPositionAndRotation(position, rotation);
    each.transform().SetPosition(position);
    each.transform().SetRotation(rotation);
    for (int i = 0; i < 3; ++i) {
        // Exact equality on purpose: a tolerance would hide the small rounding differences this
        // test is about. The index is printed to show which component differs.
        EXPECT_EQ(one.transform().localPosition[i], each.transform().localPosition[i]) << i;
    }
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(one.transform().localRotation[i], each.transform().localRotation[i]) << i;
    }
    // Without a parent there is nothing to convert, so the local values must be exactly the ones
    // given.
    root.transform().SetPositionAndRotation(position, rotation);
    EXPECT_EQ(root.transform().localPosition, position);
    EXPECT_EQ(root.transform().localRotation, rotation);
}

TEST_F(TransformTest, ActiveInHierarchyFollowsTheParentsThroughReparenting) {
    engine::GameObject& hidden = engine().CreateObject("hidden");
    hidden.SetActive(false);
    engine::GameObject& shown = engine().CreateObject("shown");
    engine::GameObject& child = engine().CreateObject("child", &shown.transform());
    engine::GameObject& grandchild = engine().CreateObject("grandchild", &child.transform());
    EXPECT_TRUE(grandchild.activeInHierarchy());

    // Moving under an inactive parent hides the whole branch, although the flags of child and
    // grandchild are still on.
    child.transform().SetParent(&hidden.transform());
    EXPECT_FALSE(child.activeInHierarchy());
    EXPECT_FALSE(grandchild.activeInHierarchy());
    hidden.SetActive(true);
    EXPECT_TRUE(grandchild.activeInHierarchy());
    child.SetActive(false);
    EXPECT_FALSE(grandchild.activeInHierarchy());
    // The child becomes a root, but its own flag is still off, so leaving the parent does not
    // bring the grandchild back. Only child.SetActive(true) does, and the grandchild's own flag
    // never changes.
    child.transform().SetParent(nullptr);
    EXPECT_FALSE(grandchild.activeInHierarchy());
    child.SetActive(true);
    EXPECT_TRUE(grandchild.activeInHierarchy());
}

}  // namespace
