#pragma once
// The service's settings: a JSON config file, then command-line flags over it.
#include <cstdint>
#include <string>
#include <vector>

namespace leaderboard {

struct Config {
    std::string listen = "127.0.0.1";  // loopback unless configured; TLS is the reverse proxy's
    int port = 8380;
    int threads = 16;
    std::string postgres = "host=127.0.0.1 port=5432 dbname=ridgehaul_leaderboard";  // libpq conninfo
    std::string redisHost = "127.0.0.1";
    int redisPort = 6379;
    std::string redisKey = "ridgehaul:board";  // the one sorted set of the board
    std::string serverKeyFile = "/etc/ridgehaul-leaderboard/server.key";
    std::string serverKey;  // read from serverKeyFile, never from the config file itself
    int64_t maxGained = 27075;  // experience one run can earn, see docs/leaderboard.md
    size_t maxBodyBytes = 4096;
    int readTimeoutSeconds = 5;
    int clockSkewSeconds = 300;
    double addressRate = 20, addressBurst = 40;  // token buckets per client address
    double userRate = 5, userBurst = 20;          // and per signed-in user
    bool trustForwardedFor = false;  // take the client address from X-Forwarded-For (behind haproxy)
    std::vector<std::string> allowedOrigins;  // browser pages that may call the service (CORS)
    std::string logLevel = "info";
    int retryAfterSeconds = 5;
};

class ConfigLoader {
public:
    // Reads argv (and the --config file it names). Returns 0 to run, otherwise the exit
    // status to leave with at once (--help and --version print and give 0 through `done`).
    static int load(int argc, char** argv, Config& config, bool& done);
    static std::string usage();
    static bool readConfigFile(const std::string& path, Config& config, std::string& error);
    static bool readServerKey(Config& config, std::string& error);
};

} // namespace leaderboard
