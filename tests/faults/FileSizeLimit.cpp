/*
 * Lowers the process's file size limit with SIGXFSZ ignored, and puts both back on destruction if
 * the limit took hold.
 */
#include "FileSizeLimit.h"

FileSizeLimit::FileSizeLimit(rlim_t bytes) {
    if (::getrlimit(RLIMIT_FSIZE, &previous_) != 0) return;
    struct sigaction ignore {};
    ignore.sa_handler = SIG_IGN;
    if (::sigaction(SIGXFSZ, &ignore, &previousAction_) != 0) return;
    struct rlimit limited = previous_;
    // Only the soft limit changes, so restoring it needs no privilege.
    limited.rlim_cur = bytes;
    active_ = ::setrlimit(RLIMIT_FSIZE, &limited) == 0;
    if (!active_) ::sigaction(SIGXFSZ, &previousAction_, nullptr);
}

FileSizeLimit::~FileSizeLimit() {
    if (!active_) return;
    ::setrlimit(RLIMIT_FSIZE, &previous_);
    ::sigaction(SIGXFSZ, &previousAction_, nullptr);
}
