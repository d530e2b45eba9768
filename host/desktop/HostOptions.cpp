#include "HostOptions.h"

#include <charconv>
#include <cstdlib>

namespace {
bool toLong(const std::string& text, long& out) {
    auto [p, ec] = std::from_chars(text.data(), text.data() + text.size(), out);
    return ec == std::errc() && p == text.data() + text.size();
}
} // namespace

std::string HostOptions::usage() {
    return "usage: ridgehaul [--headless] [--frames N] [--size WxH] [--data-dir DIR] [--assets DIR]\n"
           "                 [--seed N] [--run LOCATION:TRUCK] [--script FILE] [--screenshot FILE] [--stats]\n";
}

std::string HostOptions::defaultDataDir() {
    const char* xdg = std::getenv("XDG_DATA_HOME");
    if (xdg && *xdg) return std::string(xdg) + "/ridgehaul";
    const char* home = std::getenv("HOME");
    return std::string(home && *home ? home : ".") + "/.local/share/ridgehaul";
}

std::optional<HostOptions> HostOptions::parse(const std::vector<std::string>& args, std::string& error) {
    HostOptions o;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        auto value = [&](std::string& out) {
            if (i + 1 >= args.size()) {
                error = a + " needs a value";
                return false;
            }
            out = args[++i];
            return true;
        };
        std::string v;
        if (a == "--headless") o.headless = true;
        else if (a == "--stats") o.stats = true;
        else if (a == "--help" || a == "-h") o.help = true;
        else if (a == "--frames") {
            if (!value(v) || !toLong(v, o.frames) || o.frames < 0) {
                if (error.empty()) error = "--frames needs a whole number of frames";
                return std::nullopt;
            }
        } else if (a == "--size") {
            if (!value(v)) return std::nullopt;
            auto x = v.find('x');
            long w = 0, h = 0;
            if (x == std::string::npos || !toLong(v.substr(0, x), w) || !toLong(v.substr(x + 1), h) ||
                w < 16 || h < 16 || w > 16384 || h > 16384) {
                error = "--size needs WxH, for example 960x640";
                return std::nullopt;
            }
            o.width = static_cast<int>(w);
            o.height = static_cast<int>(h);
        } else if (a == "--seed") {
            long s = 0;
            if (!value(v) || !toLong(v, s) || s < 0 || s > 0xFFFFFFFFL) {
                if (error.empty()) error = "--seed needs a number from 0 to 4294967295";
                return std::nullopt;
            }
            o.seed = static_cast<std::uint32_t>(s);
        } else if (a == "--data-dir") {
            if (!value(o.dataDir)) return std::nullopt;
        } else if (a == "--assets") {
            if (!value(o.assetsDir)) return std::nullopt;
        } else if (a == "--run") {
            if (!value(o.run)) return std::nullopt;
        } else if (a == "--script") {
            if (!value(o.script)) return std::nullopt;
        } else if (a == "--screenshot") {
            if (!value(o.screenshot)) return std::nullopt;
        } else {
            error = "unknown option " + a;
            return std::nullopt;
        }
    }
    if (o.dataDir.empty()) o.dataDir = defaultDataDir();
    return o;
}
