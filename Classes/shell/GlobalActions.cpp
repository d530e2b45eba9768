#include "shell/GlobalActions.h"

#include "engine/actions/CompositeActions.h"
#include "engine/actions/InstantActions.h"
#include "engine/actions/IntervalActions.h"
#include "engine/audio/AudioEngine.h"
#include "engine/scene/LayerColor.h"
#include "engine/scene/Node.h"
#include "engine/ui/LabelTTF.h"
#include "engine/ui/MenuItem.h"

namespace {

constexpr float kSlipFontSize = 11;
constexpr float kSlipPadding = 5;
constexpr float kSlipGap = 6;  // between the slip and the price

void showSlip(engine::Node* price, const std::string& message) {
    engine::Node* parent = price->getParent();
    if (!parent) return;
    if (engine::Node* old = parent->getChildByName(GlobalActions::kRefusalName)) old->removeFromParent();
    engine::LabelTTF* text = engine::LabelTTF::create(message, engine::LabelTTF::kDefaultFont, kSlipFontSize);
    if (!text) return;
    text->setColor(engine::Color3B{255, 255, 255});
    text->setName(GlobalActions::kRefusalTextName);
    const engine::Size textSize = text->getContentSize();
    const engine::Size size(textSize.width + 2 * kSlipPadding, textSize.height + 2 * kSlipPadding);
    engine::LayerColor* slip = engine::LayerColor::create(engine::Color4B{58, 36, 20, 235}, size.width, size.height);
    slip->setName(GlobalActions::kRefusalName);
    text->setAnchorPoint(engine::Vec2(0.5f, 0.5f));
    text->setPosition(engine::Vec2(size.width / 2, size.height / 2));
    slip->addChild(text);
    // Just left of the price, centred on it: beside the thing that was refused.
    const engine::Size& priceSize = price->getContentSize();
    const engine::Vec2 left = price->convertToWorldSpace(engine::Vec2(0, priceSize.height / 2));
    engine::Vec2 at = parent->convertToNodeSpace(left);
    at.x -= size.width + kSlipGap;
    at.y -= size.height / 2;
    slip->setPosition(at);
    parent->addChild(slip, 1000);
    slip->runAction(engine::Sequence::create({engine::DelayTime::create(GlobalActions::kRefusalShown),
                                              engine::FadeOut::create(GlobalActions::kRefusalFade),
                                              engine::CallFuncN::create([](engine::Node* node) {
                                                  // Its own action is running: it lives to the frame's end.
                                                  node->retain();
                                                  node->autorelease();
                                                  node->removeFromParent();
                                              })}));
}

} // namespace

void GlobalActions::animateClick(engine::Node* node) {
    if (!node) return;
    node->runAction(engine::Sequence::create({engine::ScaleTo::create(0.1f, 1.2f), engine::ScaleTo::create(0.1f, 1.0f)}));
}

void GlobalActions::playClang() { engine::AudioEngine::shared().playEffect("metal-clang.mp3"); }

void GlobalActions::refuse(engine::Node* price, const std::string& message) {
    engine::AudioEngine::shared().playEffect(kRefuseSound);
    if (!price) return;
    if (!message.empty()) showSlip(price, message);
    if (price->getActionByTag(kShakeTag)) return;
    engine::Action* shake = engine::Sequence::create(
        {engine::MoveBy::create(0.05f, engine::Vec2(5, 0)), engine::MoveBy::create(0.07f, engine::Vec2(-10, 0)),
         engine::MoveBy::create(0.07f, engine::Vec2(10, 0)), engine::MoveBy::create(0.06f, engine::Vec2(-8, 0)),
         engine::MoveBy::create(0.05f, engine::Vec2(3, 0))});
    shake->setTag(kShakeTag);
    price->runAction(shake);
}

std::string GlobalActions::shortfall(int missing, const char* one, const char* many) {
    return std::to_string(missing) + " more " + (missing == 1 ? one : many) + " needed";
}

void GlobalActions::markAffordable(engine::Node* price, engine::MenuItem* button, bool affordable) {
    if (price) {
        price->setColor(affordable ? engine::Color3B{255, 255, 255} : kWarningColor);
        price->setOpacity(255);
    }
    if (button) button->setOpacity(affordable ? 255 : kDimmedButton);
}
