/*
 * Answers createLayer with null for any owner, so callers must check.
 */
#include "PrePlayBuyLayer.h"

PrePlayBuyLayer* PrePlayBuyLayer::createLayer(engine::Node*) { return nullptr; }
