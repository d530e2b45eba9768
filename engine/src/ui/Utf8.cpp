/*
 * Converts between UTF-8 bytes and code points, putting kReplacement in place of malformed input
 * instead of failing. next() is the one decoding step, and decode(), length() and truncate() all
 * loop over it, so they agree on what counts as one character. append() is its counterpart for
 * writing. The unit is the code point: a letter followed by a combining mark counts as two.
 */
#include "engine/ui/Utf8.h"

namespace engine::utf8 {

// Needs i < text.size(), and moves i forward by at least one byte, which is what ends the callers'
// loops. For E2 82 AC the lead gives 2, then 2 * 64 + 2 = 130, then 130 * 64 + 44 = 8364, or
// U+20AC.
std::uint32_t next(const std::string& text, std::size_t& i) {
    const std::size_t n = text.size();
    const auto lead = static_cast<unsigned char>(text[i]);
    int extra = 0;
    std::uint32_t cp = 0, minimum = 0;
    if (lead < 0x80) {
        ++i;
        return lead;
    } else if ((lead & 0xE0) == 0xC0) {
        // The minimum rejects overlong forms: C0 80 decodes to 0, below 0x80, and becomes
        // kReplacement.
        extra = 1, cp = lead & 0x1Fu, minimum = 0x80;
    } else if ((lead & 0xF0) == 0xE0) {
        extra = 2, cp = lead & 0x0Fu, minimum = 0x800;
    } else if ((lead & 0xF8) == 0xF0) {
        extra = 3, cp = lead & 0x07u, minimum = 0x10000;
    } else {
        ++i;  // a stray continuation byte or a byte no UTF-8 text holds
        return kReplacement;
    }
    // Counts the lead byte too. In E2 82 41 it stops at 2, so one replacement is returned and 41
    // is read next as "A".
    std::size_t used = 1;
    for (; used <= static_cast<std::size_t>(extra); ++used) {
        if (i + used >= n) break;
        const auto byte = static_cast<unsigned char>(text[i + used]);
        if ((byte & 0xC0) != 0x80) break;
        cp = (cp << 6) | (byte & 0x3Fu);
    }
    const bool complete = used == static_cast<std::size_t>(extra) + 1;
    i += used;  // a short sequence ends before the byte that broke it, which is read afresh
    if (!complete || cp < minimum || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return kReplacement;
    return cp;
}

void append(std::string& out, std::uint32_t cp) {
    if (cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) cp = kReplacement;
    if (cp < 0x80) {
        out += static_cast<char>(cp);
    } else if (cp < 0x800) {
        // U+00E9 splits into 3 and 0x29, giving C3 A9.
        out += static_cast<char>(0xC0 | (cp >> 6));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        out += static_cast<char>(0xE0 | (cp >> 12));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (cp >> 18));
        out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    }
}

std::vector<std::uint32_t> decode(const std::string& text) {
    std::vector<std::uint32_t> out;
    // Each code point takes at least one byte, so the byte count is enough room.
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size();) out.push_back(next(text, i));
    return out;
}

std::string encode(const std::vector<std::uint32_t>& codePoints) {
    std::string out;
    out.reserve(codePoints.size());
    for (std::uint32_t cp : codePoints) append(out, cp);
    return out;
}

std::size_t length(const std::string& text) {
    std::size_t count = 0;
    for (std::size_t i = 0; i < text.size(); ++count) next(text, i);
    return count;
}

std::string truncate(const std::string& text, std::size_t count) {
    // Walks only as far as the cut, so a megabyte of text costs what the cut keeps.
    std::string out;
    std::size_t i = 0, kept = 0;
    // Kept text is re-encoded, so malformed bytes come out as replacements even when nothing is
    // cut off.
    for (; i < text.size() && kept < count; ++kept) append(out, next(text, i));
    return out;
}

std::string dropLast(const std::string& text) {
    auto cps = decode(text);
    if (cps.empty()) return text;
    cps.pop_back();
    return encode(cps);
}

} // namespace engine::utf8
