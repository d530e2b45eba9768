/*
 * Gives feedback on presses and prices: a click pop, a purchase sound, the refusal of a purchase,
 * and the look of prices that can or cannot be paid. A refusal plays its sound, then showSlip
 * builds the message and asks slipPlace for a free spot, and last the price shakes. Placement is
 * worked out in screen coordinates and converted back into the price's parent, which owns the
 * slip. No state is kept here: a running slip or shake is found again by its node name or action
 * tag.
 */
#include "shell/GlobalActions.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "engine/actions/CompositeActions.h"
#include "engine/actions/InstantActions.h"
#include "engine/actions/IntervalActions.h"
#include "engine/audio/AudioEngine.h"
#include "engine/scene/Director.h"
#include "engine/scene/LayerColor.h"
#include "engine/scene/Node.h"
#include "engine/ui/LabelTTF.h"
#include "engine/ui/MenuItem.h"

namespace {

// Font size and padding are in the panel's units and scale with it; the gap is applied on the
// screen, unscaled.
constexpr float kSlipFontSize = 11;
constexpr float kSlipPadding = 5;
constexpr float kSlipPaddingY = 3;
constexpr float kSlipGap = 6;  // between the slip and the price

// A node's box on the screen, in design points.
engine::Rect screenBox(const engine::Node* node) {
    const engine::Size& size = node->getContentSize();
    const engine::Vec2 a = node->convertToWorldSpace(engine::Vec2(0, 0));
    const engine::Vec2 b = node->convertToWorldSpace(engine::Vec2(size.width, size.height));
    // Taking the minimum and the absolute difference keeps the box valid when a negative scale
    // swaps the corners.
    return engine::Rect(std::min(a.x, b.x), std::min(a.y, b.y), std::abs(b.x - a.x), std::abs(b.y - a.y));
}

// Where the slip goes, on the screen: the first of these places beside the price
// that stays on the screen (and inside the price's panel, when it has a size)
// and covers none of `keepClear`; over the price itself when none does.
engine::Rect slipPlace(engine::Node* price, const engine::Size& size, const std::vector<engine::Node*>& keepClear) {
    const engine::Rect priceBox = screenBox(price);
    // These are the slip's lower-left coordinates that centre it on the price, not the price's own
    // middle.
    const float midX = priceBox.getMidX() - size.width / 2, midY = priceBox.getMidY() - size.height / 2;
    // Above and below use half the gap, 3 points, against 6 at the side.
    const float below = priceBox.getMinY() - kSlipGap / 2 - size.height, above = priceBox.getMaxY() + kSlipGap / 2;
    engine::Node* parent = price->getParent();
    const bool panelSized = parent->getContentSize().width > 0 && parent->getContentSize().height > 0;
    const engine::Rect panel = panelSized ? screenBox(parent) : engine::Rect();
    // Puts the slip's right edge on the panel's right edge. Without a sized panel it equals midX,
    // so those candidates merely repeat the centred ones.
    const float panelRight = panelSized ? panel.getMaxX() - size.width : midX;
    // Order is preference, since the loop below returns the first place that passes.
    const engine::Rect candidates[] = {
        {priceBox.getMinX() - kSlipGap - size.width, midY, size.width, size.height},  // left of the price
        {midX, below, size.width, size.height},                                        // under it
        {panelRight, below, size.width, size.height},                                  // under it, to the panel's edge
        {midX, above, size.width, size.height},                                        // above it
        {panelRight, above, size.width, size.height},
    };
    const engine::Size& screen = engine::Director::shared().getWinSize();
    auto inside = [](const engine::Rect& inner, const engine::Rect& outer) {
        // Half a point of tolerance keeps rounding from rejecting a slip that sits exactly on an
        // edge.
        return inner.getMinX() >= outer.getMinX() - 0.5f && inner.getMaxX() <= outer.getMaxX() + 0.5f &&
               inner.getMinY() >= outer.getMinY() - 0.5f && inner.getMaxY() <= outer.getMaxY() + 0.5f;
    };
    for (const engine::Rect& place : candidates) {
        if (!inside(place, engine::Rect(0, 0, screen.width, screen.height))) continue;
        if (panelSized && !inside(place, panel)) continue;
        bool clear = true;
        // Null and hidden nodes block nothing, so callers may pass optional ones.
        for (const engine::Node* node : keepClear)
            if (node && node->isVisible() && place.intersectsRect(screenBox(node))) clear = false;
        if (clear) return place;
    }
    // The last resort is returned without the screen, panel or overlap checks.
    return engine::Rect(midX, midY, size.width, size.height);
}

void showSlip(engine::Node* price, const std::string& message, const std::vector<engine::Node*>& keepClear) {
    engine::Node* parent = price->getParent();
    if (!parent) return;
    // The search is by name within the parent, so prices sharing a panel also share one slip, and
    // a new refusal of either replaces it.
    if (engine::Node* old = parent->getChildByName(GlobalActions::kRefusalName)) old->removeFromParent();
    engine::LabelTTF* text = engine::LabelTTF::create(message, engine::LabelTTF::kDefaultFont, kSlipFontSize);
    if (!text) return;
    text->setColor(engine::Color3B{255, 255, 255});
    text->setName(GlobalActions::kRefusalTextName);
    const engine::Size textSize = text->getContentSize();
    // Padding counts once per side: a text of 90 x 12 gives a slip of 100 x 18.
    const engine::Size size(textSize.width + 2 * kSlipPadding, textSize.height + 2 * kSlipPaddingY);
    engine::LayerColor* slip = engine::LayerColor::create(engine::Color4B{58, 36, 20, 235}, size.width, size.height);
    slip->setName(GlobalActions::kRefusalName);
    text->setAnchorPoint(engine::Vec2(0.5f, 0.5f));
    text->setPosition(engine::Vec2(size.width / 2, size.height / 2));
    slip->addChild(text);
    // Beside the thing that was refused, clear of what the player reads there.
    // The slip lives in the price's panel (so it scales and moves with it): its
    // place on the screen is worked out at the panel's scale.
    const engine::Vec2 origin = parent->convertToWorldSpace(engine::Vec2(0, 0));
    // The distance one panel unit covers on the screen is the scale; a zero distance falls back to
    // 1, so the slip keeps a size to place.
    const engine::Vec2 unit = parent->convertToWorldSpace(engine::Vec2(1, 1));
    const float scaleX = std::abs(unit.x - origin.x) > 0 ? std::abs(unit.x - origin.x) : 1;
    const float scaleY = std::abs(unit.y - origin.y) > 0 ? std::abs(unit.y - origin.y) : 1;
    // In a panel drawn at half scale, a slip 100 wide is placed as 50 wide.
    const engine::Rect place = slipPlace(price, engine::Size(size.width * scaleX, size.height * scaleY), keepClear);
    // The place is in screen coordinates, while a child's position is in its parent's, hence the
    // conversion back.
    slip->setPosition(parent->convertToNodeSpace(engine::Vec2(place.getMinX(), place.getMinY())));
    parent->addChild(slip, 1000);
    // The slip lives 2 seconds in all, 1.4 shown and 0.6 fading, and then removes itself.
    slip->runAction(engine::Sequence::create({engine::DelayTime::create(GlobalActions::kRefusalShown),
                                              engine::FadeOut::create(GlobalActions::kRefusalFade),
                                              engine::CallFuncN::create([](engine::Node* node) {
                                                  // Its own action is running: it lives to the frame's end.
                                                  node->retain();
                                                  // Pays back the retain above when the pool drains,
                                                  // so the slip is freed rather than leaked.
                                                  node->autorelease();
                                                  node->removeFromParent();
                                              })}));
}

} // namespace

// The scales are absolute, so the node ends at 1.0 whatever scale it had before.
void GlobalActions::animateClick(engine::Node* node) {
    if (!node) return;
    node->runAction(engine::Sequence::create({engine::ScaleTo::create(0.1f, 1.2f), engine::ScaleTo::create(0.1f, 1.0f)}));
}

void GlobalActions::playClang() { engine::AudioEngine::shared().playEffect("metal-clang.mp3"); }

void GlobalActions::refuse(engine::Node* price, const std::string& message,
                           const std::vector<engine::Node*>& keepClear) {
    // The sound comes before the null check, so a refusal without a price label is still heard.
    engine::AudioEngine::shared().playEffect(kRefuseSound);
    if (!price) return;
    // Placed before this call's shake starts to move the price, from which the slip's position is
    // measured.
    if (!message.empty()) showSlip(price, message, keepClear);
    // Only the shake is skipped on a repeated press; the sound and the message have already been
    // renewed.
    if (price->getActionByTag(kShakeTag)) return;
    // The moves are relative and must sum to zero (5 - 10 + 10 - 8 + 3), or the price would drift
    // with each refusal.
    engine::Action* shake = engine::Sequence::create(
        {engine::MoveBy::create(0.05f, engine::Vec2(5, 0)), engine::MoveBy::create(0.07f, engine::Vec2(-10, 0)),
         engine::MoveBy::create(0.07f, engine::Vec2(10, 0)), engine::MoveBy::create(0.06f, engine::Vec2(-8, 0)),
         engine::MoveBy::create(0.05f, engine::Vec2(3, 0))});
    shake->setTag(kShakeTag);
    price->runAction(shake);
}

std::string GlobalActions::shortfall(int missing, const char* one, const char* many) {
    // Only exactly 1 takes the singular; 0 would read as plural.
    return std::to_string(missing) + " more " + (missing == 1 ? one : many) + " needed";
}

// Both outcomes set every value, so this can be called again whenever the balance changes. Either
// node may be null.
void GlobalActions::markAffordable(engine::Node* price, engine::MenuItem* button, bool affordable) {
    if (price) {
        // White is the neutral tint, which leaves the label's own colours as they are.
        price->setColor(affordable ? engine::Color3B{255, 255, 255} : kWarningColor);
        price->setOpacity(255);
    }
    if (button) button->setOpacity(affordable ? 255 : kDimmedButton);
}
