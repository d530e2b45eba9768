#include "engine/analytics/Analytics.h"

#include <cctype>
#include <fstream>

#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

#include "engine/core/Log.h"

namespace engine {

Analytics& Analytics::shared() {
    static Analytics analytics;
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

void Analytics::logEvent(const std::string& name, const Params& params, bool timed) {
    record({timed ? "timedEvent" : "event", name, params});
}

void Analytics::endTimedEvent(const std::string& name, const Params& params) {
    record({"endTimedEvent", name, params});
}

void Analytics::logPageView() { record({"pageView", "", {}}); }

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
        std::ofstream out(outputPath_, std::ios::app);
        if (out) out << buffer.GetString() << '\n';
        else log("Analytics: cannot append to %s", outputPath_.c_str());
    }
    entries_.push_back(std::move(entry));
}

} // namespace engine
