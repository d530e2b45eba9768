/*
 * Drives the leaderboard service over HTTP from a set of worker threads and reduces their timings
 * to one LoadFigures. Each worker has its own client, random stream, players and latency list; the
 * issued counter, the failure figures and the merged latencies are shared. A request goes from the
 * choice of kind, through signing where it is needed, to the timed call, and its outcome feeds the
 * submitter's total and the failure counts. The players must have been seeded with the same seed
 * and server key, because totals and secrets are recomputed here, not fetched.
 */
#include "BenchLoad.h"

#include "Crypto.h"
#include "RequestDecoder.h"

#include <httplib.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <ctime>
#include <map>
#include <mutex>
#include <random>
#include <thread>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

// The signature covers text built from the method, target, header fields and body hash, so a
// caller must pass exactly the target (query included) and body it then sends. A GET passes an
// empty body.
std::string authorization(const BenchPlayer& p, const std::string& method, const std::string& target,
                          const std::string& body) {
    leaderboard::SignedHeader h;
    h.userId = p.userId;
    h.timestamp = static_cast<int64_t>(std::time(nullptr));
    h.nonce = leaderboard::Crypto::randomHex(12);
    const std::string sig = leaderboard::Crypto::hmacSha256Hex(
        p.secret, leaderboard::RequestDecoder::signingText(method, target, h, leaderboard::Crypto::sha256Hex(body)));
    return "RH-HMAC user=" + p.userId + ", ts=" + std::to_string(h.timestamp) + ", nonce=" + h.nonce + ", sig=" + sig;
}

} // namespace

LoadFigures BenchLoad::run(const std::string& baseUrl, const std::string& serverKey, int64_t players, uint64_t seed,
                           int connections, uint64_t maxRequests, double maxSeconds, int phase) {
    std::atomic<uint64_t> issued{0}, failures{0};
    std::mutex latencyMutex;
    std::vector<double> latencies;
    std::map<std::string, uint64_t> failureKinds;
    const auto started = Clock::now();
    const auto deadline = started + std::chrono::duration<double>(maxSeconds);

    auto worker = [&](int t) {
        httplib::Client client(baseUrl);
        client.set_keep_alive(true);
        client.set_tcp_nodelay(true);
        client.set_connection_timeout(2, 0);
        client.set_read_timeout(5, 0);
        // Seeded from the arguments and the worker's number, so a rerun draws the same sequence in
        // each worker.
        std::mt19937_64 random(seed * 1000 + static_cast<uint64_t>(t) + 17 * static_cast<uint64_t>(phase));
        // The players this worker submits for: its own, so their totals stay its own to track.
        std::vector<BenchPlayer> own;
        // Each setup submits for players of its own, whose seeded totals are still theirs.
        for (int64_t k = 0; k < 200; ++k) {
            // Stepping by `connections` keeps the workers' players apart: with 32 connections,
            // phase 1 and a million players, worker 0 takes 50000, 50032, 50064 and worker 1 takes
            // 50001, 50033. This holds while 200 * connections does not exceed `players`.
            const int64_t i = (static_cast<int64_t>(phase) * 50000 + t + k * connections) % players;
            BenchPlayer p{BenchSeeder::userIdOf(i), BenchSeeder::nameOf(i), {}, BenchSeeder::scoreOf(i, seed)};
            p.secret = BenchSeeder::secretOf(serverKey, p.userId);
            own.push_back(std::move(p));
        }
        std::vector<double> mine;
        uint64_t n = 0;
        // Each fetch_add claims one request, so all workers together send at most maxRequests. A
        // request under way at the deadline is still finished and counted.
        while (Clock::now() < deadline && issued.fetch_add(1) < maxRequests) {
            const int kind = static_cast<int>(n++ % 10);
            const auto before = Clock::now();
            BenchPlayer* submitter = nullptr;
            int64_t gained = 0;
            httplib::Result res = [&]() -> httplib::Result {
            if (kind < 3) {
                return client.Get("/v1/leaderboard");
            } else if (kind < 7) {
                BenchPlayer& me = own[random() % own.size()];
                const int64_t other = static_cast<int64_t>(random() % static_cast<uint64_t>(players));
                const std::string target = kind < 6 ? "/v1/users/" + BenchSeeder::nameOf(other) + "/rank"
                                                    : "/v1/leaderboard/around/" + BenchSeeder::nameOf(other) + "?span=5";
                return client.Get(target.c_str(), {{"Authorization", authorization(me, "GET", target, "")}});
            } else {
                BenchPlayer& me = own[random() % own.size()];
                submitter = &me;
                gained = static_cast<int64_t>(random() % 500);
                // Phase, worker and counter keep the id unique within the bench. The counter has
                // already advanced: worker 0's first submission in phase 1 is kind 7 with id
                // "p1-0-8".
                const std::string body = "{\"submissionId\":\"p" + std::to_string(phase) + "-" + std::to_string(t) +
                                         "-" + std::to_string(n) + "\",\"gained\":" + std::to_string(gained) +
                                         ",\"total\":" + std::to_string(me.total + gained) + ",\"first\":false}";
                return client.Post("/v1/scores", {{"Authorization", authorization(me, "POST", "/v1/scores", body)}}, body,
                                   "application/json");
            }
            }();
            // The tracked total moves only on a 200: from 1000 with a gain of 40 the body says
            // 1040, and after a failure the next one starts from 1000 again.
            if (submitter && res && res->status == 200) submitter->total += gained;
            // The sample includes building and signing the request, and failed requests leave one
            // too.
            mine.push_back(std::chrono::duration<double, std::milli>(Clock::now() - before).count());
            if (!res || res->status >= 300) {
                failures.fetch_add(1);
                std::lock_guard<std::mutex> lock(latencyMutex);
                ++failureKinds[res ? std::to_string(res->status) : httplib::to_string(res.error())];
            }
        }
        // Merged once at the end, so the workers do not contend for the lock on every request.
        std::lock_guard<std::mutex> lock(latencyMutex);
        latencies.insert(latencies.end(), mine.begin(), mine.end());
    };

    std::vector<std::thread> threads;
    for (int t = 0; t < connections; ++t) threads.emplace_back(worker, t);
    for (auto& th : threads) th.join();

    LoadFigures f;
    f.seconds = std::chrono::duration<double>(Clock::now() - started).count();
    f.requests = latencies.size();
    f.failures = failures.load();
    for (const auto& [kind, count] : failureKinds) {
        f.failureKinds += (f.failureKinds.empty() ? "" : ", ") + kind + ": " + std::to_string(count);
    }
    std::sort(latencies.begin(), latencies.end());
    if (!latencies.empty()) {
        // With 200 samples the median is index 100 and the 99th percentile index 198.
        f.p50ms = latencies[latencies.size() / 2];
        f.p99ms = latencies[std::min(latencies.size() - 1, latencies.size() * 99 / 100)];
    }
    return f;
}
