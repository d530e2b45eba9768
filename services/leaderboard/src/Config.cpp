/*
 * Turns argv and a JSON file into a filled Config, or into an exit status with a message on
 * stderr. ConfigLoader::load drives the rest: it finds the config file, lets readConfigFile write
 * its settings into the Config, lays the flags over them, sets the log level and reads the server
 * key last. The helpers report failure by returning false with a text in `error`, and load prints
 * it. A failure can leave the Config half filled, so it is fit for use only after load returns 0
 * with `done` false.
 */
#include "Config.h"

#include "Log.h"

#include <rapidjson/document.h>
#include <rapidjson/error/en.h>

#include <sys/stat.h>

#include <cstdio>
#include <fstream>
#include <iostream>
#include <sstream>

#ifndef RIDGEHAUL_LEADERBOARD_VERSION
// Used when the build defines no version. It must be a string literal, because --version joins it
// to the neighbouring text at compile time.
#define RIDGEHAUL_LEADERBOARD_VERSION "0"
#endif

namespace leaderboard {
namespace {

// Fails only when the file cannot be opened, and then leaves `out` alone. An empty file gives an
// empty string, which both callers refuse: it is not a JSON object, and it is too short for a key.
bool readWhole(const std::string& path, std::string& out) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    std::ostringstream buffer;
    buffer << in.rdbuf();
    out = buffer.str();
    return true;
}

// Takes a JSON number, whole or not, and cuts it toward zero for an integer setting: 8380.9 gives
// 8380, and 0.5 gives 0, which then fails a caller's "> 0" check. `out` is already overwritten
// when such a check fails.
template <typename T>
bool setNumber(const rapidjson::Value& v, T& out) {
    if (!v.IsNumber()) return false;
    out = static_cast<T>(v.GetDouble());
    return true;
}

// Accepts 0 to 65535, the range of a port; 0 passes because it asks for a free one. Any character
// left after the digits refuses the text, so "80x" fails, as do "-1" and "65536".
bool parseInt(const char* text, int& out) {
    char* end = nullptr;
    const long v = std::strtol(text, &end, 10);
    if (!end || *end || v < 0 || v > 65535) return false;
    out = static_cast<int>(v);
    return true;
}

} // namespace

std::string ConfigLoader::usage() {
    return "Usage: ridgehaul-leaderboard [OPTIONS]\n"
           "The Ridgehaul online leaderboard: an HTTP service on PostgreSQL and Redis.\n\n"
           "  --config FILE      JSON settings (default /etc/ridgehaul-leaderboard/config.json when present)\n"
           "  --listen ADDRESS   address to listen on (default 127.0.0.1)\n"
           "  --port N           port to listen on (default 8380; 0 picks a free one)\n"
           "  --log-level LEVEL  error, warning, info (one line a request) or debug\n"
           "  --version          print the version and exit\n"
           "  --help             print this and exit\n\n"
           "The server key, from which every player's secret is derived, is read from the file\n"
           "the setting serverKeyFile names (at least 32 bytes; keep it readable only by the service).\n"
           "See ridgehaul-leaderboard(8) and docs/leaderboard.md.\n";
}

// Settings absent from the file keep the value they had in `c`, so the defaults of Config stand.
// Values are stored as they are met, and the first bad one stops the loop with the earlier ones
// already written.
bool ConfigLoader::readConfigFile(const std::string& path, Config& c, std::string& error) {
    std::string text;
    if (!readWhole(path, text)) {
        error = "cannot read " + path;
        return false;
    }
    rapidjson::Document doc;
    doc.Parse(text.c_str(), text.size());
    if (doc.HasParseError() || !doc.IsObject()) {
        error = path + ": not a JSON object (" + rapidjson::GetParseError_En(doc.GetParseError()) + ")";
        return false;
    }
    for (auto& m : doc.GetObject()) {
        const std::string key = m.name.GetString();
        const rapidjson::Value& v = m.value;
        bool ok = true;
        // The comma expression assigns and then yields true, so the text is read only once
        // IsString has passed. The numeric settings chain their range check after setNumber in the
        // same way.
        if (key == "listen") ok = v.IsString() && (c.listen = v.GetString(), true);
        else if (key == "port") ok = setNumber(v, c.port);
        else if (key == "threads") ok = setNumber(v, c.threads) && c.threads > 0;
        else if (key == "postgres") ok = v.IsString() && (c.postgres = v.GetString(), true);
        else if (key == "redisHost") ok = v.IsString() && (c.redisHost = v.GetString(), true);
        else if (key == "redisPort") ok = setNumber(v, c.redisPort);
        else if (key == "redisKey") ok = v.IsString() && (c.redisKey = v.GetString(), true);
        else if (key == "serverKeyFile") ok = v.IsString() && (c.serverKeyFile = v.GetString(), true);
        else if (key == "maxGained") ok = setNumber(v, c.maxGained) && c.maxGained >= 0;
        else if (key == "maxBodyBytes") ok = setNumber(v, c.maxBodyBytes) && c.maxBodyBytes > 0;
        else if (key == "readTimeoutSeconds") ok = setNumber(v, c.readTimeoutSeconds) && c.readTimeoutSeconds > 0;
        else if (key == "clockSkewSeconds") ok = setNumber(v, c.clockSkewSeconds) && c.clockSkewSeconds > 0;
        else if (key == "addressRate") ok = setNumber(v, c.addressRate) && c.addressRate > 0;
        else if (key == "addressBurst") ok = setNumber(v, c.addressBurst) && c.addressBurst >= 1;
        else if (key == "userRate") ok = setNumber(v, c.userRate) && c.userRate > 0;
        else if (key == "userBurst") ok = setNumber(v, c.userBurst) && c.userBurst >= 1;
        else if (key == "trustForwardedFor") ok = v.IsBool() && (c.trustForwardedFor = v.GetBool(), true);
        else if (key == "logLevel") ok = v.IsString() && (c.logLevel = v.GetString(), true);
        else if (key == "retryAfterSeconds") ok = setNumber(v, c.retryAfterSeconds) && c.retryAfterSeconds > 0;
        else if (key == "allowedOrigins") {
            ok = v.IsArray();
            c.allowedOrigins.clear();
            for (auto& o : v.GetArray()) {
                if (!o.IsString()) ok = false;
                else c.allowedOrigins.emplace_back(o.GetString());
            }
        } else {
            // An unknown key is an error, so a misspelt setting stops the start instead of
            // silently leaving the default in force.
            error = path + ": unknown setting \"" + key + "\"";
            return false;
        }
        if (!ok) {
            error = path + ": bad value for \"" + key + "\"";
            return false;
        }
    }
    return true;
}

// The mode from stat is kept for the permission check further down. Line ends at the end of the
// key are dropped first, so a key written by an editor or by echo equals the same key without
// them; a binary key whose last byte is a line end loses that byte as well.
bool ConfigLoader::readServerKey(Config& c, std::string& error) {
    struct stat st {};
    if (stat(c.serverKeyFile.c_str(), &st) != 0 || !readWhole(c.serverKeyFile, c.serverKey)) {
        error = "cannot read the server key " + c.serverKeyFile;
        return false;
    }
    while (!c.serverKey.empty() && (c.serverKey.back() == '\n' || c.serverKey.back() == '\r')) c.serverKey.pop_back();
    // Counted after the trimming: 32 characters and a newline pass, 31 and a newline do not.
    if (c.serverKey.size() < 32) {
        error = "the server key " + c.serverKeyFile + " is shorter than 32 bytes";
        return false;
    }
    // Only the bits for other users are tested, so mode 0640 says nothing and 0644 logs the
    // warning. The start goes on in both cases.
    if (st.st_mode & (S_IROTH | S_IWOTH)) {
        Log::warning("the server key " + c.serverKeyFile + " is readable by every user; chmod 600 it");
    }
    return true;
}

// Walks argv twice. The first pass only looks for --help, --version and --config, because the file
// has to be read before the other flags can override it; the second applies those flags and
// refuses unknown ones. Returns 2 for bad settings or usage and 1 for an unusable key. Since 0
// means both "run" and "printed, now leave", the caller must also look at `done`.
int ConfigLoader::load(int argc, char** argv, Config& c, bool& done) {
    done = false;
    std::string configPath;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--help") {
            std::cout << usage();
            done = true;
            return 0;
        }
        if (arg == "--version") {
            std::cout << "ridgehaul-leaderboard " RIDGEHAUL_LEADERBOARD_VERSION "\n";
            done = true;
            return 0;
        }
        // When --config is given more than once, the last one wins.
        if (arg == "--config" && i + 1 < argc) configPath = argv[++i];
    }
    std::string error;
    if (configPath.empty()) {
        const std::string fallback = "/etc/ridgehaul-leaderboard/config.json";
        struct stat st {};
        // A missing default file is no error and leaves the built-in settings, while a file named
        // by --config must be readable.
        if (stat(fallback.c_str(), &st) == 0) configPath = fallback;
    }
    if (!configPath.empty() && !readConfigFile(configPath, c, error)) {
        std::cerr << "ridgehaul-leaderboard: " << error << "\n";
        return 2;
    }
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        const bool hasValue = i + 1 < argc;
        // Already handled in the first pass; the value is stepped over here so that it is not
        // taken for an unknown option.
        if (arg == "--config" && hasValue) {
            ++i;
        } else if (arg == "--listen" && hasValue) {
            c.listen = argv[++i];
        } else if (arg == "--port" && hasValue) {
            if (!parseInt(argv[++i], c.port)) {
                std::cerr << "ridgehaul-leaderboard: bad --port\n";
                return 2;
            }
        } else if (arg == "--log-level" && hasValue) {
            c.logLevel = argv[++i];
        } else {
            // A flag that needs a value but stands last on the line ends up here too, since
            // hasValue is false for it.
            std::cerr << "ridgehaul-leaderboard: unknown option " << arg << "\n" << usage();
            return 2;
        }
    }
    // Checked after both sources are merged, so one test covers the file and the flag. The level
    // is set before the key is read, because readServerKey may log a warning.
    LogLevel level;
    if (!Log::parseLevel(c.logLevel, level)) {
        std::cerr << "ridgehaul-leaderboard: bad log level " << c.logLevel << "\n";
        return 2;
    }
    Log::setLevel(level);
    if (!readServerKey(c, error)) {
        std::cerr << "ridgehaul-leaderboard: " << error << "\n";
        return 1;
    }
    return 0;
}

} // namespace leaderboard
