/*
 * Builds the text from the unsigned digits, group by group from the left, and puts the minus back
 * last.
 */
#include "shell/NumberFormat.h"

#include <cstdlib>

std::string NumberFormat::numberWithCommas(int n) {
    // Widened so the most negative int keeps its digits.
    long long value = n;
    bool negative = value < 0;
    std::string digits = std::to_string(negative ? -value : value);
    std::string out;
    std::size_t lead = digits.size() % 3;
    // Six digits leave remainder 0; a first group of 3 avoids a leading comma.
    if (lead == 0) lead = 3;
    out = digits.substr(0, lead);
    for (std::size_t i = lead; i < digits.size(); i += 3) out += "," + digits.substr(i, 3);
    return negative ? "-" + out : out;
}
