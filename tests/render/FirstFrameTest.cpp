// Getting the first frame ready on the loading thread: what the camera sees is painted ahead, nothing else is.
#include <gtest/gtest.h>

#include <memory>

#include "app/FirstFrame.h"
#include "engine/render/Material.h"
#include "engine/render/Texture.h"
#include "tests/render/RenderFixture.h"

namespace sk::test {
namespace {

std::shared_ptr<Texture> painted(int& calls) {
    auto t = std::make_shared<Texture>();
    t->painter = [&calls](Texture& into) {
        ++calls;
        into.width = into.height = 2;
        into.rgba.assign(16, 200);
    };
    return t;
}

struct FirstFrame : RenderFixture {
    MeshRenderer* textured(const char* name, glm::vec3 at, std::shared_ptr<Texture> texture) {
        MeshRenderer* r = meshObject(name, "box", at);
        r->material = std::make_shared<Material>();
        r->material->texture = std::move(texture);
        return r;
    }
};

TEST_F(FirstFrame, PaintsWhatTheCameraSeesOnceAndLeavesTheRest) {
    camera(glm::vec3(0.0f));
    int ahead = 0, behind = 0, hidden = 0;
    auto shared = painted(ahead);
    textured("Ahead", {0, 0, 10}, shared);
    textured("Ahead too", {2, 0, 12}, shared);     // the same texture twice: painted once
    textured("Behind", {0, 0, -10}, painted(behind));  // outside the view
    textured("Off", {0, 0, 8}, painted(hidden))->object().setActive(false);

    prepareFirstFrame(engine);
    EXPECT_EQ(ahead, 1);
    EXPECT_FALSE(shared->unpainted());
    EXPECT_EQ(shared->width, 2);
    EXPECT_EQ(behind, 0);
    EXPECT_EQ(hidden, 0);
    // The sky the camera clears with is painted too.
    EXPECT_FALSE(Assets::get<Texture>("proc:clouds")->unpainted());
    EXPECT_GT(Assets::get<Texture>("proc:hills")->width, 0);
}

TEST_F(FirstFrame, WithoutACameraNothingIsPainted) {
    int calls = 0;
    textured("Ahead", {0, 0, 10}, painted(calls));
    prepareFirstFrame(engine);
    EXPECT_EQ(calls, 0);
}

}  // namespace
}  // namespace sk::test
