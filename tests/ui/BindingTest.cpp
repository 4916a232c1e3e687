/*
 * Checks how button events written as JSON become calls on component methods. A small scene with a
 * car and a HUD button is built from text, with the onClick list supplied by each test, and a
 * recording component keeps the calls in the order they arrive. The tests cover the order and
 * arguments of calls, load errors that point at the bad value, the rewiring of references in a
 * cloned HUD, and a target destroyed after loading. The recorder type has to be registered before
 * a scene is built, since the loader looks up types and methods by name.
 */
#include <stdexcept>

#include "engine/core/DataError.h"
#include "engine/core/Log.h"
#include "engine/io/Prefab.h"
#include "engine/io/SceneBuilder.h"
#include "tests/ui/UiFixture.h"

namespace sk {
namespace {

// Stands in for a game component whose methods buttons call.
class Recorder : public Component {
    SK_COMPONENT(Recorder)
public:
    // One entry per completed call, with its argument, so a single comparison checks order, count
    // and values together.
    std::vector<std::string> calls;
    void Accelerate(int v) { calls.push_back("Accelerate " + std::to_string(v)); }
    void Ping() { calls.push_back("Ping"); }
    void Select(Object* o) { calls.push_back("Select " + (o ? o->path() : std::string("null"))); }
    void Fail() { throw std::runtime_error("boom"); }
    // Bindings find methods by these strings. A method left out here is rejected at load, as
    // "Brake" is below.
    static void describe(Builder<Recorder>& t) {
        t.method("Accelerate", &Recorder::Accelerate).method("Ping", &Recorder::Ping).method("Select", &Recorder::Select).method("Fail", &Recorder::Fail);
    }
};

// The JSON patch adds onClick to component 2 of the first child of object 1, which is the Button.
// The expected error pointers spell out the same path, so reordering objects or components here
// breaks both.
nlohmann::json hudScene(const nlohmann::json& onClick) {
    return nlohmann::json::parse(R"({"objects": [
      {"name": "Car", "components": [{"type": "Recorder"}]},
      {"name": "HUD", "components": [{"type": "Canvas"}], "children": [
        {"name": "Gas", "components": [
          {"type": "RectTransform", "sizeDelta": [100, 100]}, {"type": "Image"},
          {"type": "Button",
           "onPress": [{"target": "Car", "component": "Recorder", "method": "Accelerate", "arg": 1}],
           "onRelease": [{"target": "Car", "component": "Recorder", "method": "Accelerate", "arg": 0}]}]}]}]})")
        .patch(nlohmann::json::array({{{"op", "add"}, {"path", "/objects/1/children/0/components/2/onClick"}, {"value", onClick}}}));
}

class Binding : public test::UiFixture {
protected:
    void SetUp() override {
        UiFixture::SetUp();
        // Comes after the base set-up and before any load, because a scene naming an unregistered
        // component type does not build.
        TypeRegistry::global().add<Recorder>();
    }
    void load(const nlohmann::json& doc) { engine.setActiveScene(buildScene(doc, "test.json", "Test", 0)); }
    Button* gas() { return engine.findObject("HUD/Gas")->getComponent<Button>(); }
    Recorder* car() { return engine.findObject("Car")->getComponent<Recorder>(); }
};

TEST_F(Binding, ButtonEventsCallTheBoundMethodsWithTheirArguments) {
    load(hudScene(nlohmann::json::parse(R"([
        {"target": "Car", "component": "Recorder", "method": "Select", "arg": "HUD/Gas"},
        {"target": "Car", "component": "Recorder", "method": "Fail"},
        {"target": "Car", "component": "Recorder", "method": "Ping"}])")));
    // Echo is off while an expected error is logged, and the mark limits the search to lines
    // written after it.
    Log::setEcho(false);
    std::size_t mark = Log::count();
    // Down and up at one point inside the button give a press, a release and then the click, so
    // Accelerate 1 and Accelerate 0 come before the onClick calls. Fail throws before it records
    // anything and leaves no entry.
    ui().pointerDown(UiSystem::kMousePointer, {640, 360});
    ui().pointerUp(UiSystem::kMousePointer, {640, 360});
    Log::setEcho(true);
    EXPECT_EQ(car()->calls, (std::vector<std::string>{"Accelerate 1", "Accelerate 0", "Select HUD/Gas", "Ping"}));
    // The failing handler is logged with its object and method, and the next one still runs.
    EXPECT_TRUE(Log::contains("Car (Recorder).Fail: boom", mark, LogLevel::Error));
}

// Each binding has a single mistake, so the pointer can name only that value.
TEST_F(Binding, BadBindingsStopTheLoadWithThePointerOfTheBadValue) {
    struct Case { nlohmann::json binding; std::string pointerEnd; const char* why; };
    const Case cases[] = {
        {{{"target", "Car"}, {"component", "Recorder"}, {"method", "Brake"}}, "/onClick/0/method", "no such method"},
        {{{"target", "Car"}, {"component", "Recorder"}, {"method", "Ping"}, {"arg", 3}}, "/onClick/0/arg", "argument to a method that takes none"},
        {{{"target", "Car"}, {"component", "Recorder"}, {"method", "Accelerate"}, {"arg", "fast"}}, "/onClick/0/arg", "a string for an int"},
        {{{"target", "Car"}, {"component", "Recorder"}, {"method", "Select"}, {"arg", "Nowhere"}}, "/onClick/0/arg", "an object argument that does not exist"},
        {{{"target", "Car"}, {"component", "Nope"}, {"method", "Ping"}}, "/onClick/0/component", "an unknown component type"},
        {{{"target", "HUD"}, {"component", "Recorder"}, {"method", "Ping"}}, "/onClick/0/component", "a target without that component"},
        {{{"target", "Truck"}, {"component", "Recorder"}, {"method", "Ping"}}, "/onClick/0/target", "a target that does not exist"},
        {{{"target", "Car"}, {"component", "Recorder"}, {"method", "Ping"}, {"when", "now"}}, "/onClick/0/when", "an unknown key"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        try {
            // The binding is wrapped in an array of one, hence the index 0 in every expected
            // pointer.
            buildScene(hudScene(nlohmann::json::array({c.binding})), "test.json", "Test", 0);
            // Reached only when the build did not throw. An exception of another type is not
            // caught here and fails the test through the framework.
            ADD_FAILURE() << "loaded";
        } catch (const DataError& e) {
            EXPECT_EQ(e.file(), "test.json");
            EXPECT_EQ(e.pointer(), "/objects/1/children/0/components/2" + c.pointerEnd) << e.what();
        }
    }
}

// References inside the cloned subtree must move to the copy: the Gas argument and the button's
// own Image. Car lies outside HUD and has no copy, so the target stays the original.
TEST_F(Binding, ACopiedButtonPointsIntoTheCopyAndKeepsOutsideTargets) {
    load(hudScene(nlohmann::json::parse(R"([{"target": "Car", "component": "Recorder", "method": "Select", "arg": "HUD/Gas"}])")));
    Object* copy = cloneObject(*engine.findObject("HUD"), {0, 0, 0}, glm::quat(1, 0, 0, 0));
    ASSERT_NE(copy, nullptr);
    Button* b = copy->find("Gas")->getComponent<Button>();
    // The size is asserted first because the next lines index element 0.
    ASSERT_EQ(b->onClick.size(), 1u);
    EXPECT_EQ(b->onClick[0].target.get(), engine.findObject("Car"));
    EXPECT_EQ(b->onClick[0].objectArg.get(), copy->find("Gas"));
    EXPECT_EQ(b->targetGraphic.get(), copy->find("Gas")->getComponent<Image>());
}

TEST_F(Binding, ABindingWhoseTargetIsGoneLogsAndCallsNothing) {
    // With onClick empty, the binding that fails is the fixed onPress one, which targets Car.
    load(hudScene(nlohmann::json::array()));
    Object::destroy(engine.findObject("Car"));
    // Running a frame lets the destruction take effect before the button is pressed.
    engine.runFrame(1.0 / 60);
    Log::setEcho(false);
    std::size_t mark = Log::count();
    // The press still counts as handled; the lost target shows only in the log.
    EXPECT_TRUE(gas()->press());
    Log::setEcho(true);
    EXPECT_TRUE(Log::contains("its target object is gone", mark, LogLevel::Error));
}

}  // namespace
}  // namespace sk
