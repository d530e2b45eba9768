/*
 * Carries out one blocking HTTP exchange per send() on a curl handle that is kept between calls.
 * While curl_easy_perform runs, libcurl calls back into onBody and onHeader, which fill the
 * caller's answer through a Transfer on the stack, and into onProgress, which polls the stop flag.
 * A failed transfer yields status 0 and a transportError, whereas an HTTP error status counts as
 * an ordinary answer.
 */
#include "CurlTransport.h"

#include <curl/curl.h>

#include <mutex>

#include "bridges/online/OnlineLeaderboard.h"

#ifndef RIDGEHAUL_VERSION
#define RIDGEHAUL_VERSION "0"
#endif

namespace {

// Shared by the callbacks during one send(). tooBig records that onBody itself broke off the
// transfer, which libcurl's error code alone would not tell.
struct Transfer {
    HttpAnswer* answer;
    bool tooBig = false;
};

std::size_t onBody(char* data, std::size_t size, std::size_t count, void* user) {
    auto* transfer = static_cast<Transfer*>(user);
    const std::size_t bytes = size * count;
    // Tested before appending, so the stored body cannot pass the limit even by part of a chunk.
    if (transfer->answer->body.size() + bytes > OnlineLeaderboard::kMaxAnswerBytes) {
        transfer->tooBig = true;
        return 0;  // ends the transfer
    }
    transfer->answer->body.append(data, bytes);
    return bytes;
}

// libcurl passes one header line at a time, without a terminating null. Names compare in lower
// case because HTTP ignores their case: "Retry-After: 120\r\n" stores "120". Every line must
// report its full size as handled, or libcurl aborts the transfer.
std::size_t onHeader(char* data, std::size_t size, std::size_t count, void* user) {
    auto* transfer = static_cast<Transfer*>(user);
    const std::size_t bytes = size * count;
    std::string line(data, bytes);
    static const std::string name = "retry-after:";
    if (line.size() > name.size()) {
        std::string head = line.substr(0, name.size());
        for (char& c : head) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        if (head == name) {
            std::string value = line.substr(name.size());
            const auto begin = value.find_first_not_of(" \t");
            const auto end = value.find_last_not_of(" \t\r\n");
            transfer->answer->retryAfter = begin == std::string::npos ? "" : value.substr(begin, end - begin + 1);
        }
    }
    return bytes;
}

int onProgress(void* user, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
    const auto* stop = static_cast<const std::atomic<bool>*>(user);
    // Any result but 0 makes libcurl abort.
    return stop && stop->load() ? 1 : 0;
}

} // namespace

CurlTransport::CurlTransport(std::string base, const std::atomic<bool>* stop) : base_(std::move(base)), stop_(stop) {
    static std::once_flag once;
    // The global set-up must run once per process, however many transports are built.
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
    curl_ = curl_easy_init();
}

CurlTransport::~CurlTransport() {
    if (curl_) curl_easy_cleanup(curl_);
}

HttpAnswer CurlTransport::send(const HttpRequest& request) {
    HttpAnswer answer;
    if (!curl_) {
        answer.transportError = "libcurl could not start";
        return answer;
    }
    CURL* curl = curl_;
    // Clears the previous request's options, so a POST or custom method does not carry over to the
    // next GET. Open connections survive a reset and can be reused.
    curl_easy_reset(curl);
    Transfer transfer{&answer};
    const std::string url = base_ + request.target;
    curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
    curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(curl, CURLOPT_FOLLOWLOCATION, 0L);
    // Keeps libcurl from using signals for timeouts, which is unsafe with several threads.
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT, kConnectSeconds);
    curl_easy_setopt(curl, CURLOPT_TIMEOUT, kTotalSeconds);
    curl_easy_setopt(curl, CURLOPT_USERAGENT, "ridgehaul/" RIDGEHAUL_VERSION);
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, onBody);
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, &transfer);
    curl_easy_setopt(curl, CURLOPT_HEADERFUNCTION, onHeader);
    curl_easy_setopt(curl, CURLOPT_HEADERDATA, &transfer);
    // Progress calls are off by default; without this onProgress would not run and the stop flag
    // would go unseen.
    curl_easy_setopt(curl, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(curl, CURLOPT_XFERINFOFUNCTION, onProgress);
    curl_easy_setopt(curl, CURLOPT_XFERINFODATA, const_cast<std::atomic<bool>*>(stop_));
    if (request.method == "POST") {
        curl_easy_setopt(curl, CURLOPT_POST, 1L);
        // With an explicit size, null bytes do not cut the body short. libcurl keeps just the
        // pointer to the body, so the request has to stay alive until the transfer ends.
        curl_easy_setopt(curl, CURLOPT_POSTFIELDSIZE, static_cast<long>(request.body.size()));
        curl_easy_setopt(curl, CURLOPT_POSTFIELDS, request.body.c_str());
    } else if (request.method != "GET") {
        curl_easy_setopt(curl, CURLOPT_CUSTOMREQUEST, request.method.c_str());
    }

    curl_slist* headers = curl_slist_append(nullptr, "Accept: application/json");
    if (!request.body.empty()) headers = curl_slist_append(headers, "Content-Type: application/json");
    // libcurl asks for a "100 continue" before larger bodies; the service answers at once.
    headers = curl_slist_append(headers, "Expect:");
    for (const auto& [name, value] : request.headers) headers = curl_slist_append(headers, (name + ": " + value).c_str());
    curl_easy_setopt(curl, CURLOPT_HTTPHEADER, headers);

    const CURLcode code = curl_easy_perform(curl);
    // libcurl does not copy the list, so it can be freed only after the transfer.
    curl_slist_free_all(headers);
    if (code != CURLE_OK) {
        answer.transportError = transfer.tooBig ? "the answer is too large" : curl_easy_strerror(code);
        answer.status = 0;
        // Drops whatever part of the body came in before the failure.
        answer.body.clear();
        return answer;
    }
    long status = 0;
    curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &status);
    answer.status = static_cast<int>(status);
    return answer;
}
