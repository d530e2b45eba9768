#include <box2d/box2d.h>
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <memory>

#include "EngineTest.h"
#include "run/Terrain.h"
#include "run/TerrainListener.h"
#include "engine/core/AutoreleasePool.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/render/NullRenderBackend.h"
#include "engine/render/Renderer.h"
#include "engine/scene/Director.h"

namespace {

const std::string kFixtures = RIDGEHAUL_TEST_FIXTURES;

class RecordingLayer : public TerrainListener {
public:
    void addNewCargo(const engine::Vec2& point) override { cargo.push_back(point); }
    void addCheckpoint(const engine::Vec2& point) override { fences.push_back(point); }
    std::vector<engine::Vec2> cargo;
    std::vector<engine::Vec2> fences;
};

// Keeps the strips it is handed, in world points: moved batches are moved the
// way any backend without a move of its own gets them.
class StripRecorder : public engine::NullRenderBackend {
public:
    void drawBatch(engine::TextureId texture, const engine::BlendFunc& blend, engine::Primitive primitive,
                   const engine::Vertex* vertices, std::size_t count) override {
        NullRenderBackend::drawBatch(texture, blend, primitive, vertices, count);
        if (primitive == engine::Primitive::TriangleStrip) strips.emplace_back(vertices, vertices + count);
    }
    void drawMovedBatch(engine::TextureId texture, const engine::BlendFunc& blend, engine::Primitive primitive,
                        const engine::Vertex* vertices, std::size_t count, engine::Vec2 move) override {
        RenderBackend::drawMovedBatch(texture, blend, primitive, vertices, count, move);
    }
    std::vector<std::vector<engine::Vertex>> strips;
};

class TerrainTest : public EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        world = std::make_unique<b2World>(b2Vec2(0, -9.81f));
    }
    void TearDown() override {
        if (terrain) terrain->release();
        terrain = nullptr;
        engine::AutoreleasePool::shared().drain();
        world.reset();
        EngineTest::TearDown();
    }

    // A terrain on `file` (an absolute path), seeded, scaled as asked.
    Terrain* make(const std::string& file, std::uint32_t seed = 7, float scale = 1) {
        terrain = Terrain::create(world.get());
        terrain->retain();
        random.setSeed(seed);
        terrain->setRandom(&random);
        terrain->setLayer(&layer);
        terrain->setScale(scale);
        terrain->setTerrainFile(file);
        return terrain;
    }

    std::string writeFile(const std::string& name, const std::string& text) {
        std::string path = dataDir.file(name);
        std::ofstream(path) << text;
        return path;
    }

    // As in a run: the world steps once per camera move, which also keeps Box2D's
    // buffer of moved proxies short.
    void moveCamera(float x) {
        terrain->setOffSetX(x);
        world->Step(0.03f, 8, 1);
    }

    float window() const { return engine::Director::shared().getWinSize().width; }

    std::unique_ptr<b2World> world;
    Terrain* terrain = nullptr;
    engine::Random random;
    RecordingLayer layer;
};

TEST_F(TerrainTest, TwoKeyPoints105ApartGiveTenSegments) {
    // At scale 10 only the first pair is in view.
    make(kFixtures + "/two_points.json", 7, 10);
    ASSERT_EQ(terrain->getFromKeyPoint(), 0);
    ASSERT_EQ(terrain->getToKeyPoint(), 1);
    EXPECT_EQ(terrain->getBorderVertexCount(), 11);
    EXPECT_EQ(terrain->getHillVertexCount(), 40);

    const engine::Vec2* border = terrain->getBorderVertices();
    EXPECT_FLOAT_EQ(border[0].x, 0);
    EXPECT_FLOAT_EQ(border[0].y, 100);
    EXPECT_NEAR(border[1].x, 10.5f, 1e-4);
    // Cosine from the high end: 125 - 25 cos(pi/10 * j), so it starts at 100.
    EXPECT_NEAR(border[1].y, 125 - 25 * std::cos(std::acos(-1.0) / 10), 1e-3);
    EXPECT_NEAR(border[10].x, 105, 1e-3);
    EXPECT_NEAR(border[10].y, 150, 1e-3);

    // First quad of each strip, with its texture coordinates.
    const float b = static_cast<float>(terrain->terrainTextureWidth());
    const float t = static_cast<float>(terrain->topTextureHeight());
    const engine::Vec2* hill = terrain->getHillVertices();
    const engine::Vec2* hillUV = terrain->getHillTexCoords();
    const engine::Vec2* top = terrain->getTopVertices();
    const engine::Vec2* topUV = terrain->getTopTexCoords();
    EXPECT_EQ(hill[0], engine::Vec2(0, 0));
    EXPECT_FLOAT_EQ(hill[1].x, border[1].x);
    EXPECT_FLOAT_EQ(hill[1].y, 0);
    EXPECT_EQ(hill[2], border[0]);
    EXPECT_EQ(hill[3], border[1]);
    EXPECT_FLOAT_EQ(hillUV[0].x, 0);
    EXPECT_FLOAT_EQ(hillUV[0].y, 100 / b);
    EXPECT_FLOAT_EQ(hillUV[3].x, border[1].x / b);
    EXPECT_FLOAT_EQ(hillUV[3].y, 0);
    EXPECT_FLOAT_EQ(top[0].y, 100 - t);
    EXPECT_FLOAT_EQ(top[3].y, border[1].y);
    EXPECT_FLOAT_EQ(topUV[0].y, 1);
    EXPECT_FLOAT_EQ(topUV[1].y, 1);
    EXPECT_FLOAT_EQ(topUV[2].y, 0);
    EXPECT_FLOAT_EQ(topUV[1].x, border[1].x / b);
}

std::string flatEvery(int step, int length) {
    std::string start;
    for (int x = 0; x <= length; x += step) start += (x ? ",\"" : "\"") + std::to_string(x) + ",100\"";
    return R"({"terrain":"a.png","terrainTop":"b.png","coords":{"start":[[)" + start +
           R"(]],"1":[["0,100","200,100"]]},"levelLength":{"1":1000}})";
}

TEST_F(TerrainTest, CameraMoveMustExceedFifteenPercentOfTheWindow) {
    // Key points every 50 points, so any move of 50 or more changes the range in view.
    make(writeFile("every50.json", flatEvery(50, 4000)));
    const int rebuilds = terrain->getRebuildCount();
    const float threshold = 0.15f * window();

    terrain->setOffSetX(threshold);
    EXPECT_EQ(terrain->getOffsetX(), 0);
    EXPECT_EQ(terrain->getRebuildCount(), rebuilds);

    terrain->setOffSetX(threshold + 0.01f);
    EXPECT_EQ(terrain->getOffsetX(), static_cast<int>(threshold + 0.01f));
    EXPECT_EQ(terrain->getRebuildCount(), rebuilds + 1);

    // The next move is measured from the new offset, backwards as well.
    terrain->setOffSetX(terrain->getOffsetX() - threshold);
    EXPECT_EQ(terrain->getRebuildCount(), rebuilds + 1);
}

TEST_F(TerrainTest, FirstChunkEndsWhereItsPiecesAddUp) {
    // Replay the draws the terrain makes: one per template laid, before any cargo chance.
    engine::Random replay(11);
    const int widths[2] = {300, 250};
    int expected = 500 + Terrain::kChunkGap;
    int lastWidth = 0;
    while (500 + 1000 > expected) {
        lastWidth = widths[replay.next() % 2];
        expected += lastWidth;
    }
    make(kFixtures + "/chunk.json", 11);
    EXPECT_EQ(terrain->getHillEndX(), expected + 200);
    EXPECT_EQ(terrain->getLevelLength(), 1000);
    EXPECT_EQ(terrain->getLevelIndex(), 2);
    // The templates stopped as soon as the chunk's length was reached.
    EXPECT_GE(expected, 1500);
    EXPECT_LT(expected - lastWidth, 1500);
    // The fence stands in the middle of the checkpoint piece.
    ASSERT_EQ(layer.fences.size(), 1u);
    EXPECT_FLOAT_EQ(layer.fences[0].x, expected + 100);
    EXPECT_FLOAT_EQ(layer.fences[0].y, 100);
}

TEST_F(TerrainTest, SameSeedLaysTheSameHills) {
    make(kFixtures + "/chunk.json", 99);
    auto first = terrain->getKeyPoints();
    terrain->release();
    terrain = nullptr;
    make(kFixtures + "/chunk.json", 99);
    EXPECT_EQ(terrain->getKeyPoints(), first);
}

TEST_F(TerrainTest, NextChunkLoadsWhenTheCameraNearsTheEnd) {
    engine::LogCapture logs;
    make(kFixtures + "/chunk.json");
    const int end = terrain->getHillEndX();
    terrain->setOffSetX(static_cast<float>(end) - 2 * window() + 1);
    EXPECT_TRUE(logs.contains("loading level 2"));
    EXPECT_EQ(terrain->getLevelIndex(), 3);
    EXPECT_EQ(terrain->getLevelLength(), 3000);
    EXPECT_EQ(terrain->getTemplateCount(), 3u);  // chunks add, never replace
    EXPECT_GE(terrain->getHillEndX(), end + 100 + 3000);
    EXPECT_EQ(layer.fences.size(), 2u);

    // Past the last chunk in the file: still ground, from the templates loaded.
    const int end2 = terrain->getHillEndX();
    terrain->setOffSetX(static_cast<float>(end2) - 2 * window() + 1);
    EXPECT_EQ(terrain->getLevelLength(), 3000);
    EXPECT_GE(terrain->getHillEndX(), end2 + 3100);
}

struct CheckpointCase {
    const char* piece;
    int fences;
    int fenceOffset;  // fence x relative to the ground end before the piece
    int width;        // what the piece adds to the ground end
};

class CheckpointPieceTest : public TerrainTest, public ::testing::WithParamInterface<CheckpointCase> {};

TEST_P(CheckpointPieceTest, FenceOnlyOnPiecesWithLength) {
    const CheckpointCase& c = GetParam();
    std::string text = std::string(R"({"terrain":"a.png","terrainTop":"b.png","coords":{)") +
                       R"("start":[["0,100","500,100"]],"1":[["0,100","300,100"]],"checkpoint":)" + c.piece +
                       R"(},"levelLength":{"1":600}})";
    make(writeFile("cp.json", text));
    // 500 + 100 gap + two 300-wide templates.
    const int before = 1200;
    EXPECT_EQ(terrain->getHillEndX(), before + c.width);
    ASSERT_EQ(static_cast<int>(layer.fences.size()), c.fences);
    if (c.fences == 1) {
        EXPECT_FLOAT_EQ(layer.fences[0].x, before + c.fenceOffset);
        EXPECT_FLOAT_EQ(layer.fences[0].y, 120);
    }
}

INSTANTIATE_TEST_SUITE_P(Pieces, CheckpointPieceTest,
                         ::testing::Values(CheckpointCase{R"([["0,120"]])", 0, 0, 0},
                                           CheckpointCase{R"([["0,100","0,120"]])", 0, 0, 0},
                                           CheckpointCase{R"([["0,100","240,120"]])", 1, 120, 240},
                                           CheckpointCase{R"([["40,100","241,120"]])", 1, 40 + 120, 241}));

TEST_F(TerrainTest, KeyPointFirstSeenNearTheCameraNeverGetsACargoChance) {
    // Key points every 100 points; a jump of the camera brings 800..1600 into view
    // already within 1.25 windows, so none of them may ever get cargo, for any seed.
    ASSERT_FLOAT_EQ(window(), 480);
    bool farPointGotCargo = false;
    for (std::uint32_t seed = 1; seed <= 60; ++seed) {
        layer.cargo.clear();
        world = std::make_unique<b2World>(b2Vec2(0, -9.81f));
        make(kFixtures + "/flat_every_100.json", seed);
        EXPECT_EQ(terrain->getLastCargoX(), 700);
        moveCamera(1000);
        EXPECT_EQ(terrain->getLastCargoX(), 1700);
        for (int x = 1100; x <= 3000; x += 100) moveCamera(static_cast<float>(x));
        for (const auto& p : layer.cargo) {
            EXPECT_FALSE(p.x >= 800 && p.x <= 1600) << "seed " << seed << " cargo at " << p.x;
            if (p.x == 1700) farPointGotCargo = true;
        }
        terrain->release();
        terrain = nullptr;
        engine::AutoreleasePool::shared().drain();  // the terrain goes before its world
    }
    EXPECT_TRUE(farPointGotCargo);
}

TEST_F(TerrainTest, AboutOneKeyPointInEightGetsCargo) {
    make(kFixtures + "/flat_every_100.json", 5);
    for (int x = 100; x <= 5000; x += 100) moveCamera(static_cast<float>(x));
    // Key points 700..5700 had their chance: 51 of them.
    EXPECT_EQ(terrain->getLastCargoX(), 5700);
    EXPECT_GE(layer.cargo.size(), 1u);
    EXPECT_LE(layer.cargo.size(), 20u);
    for (const auto& p : layer.cargo) EXPECT_FLOAT_EQ(p.y, 100);
}

TEST_F(TerrainTest, GroundBodyIsAnEdgeChainWithTheLastFixtureFiltered) {
    make(kFixtures + "/chunk.json");
    b2Body* body = terrain->getBody();
    ASSERT_NE(body, nullptr);
    EXPECT_EQ(body->GetType(), b2_staticBody);
    EXPECT_EQ(reinterpret_cast<engine::Node*>(body->GetUserData().pointer), terrain->getGroundNode());
    EXPECT_EQ(terrain->getGroundNode()->getTag(), 3);

    // Box2D lists the most recently created fixture first.
    b2Fixture* last = body->GetFixtureList();
    ASSERT_NE(last, nullptr);
    EXPECT_EQ(last->GetFilterData().categoryBits, 0x0001);
    EXPECT_EQ(last->GetFilterData().maskBits, 0x0016);
    EXPECT_EQ(last->GetFilterData().groupIndex, 3);
    // The fixture made last is the edge at the far end of the border.
    const engine::Vec2 end = terrain->getBorderVertices()[terrain->getBorderVertexCount() - 1];
    auto* edge = static_cast<b2EdgeShape*>(last->GetShape());
    EXPECT_NEAR(edge->m_vertex2.x * terrain->getPointsPerMeter(), end.x, 1e-3);

    int count = 0;
    for (b2Fixture* f = body->GetFixtureList(); f; f = f->GetNext()) {
        ++count;
        EXPECT_EQ(f->GetShape()->GetType(), b2Shape::e_edge);
        EXPECT_EQ(f->GetDensity(), 0);
        EXPECT_EQ(reinterpret_cast<engine::Node*>(f->GetUserData().pointer), terrain->getGroundNode());
        if (f == last) continue;
        EXPECT_EQ(f->GetFilterData().categoryBits, 0x0001);
        EXPECT_EQ(f->GetFilterData().maskBits, 0xFFFF);
        EXPECT_EQ(f->GetFilterData().groupIndex, 0);
    }
    // One edge per pair of border vertices, less the repeated points where pieces meet.
    EXPECT_GT(count, terrain->getBorderVertexCount() / 2);
    EXPECT_LT(count, terrain->getBorderVertexCount());
}

TEST_F(TerrainTest, BodyIsRebuiltWhenTheViewChanges) {
    make(kFixtures + "/flat_every_100.json");
    b2Body* before = terrain->getBody();
    const float x0 = terrain->getBorderVertices()[0].x;
    terrain->setOffSetX(2000);
    EXPECT_EQ(world->GetBodyCount(), 1);
    EXPECT_GT(terrain->getBorderVertices()[0].x, x0);
    EXPECT_NE(terrain->getBody(), nullptr);
    (void)before;
}

TEST_F(TerrainTest, BallRollsOnTheGround) {
    make(kFixtures + "/flat_every_100.json");
    b2BodyDef def;
    def.type = b2_dynamicBody;
    def.position.Set(300 / 32.0f, 200 / 32.0f);
    b2Body* ball = world->CreateBody(&def);
    b2CircleShape circle;
    circle.m_radius = 0.5f;
    b2FixtureDef fd;
    fd.shape = &circle;
    fd.density = 1;
    fd.filter.categoryBits = 0x0002;
    ball->CreateFixture(&fd);
    for (int i = 0; i < 200; ++i) world->Step(1 / 60.0f, 8, 3);
    EXPECT_NEAR(ball->GetPosition().y, 100 / 32.0f + 0.5f, 0.02f);
}

TEST_F(TerrainTest, DestructionLeavesNothingInTheWorldPointingAtTheGround) {
    make(kFixtures + "/chunk.json");
    b2Body* body = terrain->getBody();
    terrain->release();
    terrain = nullptr;
    engine::AutoreleasePool::shared().drain();
    ASSERT_EQ(world->GetBodyCount(), 1);  // the world still owns the body
    EXPECT_EQ(body->GetUserData().pointer, 0u);
    for (b2Fixture* f = body->GetFixtureList(); f; f = f->GetNext()) EXPECT_EQ(f->GetUserData().pointer, 0u);
}

struct BadFileCase {
    const char* name;
    const char* text;  // null: the file is missing
    const char* logLine;
    float groundY;  // height of the flat ground beyond the start
};

class BadTerrainFileTest : public TerrainTest, public ::testing::WithParamInterface<BadFileCase> {};

TEST_P(BadTerrainFileTest, LogsAndLaysFlatDrivableGround) {
    const BadFileCase& c = GetParam();
    engine::LogCapture logs;
    std::string path = c.text ? writeFile("bad.json", c.text) : dataDir.file("missing.json");
    make(path);
    EXPECT_TRUE(logs.contains(c.logLine)) << c.name;
    EXPECT_TRUE(logs.contains("laying flat ground")) << c.name;
    ASSERT_NE(terrain->getBody(), nullptr);
    EXPECT_GT(terrain->getBody()->GetFixtureList() ? 1 : 0, 0);
    EXPECT_GT(terrain->getHillEndX(), 1000);
    // The far part of the view is flat at the expected height.
    const int n = terrain->getBorderVertexCount();
    ASSERT_GT(n, 2);
    EXPECT_FLOAT_EQ(terrain->getBorderVertices()[n - 1].y, c.groundY) << c.name;
    // And it keeps going as the camera advances.
    for (int x = 200; x <= 6000; x += 200) moveCamera(static_cast<float>(x));
    EXPECT_GT(terrain->getHillEndX(), 6000 + 2 * 480);
    EXPECT_TRUE(layer.fences.empty()) << c.name;
}

INSTANTIATE_TEST_SUITE_P(
    Files, BadTerrainFileTest,
    ::testing::Values(
        BadFileCase{"missing", nullptr, "cannot read terrain file", 100},
        BadFileCase{"not json", "{\"coords\": [", "is not valid JSON", 100},
        BadFileCase{"no coords", R"({"terrain":"a.png","levelLength":{"1":500}})", "has no \"coords\" object", 100},
        BadFileCase{"no chunk 1",
                    R"({"terrain":"a.png","terrainTop":"b.png","coords":{"start":[["0,140","700,140"]]},"levelLength":{"1":500}})",
                    "no hill templates for level chunk 1", 140},
        BadFileCase{"no start",
                    R"({"terrain":"a.png","terrainTop":"b.png","coords":{"1":[["0,100","300,100"]]},"levelLength":{"1":500}})",
                    "no start hill", 100}));

TEST_F(TerrainTest, BadTemplatesAreSkippedNotLooped) {
    engine::LogCapture logs;
    // A template of no width would never move the ground end; a bad point is dropped.
    make(writeFile("t.json", R"({"coords":{"start":[["0,100","500,100"]],
        "1":[["0,100","0,120"],["0,100","x,y","300,100"]]},"levelLength":{"1":900}})"));
    EXPECT_TRUE(logs.contains("has no width; skipped"));
    EXPECT_TRUE(logs.contains("is not \"x,y\"; skipped"));
    EXPECT_EQ(terrain->getTemplateCount(), 1u);
    EXPECT_EQ(terrain->getHillEndX(), 500 + 100 + 900);
}

// A chunk length past any sound file (a damaged one) is cut to the longest
// allowed, with a line; it neither overflows nor lays hills without end.
TEST_F(TerrainTest, AnEndlessChunkIsCutShort) {
    for (const char* length : {"4e15", "2147483648", "1e300"}) {
        if (terrain) terrain->release();
        engine::LogCapture logs;
        make(writeFile("t.json", std::string(R"({"coords":{"start":[["0,100","500,100"]],"1":[["0,100","300000,100"]]},)") +
                                     R"("levelLength":{"1":)" + length + "}}"));
        EXPECT_TRUE(logs.contains("Terrain: level chunk 1 is ")) << length;
        EXPECT_EQ(terrain->getLevelLength(), 1000000) << length;
        EXPECT_EQ(terrain->getHillEndX(), 500 + 100 + 4 * 300000) << length;
    }
}

TEST_F(TerrainTest, TooWideAViewFillsTheArraysAndEndsFlat) {
    engine::LogCapture logs;
    // At a twentieth of the scale the view spans 14400 points: more segments than fit.
    make(writeFile("long.json", flatEvery(100, 20000)), 7, 0.05f);
    EXPECT_TRUE(logs.contains("drawing arrays full"));
    EXPECT_LE(terrain->getBorderVertexCount(), Terrain::kMaxBorderVertices);
    EXPECT_LE(terrain->getHillVertexCount(), Terrain::kMaxStripVertices);
    const engine::Vec2 last = terrain->getBorderVertices()[terrain->getBorderVertexCount() - 1];
    EXPECT_FLOAT_EQ(last.x, terrain->getKeyPoints()[terrain->getToKeyPoint()].x);
}

// The strips are kept in the terrain's own space and the camera's move is added
// by the backend: every frame's strips must still sit where the parent's
// transform puts the ground, after the parent moved too.
TEST_F(TerrainTest, TheDrawnGroundFollowsItsMovedParent) {
    make(kFixtures + "/chunk.json");
    engine::Node* layer = engine::Node::create();
    layer->addChild(terrain);
    StripRecorder backend;
    engine::Renderer renderer(&backend);
    const engine::Size design = engine::Director::shared().getWinSize();
    const std::vector<engine::Vec2> positions = {{0, 0}, {-1234.5f, 17.25f}, {-1300.75f, -3.5f}, {-1300.75f, -3.5f}};
    for (const engine::Vec2& position : positions) {
        // The driving screen's order: the camera moves the layer, then the ground.
        layer->setPosition(position);
        terrain->setOffSetX(-position.x);
        backend.strips.clear();
        renderer.beginFrame(engine::FrameSetup{design, engine::Rect(0, 0, design.width, design.height), design});
        layer->visit(renderer, engine::AffineTransform());
        renderer.endFrame();
        ASSERT_EQ(backend.strips.size(), 2u) << "earth and grass";
        const engine::Vec2* nodeSpace[2] = {terrain->getHillVertices(), terrain->getTopVertices()};
        for (int s = 0; s < 2; ++s) {
            const std::vector<engine::Vertex>& drawn = backend.strips[static_cast<std::size_t>(s)];
            ASSERT_GE(drawn.size(), 4u);
            // The strip is a run of the terrain's quads (four vertices each), the on-screen part.
            int first = 0;
            while (first < terrain->getHillVertexCount() && (nodeSpace[s][first].x + position.x != drawn[0].x ||
                                                             nodeSpace[s][first].y + position.y != drawn[0].y))
                first += 4;
            ASSERT_LE(first + static_cast<int>(drawn.size()), terrain->getHillVertexCount()) << "at " << position.x;
            for (std::size_t i = 0; i < drawn.size(); ++i) {
                const engine::Vec2 p = nodeSpace[s][first + static_cast<int>(i)];
                ASSERT_EQ(drawn[i].x, p.x + position.x) << "strip " << s << " vertex " << i << " at " << position.x;
                ASSERT_EQ(drawn[i].y, p.y + position.y) << "strip " << s << " vertex " << i << " at " << position.x;
            }
            // ... and it covers the screen from edge to edge.
            EXPECT_LE(drawn.front().x, 0) << "at " << position.x;
            EXPECT_GE(drawn.back().x, design.width) << "at " << position.x;
        }
    }
    layer->removeChild(terrain);
}

} // namespace
