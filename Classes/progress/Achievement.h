#pragma once
#include <string>

class GameState;

// One mission of one truck, as stored in the achievements table. The kind lives
// in `groupname` and decides how a finished run is tested against it.
class Achievement {
public:
    Achievement() = default;
    virtual ~Achievement() = default;

    // Tests the finished run against this mission. Cumulative kinds add the run's
    // amount to `progress` and store it whether or not the target is reached; a
    // mission that completes is stored as complete.
    bool isComplete(GameState* state);
    // The name for display. A name holding exactly one floating-point conversion
    // (plus any number of "%%") gets the remaining amount, never below 0; any
    // other name is shown exactly as stored.
    std::string getFormattedName() const;
    // Writes every field back to the mission's row.
    bool save();

    // Whether `name` may safely be used as a format for one double.
    static bool isSingleFloatFormat(const std::string& name);

    std::string slug;
    int truck = 0;
    std::string name;
    float progress = 0;
    float progressrequired = 0;
    bool complete = false;
    bool active = false;
    int priority = 0;
    std::string groupname;

private:
    bool markComplete();
    bool addProgress(float amount);
};
