#pragma once
#include <string>

// What FacebookX needs of the monster-truck offer while it is showing: closing
// it the way its close button does, and showing the host's error message.
class MonsterShareScreen {
public:
    virtual ~MonsterShareScreen() = default;
    // Runs the offer's exit ("ShareExit"), exactly as its close button does.
    virtual void closeShareOffer() = 0;
    // Sets the message label's text, shown as it comes, and makes the label visible.
    virtual void showShareMessage(const std::string& message) = 0;
};
