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
