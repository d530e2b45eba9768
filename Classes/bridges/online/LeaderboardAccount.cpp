/*
 * Keeps one leaderboard account as a small JSON object on disk and hands it back only for the
 * service it was made at. Saving prepares the private folder first, then writes the file, then
 * narrows its mode, and a failure at any of these steps fails the save. Loading checks every
 * member before it gives out an entry. Nothing is cached here, so each load reads the disk again.
 */
#include "bridges/online/LeaderboardAccount.h"

#include <cerrno>
#include <cstring>
#include <sys/stat.h>
#include <unistd.h>

#include <rapidjson/document.h>
#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

#include "engine/core/Log.h"
#include "engine/io/FileUtils.h"
#include "engine/io/WholeFile.h"

namespace {

bool stringMember(const rapidjson::Value& object, const char* name, std::string& out) {
    auto it = object.FindMember(name);
    if (it == object.MemberEnd() || !it->value.IsString()) return false;
    out.assign(it->value.GetString(), it->value.GetStringLength());
    return true;
}

} // namespace

LeaderboardAccount::LeaderboardAccount(std::string dataDir) : folder_(std::move(dataDir) + kFolder + "/") {}

// A folder that already exists goes through the same checks as a new one. With mode 0755, 0755 &
// 0077 is 0055, not zero, so it is narrowed to 0700.
bool LeaderboardAccount::makeFolder(std::string* error) const {
    // The slash at the end must go: with it, lstat would follow a symbolic link to its target
    // instead of reporting the link itself.
    const std::string dir = folder_.substr(0, folder_.size() - 1);
    if (::mkdir(dir.c_str(), 0700) != 0 && errno != EEXIST) {
        if (error) *error = "cannot create " + dir + ": " + std::strerror(errno);
        return false;
    }
    struct stat info {};
    if (::lstat(dir.c_str(), &info) != 0 || !S_ISDIR(info.st_mode) || info.st_uid != ::geteuid()) {
        if (error) *error = dir + " is not a folder of this user";
        return false;
    }
    // Whatever made it before, nobody else may look inside (the file is written
    // through a temporary name that is briefly readable to whoever can enter).
    if ((info.st_mode & 0077) != 0 && ::chmod(dir.c_str(), 0700) != 0) {
        if (error) *error = "cannot make " + dir + " private: " + std::strerror(errno);
        return false;
    }
    return true;
}

std::optional<LeaderboardAccount::Entry> LeaderboardAccount::load(const std::string& service) const {
    const std::string file = path();
    std::optional<std::string> text = engine::FileUtils::readFile(file);
    if (!text) return std::nullopt;
    rapidjson::Document doc;
    doc.Parse(text->c_str(), text->size());
    Entry entry;
    // An empty id or secret counts as damage, just as a missing member does, because signing needs
    // both.
    if (doc.HasParseError() || !doc.IsObject() || !stringMember(doc, "service", entry.service) ||
        !stringMember(doc, "userId", entry.userId) || !stringMember(doc, "name", entry.name) ||
        !stringMember(doc, "secret", entry.secret) || entry.secret.empty() || entry.userId.empty()) {
        const std::string aside = engine::WholeFile::setAside(file, "damaged");
        engine::logWarning("online leaderboard: %s is damaged (kept as %s); sign up again", file.c_str(),
                           aside.empty() ? "nothing" : aside.c_str());
        return std::nullopt;
    }
    // Another service's account stays on disk untouched, until a save for this service replaces it
    // in the same file.
    if (entry.service != service) return std::nullopt;
    return entry;
}

bool LeaderboardAccount::save(const Entry& entry, std::string* error) const {
    if (!makeFolder(error)) return false;
    rapidjson::StringBuffer buffer;
    rapidjson::Writer<rapidjson::StringBuffer> writer(buffer);
    writer.StartObject();
    auto put = [&writer](const char* key, const std::string& value) {
        writer.Key(key);
        writer.String(value.c_str(), static_cast<rapidjson::SizeType>(value.size()));
    };
    put("service", entry.service);
    put("userId", entry.userId);
    put("name", entry.name);
    put("secret", entry.secret);
    writer.EndObject();
    const std::string file = path();
    if (!engine::WholeFile::write(file, std::string(buffer.GetString(), buffer.GetSize()), error)) return false;
    // If the mode cannot be narrowed, the file is removed again, so the secret does not stay
    // behind with wider rights.
    if (::chmod(file.c_str(), 0600) != 0) {
        if (error) *error = "cannot make " + file + " private: " + std::strerror(errno);
        ::unlink(file.c_str());
        return false;
    }
    return true;
}

// A file that is already gone (ENOENT) counts as forgotten and is not logged.
void LeaderboardAccount::forget() const {
    const std::string file = path();
    if (::unlink(file.c_str()) != 0 && errno != ENOENT)
        engine::logWarning("online leaderboard: cannot remove %s: %s", file.c_str(), std::strerror(errno));
}
