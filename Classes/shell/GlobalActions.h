#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/Geometry.h"

namespace engine {
class MenuItem;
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
    // sideways and back in 0.3 s, plays "refuse.mp3" and, when `message` is not
    // empty, shows it in a dark slip beside the price that fades out after a
    // moment (a player without sound still sees why nothing was bought). The slip
    // takes the first place left of, under or above the price that stays on the
    // screen and inside the price's panel and covers none of `keepClear` (what
    // the player reads there: counts, meters); over the price when none does. A
    // shake already running finishes where it started rather than stacking
    // another; a new message replaces the one still showing.
    static void refuse(engine::Node* price, const std::string& message = {},
                       const std::vector<engine::Node*>& keepClear = {});
    // "20 more coins needed", "1 more dollar needed".
    static std::string shortfall(int missing, const char* one, const char* many);
    // What cannot be paid for looks so before it is pressed: the price in the
    // warning colour and its button dimmed (it stays enabled, so the focus still
    // reaches it and a press still explains itself). Affordable goods look as
    // the designer file has them.
    static void markAffordable(engine::Node* price, engine::MenuItem* button, bool affordable);

    static constexpr const char* kRefuseSound = "refuse.mp3";
    static constexpr int kShakeTag = 0x5AE;
    static constexpr const char* kRefusalName = "refusalMessage";     // the slip
    static constexpr const char* kRefusalTextName = "refusalText";   // its words
    static constexpr float kRefusalShown = 1.4f;   // seconds at full strength
    static constexpr float kRefusalFade = 0.6f;    // then fading out
    static constexpr engine::Color3B kWarningColor{255, 96, 72};
    static constexpr std::uint8_t kDimmedButton = 120;
};
