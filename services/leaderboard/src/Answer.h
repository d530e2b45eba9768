#pragma once
// What a handler answers: a status, a JSON body, and Retry-After when the client should wait.
#include <string>

namespace leaderboard {

struct Answer {
    int status = 200;
    std::string body;
    int retryAfter = 0;

    static Answer json(int status, std::string body) { return {status, std::move(body), 0}; }
    static Answer error(int status, const std::string& message, int retryAfter = 0);
};

} // namespace leaderboard
