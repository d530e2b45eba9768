#pragma once
#include <sys/resource.h>

#include <csignal>

// A full disk for the length of a scope: no file this process writes may grow
// past `bytes`. Works for root and for a user alike (RLIMIT_FSIZE binds both),
// where a small file system would need mounting. A write past the limit fails
// with EFBIG, as it would with ENOSPC, instead of raising SIGXFSZ.
class FileSizeLimit {
public:
    explicit FileSizeLimit(rlim_t bytes);
    ~FileSizeLimit();
    FileSizeLimit(const FileSizeLimit&) = delete;
    FileSizeLimit& operator=(const FileSizeLimit&) = delete;
    bool active() const { return active_; }

private:
    struct rlimit previous_ {};
    struct sigaction previousAction_ {};
    bool active_ = false;
};
