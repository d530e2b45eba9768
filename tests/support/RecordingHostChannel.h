#pragma once
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "bridges/HostChannel.h"

// A host channel for tests: records every call that reaches the host (class
// path, method, signature, arguments), can leave classes out so they do not
// resolve, and gives scripted answers to methods returning a text. Installed
// for as long as it lives.
class RecordingHostChannel : public HostChannel {
public:
    struct Call {
        std::string classPath;
        std::string method;
        std::string signature;
        std::vector<std::string> args;  // HostArg::describe() of each
        bool operator==(const Call& other) const = default;
    };

    RecordingHostChannel();
    ~RecordingHostChannel() override;

    std::unique_ptr<HostCall> resolve(const HostMethod& method) override;
    // Every service unless withheld, as a host that only stands in for it.
    bool offers(HostService service) const override { return withheld_.count(service) == 0; }
    void withhold(HostService service) { withheld_.insert(service); }

    const std::vector<Call>& calls() const { return calls_; }
    void clear() { calls_.clear(); }
    int resolveCount() const { return resolveCount_; }

    // Calls into this class path no longer resolve, as if the host lacked the class.
    void leaveOut(const std::string& classPath) { missing_.insert(classPath); }
    // The text `classPath.method` answers (nullopt: a null answer).
    void answer(const std::string& classPath, const std::string& method, std::optional<std::string> text);
    // Runs inside every call, before it is recorded (to look at the state at that moment).
    void onCall(std::function<void(const Call&)> hook) { hook_ = std::move(hook); }

private:
    friend class RecordingHostCall;
    std::vector<Call> calls_;
    std::set<std::string> missing_;
    std::set<HostService> withheld_;
    std::map<std::string, std::optional<std::string>> answers_;
    std::function<void(const Call&)> hook_;
    HostChannel* previous_ = nullptr;
    int resolveCount_ = 0;
};
