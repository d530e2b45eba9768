/*
 * Gives brief feedback by running actions on the caller's node and playing sounds; the only state
 * between calls is the tag on a running shake.
 */
#include "shell/GlobalActions.h"

#include "engine/actions/CompositeActions.h"
#include "engine/actions/IntervalActions.h"
#include "engine/audio/AudioEngine.h"
#include "engine/scene/Node.h"

void GlobalActions::animateClick(engine::Node* node) {
    if (!node) return;
    node->runAction(engine::Sequence::create({engine::ScaleTo::create(0.1f, 1.2f), engine::ScaleTo::create(0.1f, 1.0f)}));
}

void GlobalActions::playClang() { engine::AudioEngine::shared().playEffect("metal-clang.mp3"); }

void GlobalActions::refuse(engine::Node* price) {
    engine::AudioEngine::shared().playEffect(kRefuseSound);
    // The sound has already played, so a missing label or a shake in progress skips only the
    // movement.
    if (!price || price->getActionByTag(kShakeTag)) return;
    // The offsets 5 - 10 + 10 - 8 + 3 add up to 0, so the label ends where it began.
    engine::Action* shake = engine::Sequence::create(
        {engine::MoveBy::create(0.05f, engine::Vec2(5, 0)), engine::MoveBy::create(0.07f, engine::Vec2(-10, 0)),
         engine::MoveBy::create(0.07f, engine::Vec2(10, 0)), engine::MoveBy::create(0.06f, engine::Vec2(-8, 0)),
         engine::MoveBy::create(0.05f, engine::Vec2(3, 0))});
    shake->setTag(kShakeTag);
    price->runAction(shake);
}
