// The two ray casts of a run: the closest fixture of one tag along a ray wins,
// whatever else lies nearer on the way.
#include <box2d/box2d.h>

#include <memory>

#include "run/BodySprite.h"
#include "EngineTest.h"
#include "run/GroundRayCastCallback.h"
#include "run/NewCargoRayCastCallback.h"
#include "engine/scene/Node.h"

namespace {

class RayCastTest : public EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        world = std::make_unique<b2World>(b2Vec2(0, -9.81f));
    }
    // A static horizontal edge at height y carrying a node with `tag`, or no node.
    void addEdge(float y, int tag) {
        b2BodyDef def;
        b2Body* body = world->CreateBody(&def);
        b2EdgeShape edge;
        edge.SetTwoSided(b2Vec2(-10, y), b2Vec2(10, y));
        body->CreateFixture(&edge, 0);
        if (tag != BodySprite::kNoTag) BodySprite::attach(body, node(tag));
    }
    // A 1 x 1 box resting with its centre at height y.
    void addBox(float y, int tag) {
        b2BodyDef def;
        def.position.Set(0, y);
        b2Body* body = world->CreateBody(&def);
        b2PolygonShape box;
        box.SetAsBox(0.5f, 0.5f);
        body->CreateFixture(&box, 1);
        BodySprite::attach(body, node(tag));
    }
    engine::Node* node(int tag) {
        engine::Node* n = engine::Node::create();
        n->setTag(tag);
        n->retain();
        nodes.emplace_back(n, [](engine::Node* held) { held->release(); });
        return n;
    }
    template <class Callback>
    Callback castDown() {
        Callback callback;
        world->RayCast(&callback, b2Vec2(0, 10), b2Vec2(0, -10));
        return callback;
    }

    std::unique_ptr<b2World> world;
    std::vector<std::unique_ptr<engine::Node, void (*)(engine::Node*)>> nodes;
};

TEST_F(RayCastTest, GroundCastTakesTheClosestGroundAndSkipsEverythingElse) {
    const struct {
        const char* what;
        std::vector<std::pair<float, int>> edges;  // height, tag
        float boxAt;                                // a truck body above, or no box when 0
        bool hits;
        float hitY;
    } cases[] = {
        {"one ground edge under a truck", {{0, 3}}, 3, true, 0},
        {"the upper of two grounds", {{-2, 3}, {1, 3}}, 0, true, 1},
        {"cargo and untagged edges are looked through", {{2, 4}, {1.5f, BodySprite::kNoTag}, {-1, 3}}, 0, true, -1},
        {"no ground at all", {{2, 4}}, 5, false, 0},
    };
    for (const auto& c : cases) {
        world = std::make_unique<b2World>(b2Vec2(0, -9.81f));
        for (const auto& [y, tag] : c.edges) addEdge(y, tag);
        if (c.boxAt != 0) addBox(c.boxAt, 1);
        const auto hit = castDown<GroundRayCastCallback>();
        EXPECT_EQ(hit.fixture != nullptr, c.hits) << c.what;
        if (!c.hits) continue;
        EXPECT_NEAR(hit.point.y, c.hitY, 1e-4) << c.what;
        EXPECT_NEAR(hit.normal.y, 1, 1e-4) << c.what;
        EXPECT_NEAR(hit.fraction, (10 - c.hitY) / 20, 1e-4) << c.what;
        EXPECT_FLOAT_EQ(hit.closestFraction, hit.fraction) << c.what;
    }
}

TEST_F(RayCastTest, NewCargoCastFindsTheTopOfTheTruckBodyOnly) {
    addEdge(0, 3);
    addBox(4, 4);  // a barrel above the bed is not the bed
    addBox(2, 1);
    const auto hit = castDown<NewCargoRayCastCallback>();
    ASSERT_NE(hit.fixture, nullptr);
    EXPECT_NEAR(hit.point.y, 2.5f, 1e-4);
    EXPECT_EQ(BodySprite::tagOf(hit.fixture), 1);
    // Without a truck body under the ray there is nothing to drop onto.
    world = std::make_unique<b2World>(b2Vec2(0, -9.81f));
    addEdge(0, 3);
    EXPECT_EQ(castDown<NewCargoRayCastCallback>().fixture, nullptr);
}

} // namespace
