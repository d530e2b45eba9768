/*
 * Records host calls instead of making them. resolve() hands out a call object for a method, and
 * invoking it appends to the channel's list and returns the scripted answer. The call object
 * refers back to its channel, so it must not outlive it.
 */
#include "RecordingHostChannel.h"

#include <gtest/gtest.h>

class RecordingHostCall : public HostCall {
public:
    RecordingHostCall(RecordingHostChannel& channel, const HostMethod& method) : channel_(channel), method_(method) {}

    std::optional<std::string> invoke(const std::vector<HostArg>& args) override {
        // A bridge passing the wrong kinds would crash a real virtual machine.
        EXPECT_TRUE(method_.accepts(args)) << "arguments do not match " << method_.describe();
        RecordingHostChannel::Call call{method_.classPath, method_.name, method_.signature, {}};
        for (const HostArg& arg : args) call.args.push_back(arg.describe());
        // The hook sees calls() without the current call, which is added afterwards.
        if (channel_.hook_) channel_.hook_(call);
        channel_.calls_.push_back(call);
        auto answer = channel_.answers_.find(call.classPath + "." + call.method);
        // A method with no script and one scripted as null look the same to the caller.
        return answer == channel_.answers_.end() ? std::nullopt : answer->second;
    }

private:
    RecordingHostChannel& channel_;
    HostMethod method_;
};

RecordingHostChannel::RecordingHostChannel() { previous_ = HostChannel::install(this); }

RecordingHostChannel::~RecordingHostChannel() { HostChannel::install(previous_); }

std::unique_ptr<HostCall> RecordingHostChannel::resolve(const HostMethod& method) {
    // Counts failed lookups too.
    ++resolveCount_;
    if (missing_.count(method.classPath)) return nullptr;
    return std::make_unique<RecordingHostCall>(*this, method);
}

void RecordingHostChannel::answer(const std::string& classPath, const std::string& method,
                                  std::optional<std::string> text) {
    answers_[classPath + "." + method] = std::move(text);
}
