/*
 * Holds a leaderboard in memory, filled from one JSON file at construction, and answers ranking
 * queries from that list. Each accepted change goes through save, which rewrites the whole file;
 * createUser and deleteUser undo their change when that fails, while submitScore keeps it. A file
 * that cannot be read sets unreadable_, and save then refuses to write, whereas a damaged file is
 * moved aside and the board starts empty. Names are matched through sameName, so lookups ignore
 * case.
 */
#include "LocalLeaderboard.h"

#include <algorithm>
#include <cctype>
#include <cstdio>

#include <rapidjson/document.h>
#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

#include "engine/core/Log.h"
#include "engine/io/FileUtils.h"
#include "engine/io/WholeFile.h"

namespace {

// The sizes are compared first because std::equal reads b for as long as a runs. The lambda takes
// unsigned char since tolower is undefined for negative values, which a plain char may hold.
// Folding goes byte by byte, so "Ann" matches "ANN".
bool sameName(const std::string& a, const std::string& b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](unsigned char x, unsigned char y) {
               return std::tolower(x) == std::tolower(y);
           });
}

std::string trimmed(const std::string& text) {
    auto begin = text.find_first_not_of(" \t\r\n");
    // All-blank text becomes "", which createUser and submitScore test for.
    if (begin == std::string::npos) return {};
    auto end = text.find_last_not_of(" \t\r\n");
    // Both positions are inclusive, hence the + 1: " Bob " has begin 1 and end 3, giving length 3.
    return text.substr(begin, end - begin + 1);
}

} // namespace

LocalLeaderboard::LocalLeaderboard(std::string path) : path_(std::move(path)) { load(); }

void LocalLeaderboard::load() {
    users_.clear();
    std::string bytes, error;
    switch (engine::FileUtils::readWhole(path_, bytes, &error)) {
    case engine::FileUtils::Read::Missing: return;  // no leaderboard yet
    case engine::FileUtils::Read::Failed:
        // The players on it are not ours to write over.
        unreadable_ = true;
        engine::logError("desktop leaderboard: cannot read %s: %s; it is left as it is", path_.c_str(), error.c_str());
        return;
    case engine::FileUtils::Read::Ok: break;
    }
    const std::string* text = &bytes;
    rapidjson::Document doc;
    doc.Parse(text->c_str(), text->size());
    // rapidjson allows member lookup only on an object, so each HasMember below stays behind ok.
    bool ok = !doc.HasParseError() && doc.IsObject();
    // A file that only names an online service (see DesktopServices) holds no users yet.
    if (ok && doc.HasMember("url") && doc["url"].IsString()) serviceUrl_ = doc["url"].GetString();
    const bool hasUsers = ok && doc.HasMember("users");
    // Without "users" the file must at least have "url": {} counts as damaged, while a file with
    // just an address loads as an empty board.
    ok = ok && (hasUsers ? doc["users"].IsArray() : doc.HasMember("url"));
    if (ok && hasUsers) {
        for (const auto& entry : doc["users"].GetArray()) {
            // Each type is checked before its getter, which rapidjson requires. IsInt turns down
            // 12.5 and numbers too large for an int. One bad entry condemns the whole file.
            if (!entry.IsObject() || !entry.HasMember("id") || !entry["id"].IsString() || !entry.HasMember("name") ||
                !entry["name"].IsString() || !entry.HasMember("score") || !entry["score"].IsInt()) {
                ok = false;
                break;
            }
            users_.push_back({entry["id"].GetString(), entry["name"].GetString(), entry["score"].GetInt()});
        }
    }
    if (!ok) {
        // Keep the damaged file for inspection rather than writing over it.
        std::string error;
        const std::string aside = engine::WholeFile::setAside(path_, "corrupt", &error);
        if (aside.empty())
            engine::logWarning("desktop leaderboard: %s is damaged and could not be moved aside (%s); starting empty",
                        path_.c_str(), error.c_str());
        else
            engine::logWarning("desktop leaderboard: %s is damaged; moved to %s and starting empty", path_.c_str(),
                        aside.c_str());
        // Entries ahead of the bad one are already in the list; dropping them keeps a partial
        // board from being saved later. The address goes too, so the next file written has no
        // "url".
        users_.clear();
        serviceUrl_.clear();
    }
}

// Reads the file without building a board, so a damaged one stays where it is and simply yields
// "", as a missing one does.
std::string LocalLeaderboard::serviceUrl(const std::string& path) {
    std::optional<std::string> text = engine::FileUtils::readFile(path);
    if (!text) return {};
    rapidjson::Document doc;
    doc.Parse(text->c_str(), text->size());
    if (doc.HasParseError() || !doc.IsObject() || !doc.HasMember("url") || !doc["url"].IsString()) return {};
    return doc["url"].GetString();
}

bool LocalLeaderboard::save() const {
    // Returning false here also makes createUser and deleteUser roll back, so the list does not
    // drift from the file.
    if (unreadable_) {
        engine::logWarning("desktop leaderboard: %s could not be read; nothing is written over it", path_.c_str());
        return false;
    }
    rapidjson::StringBuffer buffer;
    rapidjson::Writer<rapidjson::StringBuffer> writer(buffer);
    writer.StartObject();
    if (!serviceUrl_.empty()) {
        writer.Key("url");
        writer.String(serviceUrl_.c_str(), static_cast<rapidjson::SizeType>(serviceUrl_.size()));
    }
    writer.Key("users");
    writer.StartArray();
    for (const User& user : users_) {
        writer.StartObject();
        writer.Key("id");
        writer.String(user.id.c_str(), static_cast<rapidjson::SizeType>(user.id.size()));
        writer.Key("name");
        writer.String(user.name.c_str(), static_cast<rapidjson::SizeType>(user.name.size()));
        writer.Key("score");
        writer.Int(user.score);
        writer.EndObject();
    }
    writer.EndArray();
    writer.EndObject();

    std::string error;
    const bool ok = engine::WholeFile::write(path_, std::string(buffer.GetString(), buffer.GetSize()), &error);
    if (!ok) engine::logWarning("desktop leaderboard: cannot write %s: %s", path_.c_str(), error.c_str());
    return ok;
}

const LocalLeaderboard::User* LocalLeaderboard::find(const std::string& username) const {
    for (const User& user : users_)
        if (sameName(user.name, username)) return &user;
    return nullptr;
}

std::string LocalLeaderboard::keptName(const std::string& username) { return trimmed(username); }

// The trimmed name is both checked and stored, so " Ann " collides with an existing "ann". The
// user joins the list before save because save writes users_ as it stands.
LocalLeaderboard::Result LocalLeaderboard::createUser(const std::string& userId, const std::string& username,
                                                      int score) {
    std::string name = trimmed(username);
    if (name.empty()) return {false, "Please enter a user name."};
    if (find(name)) return {false, "That user name is already taken."};
    users_.push_back({userId, name, score});
    if (!save()) {
        // The new user is still the last element, so this removes exactly that one.
        users_.pop_back();
        return {false, "The leaderboard could not be saved."};
    }
    return {true, ""};
}

LocalLeaderboard::Result LocalLeaderboard::deleteUser(const std::string& username) {
    auto it = std::find_if(users_.begin(), users_.end(), [&](const User& u) { return sameName(u.name, username); });
    if (it == users_.end()) return {false, "No such user."};
    User removed = *it;
    // erase returns the place of the following user, or end. save is const and leaves users_
    // alone, so the position is still good for the insert below, which restores the sign-up order
    // that settles ties.
    auto position = users_.erase(it);
    if (!save()) {
        users_.insert(position, removed);
        return {false, "The leaderboard could not be saved."};
    }
    return {true, ""};
}

void LocalLeaderboard::submitScore(const std::string& userId, const std::string& username, int total) {
    auto it = std::find_if(users_.begin(), users_.end(), [&](const User& u) { return sameName(u.name, username); });
    if (it == users_.end()) {
        std::string name = trimmed(username);
        if (name.empty()) return;
        users_.push_back({userId, name, total});
    } else {
        // The score is replaced even when the new one is lower.
        it->score = total;
    }
    // The result is not used: after a failed write the list keeps the score, and the next save
    // that succeeds writes it.
    save();
}

int LocalLeaderboard::rankOfScore(int score) const {
    // Scores 90, 70, 70, 50 get ranks 1, 2, 2, 4: ties share a rank and the next one skips ahead.
    return 1 + static_cast<int>(std::count_if(users_.begin(), users_.end(), [&](const User& u) { return u.score > score; }));
}

int LocalLeaderboard::rankOf(const std::string& username) const {
    const User* user = find(username);
    // Real ranks start at 1, so 0 cannot be mistaken for one.
    return user ? rankOfScore(user->score) : 0;
}

std::optional<int> LocalLeaderboard::scoreOf(const std::string& username) const {
    const User* user = find(username);
    return user ? std::optional<int>(user->score) : std::nullopt;
}

std::vector<LeaderboardInfo> LocalLeaderboard::top(std::size_t count) const {
    std::vector<const User*> order;
    // Sorting pointers leaves users_ in sign-up order; they are used only within this call, while
    // the list cannot change.
    for (const User& user : users_) order.push_back(&user);
    std::stable_sort(order.begin(), order.end(), [](const User* a, const User* b) { return a->score > b->score; });
    std::vector<LeaderboardInfo> rows;
    for (std::size_t i = 0; i < order.size() && i < count; ++i) {
        LeaderboardInfo row;
        // The rank comes from the score rather than from i, so tied rows show the same number.
        row.rank = rankOfScore(order[i]->score);
        row.username = order[i]->name;
        row.score = order[i]->score;
        row.loaded = 1;
        rows.push_back(row);
    }
    return rows;
}
