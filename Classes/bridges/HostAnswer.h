#pragma once
#include <chrono>
#include <functional>

// How a host's answer reaches the game from whatever thread the host calls on.
// On the game's thread it is handled at once. From any other thread (the host's
// network or UI thread, a service client's worker) it runs on the game's thread
// at the next turn of the host's loop, drawn frame or not, and the call returns
// once it has been handled and the settings it wrote are on disk: a host that
// is ended right after its answer returns loses nothing the answer gave. A game
// that does not take the answer within kWaitLimit (its loop is not turning) lets
// the host go on with a log line; the answer still runs when the loop turns.
class HostAnswer {
public:
    static constexpr std::chrono::milliseconds kWaitLimit{3000};

    // True once the answer was handled (and its settings written) within the limit.
    static bool deliver(std::function<void()> answer);
};
