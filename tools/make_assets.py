#!/usr/bin/env python3
"""Writes the game's packaged content into assets/.

Rerun after changing anything here, from the repository root:

    python3 tools/make_assets.py           # rewrites the generated files under assets/
    python3 tools/make_assets.py --check   # exits 1 when a committed file differs

Python 3 standard library only. The output is the same on every run: noise comes from a fixed
linear congruential generator, numbers are rounded before they are written, and files are
written in a fixed order. The generated files are committed, so building the game needs no
Python; the suite (tests/content/AssetsTest.cpp) checks what is committed.

What it writes:
  LevelPrefabs/Level0..Level4   level templates: scenery on layer 0, characters on layer 8
  Skins/Skin0, Skins/Skin1      the two character skins (red, blue)
  Emojis/Emoji0..Emoji39        emoji props, each a billboard in its own material
  Materials/...                 web, web splat, floor, wall, crate, hand, one character's own
                                material, and the emoji materials under Materials/Emoji/
  Audio/Web0..2, Scream0..2, Grunt0..2   synthesised 16-bit mono clips at 22050 Hz
  Scenes/Gameplay.json          the gameplay scene and its wiring
  Scenes/Splash.json            the splash: the title, then the menu after 3 s; the object
                                that outlives it (ad controller, analytics manager with its
                                remote entries of tools/remote_entries.py, device policy,
                                attribution and the session reporters)
  Scenes/MainMenu.json          the menu: the title and the PLAY button
  NativeAndroidRateDialogMenu, PotraitNativeAndroidRateDialogMenu, IOSRateMenu
                                the rate dialogs and the iOS rate menu (rate_dialog_assets.py)
  Scenes/AdsTest.json           the developer's ad test panel (tools/ads_test_scene.py)
  AdsSettings                   the device-policy template (tools/ads_settings_asset.py)

Before writing, every level is checked against the gameplay camera of Scenes/Gameplay.json
with the projection of platform::Camera: each character lies inside a 720x1280 portrait screen
below the HUD, the ray through the middle of its torso meets that character first, and no part
overlaps another character, the scenery or a part of its own. A failed check stops the script.
"""

import argparse
import io
import json
import math
import os
import struct
import sys
import wave

import rate_dialog_assets
from scene_parts import component, ui
import session_components
import ads_test_scene
import ads_settings_asset
import remote_entries

ROOT = os.path.normpath(os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
ASSETS = os.path.join(ROOT, "assets")

SCENERY_LAYER = 0
CHARACTER_LAYER = 8
LAYER_MASK = (1 << SCENERY_LAYER) | (1 << CHARACTER_LAYER)  # 257
GRABABLE_LAYER_MASK = 1 << CHARACTER_LAYER  # 256

SKIN_COUNT = 2
EMOJI_COUNT = 40
CLIP_COUNT = 3
SAMPLE_RATE = 22050

# The gameplay camera; Scenes/Gameplay.json places it and the checks below use it.
CAMERA_POSITION = (0.0, 4.0, -11.0)
CAMERA_PITCH = 12.0  # degrees, looking down
CAMERA_FOV = 60.0  # vertical, degrees
CAMERA_NEAR = 0.3
SCREEN = (720.0, 1280.0)
SCREEN_MARGIN = 12.0  # pixels kept clear at the screen's edges
HUD_BAND = 220.0  # pixels at the top of the screen that the HUD uses

FLOOR_TOP = 0.0
FOOT_GAP = 0.02  # metres between a character's feet and the floor at rest
PART_GAP = 0.02  # metres between neighbouring parts of one character at scale 1


# --- Writing --------------------------------------------------------------------------------


def clean(value):
    """Rounds floats to four decimals (integral ones become ints) so that files stay stable."""
    if isinstance(value, bool) or value is None or isinstance(value, str):
        return value
    if isinstance(value, float):
        r = round(value, 4)
        if r == int(r):
            return int(r)
        return r
    if isinstance(value, int):
        return value
    if isinstance(value, (list, tuple)):
        return [clean(v) for v in value]
    if isinstance(value, dict):
        return {k: clean(v) for k, v in value.items()}
    raise TypeError("cannot write %r" % (value,))


def dumps(value, indent=0, lead=0, width=100):
    """JSON with two-space indentation; a value that fits on its line stays on one line.

    `lead` counts what precedes the value on its line (the indentation and a member's key).
    """
    flat = json.dumps(value, separators=(", ", ": "))
    if lead + len(flat) <= width or not isinstance(value, (list, dict)) or not value:
        return flat
    pad = " " * (indent + 2)
    if isinstance(value, list):
        items = [pad + dumps(v, indent + 2, indent + 3, width) for v in value]
        return "[\n" + ",\n".join(items) + "\n" + " " * indent + "]"
    items = []
    for k, v in value.items():
        key = json.dumps(k) + ": "
        items.append(pad + key + dumps(v, indent + 2, indent + 3 + len(key), width))
    return "{\n" + ",\n".join(items) + "\n" + " " * indent + "}"


def json_bytes(document):
    return (dumps(clean(document)) + "\n").encode("utf-8")


def ref(object_id):
    return {"ref": object_id}


def asset(path):
    return {"asset": path}


# --- Vector maths, the engine's conventions -------------------------------------------------


def quat_from_euler(degrees):
    """glm::quat(glm::radians(euler)), as the scene loader reads [x, y, z] rotations; (w, x, y, z)."""
    hx, hy, hz = (math.radians(d) * 0.5 for d in degrees)
    cx, cy, cz = math.cos(hx), math.cos(hy), math.cos(hz)
    sx, sy, sz = math.sin(hx), math.sin(hy), math.sin(hz)
    return (
        cx * cy * cz + sx * sy * sz,
        sx * cy * cz - cx * sy * sz,
        cx * sy * cz + sx * cy * sz,
        cx * cy * sz - sx * sy * cz,
    )


def quat_mul(a, b):
    aw, ax, ay, az = a
    bw, bx, by, bz = b
    return (
        aw * bw - ax * bx - ay * by - az * bz,
        aw * bx + ax * bw + ay * bz - az * by,
        aw * by - ax * bz + ay * bw + az * bx,
        aw * bz + ax * by - ay * bx + az * bw,
    )


def quat_conj(q):
    return (q[0], -q[1], -q[2], -q[3])


def rotate(q, v):
    p = quat_mul(quat_mul(q, (0.0, v[0], v[1], v[2])), quat_conj(q))
    return (p[1], p[2], p[3])


def add(a, b):
    return tuple(x + y for x, y in zip(a, b))


def sub(a, b):
    return tuple(x - y for x, y in zip(a, b))


def scale_vec(a, s):
    return tuple(x * s for x in a)


def normalize(a):
    n = math.sqrt(sum(x * x for x in a))
    return tuple(x / n for x in a)


class Camera:
    """platform::Camera's projection, for the checks."""

    def __init__(self, position, euler, fov, near, screen):
        self.position = position
        self.rotation = quat_from_euler(euler)
        self.fov = fov
        self.near = near
        self.screen = screen

    def world_to_screen(self, world):
        local = rotate(quat_conj(self.rotation), sub(world, self.position))
        tan_half = math.tan(math.radians(self.fov) * 0.5)
        aspect = self.screen[0] / self.screen[1]
        if local[2] <= 1e-6:
            return (-1.0, -1.0, local[2])
        ndc_x = local[0] / (local[2] * tan_half * aspect)
        ndc_y = local[1] / (local[2] * tan_half)
        return ((ndc_x + 1) * 0.5 * self.screen[0], (ndc_y + 1) * 0.5 * self.screen[1], local[2])

    def screen_to_ray(self, point):
        ndc_x = 2.0 * point[0] / self.screen[0] - 1.0
        ndc_y = 2.0 * point[1] / self.screen[1] - 1.0
        tan_half = math.tan(math.radians(self.fov) * 0.5)
        aspect = self.screen[0] / self.screen[1]
        local = (ndc_x * tan_half * aspect, ndc_y * tan_half, 1.0)
        direction = normalize(rotate(self.rotation, local))
        origin = add(self.position, scale_vec(direction, self.near / normalize(local)[2]))
        return origin, direction


# --- Scene objects --------------------------------------------------------------------------


class Node:
    """A scene object as written to a file, with enough of its transform for the checks."""

    def __init__(self, name, position=(0, 0, 0), rotation=None, scale=None, layer=None,
                 object_id=None, active=True):
        self.name = name
        self.object_id = object_id
        self.position = tuple(float(v) for v in position)
        self.rotation = rotation
        self.scale = scale
        self.layer = layer
        self.active = active
        self.components = []
        self.children = []
        # For the checks: the collider's shape, when there is one.
        self.shape = None
        self.parent = None

    def add(self, *children):
        for child in children:
            child.parent = self
            self.children.append(child)
        return self

    def world(self):
        """World position and rotation (w, x, y, z); scales stay 1 above every collider."""
        q = quat_from_euler(self.rotation) if self.rotation else (1.0, 0.0, 0.0, 0.0)
        if self.parent is None:
            return self.position, q
        parent_position, parent_rotation = self.parent.world()
        return add(parent_position, rotate(parent_rotation, self.position)), quat_mul(
            parent_rotation, q)

    def walk(self):
        yield self
        for child in self.children:
            yield from child.walk()

    def to_json(self):
        o = {"name": self.name}
        if self.object_id:
            o["id"] = self.object_id
        if not self.active:
            o["active"] = False
        if self.layer is not None:
            o["layer"] = self.layer
        if any(self.position):
            o["position"] = list(self.position)
        if self.rotation:
            o["rotation"] = list(self.rotation)
        if self.scale:
            o["scale"] = list(self.scale)
        if self.components:
            o["components"] = self.components
        if self.children:
            o["children"] = [c.to_json() for c in self.children]
        return o


def box_collider(node, size=None):
    """A box collider; without `size` the box is the object's scale (a unit box scaled)."""
    fields = {"shape": 0}
    if size:
        fields["size"] = list(size)
    node.components.append(component("Collider", fields))
    node.shape = ("box", tuple(size) if size else tuple(node.scale or (1, 1, 1)), (0, 0, 0))


def aabb(node):
    """World-space bounding box of the node's collider: (min, max)."""
    position, rotation = node.world()
    kind = node.shape[0]
    if kind == "box":
        half = scale_vec(node.shape[1], 0.5)
        centre = add(position, rotate(rotation, node.shape[2]))
        axes = [rotate(rotation, e) for e in ((1, 0, 0), (0, 1, 0), (0, 0, 1))]
        extent = tuple(sum(abs(axes[k][i]) * half[k] for k in range(3)) for i in range(3))
        return sub(centre, extent), add(centre, extent)
    if kind == "sphere":
        radius, centre_local = node.shape[1], node.shape[2]
        centre = add(position, rotate(rotation, centre_local))
        return sub(centre, (radius,) * 3), add(centre, (radius,) * 3)
    radius, height, centre_local = node.shape[1], node.shape[2], node.shape[3]
    centre = add(position, rotate(rotation, centre_local))
    axis = scale_vec(rotate(rotation, (0, 1, 0)), height * 0.5 - radius)
    a, b = add(centre, axis), sub(centre, axis)
    low = tuple(min(x, y) - radius for x, y in zip(a, b))
    high = tuple(max(x, y) + radius for x, y in zip(a, b))
    return low, high


def overlaps(a, b):
    return all(a[0][i] < b[1][i] and b[0][i] < a[1][i] for i in range(3))


def widen(box, dx):
    return (sub(box[0], (dx, 0, 0)), add(box[1], (dx, 0, 0)))


def ray_box(origin, direction, box):
    """Distance along the ray to the box, or None (slab test)."""
    near, far = -math.inf, math.inf
    for i in range(3):
        if abs(direction[i]) < 1e-12:
            if origin[i] < box[0][i] or origin[i] > box[1][i]:
                return None
            continue
        t1 = (box[0][i] - origin[i]) / direction[i]
        t2 = (box[1][i] - origin[i]) / direction[i]
        near, far = max(near, min(t1, t2)), min(far, max(t1, t2))
    if near > far or far < 0:
        return None
    return max(near, 0.0)


# --- Materials ------------------------------------------------------------------------------


def material(color, texture=None, texture_scale=None):
    m = {"kind": "material", "color": list(color)}
    if texture:
        m["texture"] = texture
    if texture_scale:
        m["textureScale"] = list(texture_scale)
    return m


SKINS = [
    material((0.86, 0.18, 0.16, 1)),  # red
    material((0.16, 0.36, 0.9, 1)),  # blue
]

MATERIALS = {
    "Materials/Web": material((0.96, 0.96, 0.98, 1), "web", (4, 1)),
    "Materials/WebSplat": material((1, 1, 1, 0.9), "websplat"),
    "Materials/Floor": material((0.52, 0.6, 0.48, 1), "checker", (12, 16)),
    "Materials/Wall": material((0.86, 0.82, 0.74, 1)),
    "Materials/Crate": material((0.62, 0.43, 0.24, 1), "checker", (1, 1)),
    "Materials/Hand": material((0.94, 0.75, 0.6, 1)),
    # A character that keeps the material of its level instead of a random skin.
    "Materials/CharacterGold": material((0.95, 0.76, 0.18, 1)),
}


def hsv(h, s, v):
    i = int(h * 6.0) % 6
    f = h * 6.0 - math.floor(h * 6.0)
    p, q, t = v * (1 - s), v * (1 - f * s), v * (1 - (1 - f) * s)
    return [(v, t, p), (q, v, p), (p, v, t), (p, q, v), (t, p, v), (v, p, q)][i]


def emoji_color(n):
    """Forty distinct colours: twenty hues, each in a bright and a deep variant."""
    hue = (n % 20) / 20.0 + (0.025 if n >= 20 else 0.0)
    s, v = (0.8, 1.0) if n < 20 else (0.65, 0.7)
    return hsv(hue, s, v) + (1.0,)


def emoji_template(n):
    root = Node("Emoji%d" % n, scale=(0.32, 0.32, 0.32))
    root.components.append(component(
        "MeshRenderer", {"mesh": "billboard", "material": asset("Materials/Emoji/Emoji%d" % n)}))
    return {"kind": "template", "root": root.to_json()}


# --- Characters and levels ------------------------------------------------------------------


class Character:
    """A character of six joined parts under a GrabableCharacter root standing on the floor.

    The root stands at the feet; the animator sways it about its z axis. Each limb's object sits
    at its joint (hip, shoulder, neck) with the collider offset from there, since a LinkJoint
    joins at its object's position.
    """

    def __init__(self, x, z, size=1.0, arms="down", sway=(6.0, 0.8), random_mat=True, push=True):
        self.x, self.z = x, z
        self.size = size
        self.arms = arms
        self.sway = sway
        self.random_mat = random_mat
        self.push = push


def mass(value):
    return min(3.0, max(0.5, value))


def build_character(c, index):
    s = c.size
    gap = PART_GAP * s
    cid = "character%d" % index
    root = Node("Character%d" % index, position=(c.x, FLOOR_TOP, c.z), layer=CHARACTER_LAYER,
                object_id=cid)

    def part(name, position, body_mass, rotation=None):
        node = Node(name, position=position, rotation=rotation, layer=CHARACTER_LAYER,
                    object_id=cid + name)
        node.components.append(component("Rigidbody", {
            "mass": mass(body_mass), "drag": 0.05, "angularDrag": 0.3, "isKinematic": True}))
        return node

    def capsule(node, radius, height, centre):
        node.components.append(component("Collider", {
            "shape": 2, "radius": radius, "height": height, "center": list(centre)}))
        node.shape = ("capsule", radius, height, centre)

    leg_h, leg_r, leg_x = 0.72 * s, 0.09 * s, 0.11 * s
    hip_y = FOOT_GAP + leg_h
    torso_size = (0.4 * s, 0.5 * s, 0.24 * s)
    torso_y = hip_y + gap + torso_size[1] * 0.5
    torso_top = torso_y + torso_size[1] * 0.5
    arm_h, arm_r = 0.56 * s, 0.075 * s
    arm_x = torso_size[0] * 0.5 + gap + arm_r
    shoulder_y = torso_top - gap
    head_r = 0.15 * s
    neck_y = torso_top + gap

    torso = part("Torso", (0, torso_y, 0), 3.0 * s ** 3)
    box_collider(torso, torso_size)
    head = part("Head", (0, neck_y, 0), 1.0 * s ** 3)
    head.components.append(component("Collider", {
        "shape": 1, "radius": head_r, "center": [0, head_r, 0]}))
    head.shape = ("sphere", head_r, (0, head_r, 0))
    # The emojis ride above the head, so they follow the character when it is flung.
    emoji_parent = Node("EmojiParent", position=(0, 2 * head_r + 0.22, 0), layer=CHARACTER_LAYER,
                        object_id=cid + "EmojiParent")
    head.add(emoji_parent)

    # Arms hang from the shoulders (rotated half a turn they point up).
    arm_rotation = (0, 0, 180) if c.arms == "up" else None
    arm_centre = (0, -(arm_h * 0.5 - gap), 0)
    arms = []
    for name, side in (("LeftArm", -1), ("RightArm", 1)):
        arm = part(name, (side * arm_x, shoulder_y, 0), 0.6 * s ** 3, arm_rotation)
        capsule(arm, arm_r, arm_h, arm_centre)
        arms.append(arm)
    legs = []
    for name, side in (("LeftLeg", -1), ("RightLeg", 1)):
        leg = part(name, (side * leg_x, hip_y, 0), 1.2 * s ** 3)
        capsule(leg, leg_r, leg_h, (0, -leg_h * 0.5, 0))
        legs.append(leg)

    parts = [torso, head] + arms + legs
    for p in parts[1:]:
        p.components.append(component("LinkJoint", {"connectedBody": ref(torso.object_id)}))

    skin = asset("Skins/Skin0") if c.random_mat else asset("Materials/CharacterGold")
    root.components = [
        component("GrabableCharacter", {
            "pushOnRelese": c.push,
            "animator": ref(cid),
            "skinnedMeshRenderer": ref(cid),
            "randomMat": c.random_mat,
            "emojiParent": ref(emoji_parent.object_id),
        }),
        component("Animator", {"swayDegrees": c.sway[0], "swaySpeed": c.sway[1]}),
        component("SkinnedMeshRenderer", {
            "material": skin, "bones": [ref(p.object_id) for p in parts]}),
    ]
    root.add(*parts)
    return root, parts


def scenery_box(name, position, scale, material_path):
    node = Node(name, position=position, scale=scale, layer=SCENERY_LAYER)
    box_collider(node)
    node.components.append(component("MeshRenderer", {
        "mesh": "box", "material": asset(material_path)}))
    return node


def build_scenery(crates):
    # The floor's top is at FLOOR_TOP; the walls close the play area at x = +-4.5 and z = 6.5,
    # three metres high so that the sky above them stays free for taps that meet nothing.
    nodes = [
        scenery_box("Floor", (0, FLOOR_TOP - 0.25, 0), (12, 0.5, 16), "Materials/Floor"),
        scenery_box("LeftWall", (-4.75, 1.5, -0.5), (0.5, 3, 15), "Materials/Wall"),
        scenery_box("RightWall", (4.75, 1.5, -0.5), (0.5, 3, 15), "Materials/Wall"),
        scenery_box("BackWall", (0, 1.5, 6.75), (10, 3, 0.5), "Materials/Wall"),
    ]
    for i, (x, z, side) in enumerate(crates):
        nodes.append(scenery_box("Crate%d" % i, (x, FLOOR_TOP + side * 0.5, z), (side,) * 3,
                                 "Materials/Crate"))
    return nodes


# Five levels, one to six characters each. Sizes, poses and sways vary so that no two levels
# look alike; one character keeps its own material and a few fall without the release push.
LEVELS = [
    {"characters": [Character(0.0, 1.5)], "crates": []},
    {"characters": [
        Character(-1.4, 1.0, size=0.95, sway=(5.0, 0.7)),
        Character(1.5, 2.6, arms="up", sway=(7.0, 0.9)),
    ], "crates": [(-3.6, 5.6, 0.6)]},
    {"characters": [
        Character(-2.2, 0.8, size=1.05, sway=(6.0, 0.75)),
        Character(0.1, 2.9, arms="up", random_mat=False, sway=(5.0, 1.0)),
        Character(2.3, 1.2, size=0.9, sway=(8.0, 0.85), push=False),
    ], "crates": [(-3.7, 5.7, 0.7), (3.6, 5.5, 0.5)]},
    {"characters": [
        Character(-2.5, 0.5, sway=(6.0, 0.8)),
        Character(-0.9, 3.3, size=1.05, arms="up", sway=(4.0, 0.6)),
        Character(0.9, 0.9, size=0.9, sway=(7.0, 1.1), push=False),
        Character(2.8, 3.0, sway=(5.0, 0.9)),
    ], "crates": [(0.0, 5.6, 0.8)]},
    {"characters": [
        Character(-2.4, 0.3, sway=(6.0, 0.8)),
        Character(0.0, 0.6, size=0.9, sway=(7.0, 1.0)),
        Character(2.4, 0.3, size=1.05, arms="up", sway=(5.0, 0.7)),
        Character(-3.3, 3.6, size=0.95, arms="up", sway=(6.0, 0.9), push=False),
        Character(-1.2, 3.7, sway=(8.0, 0.65)),
        Character(1.3, 3.5, size=0.9, sway=(4.0, 1.1)),
    ], "crates": [(3.6, 5.5, 0.7), (-3.6, 5.8, 0.5)]},
]


def build_level(index, layout):
    root = Node("Level%d" % index, layer=SCENERY_LAYER)
    scenery = build_scenery(layout["crates"])
    characters = [build_character(c, i) for i, c in enumerate(layout["characters"])]
    root.components.append(component("Level", {
        "characters": [ref(node.object_id) for node, _ in characters]}))
    root.add(*scenery)
    root.add(*(node for node, _ in characters))
    check_level(index, layout, scenery, characters)
    return {"kind": "template", "root": root.to_json()}


def gameplay_camera():
    return Camera(CAMERA_POSITION, (CAMERA_PITCH, 0, 0), CAMERA_FOV, CAMERA_NEAR, SCREEN)


def check_level(index, layout, scenery, characters):
    """Stops the script when a level would not play: see the module's comment."""
    name = "Level%d" % index

    def fail(message):
        sys.exit("make_assets: %s: %s" % (name, message))

    if not 1 <= len(characters) <= 6:
        fail("needs one to six characters")
    camera = gameplay_camera()
    scenery_boxes = [aabb(n) for n in scenery]
    # Every part's box, widened by how far the character's sway may carry it sideways.
    swayed = []
    for (root, parts), c in zip(characters, layout["characters"]):
        boxes = [aabb(p) for p in parts]
        top = max(b[1][1] for b in boxes) - FLOOR_TOP
        reach = top * math.sin(math.radians(c.sway[0]))
        swayed.append([widen(b, reach) for b in boxes])
        low = min(b[0][1] for b in boxes)
        if not FLOOR_TOP < low <= FLOOR_TOP + 0.05:
            fail("%s does not stand on the floor (lowest point %.3f)" % (root.name, low))
        for i in range(len(boxes)):
            for j in range(i + 1, len(boxes)):
                if overlaps(boxes[i], boxes[j]):
                    fail("%s: %s overlaps %s" % (root.name, parts[i].name, parts[j].name))
    for k, boxes in enumerate(swayed):
        root = characters[k][0]
        for b in boxes:
            if any(overlaps(b, s) for s in scenery_boxes):
                fail("%s touches the scenery" % root.name)
            for other in swayed[k + 1:]:
                if any(overlaps(b, o) for o in other):
                    fail("%s comes too close to another character" % root.name)
            for corner in [(x, y, z) for x in (b[0][0], b[1][0]) for y in (b[0][1], b[1][1])
                           for z in (b[0][2], b[1][2])]:
                sx, sy, depth = camera.world_to_screen(corner)
                if (depth <= CAMERA_NEAR or not SCREEN_MARGIN <= sx <= SCREEN[0] - SCREEN_MARGIN
                        or not SCREEN_MARGIN <= sy <= SCREEN[1] - HUD_BAND):
                    fail("%s leaves the screen (%.0f, %.0f)" % (root.name, sx, sy))
    # The ray through the middle of each torso, where a player (or the bot) aims, must meet
    # that character before any other and before the scenery.
    for k, (root, parts) in enumerate(characters):
        torso_centre = parts[0].world()[0]
        sx, sy, _ = camera.world_to_screen(torso_centre)
        origin, direction = camera.screen_to_ray((sx, sy))
        own = min(d for d in (ray_box(origin, direction, aabb(p)) for p in parts)
                  if d is not None)
        others = [b for j, boxes in enumerate(swayed) if j != k for b in boxes] + scenery_boxes
        for b in others:
            d = ray_box(origin, direction, b)
            if d is not None and d <= own:
                fail("the ray aimed at %s meets something else first" % root.name)


# --- The gameplay scene ---------------------------------------------------------------------


def gameplay_scene(level_count):
    camera = Node("Main Camera", position=CAMERA_POSITION, rotation=(CAMERA_PITCH, 0, 0),
                  object_id="mainCamera")
    camera.components.append(component("Camera", {
        "fieldOfView": CAMERA_FOV, "nearClipPlane": CAMERA_NEAR, "farClipPlane": 200,
        "backgroundColor": [0.45, 0.62, 0.82, 1]}))

    manager = Node("GameManager")
    manager.components = [
        component("GameManager", {
            "uiManager": ref("uiManager"), "levelManager": ref("levelManager"),
            "SkinsPath": "Skins/Skin", "MaxSkins": SKIN_COUNT,
            "EmojiPath": "Emojis/Emoji", "MaxEmojis": EMOJI_COUNT}, "gameManager"),
        component("LevelManager", {
            "LevelsPath": "LevelPrefabs/Level", "maxLevels": level_count,
            "showLevelCompleteAt": 5}, "levelManager"),
        component("UiManager", {
            "levelText": ref("levelText"),
            "LevelCompletePanel": ref("levelCompletePanel")}, "uiManager"),
    ]

    level_text = Node("LevelText", object_id="levelText")
    level_text.components.append(component("Text", {
        "text": "LEVEL: 1", "fontSize": 56, "anchor": [0.5, 1], "offset": [0, -90],
        "size": [420, 90], "color": [1, 1, 1, 1]}))
    panel = level_complete_panel()
    restart = Node("RestartButton")
    restart.components.append(component("Button", {
        "label": "RESTART", "anchor": [1, 1], "offset": [-110, -90], "size": [180, 80],
        "color": [0.95, 0.95, 0.95, 1],
        "onClick": [{"target": "uiManager", "method": "RestartLevelButton"}]}))
    canvas = Node("Canvas").add(level_text, panel, restart)

    player = Node("Player")
    player.components.append(component("Player", {
        "lineRenderer": ref("webLine"), "mainCamera": ref("mainCamera"),
        "handTransform": ref("hand"), "maxDistance": 100, "shootPoint": ref("shootPoint"),
        "layerMask": LAYER_MASK, "grabableLayerMask": GRABABLE_LAYER_MASK,
        "joint": ref("dragJoint"), "pushForce": 10, "webPng": ref("webSplat"),
        "returnToStartingRotTime": 2}, "player"))

    hand = Node("Hand", position=(0, 0.8, -6), object_id="hand")
    hand.components.append(component("MeshRenderer", {
        "mesh": "hand", "material": asset("Materials/Hand")}))
    hand.add(Node("ShootPoint", position=(0, 0.1, 0.3), object_id="shootPoint"))

    web_line = Node("WebLine")
    web_line.components = [
        component("LineRenderer", {"material": asset("Materials/Web"), "width": 0.05},
                  "webLine"),
        component("LineRendererScroll", {"lineRenderer": ref("webLine"),
                                         "scrollSpeed": [0.1, 0]}),
    ]

    # The drag anchor: a point-to-point hold, so the caught part hangs on the finger without
    # sagging under the character's weight. Each physics step closes 90% of the distance to the
    # finger (all of it is the least lag, with nothing left to absorb the limbs' tug) and
    # cancels the whole relative velocity, so nothing bounces. The impulse clamp caps a flick's
    # yank at some 20 g on a whole character: it flies after the finger instead of jumping to
    # it. Damping while held calms the swing and spin about the grab point; the body gets its
    # own back when let go, so a flung character flies and falls freely.
    anchor = Node("DragAnchor", position=(0, 1, 0))
    anchor.components.append(component("DragJoint", {
        "kind": 1, "tau": 0.9, "damping": 1, "impulseClamp": 30, "heldDrag": 0.5,
        "heldAngularDrag": 0.9}, "dragJoint"))

    splat = Node("WebSplat", scale=(0.35, 0.35, 0.35), object_id="webSplat", active=False)
    splat.components.append(component("MeshRenderer", {
        "mesh": "billboard", "material": asset("Materials/WebSplat")}))

    audio = Node("AudioManager")
    audio.components = [
        component("AudioSource", {"volume": 1}, "audioSource"),
        component("AudioManager", {
            "audioSource": ref("audioSource"),
            "webClips": [asset("Audio/Web%d" % i) for i in range(CLIP_COUNT)],
            "screamClips": [asset("Audio/Scream%d" % i) for i in range(CLIP_COUNT)],
            "gruntClips": [asset("Audio/Grunt%d" % i) for i in range(CLIP_COUNT)]}),
    ]

    objects = [camera, manager, canvas, player, hand, web_line, anchor, splat, audio]
    objects += session_components.gameplay_objects(Node, component)
    return {"kind": "scene", "objects": [o.to_json() for o in objects]}


def level_complete_panel():
    """The level-complete panel: the game dimmed behind a card that names the level just
    finished (LevelNumberText fills it in as the panel comes up), under the game's web and face.
    The web's top edge is 206 reference pixels down, below the band of the stats overlay."""
    at = (0.5, 0.62)
    panel = Node("LevelCompletePanel", object_id="levelCompletePanel", active=False)
    # Larger than any screen, so that it dims the whole window whatever its shape; it takes the
    # pointer, so a tap while the panel shows does not shoot the web (RESTART, drawn after the
    # panel, still takes its taps).
    panel.components.append(ui("Image", (0.5, 0.5), (4000, 4000), [0.02, 0.03, 0.08, 0.5],
                               raycastTarget=True))
    number = ui_node("LevelNumber", "Text", at, (560, 70), TEXT_COLOR, offset=(0, -45),
                     text="LEVEL 1", fontSize=46)
    number.components[0]["id"] = "levelNumberText"
    number.components.append(component("LevelNumberText", {"text": ref("levelNumberText")}))
    panel.add(
        ui_node("Card", "Image", at, (620, 360), [0.1, 0.12, 0.22, 0.94]),
        ui_node("CardWeb", "Image", at, (200, 200), [1, 1, 1, 0.9], offset=(0, 180),
                sprite="webSplat"),
        ui_node("CardFace", "Image", at, (90, 90), TITLE_COLOR, offset=(0, 180),
                sprite="emoji0"),
        ui_node("LevelCompleteText", "Text", at, (580, 90), TITLE_COLOR, offset=(0, 45),
                text="LEVEL COMPLETE", fontSize=56),
        number,
        ui_node("NextLevelText", "Text", at, (560, 44), QUIET_TEXT_COLOR, offset=(0, -118),
                text="NEXT LEVEL COMING UP", fontSize=26))
    return panel


# --- The splash and the menu ---------------------------------------------------------------

# UI colours of the splash and the menu.
TITLE_COLOR = [1, 0.86, 0.3, 1]
TEXT_COLOR = [1, 1, 1, 1]
QUIET_TEXT_COLOR = [0.78, 0.82, 0.92, 1]
PLAY_COLOR = [0.28, 0.78, 0.36, 1]


def ui_node(name, type_name, anchor, size, color, **fields):
    node = Node(name)
    node.components.append(ui(type_name, anchor, size, color, **fields))
    return node


def plain_camera(background):
    """A camera that only clears to its colour: the splash and the menu draw UI alone."""
    camera = Node("Main Camera", position=(0, 1, -10))
    camera.components.append(component("Camera", {"backgroundColor": background}))
    return camera


def title_block(anchor_y):
    """The game's name in large letters over a web, as on the splash and the menu."""
    web = ui_node("TitleWeb", "Image", (0.5, anchor_y + 0.13), (360, 360), [1, 1, 1, 0.9],
                  sprite="webSplat")
    face = ui_node("TitleFace", "Image", (0.5, anchor_y + 0.13), (130, 130), TITLE_COLOR,
                   sprite="emoji0")
    title = ui_node("Title", "Text", (0.5, anchor_y), (700, 150), TITLE_COLOR, text="WEBGRAB",
                    fontSize=128)
    return [web, face, title]


def splash_scene():
    splash = Node("Splash Screen")
    splash.components.append(component("LoadSceneManager", {"delay": 3, "sceneName": "MainMenu"}))
    tagline = ui_node("Tagline", "Text", (0.5, 0.42), (680, 60), TEXT_COLOR,
                      text="CATCH. DRAG. FLING.", fontSize=40)
    loading = ui_node("Loading", "Text", (0.5, 0.1), (500, 50), QUIET_TEXT_COLOR,
                      text="LOADING...", fontSize=32)
    splash.add(Node("Canvas").add(*title_block(0.5), tagline, loading))

    # The object that outlives the splash: the ad controller, the analytics manager with the
    # remote values it feeds, and install attribution. The end of the analytics start-up starts
    # the remote fetch; the end of the configuration step starts the ads.
    persistent = Node("AdController")
    persistent.components = [
        component("AdController", {
            "isSmartBanner": False, "isAdaptiveBanner": True, "showBannerOnIntialization": False,
            "shouldHaveBannerBg": True, "bannerPosition": 7, "NativeBannerPos": 7,
            "shouldResetIntersititialTimeOnReward": True, "dontDestroyOnLoad": True},
            "adController"),
        component("FbRemoteValues", None, "fbRemoteValues"),
        component("QZAnalysisManager", {
            "analyticsType": 1,
            "remote_Data": remote_entries.remote_data("fbRemoteValues"),
            "OnFirebaseInitialized": [{"target": "analysisManager", "method": "FetchFireBase"}],
            "OnRemoteConfigInitialized": [
                {"target": "adController", "method": "StartAdController"}]},
            "analysisManager"),
        component("TenjinSdkInitializer"),
    ]
    persistent.components += session_components.persistent_components(component)
    objects = [plain_camera([0.07, 0.09, 0.18, 1]), splash, persistent]
    persistent.components.append(ads_settings_asset.device_settings_manager(component, asset))
    return {"kind": "scene", "objects": [o.to_json() for o in objects]}


def menu_scene():
    menu = Node("Menu")
    menu.components.append(component("MainMenu", None, "mainMenu"))
    # PLAY starts the game half a second later; the menu puts up its banner as it appears.
    play = ui_node("PlayButton", "Button", (0.5, 0.3), (460, 160), PLAY_COLOR, label="PLAY",
                   fontSize=84, onClick=[{"target": "mainMenu", "method": "PlayButton"}])
    hint = [ui_node("Hint%d" % i, "Text", (0.5, y), (680, 44), TEXT_COLOR, text=t, fontSize=30)
            for i, (y, t) in enumerate([(0.15, "Touch a character to catch it on the web,"),
                                        (0.115, "drag it away and let go.")])]
    menu.add(Node("Canvas").add(*title_block(0.6), play, *hint))
    objects = [plain_camera([0.16, 0.3, 0.52, 1]), menu]
    return {"kind": "scene", "objects": [o.to_json() for o in objects]}


# --- Sound ----------------------------------------------------------------------------------


class Noise:
    """A fixed linear congruential generator: the same noise on every machine."""

    def __init__(self, seed):
        self.state = seed & 0x7FFFFFFF

    def next(self):
        self.state = (1103515245 * self.state + 12345) & 0x7FFFFFFF
        return self.state / 0x3FFFFFFF - 1.0  # -1 .. 1


def envelope(t, length, attack, release):
    if t < attack:
        return t / attack
    if t > length - release:
        return max(0.0, (length - t) / release)
    return 1.0


def band_pass(samples, cutoffs, q=0.35):
    """A state-variable band-pass whose centre follows `cutoffs` sample by sample."""
    low = band = 0.0
    out = []
    for x, fc in zip(samples, cutoffs):
        f = 2.0 * math.sin(math.pi * min(fc, SAMPLE_RATE / 6.0) / SAMPLE_RATE)
        high = x - low - q * band
        band += f * high
        low += f * band
        out.append(band)
    return out


def web_clip(i):
    """A thwip: a noise burst whose band falls fast, over a short falling chirp."""
    length = 0.22 + 0.06 * i
    n = int(length * SAMPLE_RATE)
    noise = Noise(1000 + i)
    start, end = 4200.0 + 600 * i, 650.0 + 100 * i
    raw, cutoffs, chirp = [], [], []
    phase = 0.0
    for k in range(n):
        t = k / SAMPLE_RATE
        fall = math.exp(-t / (0.05 + 0.01 * i))
        cutoffs.append(end + (start - end) * fall)
        raw.append(noise.next())
        phase += 2 * math.pi * (500 + 1800 * fall) / SAMPLE_RATE
        chirp.append(0.25 * math.sin(phase) * fall)
    band = band_pass(raw, cutoffs)
    return [(b + c) * envelope(k / SAMPLE_RATE, length, 0.004, 0.03) *
            math.exp(-(k / SAMPLE_RATE) / (0.09 + 0.02 * i))
            for k, (b, c) in enumerate(zip(band, chirp))]


def scream_clip(i):
    """A scream: a bright tone that rises and falls, with vibrato and a little breath."""
    length = 0.55 + 0.1 * i
    n = int(length * SAMPLE_RATE)
    noise = Noise(2000 + i)
    base = 430.0 + 90 * i
    phase = 0.0
    out = []
    for k in range(n):
        t = k / SAMPLE_RATE
        contour = 1.0 + 0.65 * math.sin(math.pi * min(1.0, t / (length * 0.9)))
        vibrato = 1.0 + 0.045 * math.sin(2 * math.pi * (6.0 + i * 0.7) * t)
        phase += 2 * math.pi * base * contour * vibrato / SAMPLE_RATE
        tone = sum(math.sin(h * phase) / h for h in range(1, 7))
        out.append((tone + 0.15 * noise.next()) * envelope(t, length, 0.04, 0.14))
    return out


def grunt_clip(i):
    """A grunt: a low buzzy tone that sags in pitch, softened by a one-pole low-pass."""
    length = 0.24 + 0.05 * i
    n = int(length * SAMPLE_RATE)
    noise = Noise(3000 + i)
    base = 105.0 + 18 * i
    phase = 0.0
    low = 0.0
    out = []
    for k in range(n):
        t = k / SAMPLE_RATE
        phase += 2 * math.pi * base * (1.0 - 0.25 * t / length) / SAMPLE_RATE
        # A narrow pulse is rich in harmonics: the buzz of a voice.
        pulse = 1.0 if (phase / (2 * math.pi)) % 1.0 < 0.18 else -0.22
        low += 0.12 * (pulse + 0.2 * noise.next() - low)
        out.append(low * envelope(t, length, 0.015, 0.09))
    return out


def wav_bytes(samples, peak=0.8):
    top = max(abs(s) for s in samples) or 1.0
    gain = peak * 32767.0 / top
    frames = b"".join(struct.pack("<h", max(-32768, min(32767, int(round(s * gain)))))
                      for s in samples)
    buffer = io.BytesIO()
    with wave.open(buffer, "wb") as w:
        w.setnchannels(1)
        w.setsampwidth(2)
        w.setframerate(SAMPLE_RATE)
        w.writeframes(frames)
    return buffer.getvalue()


# --- Output ---------------------------------------------------------------------------------


def generate():
    """Every generated file: relative path under assets/ -> bytes, in a fixed order."""
    files = {}
    for i, layout in enumerate(LEVELS):
        files["LevelPrefabs/Level%d.json" % i] = json_bytes(build_level(i, layout))
    for i, skin in enumerate(SKINS):
        files["Skins/Skin%d.json" % i] = json_bytes(skin)
    for path, m in MATERIALS.items():
        files[path + ".json"] = json_bytes(m)
    for n in range(EMOJI_COUNT):
        files["Materials/Emoji/Emoji%d.json" % n] = json_bytes(
            material(emoji_color(n), "emoji%d" % n))
        files["Emojis/Emoji%d.json" % n] = json_bytes(emoji_template(n))
    for i in range(CLIP_COUNT):
        files["Audio/Web%d.wav" % i] = wav_bytes(web_clip(i))
        files["Audio/Scream%d.wav" % i] = wav_bytes(scream_clip(i))
        files["Audio/Grunt%d.wav" % i] = wav_bytes(grunt_clip(i))
    files["Scenes/Gameplay.json"] = json_bytes(gameplay_scene(len(LEVELS)))
    files["Scenes/Splash.json"] = json_bytes(splash_scene())
    files["Scenes/MainMenu.json"] = json_bytes(menu_scene())
    for path, document in rate_dialog_assets.documents().items():
        files[path + ".json"] = json_bytes(document)
    files[ads_test_scene.SCENE_PATH] = json_bytes(ads_test_scene.scene(sys.modules[__name__]))
    files[ads_settings_asset.PATH + ".json"] = json_bytes(
        ads_settings_asset.ads_settings_template(component))
    return files


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    parser.add_argument("--check", action="store_true",
                        help="compare with the files under assets/ instead of writing them")
    args = parser.parse_args()
    files = generate()
    stale = []
    for relative, data in files.items():
        path = os.path.join(ASSETS, relative)
        try:
            with open(path, "rb") as f:
                current = f.read()
        except FileNotFoundError:
            current = None
        if current == data:
            continue
        stale.append(relative)
        if not args.check:
            os.makedirs(os.path.dirname(path), exist_ok=True)
            with open(path, "wb") as f:
                f.write(data)
    if args.check:
        if stale:
            print("make_assets: out of date: %s; run python3 tools/make_assets.py"
                  % ", ".join(stale))
            return 1
        print("make_assets: all %d files up to date" % len(files))
        return 0
    print("make_assets: %d files, %d rewritten" % (len(files), len(stale)))
    return 0


if __name__ == "__main__":
    sys.exit(main())
