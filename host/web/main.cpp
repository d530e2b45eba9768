// The browser host: the page's arguments, then the frame loop on the browser's
// frame callback. The functions below are what the page (and its tests) call.
#include <emscripten.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "WebHost.h"
#include "engine/core/Log.h"

namespace {
std::unique_ptr<WebHost> g_host;
std::string g_text;  // the last answer handed to the page

void frame() { g_host->frame(); }
} // namespace

extern "C" {
// Runs a script (the desktop's --script language) from now on; "" or the reason it was refused.
EMSCRIPTEN_KEEPALIVE const char* ridgehaul_run_script(const char* text) {
    g_text.clear();
    if (!g_host || !g_host->runScript(text ? text : "", g_text)) {
        if (g_text.empty()) g_text = "the game is not running";
    }
    return g_text.c_str();
}
// 0 running (or none), 1 finished, 2 failed.
EMSCRIPTEN_KEEPALIVE int ridgehaul_script_state() { return g_host ? g_host->scriptState() : 0; }
EMSCRIPTEN_KEEPALIVE const char* ridgehaul_script_failure() {
    g_text = g_host ? g_host->scriptFailure() : std::string();
    return g_text.c_str();
}
EMSCRIPTEN_KEEPALIVE const char* ridgehaul_status() {
    g_text = g_host ? g_host->statusJson() : std::string("{}");
    return g_text.c_str();
}
EMSCRIPTEN_KEEPALIVE const char* ridgehaul_bench_result() {
    g_text = g_host ? g_host->benchResult() : std::string();
    return g_text.c_str();
}
EMSCRIPTEN_KEEPALIVE void ridgehaul_page_visible(int visible) {
    if (g_host) g_host->setVisible(visible != 0);
}
}

int main(int argc, char** argv) {
    engine::setLogPrefix("ridgehaul");
    std::string error;
    auto options = WebOptions::parse(std::vector<std::string>(argv + 1, argv + argc), error);
    if (!options) {
        engine::logError("%s", error.c_str());
        return 2;
    }
    g_host = std::make_unique<WebHost>(*options);
    // A timer at 60 frames a second when frames must be counted (tests, the
    // benchmark); otherwise the browser's frame callback, at the display's pace.
    emscripten_set_main_loop(frame, options->fixedDt ? 60 : 0, 0);
    return 0;
}
