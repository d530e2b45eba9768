/*
 * Loads one designer file with a node of each tested kind and checks that the values in it arrive
 * in the matching node properties. SetUp reads the tree again for each test, and find() looks a
 * node up by name and casts it to the expected type. A null from find() can mean a missing node or
 * one of the wrong type, so each lookup is asserted before use.
 */
#include <gtest/gtest.h>

#include "TestScreens.h"
#include "engine/designer/DesignerReader.h"
#include "engine/scene/LayerColor.h"
#include "engine/ui/EditBox.h"
#include "engine/ui/LabelTTF.h"
#include "engine/ui/ParticleSystem.h"
#include "engine/ui/ProgressTimer.h"
#include "engine/ui/Scale9Sprite.h"
#include "engine/ui/ScrollView.h"

using namespace engine;

class KindsTest : public DesignerTest {
protected:
    void SetUp() override {
        DesignerTest::SetUp();
        root = DesignerReader::create(registry())->readNodeGraphFromFile("kinds.ccbi");
        ASSERT_NE(root, nullptr);
    }
    template <class T>
    T* find(const char* name) {
        // dynamic_cast of a null pointer is null, so a name that is not in the tree needs no check
        // of its own.
        return dynamic_cast<T*>(root->findDescendantByName(name));
    }
    // Not retained, so it is valid only as long as the autorelease pool is not drained during the
    // test.
    Node* root = nullptr;
};

TEST_F(KindsTest, StandardKindsTakeTheirProperties) {
    auto* shade = find<LayerColor>("shade");
    ASSERT_NE(shade, nullptr);
    // The extra parentheses are needed: the preprocessor would otherwise split the macro's
    // arguments at the commas inside the braces.
    EXPECT_EQ(shade->getColor(), (Color3B{10, 20, 30}));
    EXPECT_EQ(shade->getOpacity(), 128);
    EXPECT_EQ(shade->getContentSize(), Size(240, 160));

    auto* caption = find<LabelTTF>("caption");
    ASSERT_NE(caption, nullptr);
    EXPECT_EQ(caption->getString(), "Hello");
    EXPECT_FLOAT_EQ(caption->getFontSize(), 16);
    EXPECT_EQ(caption->getContentSize(), Size(120, 40));
    EXPECT_EQ(caption->getHorizontalAlignment(), TextHAlignment::Left);
    EXPECT_EQ(caption->getVerticalAlignment(), TextVAlignment::Center);
    EXPECT_EQ(caption->getColor(), (Color3B{255, 0, 0}));

    auto* bar = find<ProgressTimer>("bar");
    ASSERT_NE(bar, nullptr);
    ASSERT_NE(bar->getSprite(), nullptr);
    EXPECT_FLOAT_EQ(bar->getPercentage(), 100);
    EXPECT_EQ(bar->getMidpoint(), Vec2(0, 0));

    auto* email = find<EditBox>("email");
    ASSERT_NE(email, nullptr);
    EXPECT_EQ(email->getContentSize(), Size(200, 30));
    EXPECT_EQ(email->getMaxLength(), 8);
    // "someone@" has eight characters, which is exactly the maximum length checked above.
    EXPECT_EQ(email->getText(), "someone@");
    EXPECT_EQ(email->getPlaceHolder(), "you@example.com");
    EXPECT_EQ(email->getReturnType(), EditBox::ReturnType::Done);
    EXPECT_EQ(email->getInputMode(), EditBox::InputMode::EmailAddress);
    ASSERT_NE(email->getBackground(), nullptr);
    EXPECT_EQ(email->getBackground()->getCapInsets(), Rect(1, 1, 2, 2));

    auto* smoke = find<ParticleSystem>("smoke");
    ASSERT_NE(smoke, nullptr);
    EXPECT_EQ(smoke->getTotalParticles(), 40);
    EXPECT_FLOAT_EQ(smoke->emissionRate, 20);
    EXPECT_FLOAT_EQ(smoke->duration, 2);
    EXPECT_FLOAT_EQ(smoke->lifeVar, 0.5f);
    EXPECT_EQ(smoke->gravity, Vec2(0, -10));
    // Particle colours are floats from 0 to 1, so a channel of 128 becomes 128 / 255, about 0.502.
    EXPECT_FLOAT_EQ(smoke->startColor.g, 128 / 255.0f);
    EXPECT_FLOAT_EQ(smoke->endColor.a, 0);
    EXPECT_EQ(smoke->positionType, ParticleSystem::PositionType::Grouped);
    EXPECT_TRUE(smoke->blendAdditive);
    EXPECT_NE(smoke->getTexture(), nullptr);

    auto* list = find<ScrollView>("list");
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->getDirection(), ScrollView::Direction::Horizontal);
    EXPECT_FALSE(list->isBounceable());
    EXPECT_EQ(list->getViewSize(), Size(100, 80));
    // The content is 400 wide in a view of 100 and equally high, so there is only something to
    // scroll sideways, in line with the direction.
    EXPECT_EQ(list->getContainer()->getContentSize(), Size(400, 80));
    Node* inList = root->findDescendantByName("inList");
    ASSERT_NE(inList, nullptr);
    // Children listed under a scroll view must end up in its container; attached to the view
    // itself they would not move with the content.
    EXPECT_EQ(inList->getParent(), list->getContainer());

    auto* flipped = find<Sprite>("flipped");
    ASSERT_NE(flipped, nullptr);
    EXPECT_TRUE(flipped->isFlipX());
    // This concerns how the image lies in its texture and is separate from the node's own rotation
    // of 45 degrees below.
    EXPECT_TRUE(flipped->isTextureRectRotated());
    EXPECT_FLOAT_EQ(flipped->getScaleX(), 2);
    EXPECT_FLOAT_EQ(flipped->getScaleY(), 3);
    EXPECT_FLOAT_EQ(flipped->getRotation(), 45);
    // The lookup by name still finds hidden nodes.
    EXPECT_FALSE(flipped->isVisible());
    EXPECT_EQ(flipped->getTag(), 12);
    EXPECT_EQ(flipped->getAnchorPoint(), Vec2(0, 1));
    EXPECT_EQ(flipped->getLocalZOrder(), -1);
}
