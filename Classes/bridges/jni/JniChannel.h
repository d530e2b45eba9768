#pragma once
#include "bridges/HostChannel.h"

// The phone build's channel: every host call is a JNI call of a public static
// method of the host's Java classes, made on the calling thread.
class JniChannel : public HostChannel {
public:
    static JniChannel& shared();
    std::unique_ptr<HostCall> resolve(const HostMethod& method) override;
};
