// ridgehaul-leaderboard: reads its settings, brings the schema up to date, and serves
// until SIGTERM or SIGINT.
#include "Config.h"
#include "HttpFront.h"
#include "LeaderboardService.h"
#include "Log.h"
#include "PgStore.h"
#include "RedisRanks.h"

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <cstdio>
#include <thread>

using namespace leaderboard;

namespace {
HttpFront* gFront = nullptr;

void waitForSignal() {
    sigset_t set;
    sigemptyset(&set);
    sigaddset(&set, SIGTERM);
    sigaddset(&set, SIGINT);
    int sig = 0;
    sigwait(&set, &sig);
    Log::info(std::string("stopping on ") + (sig == SIGTERM ? "SIGTERM" : "SIGINT"));
    if (gFront) gFront->stop();
    // Idle keep-alive connections would hold the workers for their whole timeout. Every
    // answered write is already committed, so after a second for the requests in flight
    // the process may simply end.
    std::this_thread::sleep_for(std::chrono::seconds(1));
    std::_Exit(0);
}
} // namespace

int main(int argc, char** argv) {
    Config config;
    bool done = false;
    const int status = ConfigLoader::load(argc, argv, config, done);
    if (done || status != 0) return status;

    // Every thread started from here on leaves the two signals to the one that waits for them.
    sigset_t set;
    sigemptyset(&set);
    sigaddset(&set, SIGTERM);
    sigaddset(&set, SIGINT);
    pthread_sigmask(SIG_BLOCK, &set, nullptr);
    std::signal(SIGPIPE, SIG_IGN);

    PgStore store(config.postgres);
    std::string error;
    if (!store.migrate(error)) {
        Log::error("PostgreSQL: cannot bring the schema up to date: " + error);
        return 1;
    }
    RedisRanks ranks(config.redisHost, config.redisPort, config.redisKey, store);
    LeaderboardService service(config, store, ranks);
    HttpFront front(config, service, store, ranks);
    const int port = front.bind();
    if (port < 0) {
        Log::error("cannot listen on " + config.listen + ":" + std::to_string(config.port));
        return 1;
    }
    gFront = &front;
    ranks.start();
    // On standard output, so a script that started the service learns the port it got.
    std::printf("listening on http://%s:%d\n", config.listen.c_str(), port);
    std::fflush(stdout);
    std::thread signals(waitForSignal);
    front.run();
    ranks.stop();
    signals.detach();
    return 0;
}
