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
    // A press that the balance cannot pay for: shakes `price` (its price label)
    // sideways and back in 0.3 s and plays "refuse.mp3". A shake already running
    // finishes where it started rather than stacking another.
    static void refuse(engine::Node* price);
    static constexpr const char* kRefuseSound = "refuse.mp3";
    static constexpr int kShakeTag = 0x5AE;
};
