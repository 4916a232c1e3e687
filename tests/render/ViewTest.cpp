// The view: which camera is shown, the handedness of the picture, culling, and the scene's look in the frame.
#include <algorithm>

#include "engine/render/FrameBuilder.h"
#include "engine/render/Light.h"
#include "engine/render/MeshShapes.h"
#include "engine/render/RenderSettings.h"
#include "tests/render/RenderFixture.h"

namespace sk::test {
namespace {

using ViewTest = RenderFixture;

// The world is X right, Y up, Z forward. Whatever way the camera turns, a point on its right must be drawn on the
// right half of the screen, and a point above it in the top half.
TEST_F(ViewTest, RightOfTheCameraIsTheRightOfTheScreen) {
    // Each direction must be perpendicular to the view for its yaw or pitch. Pitching 30 degrees
    // down turns forward to (0, -0.5, 0.866), so up becomes (0, cos 30, sin 30) = (0, 0.866, 0.5).
    struct Case { glm::vec3 euler; glm::vec3 right, up; const char* why; } cases[] = {
        {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, "looking along +Z, +X is on the right"},
        {{0, 90, 0}, {0, 0, -1}, {0, 1, 0}, "turned right a quarter (looking along +X), -Z is on the right"},
        {{0, 180, 0}, {-1, 0, 0}, {0, 1, 0}, "turned round, -X is on the right"},
        {{30, 0, 0}, {1, 0, 0}, {0, 0.866f, 0.5f}, "pitched down, right is still +X"},
    };
    Camera* cam = camera({0, 0, 0});
    for (const auto& c : cases) {
        cam->transform().setEulerAngles(c.euler);
        // The camera sits at the origin, so its forward vector times 10 is already a world point,
        // and it must land in the middle of the viewport.
        glm::vec3 ahead = cam->transform().forward() * 10.0f;
        glm::vec3 centre = cam->worldToViewportPoint(ahead, 16.0f / 9.0f);
        glm::vec3 right = cam->worldToViewportPoint(ahead + c.right * 2.0f, 16.0f / 9.0f);
        glm::vec3 up = cam->worldToViewportPoint(ahead + c.up * 2.0f, 16.0f / 9.0f);
        EXPECT_NEAR(centre.x, 0.5f, 1e-4f) << c.why;
        // The z of a viewport point is the distance along the view in world units, not a 0 to 1
        // depth value.
        EXPECT_NEAR(centre.z, 10.0f, 1e-3f) << c.why;
        // With a vertical half angle of 30 degrees the view is about 10.26 wide to each side at
        // distance 10, so 2 units right lands near 0.60. The 0.55 limit leaves room but still
        // rejects a mirrored picture, which would give about 0.40.
        EXPECT_GT(right.x, 0.55f) << c.why;
        EXPECT_NEAR(right.y, 0.5f, 1e-4f) << c.why;
        EXPECT_GT(up.y, 0.55f) << c.why;
    }
    // And a point behind the camera reports a negative distance.
    cam->transform().setEulerAngles({0, 0, 0});
    EXPECT_LT(cam->worldToViewportPoint({0, 0, -5}, 1.0f).z, 0.0f);
}

// The GL backend culls with a clockwise front face; outward faces must come out clockwise in window coordinates.
TEST_F(ViewTest, OutwardFacesAreClockwiseOnScreen) {
    Camera* cam = camera({0, 0.4f, -4}, {5, 10, 0});
    auto box = MeshShapes::box();
    glm::vec2 screen(1280, 720);
    int front = 0, back = 0;
    for (std::size_t i = 0; i < box->indices.size(); i += 3) {
        glm::vec3 a = box->vertices[box->indices[i]], b = box->vertices[box->indices[i + 1]], c = box->vertices[box->indices[i + 2]];
        // The normal comes from the index order alone and is not normalised, because only the sign
        // of the dot product below matters.
        glm::vec3 n = glm::cross(b - a, c - a);
        bool facing = glm::dot(n, cam->transform().position() - a) > 0.0f;
        glm::vec3 sa = cam->worldToScreenPoint(a, screen), sb = cam->worldToScreenPoint(b, screen), sc = cam->worldToScreenPoint(c, screen);
        // Twice the signed area, with screen y going up. For a = (0, 0), b = (0, 1), c = (1, 0) it
        // is 0 * 0 - 1 * 1 = -1: up, then right, is clockwise.
        float area = (sb.x - sa.x) * (sc.y - sa.y) - (sc.x - sa.x) * (sb.y - sa.y);  // > 0: counter-clockwise
        if (facing) {
            EXPECT_LT(area, 0.0f) << "triangle " << i / 3 << " faces the camera";
            ++front;
        } else {
            EXPECT_GT(area, 0.0f) << "triangle " << i / 3 << " faces away";
            ++back;
        }
    }
    // Both kinds must turn up, otherwise an empty mesh or a camera that sees one kind only would
    // pass without testing the other branch.
    EXPECT_GT(front, 0);
    EXPECT_GT(back, 0);
}

TEST_F(ViewTest, ScreenRayGoesThroughThePoint) {
    Camera* cam = camera({1, 2, 3}, {10, 40, 0});
    glm::vec3 target(4, 1, 12);
    glm::vec3 s = cam->worldToScreenPoint(target, {800, 600});
    Ray ray = cam->screenPointToRay({s.x, s.y}, {800, 600});
    glm::vec3 toTarget = glm::normalize(target - cam->transform().position());
    EXPECT_GT(glm::dot(ray.direction, toTarget), 0.99999f);
}

TEST_F(ViewTest, MainAndDisplayedCamera) {
    EXPECT_EQ(Camera::main(), nullptr);
    Camera* first = camera({0, 0, 0}, {}, "First");
    Camera* chase = camera({0, 0, 0}, {}, "Chase");
    EXPECT_EQ(Camera::main(), first) << "without a tag: the first enabled";
    chase->object().setTag("MainCamera");
    EXPECT_EQ(Camera::main(), chase);
    EXPECT_EQ(Camera::displayed(), chase) << "equal depth: the main camera";

    Camera* hood = camera({0, 0, 0}, {}, "Hood");
    // The tag decides which camera is main, but depth decides which is shown. The main camera wins
    // only a tie, so main() would still be Chase here.
    hood->depth = 1;
    EXPECT_EQ(Camera::displayed(), hood) << "a view with a higher depth covers the main one";
    hood->object().setActive(false);
    EXPECT_EQ(Camera::displayed(), chase) << "hiding a view's object switches back";
    chase->setEnabled(false);
    // Chase keeps its tag, but a disabled camera does not count, so the choice falls back to the
    // first enabled one.
    EXPECT_EQ(Camera::main(), first);
}

TEST_F(ViewTest, OnlyVisibleEnabledRenderersAreDrawn) {
    camera({0, 1, -10});
    MeshRenderer* ahead = meshObject("Ahead", "box", {0, 1, 0});
    MeshRenderer* behind = meshObject("Behind", "box", {0, 1, -20});
    MeshRenderer* disabled = meshObject("Disabled", "box", {1, 1, 0});
    MeshRenderer* hidden = meshObject("Hidden", "box", {-1, 1, 0});
    MeshRenderer* far = meshObject("Far", "box", {0, 1, 2000});
    disabled->setEnabled(false);
    hidden->object().setActive(false);
    // A renderer without a mesh filter has nothing to draw. It must be skipped and add no entry to
    // the frame.
    Object* noFilter = engine.createObject("No Filter");
    noFilter->addComponent<MeshRenderer>();
    (void)behind;
    (void)far;

    RenderFrame frame;
    renderer->gather(frame);
    ASSERT_EQ(frame.opaque.size(), 1u);
    EXPECT_EQ(frame.opaque[0].mesh, ahead->getComponent<MeshFilter>()->drawnMesh());
    // glm matrices are stored by column, so model[3] is the translation: the object's world
    // position with w = 1.
    EXPECT_EQ(frame.opaque[0].model[3], glm::vec4(0, 1, 0, 1));

    // A box at the edge of the view is kept while any part of it is inside.
    MeshRenderer* edge = meshObject("Edge", "box", {0, 1, 0});
    // Half the width of the view 10 units ahead: tan 30 * 10 * 16/9, about 10.26. It holds only
    // while the angle, the distance and the 1280x720 size match the camera and the renderer. A box
    // centred 0.4 beyond it still reaches into view, one centred 1.5 beyond does not.
    float halfWidth = std::tan(glm::radians(30.0f)) * 10.0f * (1280.0f / 720.0f);
    edge->transform().setPosition({halfWidth + 0.4f, 1, 0});
    renderer->gather(frame);
    EXPECT_EQ(frame.opaque.size(), 2u);
    edge->transform().setPosition({halfWidth + 1.5f, 1, 0});
    // The same frame is gathered into again and the count drops from 2 to 1, so gather must
    // replace the old draws, not add to them.
    renderer->gather(frame);
    EXPECT_EQ(frame.opaque.size(), 1u);
}

TEST_F(ViewTest, MaterialsListDrawsOncePerMaterialAndTransparentGoesLast) {
    camera({0, 1, -10});
    MeshRenderer* glassy = meshObject("Glassy", "sphere", {0, 1, 0});
    MeshRenderer* near = meshObject("Near Glass", "sphere", {0, 1, -5});
    auto body = std::make_shared<Material>();
    auto glass = std::make_shared<Material>();
    glass->shader = "transparent";
    // One object, two draws: body goes to the opaque list and glass to the transparent one. The
    // draws carry plain material pointers, so the materials must outlive the use of the frame.
    glassy->materials = {body, glass};
    near->material = glass;

    RenderFrame frame;
    renderer->gather(frame);
    ASSERT_EQ(frame.opaque.size(), 1u);
    EXPECT_EQ(frame.opaque[0].material, body.get());
    ASSERT_EQ(frame.transparent.size(), 2u);
    // Glassy is 10 units from the camera and Near Glass 5. Blending needs what lies behind to be
    // drawn first, so the larger distance comes first.
    EXPECT_GT(frame.transparent[0].distance, frame.transparent[1].distance) << "transparent draws go far to near";
}

TEST_F(ViewTest, SceneLookComesFromTheSceneOrDefaults) {
    camera({0, 1, -10});
    RenderFrame frame;
    renderer->gather(frame);
    EXPECT_TRUE(frame.hasCamera);
    // No object carries RenderSettings yet, so active() has to supply defaults. Once the component
    // below exists, the frame takes its values.
    EXPECT_EQ(frame.skyColor, RenderSettings::active().skyColor);
    EXPECT_LT(frame.sunDirection.y, 0.0f) << "the default sun shines downwards";

    Object* world = engine.createObject("World");
    auto* look = world->addComponent<RenderSettings>();
    look->fog = false;
    look->skyColor = {0.1f, 0.2f, 0.3f, 1};
    Object* sunObj = engine.createObject("Sun");
    sunObj->transform().setEulerAngles({90, 0, 0});  // pitched straight down
    auto* sun = sunObj->addComponent<Light>();
    sun->intensity = 0.5f;
    renderer->gather(frame);
    EXPECT_EQ(frame.skyColor, look->skyColor);
    // The frame is given a density of zero when fog is switched off, whatever density the settings
    // hold.
    EXPECT_EQ(frame.fogDensity, 0.0f) << "fog off draws no fog";
    EXPECT_NEAR(frame.sunDirection.y, -1.0f, 1e-5f);
    // The light's intensity is already multiplied into the frame's sun colour, so applying it
    // again when drawing would count it twice.
    EXPECT_FLOAT_EQ(frame.sunColor.r, sun->color.r * 0.5f);
}

TEST_F(ViewTest, NullRendererCountsWithoutDrawing) {
    EXPECT_TRUE(renderer->headless());
    EXPECT_EQ(&Renderer::current(), renderer);
    UiDrawList ui;
    ui.quads.resize(3);
    renderer->submitUi(ui);
    EXPECT_EQ(renderer->stats().uiQuads, 3u);
    EXPECT_FALSE(renderer->screenshot("never-written.png"));
    EXPECT_FALSE(std::filesystem::exists("never-written.png"));
    frames(2);  // the null backend runs frames without touching GL
}

// Past the point where the fog is complete nothing is drawn; a renderer follows its own moves and its parents'.
TEST_F(ViewTest, FogEndsTheViewAndMovesAreFollowed) {
    camera({0, 1, -10});
    Object* world = engine.createObject("World");
    auto* look = world->addComponent<RenderSettings>();
    look->fogDensity = 0.01f;  // complete at 250 m
    // The camera stands at z = -10, so the boxes are 210 and 310 away, one on each side of the 250
    // where the fog is complete.
    meshObject("Near", "box", {0, 1, 200});
    meshObject("Gone", "box", {0, 1, 300});
    RenderFrame frame;
    renderer->gather(frame);
    ASSERT_EQ(frame.opaque.size(), 1u);
    EXPECT_EQ(frame.opaque[0].model[3], glm::vec4(0, 1, 200, 1));
    look->fog = false;
    renderer->gather(frame);
    EXPECT_EQ(frame.opaque.size(), 2u) << "without fog the far one shows";

    look->fog = true;
    Object* group = engine.createObject("Group");
    MeshRenderer* child = meshObject("Child", "box", {0, 1, 5});
    child->object().setParent(group, true);
    // Gathered once before the move, so that a position remembered from this frame would show up
    // as stale in the next one.
    renderer->gather(frame);
    group->transform().setPosition({2, 0, 0});
    renderer->gather(frame);
    auto at = [&](glm::vec4 p) {
        // Other boxes are in the frame too, so the draw is found by its position. Exact comparison
        // works because small whole numbers have no rounding error in a float. A count of 1 also
        // rules out a leftover draw at the same place.
        return std::count_if(frame.opaque.begin(), frame.opaque.end(), [&](const MeshDraw& d) { return d.model[3] == p; });
    };
    EXPECT_EQ(at({2, 1, 5, 1}), 1) << "moved with its parent";
    // A local position is relative to the group at (2, 0, 0), so (0, 3, 5) ends up at (2, 3, 5) in
    // the world.
    child->transform().setLocalPosition({0, 3, 5});
    renderer->gather(frame);
    EXPECT_EQ(at({2, 3, 5, 1}), 1) << "moved itself";
}

}  // namespace
}  // namespace sk::test
