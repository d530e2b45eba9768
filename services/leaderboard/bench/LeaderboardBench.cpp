// ridgehaul-leaderboard-bench: a bounded load on loopback. It starts its own PostgreSQL,
// Redis and services through tools/leaderboard/stack.sh, seeds a million players, and
// measures the mixed traffic against one service process, then against three behind
// haproxy. One JSON line a setup; everything started is stopped again.
#include "BenchLoad.h"
#include "BenchSeeder.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <map>
#include <sstream>
#include <string>

#ifndef RIDGEHAUL_SOURCE_DIR
// Without a definition from the build, the script is looked up relative to the working directory.
#define RIDGEHAUL_SOURCE_DIR "."
#endif
#ifndef RIDGEHAUL_BUILD_DIR
#define RIDGEHAUL_BUILD_DIR "."
#endif

namespace {

// The stack's working directory. main must set it before the first step() or readEnv(), which both
// build their paths from it.
std::string dir;
const std::string stack = std::string(RIDGEHAUL_SOURCE_DIR) + "/tools/leaderboard/stack.sh";

// Runs one stack.sh command on the bench's directory and returns what it printed, without trailing
// newlines and spaces. `args` is pasted in unquoted so the shell splits it: "service-start a"
// arrives as two arguments. Error output is not captured.
std::string step(const std::string& args) {
    const std::string cmd = "'" + stack + "' '" + dir + "' " + args;
    FILE* p = popen(cmd.c_str(), "r");
    if (!p) return {};
    std::string out;
    char buf[512];
    while (std::fgets(buf, sizeof buf, p)) out += buf;
    // The output has been read to its end by now, so the script cannot be blocked on a full pipe
    // while pclose waits for it.
    const int status = pclose(p);
    while (!out.empty() && (out.back() == '\n' || out.back() == ' ')) out.pop_back();
    if (status != 0) {
        std::cerr << "ridgehaul-leaderboard-bench: " << cmd << " failed\n";
        step("down");
        std::exit(1);
    }
    return out;
}

std::map<std::string, std::string> readEnv() {
    std::map<std::string, std::string> env;
    std::ifstream in(dir + "/env");
    std::string line;
    while (std::getline(in, line)) {
        // Splits at the first '=', so a value may itself contain one: "A=b=c" gives A the value
        // "b=c". Lines without '=' are skipped, and a missing file gives an empty map.
        const size_t eq = line.find('=');
        if (eq != std::string::npos) env[line.substr(0, eq)] = line.substr(eq + 1);
    }
    return env;
}

void print(const char* setup, const LoadFigures& f, int connections) {
    std::printf("{\"setup\":\"%s\",\"connections\":%d,\"requests\":%llu,\"failures\":%llu,\"seconds\":%.2f,"
                "\"requests_per_second\":%.0f,\"p50_ms\":%.2f,\"p99_ms\":%.2f,\"failed_with\":\"%s\"}\n",
                setup, connections, static_cast<unsigned long long>(f.requests),
                static_cast<unsigned long long>(f.failures), f.seconds, f.perSecond(), f.p50ms, f.p99ms, f.failureKinds.c_str());
    // Flushed so that each setup's line appears as soon as it is measured, even when the output
    // goes to a pipe.
    std::fflush(stdout);
}

} // namespace

int main(int argc, char** argv) {
    int64_t players = 1000000;
    uint64_t seed = 1, requests = 200000;
    double seconds = 15;
    int connections = 32;
    std::string build = RIDGEHAUL_BUILD_DIR;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        // An option in last place has no value to take, so it falls through to the usage text and
        // exit code 2.
        const bool v = i + 1 < argc;
        if (a == "--players" && v) players = std::atoll(argv[++i]);
        else if (a == "--seed" && v) seed = std::strtoull(argv[++i], nullptr, 10);
        else if (a == "--requests" && v) requests = std::strtoull(argv[++i], nullptr, 10);
        else if (a == "--seconds" && v) seconds = std::atof(argv[++i]);
        else if (a == "--connections" && v) connections = std::atoi(argv[++i]);
        else if (a == "--build" && v) build = argv[++i];
        else {
            std::cout << "Usage: ridgehaul-leaderboard-bench [--players N] [--seed N] [--requests N] [--seconds S]\n"
                         "                                   [--connections N] [--build DIR]\n"
                         "Seeds N players (default 1000000) into a PostgreSQL and a Redis of its own on loopback,\n"
                         "then sends mixed traffic (seven reads in ten) for at most S seconds (15) or N requests\n"
                         "(200000) a setup over N connections (32): one service process, then three behind haproxy.\n";
            return a == "--help" ? 0 : 2;
        }
    }
    // Text that is not a number parses as 0 and is refused here too. The load takes player numbers
    // modulo `players`, so zero must not get through.
    if (players < 1 || connections < 1) return 2;
    char tmpl[] = "/tmp/ridgehaul-leaderboard-bench.XXXXXX";
    // mkdtemp writes the chosen name over the X's, which is why the template is a writable array.
    if (!mkdtemp(tmpl)) return 1;
    dir = tmpl;
    // The bench is one address and a few thousand players: no flood limits, warnings only in the log.
    setenv("LEADERBOARD_ADDRESS_RATE", "1e9", 1);
    setenv("LEADERBOARD_ADDRESS_BURST", "1e9", 1);
    setenv("LEADERBOARD_USER_RATE", "1e9", 1);
    setenv("LEADERBOARD_USER_BURST", "1e9", 1);
    setenv("LEADERBOARD_LOG_LEVEL", "warning", 1);
    // 48 by default. The second setup opens 96 connections, which is 32 for each of the three
    // processes if they are spread evenly.
    setenv("LEADERBOARD_THREADS", std::to_string(connections + 16).c_str(), 1);
    // The environment has to be complete before this point, because the script and whatever it
    // starts inherit it.
    step("init '" + build + "'");
    step("pg-start");
    step("redis-start");
    // The script prints the service's base URL, which the load connects to.
    const std::string one = step("service-start a");
    auto env = readEnv();
    std::string key;
    {
        // The first line is the server key. Seeding and load must both use it, or the signatures
        // would not match the stored secrets.
        std::ifstream in(dir + "/server.key");
        std::getline(in, key);
    }
    const auto seedStart = std::chrono::steady_clock::now();
    std::string error;
    // The users table must exist by now: seeding empties and fills it but does not create it.
    if (!BenchSeeder::seed("host=127.0.0.1 port=" + env["PG_PORT"] + " dbname=leaderboard user=postgres", "127.0.0.1",
                           std::atoi(env["REDIS_PORT"].c_str()), "ridgehaul:board", key, players, seed, error)) {
        std::cerr << "ridgehaul-leaderboard-bench: seeding failed: " << error << "\n";
        step("down");
        return 1;
    }
    std::printf("{\"seeded_players\":%lld,\"seed_seconds\":%.1f}\n", static_cast<long long>(players),
                std::chrono::duration<double>(std::chrono::steady_clock::now() - seedStart).count());
    std::fflush(stdout);
    // Phase 1 submits for players from number 50000 up, phase 2 from 100000 up. At the default
    // sizes these do not overlap, so the second run can use the same seeded data although the
    // first has raised some totals.
    print("one process", BenchLoad::run(one, key, players, seed, connections, requests, seconds, 1), connections);
    step("service-start b");
    step("service-start c");
    const std::string balanced = step("haproxy-start a b c");
    // Three times the connections for three processes keeps the load per process comparable with
    // the first setup.
    print("three processes behind haproxy", BenchLoad::run(balanced, key, players, seed, connections * 3, requests,
                                                            seconds, 2),
          connections * 3);
    // Everything is stopped before the directory goes, since the servers' files are in it.
    step("down");
    std::system(("rm -rf '" + dir + "'").c_str());
    return 0;
}
