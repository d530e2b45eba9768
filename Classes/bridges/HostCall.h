#pragma once
#include <optional>
#include <string>
#include <vector>

#include "bridges/HostArg.h"

// A host static method that has been resolved and can be called.
class HostCall {
public:
    virtual ~HostCall() = default;
    // Runs the host method with the arguments in order and returns when it
    // returns. Gives the text a method returning a string answered (nullopt for
    // a null answer, for methods returning nothing, and when the call failed).
    virtual std::optional<std::string> invoke(const std::vector<HostArg>& args) = 0;
};
