#pragma once
#include <string>
#include <utility>
#include <vector>

// One request to the online leaderboard and what came back, free of any HTTP
// library: the desktop sends them with libcurl, a browser could with fetch.
struct HttpRequest {
    std::string method;  // "GET", "POST", "DELETE"
    std::string target;  // path and query as sent, e.g. "/v1/leaderboard?limit=10"
    std::string body;    // empty for GET and DELETE
    std::vector<std::pair<std::string, std::string>> headers;
};

struct HttpAnswer {
    int status = 0;      // 0: no answer came (see transportError)
    std::string body;
    std::string retryAfter;      // the Retry-After header, when sent
    std::string transportError;  // why no answer came: no network, time-out, refused connection

    bool answered() const { return status != 0; }
};
