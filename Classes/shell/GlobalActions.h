#pragma once

namespace engine {
class Node;
}

// Small effects several screens share.
class GlobalActions {
public:
    // Pops the node to 1.2 in 0.1 s and back to 1.0 in 0.1 s.
    static void animateClick(engine::Node* node);
    // The purchase sound, "metal-clang.mp3".
    static void playClang();
};
