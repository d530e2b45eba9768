#pragma once
#include <string>

// One mission of one truck, as stored in the achievements table.
class Achievement {
public:
    Achievement() = default;
    virtual ~Achievement() = default;

    std::string slug;
    int truck = 0;
    std::string name;
    float progress = 0;
    float progressrequired = 0;
    bool complete = false;
    bool active = false;
    int priority = 0;
    std::string groupname;
};
