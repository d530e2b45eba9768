#pragma once
#include <string>

namespace engine {
class Node;
}

// One-line labels whose text comes from data (mission names) and may be longer
// than the panel they sit on.
class LabelFit {
public:
    // Scales `label` to `fullScale`, or further down so its text is no wider than
    // `maxWidth` points in its parent. An empty label, or no room given (0), gets
    // `fullScale`; a null label is ignored.
    static void fitWidth(engine::Node* label, float fullScale, float maxWidth);
    // `text` as it reads in `maxWidth` points at `scale` (the label's own size
    // per point of scale is `widthAtOne`): unchanged when it fits, else broken
    // at the space that leaves the two lines most even. One word stays one line.
    static std::string wrapInTwo(const std::string& text, float widthAtOne, float scale, float maxWidth);
};
