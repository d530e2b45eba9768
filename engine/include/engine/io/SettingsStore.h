#pragma once
#include <chrono>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <variant>
#include <vector>

namespace engine {

class SettingsWriter;

// Persistent typed key-value store. Values live in memory; flush() hands a copy
// of them to the store's writer thread, which writes the whole store to a
// temporary file, syncs it and renames it over the old one, so a crash leaves
// either an earlier or the latest file, never a torn one, and the caller never
// waits for the disk.
class SettingsStore {
public:
    using Value = std::variant<int, bool, float, std::string>;

    SettingsStore();
    // Writes what is still to be written and joins the writer thread.
    ~SettingsStore();
    SettingsStore(SettingsStore&&) noexcept;
    SettingsStore& operator=(SettingsStore&&) noexcept;

    // The store in the writable directory ("settings.json"), opened on first use.
    static SettingsStore& shared();
    // The shared store when it has been opened already, else null (never opens one).
    static SettingsStore* sharedIfOpen();
    static constexpr const char* kFileName = "settings.json";

    // Loads `path` (once this process has finished writing it). A missing file is an
    // empty store; a corrupt one is moved aside (logged) and the store starts empty.
    // One that is there but cannot be read is left alone and the store stays
    // closed (an error line; isOpen() false), so nothing is written over it.
    // Returns false for a corrupt or an unreadable file.
    bool open(const std::string& path);
    bool isOpen() const { return !path_.empty(); }
    const std::string& path() const { return path_; }
    // Finishes the writes handed so far, stops the writer thread and forgets the
    // in-memory values and the path (the next shared() reopens).
    void close();

    int getIntegerForKey(const std::string& key, int fallback) const;
    bool getBoolForKey(const std::string& key, bool fallback) const;
    float getFloatForKey(const std::string& key, float fallback) const;
    std::string getStringForKey(const std::string& key, const std::string& fallback) const;

    // A number reads as the number it holds: an integer key holding a whole float
    // (1.0) reads as that integer, and an integer reads as a float. Each key keeps
    // its kind: a write of another numeric type replaces the number, a write of
    // another kind (a boolean, a string) is refused with a log line.
    void setIntegerForKey(const std::string& key, int value);
    void setBoolForKey(const std::string& key, bool value);
    void setFloatForKey(const std::string& key, float value);
    void setStringForKey(const std::string& key, const std::string& value);

    // Makes every write durable without waiting for the disk: the writer thread
    // writes a copy of the store taken now. False only with no file open; a write
    // that fails logs a line and leaves the previous file. With nothing changed
    // since the file was read or last handed over (and that write not failed)
    // there is nothing to write, and the file is left as it is.
    bool flush();
    // flush(), then waits until that copy is on disk: for the moments the game must
    // not go on before it is (results settled, going to the background, quitting).
    // False (and a log line) when the file cannot be written, or when the disk has
    // not taken it within kWaitLimit: the game goes on then, and the write still
    // finishes when the disk lets it.
    bool flushAndWait();
    static constexpr std::chrono::milliseconds kWaitLimit{3000};

    bool hasKey(const std::string& key) const { return values_.count(key) != 0; }
    std::vector<std::string> keys() const;

    // The store's file text for a set of values, and the reverse (for tools and tests).
    static std::string serialize(const std::map<std::string, Value>& values);
    static bool parse(const std::string& text, std::map<std::string, Value>& out);

private:
    template <class T>
    T get(const std::string& key, const T& fallback) const;
    template <class T>
    void set(const std::string& key, const T& value);

    std::string path_;
    std::map<std::string, Value> values_;
    // The values may differ from what the file holds or is about to hold.
    bool unwritten_ = true;
    std::unique_ptr<SettingsWriter> writer_;  // started by the first flush
};

} // namespace engine
