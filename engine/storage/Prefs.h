#pragma once
// engine/storage: the preferences store — string key -> 32-bit integer, read and written in memory, made durable
// in SQLite by a background writer.
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <unordered_map>
#include <vector>

#include "engine/storage/StorageError.h"

namespace sk {

class PrefsDatabase;

// Reads and writes touch only memory. A writer thread saves changes in one transaction about writeDelay after
// they happen, so a crash loses at most the last fraction of a second; flush() waits for everything. The writer
// also keeps a last good copy of the file beside it, from which values that fail their check are restored. One
// namespace, case-sensitive keys, no deletes. Use a store from one thread at a time (the main thread); only the
// writer thread runs beside it.
class Prefs {
public:
    // How long the writer lets a burst of writes gather before saving them.
    static constexpr std::chrono::milliseconds writeDelay{50};
    // After a failed save the writer keeps the changes and tries again this often.
    static constexpr std::chrono::milliseconds retryDelay{1000};
    // While changes are being saved, the writer refreshes the store's last good copy this often, and at closing.
    static constexpr std::chrono::milliseconds defaultBackupInterval{std::chrono::minutes(3)};

    // Opens (or creates, with its folders) the store at path; ":memory:" keeps nothing on disk. A damaged or foreign
    // file is moved aside with a warning in the log (see PrefsDatabase). Throws StorageError when the location cannot
    // be created or written, or its mode says read-only.
    static std::unique_ptr<Prefs> open(const std::string& path,
                                       std::chrono::milliseconds backupInterval = defaultBackupInterval);
    // $XDG_DATA_HOME/skidline/prefs.db, else ~/.local/share/skidline/prefs.db.
    static std::string defaultPath();

    int32_t getInt(std::string_view key, int32_t def = 0) const;
    void setInt(std::string_view key, int32_t value);
    bool hasKey(std::string_view key) const;
    // Blocks until every write made so far is saved and synced to the device. False (with an error in the log)
    // when the file could not be written; the changes stay queued and are tried again.
    bool flush();
    // Flushes.
    ~Prefs();

    Prefs(const Prefs&) = delete;
    Prefs& operator=(const Prefs&) = delete;

    const std::string& path() const { return path_; }
    bool inMemory() const { return !db_; }
    // Transactions the writer has committed so far.
    std::uint64_t savesCommitted() const;
    // Last good copies the writer has written so far.
    std::uint64_t backupsWritten() const;

    // The store game code uses. Throws StorageError when none is installed. A store that is destroyed while
    // installed uninstalls itself.
    static Prefs& current();
    static void setCurrent(Prefs* prefs);

private:
    struct Pending {
        const std::string* key;  // points into values_, whose nodes never move or go away
        int32_t value;
    };
    struct KeyHash {
        using is_transparent = void;
        std::size_t operator()(std::string_view s) const noexcept { return std::hash<std::string_view>{}(s); }
    };

    Prefs(std::string path, std::unique_ptr<PrefsDatabase> db, std::chrono::milliseconds backupInterval);
    void writerLoop();

    std::string path_;
    std::chrono::milliseconds backupInterval_;
    std::unique_ptr<PrefsDatabase> db_;  // null for ":memory:"; used only by the writer thread once it runs
    std::unordered_map<std::string, int32_t, KeyHash, std::equal_to<>> values_;  // main thread only

    // Shared with the writer thread, under mutex_. Counters count queued writes.
    mutable std::mutex mutex_;
    std::condition_variable wake_;     // the writer waits for work
    std::condition_variable settled_;  // flush waits for the writer
    std::vector<Pending> pending_;
    std::uint64_t queued_ = 0;      // writes queued so far
    std::uint64_t saved_ = 0;       // of those, committed
    std::uint64_t synced_ = 0;      // of those, committed and synced to the device
    std::uint64_t commits_ = 0;     // transactions committed
    std::uint64_t syncRounds_ = 0;  // writer rounds that served a flush
    std::uint64_t backups_ = 0;     // last good copies written
    bool flushWanted_ = false;
    bool stop_ = false;
    std::thread writer_;
};

}  // namespace sk
