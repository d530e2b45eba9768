#pragma once
#include <string>

// Opens a web address outside the game, in the device's browser.
class UrlX {
public:
    static void openUrl(const std::string& url);
};
