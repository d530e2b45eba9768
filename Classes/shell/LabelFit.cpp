/*
 * Shrinks a label by the ratio of room to text: 300 wide with 150 allowed gives 0.5 at full scale
 * 1.
 */
#include "shell/LabelFit.h"

#include <algorithm>

#include "engine/scene/Node.h"

void LabelFit::fitWidth(engine::Node* label, float fullScale, float maxWidth) {
    if (!label) return;
    float width = label->getContentSize().width;
    float scale = fullScale;
    if (width > 0 && maxWidth > 0 && width * fullScale > maxWidth) scale = maxWidth / width;
    label->setScale(std::max(scale, 0.0f));
}
