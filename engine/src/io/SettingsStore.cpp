#include "engine/io/SettingsStore.h"

#include <cmath>
#include <cstdio>
#include <limits>
#include <optional>
#include <type_traits>

#include <rapidjson/document.h>
#include <rapidjson/prettywriter.h>
#include <rapidjson/stringbuffer.h>

#include "engine/core/Log.h"
#include "engine/io/FileUtils.h"
#include "engine/io/SettingsWriter.h"
#include "engine/io/WholeFile.h"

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

} // namespace

namespace {
// Never destroyed, like the director and the log: a host thread may still reach
// the store while the process ends, and what it holds is written by the host's
// quitting (flushAndWait), not by an exit-time destructor.
SettingsStore* sharedStore = nullptr;
} // namespace

SettingsStore* SettingsStore::sharedIfOpen() {
    return sharedStore && sharedStore->isOpen() ? sharedStore : nullptr;
}

SettingsStore& SettingsStore::shared() {
    if (!sharedStore) sharedStore = new SettingsStore();
    SettingsStore* store = sharedStore;
    // A file that could not be read is not asked for again at every use; its one
    // error line has been logged and the host stops the start.
    static std::string& refused = *new std::string();
    const std::string path = FileUtils::shared().getWritablePath() + kFileName;
    if (!store->isOpen() && path != refused) {
        if (!store->open(path) && !store->isOpen()) refused = path;
    }
    return *store;
}

SettingsStore::SettingsStore() = default;

SettingsStore::~SettingsStore() { writer_.reset(); }

SettingsStore::SettingsStore(SettingsStore&&) noexcept = default;
SettingsStore& SettingsStore::operator=(SettingsStore&&) noexcept = default;

bool SettingsStore::open(const std::string& path) {
    if (writer_) writer_->waitForAll(kWaitLimit);
    // Another store of this process may still be writing the file.
    SettingsWriter::waitForPath(path);
    values_.clear();
    std::string text, readError;
    const FileUtils::Read read = FileUtils::readWhole(path, text, &readError);
    if (read == FileUtils::Read::Failed) {
        // Taken for a first start, the player's balances would be written over
        // with the defaults; the store stays closed and the file as it is.
        path_.clear();
        logError("cannot read the settings %s: %s; it is left as it is", path.c_str(), readError.c_str());
        return false;
    }
    path_ = path;
    unwritten_ = true;  // a missing or damaged file is written on the first flush
    if (read == FileUtils::Read::Missing) return true;
    if (parse(text, values_)) {
        unwritten_ = false;
        return true;
    }
    values_.clear();
    // Keep the damaged file for inspection instead of overwriting it on the next flush.
    std::string error;
    const std::string aside = WholeFile::setAside(path, "corrupt", &error);
    if (!aside.empty())
        logWarning("SettingsStore: %s is corrupt; kept aside as %s, starting empty", path.c_str(),
            aside.c_str());
    else
        logWarning("SettingsStore: %s is corrupt and could not be moved aside (%s); starting empty",
            path.c_str(), error.c_str());
    return false;
}

void SettingsStore::close() {
    writer_.reset();
    path_.clear();
    values_.clear();
}

namespace {

// A number is read as the number it holds whichever numeric type the file gave
// it: another tool (or a hand edit) may write 1.0 where the game writes 1.
std::optional<int> integerOf(const SettingsStore::Value& v) {
    if (const int* i = std::get_if<int>(&v)) return *i;
    const float* f = std::get_if<float>(&v);
    if (!f || !std::isfinite(*f) || std::trunc(*f) != *f) return std::nullopt;
    constexpr double kMost = std::numeric_limits<int>::max();
    constexpr double kLeast = std::numeric_limits<int>::min();
    const double d = *f;
    return d >= kMost ? std::numeric_limits<int>::max() : d <= kLeast ? std::numeric_limits<int>::min()
                                                                      : static_cast<int>(d);
}

std::optional<float> floatOf(const SettingsStore::Value& v) {
    if (const float* f = std::get_if<float>(&v)) return *f;
    if (const int* i = std::get_if<int>(&v)) return static_cast<float>(*i);
    return std::nullopt;
}

bool isNumber(const SettingsStore::Value& v) { return v.index() == 0 || v.index() == 2; }

} // namespace

template <class T>
T SettingsStore::get(const std::string& key, const T& fallback) const {
    auto it = values_.find(key);
    if (it == values_.end()) return fallback;
    if (const T* v = std::get_if<T>(&it->second)) return *v;
    if constexpr (std::is_same_v<T, int>) {
        if (auto i = integerOf(it->second)) return *i;
    } else if constexpr (std::is_same_v<T, float>) {
        if (auto f = floatOf(it->second)) return *f;
    }
    log("SettingsStore: key %s holds a %s; returning the fallback", key.c_str(),
        typeName(it->second));
    return fallback;
}

template <class T>
void SettingsStore::set(const std::string& key, const T& value) {
    auto it = values_.find(key);
    if (it != values_.end() && !std::holds_alternative<T>(it->second) &&
        !(isNumber(it->second) && isNumber(Value(value)))) {
        log("SettingsStore: key %s holds a %s; refusing a %s", key.c_str(), typeName(it->second),
            typeName(Value(value)));
        return;
    }
    if (it != values_.end() && it->second == Value(value)) return;
    values_[key] = value;
    unwritten_ = true;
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
    // Quitting after a look at the menus changes nothing; no need to rewrite and sync the file.
    if (!unwritten_ && (!writer_ || writer_->lastWriteOk())) return true;
    if (!writer_) writer_ = std::make_unique<SettingsWriter>();
    writer_->submit(path_, values_);
    unwritten_ = false;
    return true;
}

bool SettingsStore::flushAndWait() {
    if (!flush()) return false;
    if (!writer_) return true;
    switch (writer_->waitForAll(kWaitLimit)) {
    case SettingsWriter::Wait::Written: return true;
    case SettingsWriter::Wait::Failed: break;
    case SettingsWriter::Wait::TimedOut:
        // A hung disk (a network home folder) must not hang the game with it.
        logWarning("SettingsStore: %s is still not on disk after %lld ms; going on, the write finishes when the "
                   "disk lets it", path_.c_str(), static_cast<long long>(kWaitLimit.count()));
        break;
    }
    unwritten_ = true;  // tried again on the next flush
    return false;
}

} // namespace engine
