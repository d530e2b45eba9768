#pragma once
#include <cstddef>
#include <string>

// Text from the host (player names from the leaderboard service and Facebook,
// messages from the services) may be of any size. It is cut here, by code
// points and never inside a UTF-8 sequence, before it reaches a label or the
// settings store: a megabyte name would otherwise make a label texture
// hundreds of megabytes wide.
class HostText {
public:
    // As many characters as the name box lets a player type.
    static constexpr std::size_t kNameLength = 25;
    static constexpr std::size_t kMessageLength = 200;

    static std::string name(const std::string& text);
    // Messages, and ids the game only stores and passes back.
    static std::string message(const std::string& text);
};
