/*
 * Decides whether a finished run completes a mission and makes the mission's display name.
 * isComplete picks a test by the group name: single-run kinds compare the run with the target,
 * while cumulative kinds go through addProgress. Both end in markComplete when the target is met,
 * and changes are written through save to the shared DBUtil.
 */
#include "progress/Achievement.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>

#include "progress/DBUtil.h"
#include "shell/GameState.h"
#include "engine/core/Log.h"

namespace {

constexpr std::size_t kFormattedNameBuffer = 500;

std::string lowerCase(const std::string& text) {
    std::string result = text;
    // tolower is undefined for negative values, so the lambda takes each character as unsigned
    // char.
    std::transform(result.begin(), result.end(), result.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return result;
}

} // namespace

// Walks each conversion by hand. "%.1f miles" passes with one conversion, "%d" is refused at its
// letter, "100%" is refused because the text ends after the sign, and "%.1f of %.1f" fails the
// final count with two.
bool Achievement::isSingleFloatFormat(const std::string& text) {
    int conversions = 0;
    const std::size_t n = text.size();
    for (std::size_t i = 0; i < n; ++i) {
        if (text[i] != '%') continue;
        ++i;
        if (i < n && text[i] == '%') continue;
        // Flags, a literal width and a literal precision are fine; '*' would read
        // an int argument we never pass, so it is not.
        while (i < n && std::strchr("-+ #0", text[i])) ++i;
        while (i < n && std::isdigit(static_cast<unsigned char>(text[i]))) ++i;
        if (i < n && text[i] == '.') {
            ++i;
            while (i < n && std::isdigit(static_cast<unsigned char>(text[i]))) ++i;
        }
        // "l" is accepted and ignored for doubles; "L" would read a long double.
        if (i < n && text[i] == 'l') ++i;
        if (i >= n || !std::strchr("fFeEgGaA", text[i])) return false;
        ++conversions;
    }
    return conversions == 1;
}

std::string Achievement::getFormattedName() const {
    if (name.find('%') == std::string::npos) return name;
    if (!isSingleFloatFormat(name)) return name;
    // With 10 required and 7.5 reached, "%.1f miles left" becomes "2.5 miles left".
    double remaining = static_cast<double>(progressrequired - progress);
    if (remaining < 0) remaining = 0;
    // snprintf cuts a longer result to 499 characters and the terminator.
    char buffer[kFormattedNameBuffer];
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wformat-nonliteral"
    // Checked above: the name holds exactly one double conversion.
    std::snprintf(buffer, sizeof buffer, name.c_str(), remaining);
#pragma GCC diagnostic pop
    return buffer;
}

bool Achievement::save() {
    DBUtil* db = DBUtil::sharedInstance();
    if (!db) {
        engine::log("no database to save achievement %s - %i", slug.c_str(), truck);
        return false;
    }
    return db->updateAchievement(this);
}

// Returns true whatever save reports, so the tests in isComplete can return it directly.
bool Achievement::markComplete() {
    complete = true;
    save();
    return true;
}

// The new total is stored before the comparison, so a run that falls short still counts. Progress
// 8 plus 3 against a target of 10 stores 11 and then completes.
bool Achievement::addProgress(float amount) {
    progress += amount;
    save();
    if (progress >= progressrequired) return markComplete();
    return false;
}

// Call it once per finished run, because a cumulative kind adds the run's amount on every call. An
// unknown kind or a null state gives false and changes nothing.
bool Achievement::isComplete(GameState* state) {
    if (!state) return false;
    const std::string kind = lowerCase(groupname);
    const float miles = state->distance;

    if (kind == "miles") return miles >= progressrequired ? markComplete() : false;
    if (kind == "doubler") return state->usedDoubler ? markComplete() : false;
    if (kind == "wrench") return state->usedWrench ? markComplete() : false;
    if (kind == "nitrous") return state->usedNitrous ? markComplete() : false;
    if (kind == "checkpoints")
        return static_cast<float>(state->checkpointsPassed) >= progressrequired ? markComplete() : false;
    if (kind == "cargo")
        return static_cast<float>(state->cargoDelivered) >= progressrequired ? markComplete() : false;
    if (kind == "cop") {
        // Both ends count: a target of 3 accepts a run of 3.0 to 3.5.
        const bool inWindow = progressrequired <= miles && miles <= progressrequired + 0.5f;
        return state->caughtByCop && inWindow ? markComplete() : false;
    }
    if (kind == "totalmiles") return addProgress(miles);
    if (kind == "totalcargo") return addProgress(static_cast<float>(state->cargoDelivered));
    if (kind == "totalcheckpoints") return addProgress(static_cast<float>(state->checkpointsPassed));
    return false;
}
