#pragma once
#include <string>

// Next-screen texts and timeline names that the screens compare without regard to case.
class TextCompare {
public:
    static bool equalsIgnoringCase(const std::string& a, const std::string& b);
};
