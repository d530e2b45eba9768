#include "shell/NumberFormat.h"

#include <cstdlib>

std::string NumberFormat::numberWithCommas(int n) {
    // Widened so the most negative int keeps its digits.
    long long value = n;
    bool negative = value < 0;
    std::string digits = std::to_string(negative ? -value : value);
    // Appended in place: no temporary string per group.
    std::string out;
    out.reserve(digits.size() + digits.size() / 3 + 1);
    if (negative) out.push_back('-');
    std::size_t lead = digits.size() % 3;
    if (lead == 0) lead = 3;
    out.append(digits, 0, lead);
    for (std::size_t i = lead; i < digits.size(); i += 3) {
        out.push_back(',');
        out.append(digits, i, 3);
    }
    return out;
}
