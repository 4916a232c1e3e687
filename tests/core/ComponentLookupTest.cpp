// Looking components up by type: the first that is one, through bases, a second base laid out before the
// component, and a cross-cast to a base that is not a component; the second look (served from the per-type table)
// answers as the first.
#include <gtest/gtest.h>

#include "tests/core/Fixture.h"

namespace sk::test {
namespace {

class Shape : public Component {
    SK_COMPONENT(Shape)
public:
    int sides = 0;
};
class Square : public Shape {
    SK_COMPONENT(Square)
};
// Laid out before the component part, so that part does not start where the object does.
struct Labelled {
    virtual ~Labelled() = default;
    std::string label = "labelled";
};
class LabelledSquare : public Labelled, public Square {
    SK_COMPONENT(LabelledSquare)
};
class Plain : public Component {
    SK_COMPONENT(Plain)
};

using ComponentLookup = EngineFixture;

TEST_F(ComponentLookup, FirstOfTheTypeThroughBasesAndOffsets) {
    Object* a = engine.createObject("A");
    auto* plain = a->addComponent<Plain>();
    auto* labelled = a->addComponent<LabelledSquare>();
    auto* square = a->addComponent<Square>();
    Object* b = engine.createObject("B");
    auto* lone = b->addComponent<Square>();
    labelled->sides = 4;
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round == 0 ? "first look" : "second look");
        EXPECT_EQ(a->getComponent<Plain>(), plain);
        EXPECT_EQ(a->getComponent<Shape>(), static_cast<Shape*>(labelled)) << "the first that is a shape";
        EXPECT_EQ(a->getComponent<Square>(), static_cast<Square*>(labelled));
        ASSERT_EQ(a->getComponent<LabelledSquare>(), labelled);
        EXPECT_EQ(a->getComponent<LabelledSquare>()->sides, 4);
        EXPECT_EQ(a->getComponent<Labelled>(), static_cast<Labelled*>(labelled)) << "a base that is no component";
        EXPECT_EQ(a->getComponent<Labelled>()->label, "labelled");
        EXPECT_EQ(a->getComponents<Square>(), (std::vector<Square*>{labelled, square}));
        EXPECT_EQ(b->getComponent<LabelledSquare>(), nullptr) << "a square is not a labelled square";
        EXPECT_EQ(b->getComponent<Labelled>(), nullptr);
        EXPECT_EQ(b->getComponent<Plain>(), nullptr);
        EXPECT_EQ(b->getComponent<Shape>(), lone);
    }
}

}  // namespace
}  // namespace sk::test
