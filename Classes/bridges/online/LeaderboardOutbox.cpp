/*
 * Holds the waiting scores in memory and mirrors them in a JSON file, which is read once at
 * construction. Each change is made in memory first and then the whole list is written again, so
 * after a failed write the two differ until a later one succeeds. New entries go to the back, and
 * the front is the next to send.
 */
#include "bridges/online/LeaderboardOutbox.h"

#include <algorithm>

#include <rapidjson/document.h>
#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

#include "engine/core/Log.h"
#include "engine/io/FileUtils.h"
#include "engine/io/WholeFile.h"

LeaderboardOutbox::LeaderboardOutbox(std::string path) : path_(std::move(path)) { load(); }

void LeaderboardOutbox::load() {
    pending_.clear();
    std::optional<std::string> text = engine::FileUtils::readFile(path_);
    // Without a file the outbox just starts empty, with no warning.
    if (!text) return;
    rapidjson::Document doc;
    doc.Parse(text->c_str(), text->size());
    bool ok = !doc.HasParseError() && doc.IsObject() && doc.HasMember("submissions") && doc["submissions"].IsArray();
    if (ok) {
        for (const auto& entry : doc["submissions"].GetArray()) {
            // HasMember is asked before each [] because RapidJSON asserts on a missing member.
            if (!entry.IsObject() || !entry.HasMember("id") || !entry["id"].IsString() || !entry.HasMember("name") ||
                !entry["name"].IsString() || !entry.HasMember("gained") || !entry["gained"].IsInt() ||
                !entry.HasMember("total") || !entry["total"].IsInt() || !entry.HasMember("first") ||
                !entry["first"].IsBool() || entry["id"].GetStringLength() == 0) {
                // One bad entry condemns the whole file: if the third of three has a total of 1.5,
                // the two already pushed are cleared below.
                ok = false;
                break;
            }
            pending_.push_back({entry["id"].GetString(), entry["name"].GetString(), entry["gained"].GetInt(),
                                entry["total"].GetInt(), entry["first"].GetBool()});
        }
    }
    if (!ok) {
        pending_.clear();
        std::string error;
        const std::string aside = engine::WholeFile::setAside(path_, "damaged", &error);
        engine::logWarning("online leaderboard: %s is damaged; kept as %s, starting with no waiting scores",
                           path_.c_str(), aside.empty() ? ("nothing (" + error + ")").c_str() : aside.c_str());
    }
}

// Keys and value types must stay in step with the checks in load(), or the next start would treat
// the file as damaged.
bool LeaderboardOutbox::save(std::string* error) const {
    rapidjson::StringBuffer buffer;
    rapidjson::Writer<rapidjson::StringBuffer> writer(buffer);
    writer.StartObject();
    writer.Key("submissions");
    writer.StartArray();
    for (const Submission& s : pending_) {
        writer.StartObject();
        writer.Key("id");
        writer.String(s.id.c_str(), static_cast<rapidjson::SizeType>(s.id.size()));
        writer.Key("name");
        writer.String(s.name.c_str(), static_cast<rapidjson::SizeType>(s.name.size()));
        writer.Key("gained");
        writer.Int(s.gained);
        writer.Key("total");
        writer.Int(s.total);
        writer.Key("first");
        writer.Bool(s.first);
        writer.EndObject();
    }
    writer.EndArray();
    writer.EndObject();
    return engine::WholeFile::write(path_, std::string(buffer.GetString(), buffer.GetSize()), error);
}

bool LeaderboardOutbox::add(Submission submission, std::string* error) {
    pending_.push_back(std::move(submission));
    return save(error);
}

// An unknown id is a success without a write. When the write fails, the entry is gone from memory
// but still in the file, so a restart brings it back.
bool LeaderboardOutbox::remove(const std::string& id, std::string* error) {
    auto it = std::find_if(pending_.begin(), pending_.end(), [&](const Submission& s) { return s.id == id; });
    if (it == pending_.end()) return true;
    pending_.erase(it);
    return save(error);
}
