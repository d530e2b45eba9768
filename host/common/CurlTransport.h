#pragma once
#include <atomic>
#include <string>

#include "bridges/online/HttpExchange.h"

typedef void CURL;

// Sends one leaderboard request at a time with libcurl and waits for its answer
// (on the worker thread that owns it): http and https only, no redirects, the
// peer's certificate checked, bounded in time and in the answer's size.
class CurlTransport {
public:
    static constexpr long kConnectSeconds = 5;
    static constexpr long kTotalSeconds = 10;

    // `base` is the service's address without a trailing '/'; `stop` (may be null)
    // ends a transfer in flight as soon as it turns true.
    CurlTransport(std::string base, const std::atomic<bool>* stop = nullptr);
    ~CurlTransport();
    CurlTransport(const CurlTransport&) = delete;
    CurlTransport& operator=(const CurlTransport&) = delete;

    HttpAnswer send(const HttpRequest& request);

private:
    std::string base_;
    const std::atomic<bool>* stop_;
    CURL* curl_ = nullptr;
};
