#pragma once
#include <optional>
#include <string>

// The device identifier the host keeps.
class OpenudidX {
public:
    // The identifier, or nullopt when the host cannot give one.
    static std::optional<std::string> value();
};
