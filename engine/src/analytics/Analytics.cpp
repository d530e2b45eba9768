/*
 * Collects usage events as kind, name and parameters, keeping them in memory and, once an output
 * path is set, also appending each to a file as one JSON object per line. The session, event and
 * page view calls all funnel into record(), which writes the line, has the file trimmed and then
 * stores the entry. Events are recorded whether or not a session was started.
 */
#include "engine/analytics/Analytics.h"

#include <cctype>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <system_error>

#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

#include "engine/core/Log.h"
#include "engine/io/WholeFile.h"

namespace engine {

Analytics& Analytics::shared() {
    // Never destroyed: lives to the end of the process, so no exit-time destructor
    // races a host thread that still reaches it.
    static Analytics& analytics = *new Analytics();
    return analytics;
}

bool Analytics::isValidApplicationKey(const std::string& key) {
    if (key.size() != 20) return false;
    for (char c : key)
        if (!(std::isdigit(static_cast<unsigned char>(c)) || (c >= 'A' && c <= 'Z'))) return false;
    return true;
}

bool Analytics::startSession(const std::string& applicationKey) {
    if (!isValidApplicationKey(applicationKey)) {
        log("Analytics: application key is not 20 upper-case letters or digits; no session");
        return false;
    }
    sessionStarted_ = true;
    record({"session", applicationKey, {}});
    return true;
}

// `timed` only changes the recorded kind; no clock runs here, and endTimedEvent doesn't check for
// a matching start.
void Analytics::logEvent(const std::string& name, const Params& params, bool timed) {
    record({timed ? "timedEvent" : "event", name, params});
}

void Analytics::endTimedEvent(const std::string& name, const Params& params) {
    record({"endTimedEvent", name, params});
}

void Analytics::logPageView() { record({"pageView", "", {}}); }

// An empty path turns file output off and a `maxBytes` of 0 means no limit. Trimming at once
// shortens a file that is already too long.
void Analytics::setOutputFile(const std::string& path, std::size_t maxBytes) {
    outputPath_ = path;
    maxBytes_ = maxBytes;
    trimOutputFile();
}

void Analytics::trimOutputFile() {
    if (outputPath_.empty() || maxBytes_ == 0) return;
    std::error_code ec;
    const auto size = std::filesystem::file_size(outputPath_, ec);
    // A file that doesn't exist yet sets `ec` and ends here too.
    if (ec || size <= maxBytes_) return;
    std::ifstream in(outputPath_, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    const std::string all = text.str();
    // Keep whole lines only, newest last.
    const std::size_t keep = maxBytes_ / 4 * 3;
    std::size_t from = all.size() > keep ? all.size() - keep : 0;
    if (from > 0) {
        // Searching from one byte before the cut keeps a line that starts exactly there. With a
        // limit of 1000 and 1100 bytes, `keep` is 750, `from` is 350 and the search starts at 349.
        std::size_t newline = all.find('\n', from - 1);
        from = newline == std::string::npos ? all.size() : newline + 1;
    }
    std::string error;
    if (!WholeFile::write(outputPath_, all.substr(from), &error))
        logWarning("Analytics: cannot shorten %s (%s)", outputPath_.c_str(), error.c_str());
}

// The output file keeps its lines.
void Analytics::clear() {
    entries_.clear();
    sessionStarted_ = false;
}

void Analytics::record(Entry entry) {
    if (!outputPath_.empty()) {
        rapidjson::StringBuffer buffer;
        rapidjson::Writer<rapidjson::StringBuffer> writer(buffer);
        writer.StartObject();
        writer.Key("kind");
        writer.String(entry.kind.c_str());
        writer.Key("name");
        writer.String(entry.name.c_str());
        if (!entry.params.empty()) {
            writer.Key("params");
            writer.StartObject();
            for (const auto& [k, v] : entry.params) {
                writer.Key(k.c_str());
                writer.String(v.c_str());
            }
            writer.EndObject();
        }
        writer.EndObject();
        bool appended = false;
        {
            // The inner scope closes the stream, so its buffered bytes are in the file before
            // trimOutputFile measures it.
            std::ofstream out(outputPath_, std::ios::app);
            if (out) appended = static_cast<bool>(out << buffer.GetString() << '\n');
        }
        if (!appended) logWarning("Analytics: cannot append to %s", outputPath_.c_str());
        else trimOutputFile();
    }
    // Moved last because the writer above reads the entry; a failed append still leaves it in
    // memory.
    entries_.push_back(std::move(entry));
}

} // namespace engine
