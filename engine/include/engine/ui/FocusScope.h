#pragma once
#include <string>

namespace engine {

// A screen or overlay that names where the keyboard's focus starts on it: the
// handler name of its way on ("clickedPlay"). Focus starts on nothing that
// spends the player's money, so a scope never names a buy button.
class FocusScope {
public:
    virtual ~FocusScope() = default;
    virtual std::string firstFocus() const = 0;
};

} // namespace engine
