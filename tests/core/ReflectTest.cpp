/*
 * Registers a test component that has many kinds of reflected member, then drives it by two
 * routes: decoding a scene from JSON, and getting, setting and calling members by name through its
 * TypeInfo. Values written by reflection are checked on the plain C++ members, and the other way
 * round. A separate test covers the seeded random generator and needs no engine.
 */
#include <gtest/gtest.h>

#include "engine/core/Random.h"
#include "engine/io/SceneBuilder.h"
#include "tests/core/Fixture.h"

namespace sk::test {

// The order matters, because a test sets the enum by number and 1 has to read back as Touch.
SK_ENUM(Mode, Keyboard, Touch, Tilt)

struct Curve {
    // The defaults are part of the test: data that gives only slip must leave value at 1.
    float slip = 0.4f;
    float value = 1.0f;
    static void describe(Builder<Curve>& t) { t.field("slip", &Curve::slip).field("value", &Curve::value); }
};

class Gadget : public Component {
    SK_COMPONENT(Gadget)
public:
    int count = 0;
    Mode mode = Mode::Keyboard;
    Curve curve;
    std::vector<Curve> curves;
    glm::vec3 offset{0.0f};
    glm::quat turn{1, 0, 0, 0};
    Color tint;
    Ref<Object> other;
    Ref<Gadget> peer;
    std::vector<Ref<Object>> items;
    std::string label;
    static bool flag;
    // This and the last... members are not described, so data cannot reach them. They record what
    // the reflected methods received.
    int calls = 0;
    float lastArg = 0;
    std::string lastText;
    Object* lastObject = nullptr;

    static void describe(Builder<Gadget>& t) {
        t.field("count", &Gadget::count).field("mode", &Gadget::mode).field("curve", &Gadget::curve);
        t.field("curves", &Gadget::curves).field("offset", &Gadget::offset).field("turn", &Gadget::turn);
        t.field("tint", &Gadget::tint).field("other", &Gadget::other).field("peer", &Gadget::peer);
        t.field("items", &Gadget::items).field("label", &Gadget::label);
        t.staticField("flag", &Gadget::flag);
        // Only a getter is given, which makes the property read-only.
        t.property("Doubled", &Gadget::Doubled);
        // The four methods cover the argument kinds: none, float, string and object.
        t.method("Bump", &Gadget::Bump).method("Scale", &Gadget::Scale).method("Say", &Gadget::Say).method("Point", &Gadget::Point);
    }
    int Doubled() const { return count * 2; }
    void Bump() { ++calls; }
    void Scale(float f) { lastArg = f; }
    void Say(std::string s) { lastText = std::move(s); }
    void Point(Object* o) { lastObject = o; }
};
bool Gadget::flag = false;

namespace {

struct ReflectTest : EngineFixture {
    // Registration has to come before buildScene, which looks the component up by the name
    // "Gadget".
    ReflectTest() { TypeRegistry::global().add<Gadget>(); }
};

TEST_F(ReflectTest, EveryKindOfFieldReadsFromData) {
    // G refers to H before H is declared, turn is given as three angles in degrees, and tint
    // leaves out its alpha.
    auto scene = buildScene(nlohmann::json::parse(R"({"objects":[
      {"name":"G","components":[
        {"type":"Gadget","count":3,"mode":"Tilt","curve":{"slip":0.2},"curves":[{"value":2},{}],
         "offset":[1,2,3],"turn":[0,90,0],"tint":[1,0,0],"other":"H","peer":{"path":"H","index":1},
         "items":["H","G"],"label":"hi"}]},
      {"name":"H","components":[{"type":"Gadget"},{"type":"Gadget","count":7}]}]})"),
                            "t.json", "T", 0);
    auto* g = scene->find("G")->getComponent<Gadget>();
    EXPECT_EQ(g->count, 3);
    EXPECT_EQ(g->mode, Mode::Tilt);
    EXPECT_FLOAT_EQ(g->curve.slip, 0.2f);
    EXPECT_FLOAT_EQ(g->curve.value, 1.0f) << "fields left out keep their defaults";
    ASSERT_EQ(g->curves.size(), 2u);
    EXPECT_FLOAT_EQ(g->curves[0].value, 2.0f);
    EXPECT_FLOAT_EQ(g->offset.z, 3.0f);
    // A yaw of 90 degrees carries forward (0,0,1) to (1,0,0), so x comes out near 1.
    EXPECT_NEAR((g->turn * glm::vec3(0, 0, 1)).x, 1.0f, 1e-5f);
    EXPECT_FLOAT_EQ(g->tint.a, 1.0f);
    EXPECT_EQ(g->other.get(), scene->find("H"));
    ASSERT_TRUE(g->peer);
    EXPECT_EQ(g->peer->count, 7) << "index picks the second Gadget on H";
    EXPECT_EQ(g->items.size(), 2u);
    EXPECT_EQ(g->label, "hi");
}

TEST_F(ReflectTest, DriverStyleGetSetAndCall) {
    Object* o = engine.createObject("G");
    auto* g = o->addComponent<Gadget>();
    const TypeInfo& t = g->type();
    ScenePathContext enc;
    // Turns object names in the data into live objects by asking the running engine. No return
    // follows fail, so fail must not come back.
    struct Ctx : DecodeContext {
        Object* resolveObject(std::string_view p) override {
            if (Object* o = Engine::current().findObject(p)) return o;
            fail("no object");
        }
    } dec;
    t.field("mode")->set(t.self(g), 1, dec);
    EXPECT_EQ(t.field("mode")->get(t.self(g), enc), "Touch") << "enums read as names and set by number too";
    EXPECT_THROW(t.field("mode")->set(t.self(g), "Joystick", dec), DataError);
    // 1e12 is far above the largest 32-bit int, about 2.1e9, so it must be refused and not cut
    // down.
    EXPECT_THROW(t.field("count")->set(t.self(g), 1e12, dec), DataError);
    g->count = 21;
    EXPECT_EQ(t.field("Doubled")->get(t.self(g), enc), 42);
    EXPECT_TRUE(t.field("Doubled")->readOnly);
    // A static field belongs to no instance, so null stands in for the object.
    t.field("flag")->set(nullptr, true, dec);
    EXPECT_TRUE(Gadget::flag);
    // The static outlives this test, so it is put back for whatever runs next.
    Gadget::flag = false;

    t.method("Bump")->call(t.self(g), nullptr, dec);
    t.method("Scale")->call(t.self(g), 2.5, dec);
    t.method("Say")->call(t.self(g), "hello", dec);
    t.method("Point")->call(t.self(g), "G", dec);
    EXPECT_EQ(g->calls, 1);
    EXPECT_FLOAT_EQ(g->lastArg, 2.5f);
    EXPECT_EQ(g->lastText, "hello");
    EXPECT_EQ(g->lastObject, o);
    EXPECT_EQ(t.method("Scale")->arg, ArgKind::Float);
    EXPECT_TRUE(g->callMethod("Bump"));
    EXPECT_FALSE(g->callMethod("Nope"));
}

TEST_F(ReflectTest, DeadReferencesReadNullAndThrowOnUse) {
    auto* g = engine.createObject("G")->addComponent<Gadget>();
    Object* target = engine.createObject("T");
    g->other = target;
    Object::destroy(target);
    frames(1);
    EXPECT_FALSE(g->other);
    EXPECT_THROW(g->other->name(), MissingReferenceError);
    ScenePathContext enc;
    // A dead reference can still be encoded, as null, although using it throws.
    EXPECT_TRUE(g->type().field("other")->get(g->type().self(g), enc).is_null());
}

TEST(RandomTest, SeededSequencesRepeatAndStayInRange) {
    // a and b share a seed and must make the same draws in the same order, which is why b's unused
    // results below are still drawn.
    Random a(42), b(42), c(43);
    bool differs = false;
    for (int i = 0; i < 1000; ++i) {
        float x = a.range(-2.0f, 3.0f);
        EXPECT_EQ(x, b.range(-2.0f, 3.0f));
        differs = differs || x != c.range(-2.0f, 3.0f);
        EXPECT_GE(x, -2.0f);
        EXPECT_LE(x, 3.0f);
        int n = a.range(0, 4);
        b.range(0, 4);
        EXPECT_GE(n, 0);
        EXPECT_LT(n, 4) << "integer ranges are half open";
        glm::vec3 p = a.insideUnitSphere();
        b.insideUnitSphere();
        EXPECT_LE(glm::length(p), 1.0f + 1e-6f);
    }
    EXPECT_TRUE(differs);
    // An empty integer range gives its lower bound, although the upper end is normally left out.
    EXPECT_EQ(a.range(5, 5), 5);
    // Saturation and value are pinned to 1, so the largest channel is 1 whatever the hue.
    Color col = a.colorHSV(0, 1, 1, 1, 1, 1);
    EXPECT_FLOAT_EQ(std::max({col.r, col.g, col.b}), 1.0f) << "full value";
}

}  // namespace
}  // namespace sk::test
