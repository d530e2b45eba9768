#pragma once
#include <string>

// Numbers as the screens show them.
class NumberFormat {
public:
    // Decimal with "," between groups of three digits: 1234567 -> "1,234,567",
    // -1234 -> "-1,234", 999 -> "999".
    static std::string numberWithCommas(int n);
};

// The shared formatter under the name the screens use.
inline std::string numberWithCommas(int n) { return NumberFormat::numberWithCommas(n); }
