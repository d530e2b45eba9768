#include "engine/io/SettingsStore.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <limits>

#include <rapidjson/document.h>
#include <rapidjson/prettywriter.h>
#include <rapidjson/stringbuffer.h>

#include "engine/core/Log.h"
#include "engine/io/FileUtils.h"

namespace engine {

namespace {

const char* typeName(const SettingsStore::Value& v) {
    switch (v.index()) {
    case 0: return "integer";
    case 1: return "boolean";
    case 2: return "float";
    default: return "string";
    }
}

bool writeAll(int fd, const std::string& data) {
    const char* p = data.data();
    std::size_t left = data.size();
    while (left > 0) {
        ssize_t n = ::write(fd, p, left);
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        p += n;
        left -= static_cast<std::size_t>(n);
    }
    return true;
}

// A whole number beyond an int (the store only writes ints) keeps the nearest int,
// so the key stays an integer the game can go on reading and writing.
int toInt(const std::string& key, bool negative) {
    const int nearest = negative ? std::numeric_limits<int>::min() : std::numeric_limits<int>::max();
    log("SettingsStore: key %s holds a whole number beyond an integer; kept as %d", key.c_str(), nearest);
    return nearest;
}

// Numbers with a fraction or exponent are floats. One beyond a float's range has
// no float form (the cast would be undefined, and the next flush would write it
// as 0), so it keeps the nearest float instead of throwing the whole file away.
float toFloat(const std::string& key, double value) {
    constexpr double kLargest = std::numeric_limits<float>::max();
    if (value > kLargest || value < -kLargest) {
        log("SettingsStore: key %s holds %g, beyond a float; kept as %g", key.c_str(), value,
            value > 0 ? kLargest : -kLargest);
        return static_cast<float>(value > 0 ? kLargest : -kLargest);
    }
    return static_cast<float>(value);
}

std::string directoryOf(const std::string& path) {
    auto slash = path.find_last_of('/');
    return slash == std::string::npos ? "." : path.substr(0, slash + 1);
}

} // namespace

SettingsStore& SettingsStore::shared() {
    static SettingsStore store;
    if (!store.isOpen()) store.open(FileUtils::shared().getWritablePath() + kFileName);
    return store;
}

bool SettingsStore::open(const std::string& path) {
    path_ = path;
    values_.clear();
    auto text = FileUtils::readFile(path);
    if (!text) return true;
    if (parse(*text, values_)) return true;
    values_.clear();
    // Keep the damaged file for inspection instead of overwriting it on the next flush.
    std::string aside = path + ".corrupt-" + std::to_string(std::time(nullptr));
    for (int i = 1; FileUtils::fileExists(aside); ++i)
        aside = path + ".corrupt-" + std::to_string(std::time(nullptr)) + "-" + std::to_string(i);
    if (std::rename(path.c_str(), aside.c_str()) == 0)
        logWarning("SettingsStore: %s is corrupt; kept aside as %s, starting empty", path.c_str(),
            aside.c_str());
    else
        logWarning("SettingsStore: %s is corrupt and could not be moved aside (%s); starting empty",
            path.c_str(), std::strerror(errno));
    return false;
}

void SettingsStore::close() {
    path_.clear();
    values_.clear();
}

template <class T>
T SettingsStore::get(const std::string& key, const T& fallback) const {
    auto it = values_.find(key);
    if (it == values_.end()) return fallback;
    if (const T* v = std::get_if<T>(&it->second)) return *v;
    log("SettingsStore: key %s holds a %s; returning the fallback", key.c_str(),
        typeName(it->second));
    return fallback;
}

template <class T>
void SettingsStore::set(const std::string& key, const T& value) {
    auto it = values_.find(key);
    if (it != values_.end() && !std::holds_alternative<T>(it->second)) {
        log("SettingsStore: key %s holds a %s; refusing a %s", key.c_str(), typeName(it->second),
            typeName(Value(value)));
        return;
    }
    values_[key] = value;
}

int SettingsStore::getIntegerForKey(const std::string& key, int fallback) const {
    return get<int>(key, fallback);
}
bool SettingsStore::getBoolForKey(const std::string& key, bool fallback) const {
    return get<bool>(key, fallback);
}
float SettingsStore::getFloatForKey(const std::string& key, float fallback) const {
    return get<float>(key, fallback);
}
std::string SettingsStore::getStringForKey(const std::string& key,
                                           const std::string& fallback) const {
    return get<std::string>(key, fallback);
}

void SettingsStore::setIntegerForKey(const std::string& key, int value) { set(key, value); }
void SettingsStore::setBoolForKey(const std::string& key, bool value) { set(key, value); }
void SettingsStore::setFloatForKey(const std::string& key, float value) { set(key, value); }
void SettingsStore::setStringForKey(const std::string& key, const std::string& value) {
    set(key, value);
}

std::vector<std::string> SettingsStore::keys() const {
    std::vector<std::string> out;
    for (const auto& [key, value] : values_) out.push_back(key);
    return out;
}

std::string SettingsStore::serialize(const std::map<std::string, Value>& values) {
    rapidjson::StringBuffer buffer;
    rapidjson::PrettyWriter<rapidjson::StringBuffer> writer(buffer);
    writer.StartObject();
    for (const auto& [key, value] : values) {
        writer.Key(key.c_str(), static_cast<rapidjson::SizeType>(key.size()));
        switch (value.index()) {
        case 0: writer.Int(std::get<int>(value)); break;
        case 1: writer.Bool(std::get<bool>(value)); break;
        case 2: {
            // Non-finite floats have no JSON form; store them as 0 rather than break the file.
            float f = std::get<float>(value);
            writer.Double(std::isfinite(f) ? static_cast<double>(f) : 0.0);
            break;
        }
        default: {
            const std::string& s = std::get<std::string>(value);
            writer.String(s.c_str(), static_cast<rapidjson::SizeType>(s.size()));
        }
        }
    }
    writer.EndObject();
    return std::string(buffer.GetString(), buffer.GetSize()) + "\n";
}

bool SettingsStore::parse(const std::string& text, std::map<std::string, Value>& out) {
    rapidjson::Document doc;
    doc.Parse(text.c_str(), text.size());
    if (doc.HasParseError() || !doc.IsObject()) return false;
    std::map<std::string, Value> values;
    for (auto it = doc.MemberBegin(); it != doc.MemberEnd(); ++it) {
        std::string key(it->name.GetString(), it->name.GetStringLength());
        const auto& v = it->value;
        if (v.IsBool()) values[key] = v.GetBool();
        else if (v.IsInt()) values[key] = v.GetInt();
        else if (v.IsInt64() || v.IsUint64()) values[key] = toInt(key, v.IsInt64() && v.GetInt64() < 0);
        else if (v.IsNumber()) values[key] = toFloat(key, v.GetDouble());
        else if (v.IsString()) values[key] = std::string(v.GetString(), v.GetStringLength());
        else return false;
    }
    out = std::move(values);
    return true;
}

bool SettingsStore::flush() {
    if (path_.empty()) {
        log("SettingsStore: flush with no file open");
        return false;
    }
    const std::string text = serialize(values_);
    const std::string temp = path_ + ".tmp";
    int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) {
        logWarning("SettingsStore: flush of %s failed: cannot write %s: %s", path_.c_str(), temp.c_str(),
            std::strerror(errno));
        return false;
    }
    bool ok = writeAll(fd, text) && ::fsync(fd) == 0;
    int savedErrno = errno;
    ::close(fd);
    if (!ok || std::rename(temp.c_str(), path_.c_str()) != 0) {
        if (ok) savedErrno = errno;
        logWarning("SettingsStore: flush of %s failed: %s; the previous file is kept", path_.c_str(),
            std::strerror(savedErrno));
        ::unlink(temp.c_str());
        return false;
    }
    // Make the rename itself durable.
    int dirFd = ::open(directoryOf(path_).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dirFd >= 0) {
        ::fsync(dirFd);
        ::close(dirFd);
    }
    return true;
}

} // namespace engine
