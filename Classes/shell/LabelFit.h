#pragma once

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
};
