/*
 * Checks how level and sprite files become nodes and Box2D bodies, from loading through contacts
 * and animation to teardown, and that faulty files are refused with a logged reason. Many tests
 * call load(), which reads a file and builds it into a world under a parent node, then advance the
 * physics with step() or the animations with stepFrames(). The loader works in a world it does not
 * own, so it has to go first. Nodes and files measure in points and bodies in metres, so expected
 * body values are divided by the level's ratio.
 */
#include <box2d/box2d.h>
#include <gtest/gtest.h>

#include <fstream>
#include <memory>

#include "EngineTest.h"
#include "engine/core/AutoreleasePool.h"
#include "engine/core/Log.h"
#include "engine/scene/Director.h"
#include "engine/scene/Scene.h"
#include "levelkit/FileReader.h"
#include "levelkit/LevelLoader.h"
#include "levelkit/LevelSprite.h"

using levelkit::Contact;
using levelkit::ContactPhase;
using levelkit::LevelLoader;
using levelkit::LevelSprite;

namespace {

const std::string kFixtures = RIDGEHAUL_TEST_FIXTURES;

class LevelLoaderTest : public EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        world = std::make_unique<b2World>(b2Vec2(0, -9.81f));
        scene = engine::Scene::create();
        engine::Director::shared().runWithScene(scene);
        parent = engine::Node::create();
        scene->addChild(parent);
    }
    void TearDown() override {
        loader.reset();  // before the world
        world.reset();
        EngineTest::TearDown();
    }

    // The reference stays good until the loader is reset or load() is called again, which replaces
    // it.
    LevelLoader& load(const std::string& file = kFixtures + "/mini.plhs") {
        loader = LevelLoader::loadFile(file);
        EXPECT_NE(loader, nullptr);
        EXPECT_TRUE(loader->addObjectsToWorld(world.get(), parent));
        return *loader;
    }

    // Moves the physics only, 0.03 s at a time, so 60 frames are 1.8 s. Sprites are not copied
    // from their bodies here; a test that reads a sprite's position afterwards calls
    // updateFromBody() first.
    void step(int frames) {
        for (int i = 0; i < frames; ++i) world->Step(0.03f, 8, 1);
    }

    std::unique_ptr<b2World> world;
    // Plain pointers into the stage; only the world and the loader are owned by the fixture.
    engine::Scene* scene = nullptr;
    engine::Node* parent = nullptr;
    std::unique_ptr<LevelLoader> loader;
};

TEST_F(LevelLoaderTest, BuildsLayersBatchesAndSpritesWithBodies) {
    LevelLoader& level = load();
    EXPECT_FLOAT_EQ(level.getPointsPerMeter(), 20);
    engine::Node* layer = level.layerWithUniqueName("MAIN_LAYER");
    ASSERT_NE(layer, nullptr);
    EXPECT_EQ(layer->getParent(), parent);
    EXPECT_EQ(layer->getLocalZOrder(), 2);
    engine::Node* batch = level.batchWithUniqueName("Parts");
    ASSERT_NE(batch, nullptr);
    EXPECT_EQ(batch->getParent(), layer);
    // Layers and batches are looked up separately, so a batch's name finds nothing among the
    // layers.
    EXPECT_EQ(level.layerWithUniqueName("Parts"), nullptr);
    EXPECT_EQ(level.batchWithUniqueName("nothing"), nullptr);

    LevelSprite* box = level.spriteWithUniqueName("box");
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->getParent(), batch);
    EXPECT_EQ(box->getTag(), 1);
    // No art in the test tree: the sprite keeps the size of its file, unstretched.
    EXPECT_EQ(box->getContentSize(), engine::Size(40, 20));
    ASSERT_NE(box->getBody(), nullptr);
    EXPECT_EQ(box->getBody()->GetType(), b2_dynamicBody);
    EXPECT_FLOAT_EQ(box->getBody()->GetPosition().x, 100 / 20.0f);
    EXPECT_FLOAT_EQ(box->getBody()->GetPosition().y, 200 / 20.0f);
    // The pointer is read back as engine::Node*, the same type that a plain ground node is stored
    // as further down, so one cast has to serve both.
    EXPECT_EQ(reinterpret_cast<engine::Node*>(box->getBody()->GetUserData().pointer), box);
    EXPECT_NEAR(box->getBody()->GetMass(), 2.0f * 1.0f * 1, 1e-4);  // 2 m x 1 m at density 1

    LevelSprite* wedge = level.spriteWithUniqueName("wedge");
    ASSERT_NE(wedge, nullptr);
    // Sprite rotation is clockwise degrees; the body turns the other way.
    EXPECT_NEAR(wedge->getBody()->GetAngle(), -b2_pi / 2, 1e-5);
    b2Fixture* f = wedge->getBody()->GetFixtureList();
    EXPECT_EQ(f->GetShape()->GetType(), b2Shape::e_polygon);
    EXPECT_FLOAT_EQ(f->GetRestitution(), 0.5f);
    EXPECT_EQ(f->GetFilterData().categoryBits, 4);
    EXPECT_EQ(f->GetFilterData().maskBits, 23);
    // In Box2D, fixtures that share a negative group never collide with each other, whatever their
    // category and mask bits say.
    EXPECT_EQ(f->GetFilterData().groupIndex, -2);

    LevelSprite* flag = level.spriteWithUniqueName("flag");
    ASSERT_NE(flag, nullptr);
    EXPECT_EQ(flag->getBody(), nullptr);
    // The flag is not among the four, as a sprite without a body in its file adds nothing to the
    // world.
    EXPECT_EQ(world->GetBodyCount(), 4);
}

TEST_F(LevelLoaderTest, SpritesByTagInFileOrderAndTagChangesAtOnce) {
    LevelLoader& level = load();
    LevelSprite* box = level.spriteWithUniqueName("box");
    LevelSprite* wedge = level.spriteWithUniqueName("wedge");
    ASSERT_EQ(level.spritesWithTag(1), std::vector<LevelSprite*>{box});
    ASSERT_EQ(level.spritesWithTag(4), std::vector<LevelSprite*>{wedge});

    // No step or refresh follows the change: the next lookup must already see it, both in the list
    // the sprite joins and in the one it leaves.
    wedge->setTag(1);
    // The wedge comes after the box in the file, and is found under its new tag only.
    EXPECT_EQ(level.spritesWithTag(1), (std::vector<LevelSprite*>{box, wedge}));
    EXPECT_TRUE(level.spritesWithTag(4).empty());
    box->setTag(4);
    EXPECT_EQ(level.spritesWithTag(1), std::vector<LevelSprite*>{wedge});
    EXPECT_EQ(level.spritesWithTag(4), std::vector<LevelSprite*>{box});
}

TEST_F(LevelLoaderTest, ContactBeginAndEndReachTheHandlerOfTheirTagsInTagOrder) {
    LevelLoader& level = load();
    LevelSprite* box = level.spriteWithUniqueName("box");
    LevelSprite* floor = level.spriteWithUniqueName("floor");
    // What a handler saw at the moment of the call. The lock state has to be recorded there,
    // because the world is unlocked again once the step returns.
    struct Call {
        engine::Node* a;
        engine::Node* b;
        ContactPhase phase;
        bool locked;
    };
    std::vector<Call> boxFloor, floorBox, other;
    // Registered in both orders: each handler sees its own first tag as `a`.
    level.registerContactHandler(1, 3, [&](const Contact& c) {
        boxFloor.push_back({c.a, c.b, c.phase, world->IsLocked()});
    });
    level.registerContactHandler(3, 1, [&](const Contact& c) {
        floorBox.push_back({c.a, c.b, c.phase, world->IsLocked()});
    });
    // No sprite in this test brings tags 6 and 4 together, so this handler shows that a contact
    // does not reach handlers of other tags.
    level.registerContactHandler(6, 4, [&](const Contact& c) { other.push_back({c.a, c.b, c.phase, false}); });

    // The box's lower edge starts at 190 points and the floor's top is at 20, a fall of 170 points
    // or 8.5 m. That takes about 1.3 s, some 44 of the 60 steps, so the rest are spent lying on
    // the floor.
    step(60);  // the box falls onto the floor
    // Still one call after all the steps at rest: a lasting contact is reported when it begins,
    // not again on each step.
    ASSERT_EQ(boxFloor.size(), 1u);
    EXPECT_EQ(boxFloor[0].a, box);
    EXPECT_EQ(boxFloor[0].b, floor);
    EXPECT_EQ(boxFloor[0].phase, ContactPhase::Begin);
    EXPECT_TRUE(boxFloor[0].locked);  // from inside the step
    ASSERT_EQ(floorBox.size(), 1u);
    EXPECT_EQ(floorBox[0].a, floor);
    EXPECT_EQ(floorBox[0].b, box);
    EXPECT_TRUE(box->isTouchingTag(3));
    EXPECT_EQ(box->getContactSprites(), std::vector<LevelSprite*>{floor});

    // Lift it clear: the end arrives the same way.
    box->setPositionWithBody({100, 400});
    // Moving the body ends nothing by itself. Box2D drops the contact in the next step, when it
    // finds the bounds apart, which is why one step is enough and the world is locked during the
    // call.
    step(1);
    ASSERT_EQ(boxFloor.size(), 2u);
    EXPECT_EQ(boxFloor[1].a, box);
    EXPECT_EQ(boxFloor[1].b, floor);
    EXPECT_EQ(boxFloor[1].phase, ContactPhase::End);
    EXPECT_TRUE(boxFloor[1].locked);
    EXPECT_FALSE(box->isTouchingTag(3));
    EXPECT_TRUE(other.empty());
}

TEST_F(LevelLoaderTest, ReplacingABodyOutsideTheStepReportsNoEnd) {
    LevelLoader& level = load();
    std::vector<ContactPhase> phases;
    level.registerContactHandler(1, 3, [&](const Contact& c) { phases.push_back(c.phase); });
    step(60);
    ASSERT_EQ(phases, std::vector<ContactPhase>{ContactPhase::Begin});
    // Put a new ground body in place of the floor's, as the terrain does with its ground.
    engine::Node* ground = engine::Node::create();
    ground->setTag(3);
    b2BodyDef def;
    // The body and its fixture both carry the node, and the node carries the floor's tag 3, so
    // contacts with this ground match the same handler although it is not a LevelSprite.
    def.userData.pointer = reinterpret_cast<uintptr_t>(ground);
    b2Body* replacement = world->CreateBody(&def);
    b2PolygonShape shape;
    // SetAsBox takes half sizes, so this is 50 m by 1 m starting at the origin. Its top is at 1 m,
    // the 20 points of the old floor, and the box stays at rest height.
    shape.SetAsBox(25, 0.5f, b2Vec2(25, 0.5f), 0);
    b2FixtureDef fd;
    fd.shape = &shape;
    fd.userData.pointer = reinterpret_cast<uintptr_t>(ground);
    replacement->CreateFixture(&fd);
    // Destroying a touching body makes Box2D end its contacts at once, here with the world
    // unlocked. That end must not reach the handler.
    ASSERT_TRUE(level.spriteWithUniqueName("floor")->removeBody());
    step(2);
    // Two begins with no end between them: a handler that keeps a count of touches cannot take
    // begins and ends as strict pairs when a body is replaced.
    EXPECT_EQ(phases, (std::vector<ContactPhase>{ContactPhase::Begin, ContactPhase::Begin}));
}

TEST_F(LevelLoaderTest, HandlersFollowTagsChangedDuringTheRun) {
    LevelLoader& level = load();
    LevelSprite* box = level.spriteWithUniqueName("box");
    int asCargo = 0, asTruck = 0;
    level.registerContactHandler(1, 3, [&](const Contact&) { ++asTruck; });
    level.registerContactHandler(8, 3, [&](const Contact& c) {
        ++asCargo;
        // A handler may re-tag inside the step.
        c.a->setTag(-1);
    });
    // Changed after both handlers were registered, so the match has to use the tags as they are
    // when the contact happens.
    box->setTag(8);
    step(60);
    EXPECT_EQ(asTruck, 0);
    EXPECT_EQ(asCargo, 1);
    // The new tag from inside the handler holds after the step, and with it neither handler
    // matches the box any more.
    EXPECT_EQ(box->getTag(), -1);
}

TEST_F(LevelLoaderTest, SpriteMovedWithItsBodyLandsWhereAsked) {
    LevelLoader& level = load();
    LevelSprite* box = level.spriteWithUniqueName("box");
    box->setTransformWithBody({250, 330}, 30);
    EXPECT_EQ(box->getPosition(), engine::Vec2(250, 330));
    EXPECT_FLOAT_EQ(box->getBody()->GetPosition().x, 250 / 20.0f);
    EXPECT_FLOAT_EQ(box->getBody()->GetPosition().y, 330 / 20.0f);
    // 30 degrees clockwise on the sprite is about -0.524 radians on the body.
    EXPECT_NEAR(box->getBody()->GetAngle(), -30 * b2_pi / 180, 1e-5);

    // Static, it stays; the sprite follows its body exactly.
    ASSERT_TRUE(box->makeStatic());
    // These 0.9 s would drop a dynamic body about 4 m, or 79 points, so a box that was not really
    // static would fail by far.
    step(30);
    box->updateFromBody();
    EXPECT_NEAR(box->getPositionX(), 250, 1e-3);
    EXPECT_NEAR(box->getPositionY(), 330, 1e-3);
    EXPECT_NEAR(box->getRotation(), 30, 1e-3);

    // Dynamic again, it falls onto the floor (top at 20) and rests there.
    ASSERT_TRUE(box->makeDynamic());
    box->setRotationWithBody(0);
    // The fall from 330 points to the floor takes about 1.75 s of these 3.6 s, which leaves time
    // to settle.
    step(120);
    box->updateFromBody();
    // Rest height is the floor's top at 20 plus half the box's height of 20. The tolerance of one
    // point leaves room for the small overlap or gap Box2D allows between resting shapes.
    EXPECT_NEAR(box->getPositionY(), 30, 1.0);
    EXPECT_NEAR(box->getRotation(), 0, 1.0);
}

TEST_F(LevelLoaderTest, SensorsMasksAndScaleApplyToEveryFixture) {
    LevelLoader& level = load();
    LevelSprite* box = level.spriteWithUniqueName("box");
    box->setSensor(true);
    EXPECT_TRUE(box->isSensor());
    box->setCollisionFilter(0x0004, 0x0017);
    // Replaces the mask alone: the category set in the line before must survive.
    box->setCollisionMask(0);
    b2Fixture* f = box->getBody()->GetFixtureList();
    EXPECT_EQ(f->GetFilterData().categoryBits, 0x0004);
    EXPECT_EQ(f->GetFilterData().maskBits, 0);

    const float mass = box->getBody()->GetMass();
    box->setScaleWithBody(2);
    EXPECT_FLOAT_EQ(box->getScaleX(), 2);
    // Both sides double and the density stays, so the area and with it the mass grow fourfold.
    EXPECT_NEAR(box->getBody()->GetMass(), mass * 4, 1e-4);
    // Rebuilt fixtures keep what was set on the old ones.
    f = box->getBody()->GetFixtureList();
    EXPECT_TRUE(f->IsSensor());
    EXPECT_EQ(f->GetFilterData().maskBits, 0);
    b2AABB box2 = f->GetAABB(0);
    // Back in points the width is 40 doubled to 80. Box2D pads a polygon's bounds by a skin of
    // 0.01 m on each side, 0.4 points in all, which the tolerance has to cover.
    EXPECT_NEAR((box2.upperBound.x - box2.lowerBound.x) * 20, 80, 0.5);
}

TEST_F(LevelLoaderTest, BodyChangesInsideTheStepAreRefused) {
    LevelLoader& level = load();
    LevelSprite* box = level.spriteWithUniqueName("box");
    bool refused = false;
    level.registerContactHandler(1, 3, [&](const Contact& c) {
        // Handlers run while the world is locked, when Box2D cannot change a body, so the call
        // must return false. Only the begin is looked at, so an end could not overwrite the
        // result.
        if (c.phase == ContactPhase::Begin) refused = !LevelSprite::fromNode(c.a)->makeStatic();
    });
    engine::LogCapture logs;
    step(60);
    EXPECT_TRUE(refused);
    EXPECT_TRUE(logs.contains("refused inside the physics step"));
    // A refusal leaves the body as it was, with no change put off until after the step.
    EXPECT_EQ(box->getBody()->GetType(), b2_dynamicBody);
}

TEST_F(LevelLoaderTest, CreatesSheetSpritesPlainInABatchOrUnderANode) {
    LevelLoader& level = load();
    const std::string sheet = kFixtures + "/sheet.pshs";
    LevelSprite* plain = level.createSprite(sheet, "Things", "crate");
    ASSERT_NE(plain, nullptr);
    EXPECT_EQ(plain->getParent(), parent);
    // Without a tag argument the sprite takes the one from its sheet, 10 here; the batch call
    // below overrides it with 14.
    EXPECT_EQ(plain->getTag(), 10);
    EXPECT_EQ(plain->getUniqueName(), "crate");
    ASSERT_NE(plain->getBody(), nullptr);
    // Sprites made later get their bodies in the world that was given to addObjectsToWorld(), so
    // that call has to come first.
    EXPECT_EQ(plain->getBody()->GetWorld(), world.get());

    LevelSprite* batched = level.createBatchSprite(sheet, "Things", "crate", 14);
    ASSERT_NE(batched, nullptr);
    EXPECT_EQ(batched->getTag(), 14);
    engine::Node* batch = level.batchWithUniqueName("Things");
    ASSERT_NE(batch, nullptr);
    EXPECT_EQ(batched->getParent(), batch);
    // A second sprite of the same sheet joins the batch that is already there.
    EXPECT_EQ(level.createBatchSprite(sheet, "Things", "crate", 14)->getParent(), batch);

    engine::Node* holder = engine::Node::create();
    scene->addChild(holder);
    LevelSprite* child = level.createSpriteInNode(sheet, "Things", "light", holder);
    ASSERT_NE(child, nullptr);
    EXPECT_EQ(child->getParent(), holder);
    EXPECT_EQ(child->getBody(), nullptr);

    // Created sprites join the tag lists after the file's own.
    EXPECT_EQ(level.spritesWithTag(10), std::vector<LevelSprite*>{plain});
    // Both batch sprites are found under the tag passed in, not under the sheet's own 10.
    EXPECT_EQ(level.spritesWithTag(14).size(), 2u);

    engine::LogCapture logs;
    // Each failed lookup returns null and logs which level of it failed: the sprite, then the
    // sheet, then the file.
    EXPECT_EQ(level.createSprite(sheet, "Things", "nothing"), nullptr);
    EXPECT_TRUE(logs.contains("has no sprite \"nothing\""));
    EXPECT_EQ(level.createSprite(sheet, "Nope", "crate"), nullptr);
    EXPECT_TRUE(logs.contains("has no sheet \"Nope\""));
    EXPECT_EQ(level.createSprite(kFixtures + "/absent.pshs", "Things", "crate"), nullptr);
    EXPECT_TRUE(logs.contains("cannot read"));
}

TEST_F(LevelLoaderTest, AnimationsPreparePlayAndPause) {
    LevelLoader& level = load();
    engine::Node* holder = engine::Node::create();
    scene->addChild(holder);
    LevelSprite* light = level.createSpriteInNode(kFixtures + "/sheet.pshs", "Things", "light", holder);
    ASSERT_NE(light, nullptr);
    // Preparing shows the first frame but starts nothing; time counts only after playAnimation().
    ASSERT_TRUE(light->prepareAnimation("Blink"));
    EXPECT_EQ(light->getFrameName(), "light1.png");
    EXPECT_FALSE(light->isAnimationPlaying());
    stepFrames(30);  // prepared but paused: nothing moves
    EXPECT_EQ(light->getAnimationFrameIndex(), 0);

    light->playAnimation();
    stepFrames(7, 1.0f / 60);  // 0.116 s: one frame on
    EXPECT_EQ(light->getFrameName(), "light2.png");
    // Thirteen ticks since the start make 0.217 s, past the second frame change, and the animation
    // is on its first frame again.
    stepFrames(6, 1.0f / 60);  // loops back
    EXPECT_EQ(light->getFrameName(), "light1.png");
    light->pauseAnimation();
    stepFrames(30);
    EXPECT_EQ(light->getFrameName(), "light1.png");

    // A level animation that does not loop stops on its last frame.
    LevelSprite* flag = level.spriteWithUniqueName("flag");
    ASSERT_TRUE(flag->prepareAnimation("Wave"));
    flag->playAnimation();
    // Long enough to run past the end, so the last frame has to stay and the animation must report
    // itself stopped without a pause call.
    stepFrames(120);
    EXPECT_EQ(flag->getFrameName(), "flag3.png");
    EXPECT_FALSE(flag->isAnimationPlaying());

    engine::LogCapture logs;
    EXPECT_FALSE(light->prepareAnimation("Dance"));
    EXPECT_TRUE(logs.contains("no animation \"Dance\""));
}

TEST_F(LevelLoaderTest, RemovingAllPhysicsLeavesTheSpritesAndCallsNoHandler) {
    LevelLoader& level = load();
    int calls = 0;
    level.registerContactHandler(1, 3, [&](const Contact&) { ++calls; });
    step(60);
    ASSERT_EQ(calls, 1);
    // The box is resting on the floor, so destroying the bodies ends a live contact. As with a
    // single replaced body, no handler may hear of it.
    level.removeAllPhysics();
    EXPECT_EQ(world->GetBodyCount(), 0);
    EXPECT_EQ(calls, 1);  // the ended contact reported nothing
    LevelSprite* box = level.spriteWithUniqueName("box");
    EXPECT_EQ(box->getBody(), nullptr);
    EXPECT_EQ(box->getParent(), level.batchWithUniqueName("Parts"));
    // The emptied world must still step with the loader attached and its sprites without bodies.
    step(10);
}

TEST_F(LevelLoaderTest, DestroyingTheLoaderTakesItsObjectsAway) {
    load();
    // Taken while the loader and its objects are alive, for comparison after they are gone.
    const std::size_t before = engine::Ref::liveCount();
    loader.reset();
    // Objects waiting in the autorelease pool still count as live, so it is emptied before
    // counting.
    engine::AutoreleasePool::shared().drain();
    EXPECT_EQ(world->GetBodyCount(), 0);
    EXPECT_TRUE(parent->getChildren().empty());
    EXPECT_LT(engine::Ref::liveCount(), before);
}

TEST_F(LevelLoaderTest, RatioIs32UnlessTheFileSetsOne) {
    // The second argument only names the source in log lines, so levels can be tested from text
    // without a file.
    auto level = levelkit::parseLevel(R"({"layers":[{"name":"L"}]})", "inline");
    ASSERT_TRUE(level.has_value());
    EXPECT_FLOAT_EQ(level->pointsPerMeter, 32);
}

// Shapes the file allows but Box2D could not give a mass (it would assert): each
// is left out with a line, the sound fixture beside it stays.
TEST_F(LevelLoaderTest, FixturesThePhysicsEngineCannotHoldAreLeftOut) {
    // A fixture as it stands in the file, and the part of the log line that says why it is left
    // out.
    struct Case {
        const char* fixture;
        const char* why;
    };
    // Sizes are points at 32 to the metre. A side of 0.01 is about 0.0003 m, while Box2D merges
    // polygon corners closer than 0.0025 m. The triangle's corners are metres apart but it is only
    // 0.0006 m high, so it passes the corner check and is refused as too thin. The first box lies
    // about 17 million metres from its body.
    const Case cases[] = {
        {R"({"shape":"box","size":[15,19],"center":[0,-544444444],"density":1})", "lies too far from its body"},
        {R"({"shape":"box","size":[0.001,0.001],"density":1})", "has corners too close together"},
        {R"({"shape":"box","size":[400,0.01],"density":1})", "has corners too close together"},
        {R"({"shape":"polygon","points":[[0,0],[400,0],[200,0.02]],"density":1})", "is too thin"},
        {R"({"shape":"circle","radius":10,"center":[1e12,0],"density":1})", "lies too far from its body"},
    };
    for (const Case& c : cases) {
        // The odd fixture comes first and the sound one second, so the log must name fixture 0,
        // and a loader that gave up at the first refusal would leave no fixture at all.
        const std::string text = std::string(R"({"ratio":32,"layers":[{"name":"L","sprites":[{"name":"odd","frame":"odd.png",)") +
                                 R"("size":[20,20],"position":[0,0],"body":{"type":"dynamic","fixtures":[)" + c.fixture +
                                 R"(,{"shape":"box","size":[20,20],"density":1}]}}]}]})";
        auto level = levelkit::parseLevel(text, "inline");
        ASSERT_TRUE(level.has_value()) << c.fixture;
        // A new capture for each case, so a line logged for an earlier one cannot satisfy the
        // check.
        engine::LogCapture logs;
        b2World own(b2Vec2(0, -9.81f));
        std::unique_ptr<LevelLoader> odd = LevelLoader::fromDefinition(std::move(*level), "inline");
        ASSERT_TRUE(odd && odd->addObjectsToWorld(&own, parent));
        LevelSprite* sprite = odd->spriteWithUniqueName("odd");
        ASSERT_NE(sprite, nullptr);
        ASSERT_NE(sprite->getBody(), nullptr);
        int fixtures = 0;
        for (b2Fixture* f = sprite->getBody()->GetFixtureList(); f; f = f->GetNext()) ++fixtures;
        EXPECT_EQ(fixtures, 1) << c.fixture;
        EXPECT_TRUE(logs.contains(std::string("levelkit: fixture 0 of \"odd\" ") + c.why)) << c.fixture;
        // A body with an unusable mass would show up once it is simulated, so the remaining
        // fixture is run for a few steps.
        for (int i = 0; i < 10; ++i) own.Step(1.0f / 60, 4, 2);
        odd.reset();
    }
}

// One refused file: a label for failure messages, the file's text, and a part of the reason that
// must be logged.
struct BadLevelCase {
    const char* name;
    const char* text;
    const char* reason;
};

// Needs no world or scene, since loading must fail before there is anything to build.
class BadLevelFileTest : public EngineTest, public ::testing::WithParamInterface<BadLevelCase> {};

TEST_P(BadLevelFileTest, IsLoggedAndRefused) {
    const BadLevelCase& c = GetParam();
    std::string path = dataDir.file("bad.plhs");
    // The stream is a temporary, closed at the end of this statement, so the text is on disk
    // before loadFile() reads it.
    std::ofstream(path) << c.text;
    engine::LogCapture logs;
    EXPECT_EQ(LevelLoader::loadFile(path), nullptr) << c.name;
    EXPECT_TRUE(logs.contains("levelkit: refused")) << c.name;
    EXPECT_TRUE(logs.contains(c.reason)) << c.name << ": " << (logs.lines().empty() ? "" : logs.lines().back());
}

// Puts a body into an otherwise valid level with one sprite, so that the body is the only thing to
// refuse. The argument must be a string literal, because the pieces are joined by the compiler;
// commas inside it do no harm.
#define SPRITE_WITH(body) R"({"layers":[{"name":"L","sprites":[{"name":"s","frame":"f.png","body":)" body "}]}]}"

// Each text breaks one rule, and the expected reason often includes the path to the value. The
// concave polygon has its corner [2,2] inside the line from [10,0] to [0,10]. A mask of 70000 does
// not fit Box2D's 16 bits. The numbers 1.2e77 and 1e39 are valid as doubles but lie past the
// largest float, about 3.4e38, so they must be caught before they are narrowed.
INSTANTIATE_TEST_SUITE_P(
    Files, BadLevelFileTest,
    ::testing::Values(
        BadLevelCase{"not json", "{\"layers\": [", "not valid JSON"},
        BadLevelCase{"not an object", "[1, 2]", "top level is not an object"},
        BadLevelCase{"no layers", R"({"ratio": 32})", ".layers: missing or empty list"},
        BadLevelCase{"zero ratio", R"({"ratio": 0, "layers":[{"name":"L"}]})", ".ratio: not above zero"},
        BadLevelCase{"joints", R"({"joints": [], "layers":[{"name":"L"}]})", "joints are made by the game"},
        BadLevelCase{"duplicate name",
                     R"({"layers":[{"name":"L","sprites":[{"name":"a","frame":"f"},{"name":"a","frame":"f"}]}]})",
                     "unique name \"a\" used twice"},
        BadLevelCase{"sprite without frame", R"({"layers":[{"name":"L","sprites":[{"name":"a"}]}]})",
                     ".layers[0].sprites[0].frame: missing"},
        BadLevelCase{"unknown body type", SPRITE_WITH(R"({"type":"floaty","fixtures":[{"shape":"circle","radius":1}]})"),
                     "unknown body type \"floaty\""},
        BadLevelCase{"no fixtures", SPRITE_WITH(R"({"type":"static","fixtures":[]})"), "fixtures: missing or empty"},
        BadLevelCase{"unknown shape", SPRITE_WITH(R"({"fixtures":[{"shape":"star"}]})"), "unknown shape \"star\""},
        BadLevelCase{"flat box", SPRITE_WITH(R"({"fixtures":[{"shape":"box","size":[10,0]}]})"), "size: not above zero"},
        BadLevelCase{"zero radius", SPRITE_WITH(R"({"fixtures":[{"shape":"circle","radius":0}]})"), "radius: not above zero"},
        BadLevelCase{"concave polygon",
                     SPRITE_WITH(R"({"fixtures":[{"shape":"polygon","points":[[0,0],[10,0],[2,2],[0,10]]}]})"),
                     "not a convex polygon"},
        BadLevelCase{"two-point polygon", SPRITE_WITH(R"({"fixtures":[{"shape":"polygon","points":[[0,0],[10,0]]}]})"),
                     "needs 3 to 8 points"},
        BadLevelCase{"negative density", SPRITE_WITH(R"({"fixtures":[{"shape":"circle","radius":1,"density":-1}]})"),
                     "density: negative"},
        BadLevelCase{"mask too big",
                     SPRITE_WITH(R"({"fixtures":[{"shape":"circle","radius":1,"filter":{"mask":70000}}]})"),
                     "mask: not 0 to 65535"},
        BadLevelCase{"string number", SPRITE_WITH(R"({"fixtures":[{"shape":"circle","radius":"big"}]})"),
                     "radius: not a number"},
        BadLevelCase{"radius past a float", SPRITE_WITH(R"({"fixtures":[{"shape":"circle","radius":1.2e77}]})"),
                     "radius: out of range"},
        BadLevelCase{"point past a float",
                     SPRITE_WITH(R"({"fixtures":[{"shape":"polygon","points":[[0,0],[1e39,0],[0,10]]}]})"),
                     "points[1]: not finite"}));

TEST_F(LevelLoaderTest, MissingLevelFileIsLogged) {
    engine::LogCapture logs;
    EXPECT_EQ(LevelLoader::loadFile("truck99.plhs"), nullptr);
    EXPECT_TRUE(logs.contains("cannot read \"truck99.plhs\""));
}

TEST_F(LevelLoaderTest, BadSpriteFilesAreRefused) {
    // One capture serves all three files, as each expected reason names a different path.
    engine::LogCapture logs;
    EXPECT_FALSE(levelkit::parseSpriteFile(R"({"sheets":{}})", "a").has_value());
    EXPECT_TRUE(logs.contains(".sheets: missing or empty object"));
    EXPECT_FALSE(levelkit::parseSpriteFile(R"({"sheets":{"S":{"sprites":{}}}})", "b").has_value());
    EXPECT_TRUE(logs.contains(".sheets.S.atlas: missing"));
    EXPECT_FALSE(levelkit::parseSpriteFile(
                     R"({"sheets":{"S":{"atlas":"a.json","sprites":{},"animations":{"A":{"frames":[],"delay":1}}}}})", "c")
                     .has_value());
    EXPECT_TRUE(logs.contains("A.frames: missing or empty list"));
}

} // namespace
