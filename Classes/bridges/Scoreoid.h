#pragma once
#include <cstdint>
#include <functional>
#include <optional>
#include <string>

class ScoreoidListener;

// The leaderboard service through the host. Answers go to the one registered
// listener; with none registered they go to nobody.
class Scoreoid {
public:
    static Scoreoid* sharedInstance();
    virtual ~Scoreoid() = default;

    void setListener(ScoreoidListener* listener) { listener_ = listener; }
    ScoreoidListener* getListener() const { return listener_; }

    void createUser(const std::string& userId, const std::string& username, int score);
    // A null id is passed on as a null string; the host decides.
    void deleteUser(const std::optional<std::string>& userId, const std::string& username);
    void loadUserRank(const std::string& username);
    void submitScore(const std::string& userId, const std::string& username, int gained, int total, bool first);
    void loadLeaderboard();

    // The player's id at the service, made once from the wall clock and kept in
    // the settings store until the leaderboard user is deleted.
    std::string getUserId();

    // Seconds since the Unix epoch; the wall clock unless a test sets another.
    using Clock = std::function<std::int64_t()>;
    void setClock(Clock clock);

private:
    Scoreoid();

    ScoreoidListener* listener_ = nullptr;
    Clock clock_;
};
