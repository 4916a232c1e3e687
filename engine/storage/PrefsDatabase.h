#pragma once
// engine/storage: the SQLite file behind the preferences store — opening with damage recovery, loading, batch writes.
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

struct sqlite3;
struct sqlite3_stmt;

namespace sk {

struct PrefsRow {
    std::string_view key;
    int32_t value = 0;
};

// One connection, used by one thread at a time (the store opens it, then hands it to its writer thread).
//
// Opening never changes a file that is not a store of ours. A file that is not a readable store (not SQLite, a
// database of another program, damaged past SQLite's own check) is moved aside to "<path>.damaged-<UTC time>" and
// the store starts again from its last good copy ("<path>.last-good"), or empty. A write-ahead log that does not
// belong to the file beside it is moved aside to "<path>.foreign-log-<UTC time>-wal" (with a copy of the file) and
// the file is used without it. A row that fails its check is taken from the last good copy. Each of these is a
// warning in the log.
class PrefsDatabase {
public:
    // Opens or creates the file at path (parent folders included). Throws StorageError when the location cannot be
    // created, opened or written (also when its mode says read-only, whoever runs the game), or when the file was
    // written by a newer version of the game.
    explicit PrefsDatabase(std::string path);
    ~PrefsDatabase();
    PrefsDatabase(const PrefsDatabase&) = delete;
    PrefsDatabase& operator=(const PrefsDatabase&) = delete;

    // The pairs found in the file at opening; empty after the first call.
    std::vector<std::pair<std::string, int32_t>> takeLoaded();
    // Writes all rows in one transaction (all or nothing). On failure returns false with the reason in error.
    bool write(std::span<const PrefsRow> rows, std::string& error);
    // Copies the write-ahead log into the main file; both are synced to the device on the way.
    bool checkpoint(std::string& error);
    // Writes the last good copy: a copy of the store through SQLite's backup interface, checked row by row, that
    // replaces the previous copy only once it is complete and synced.
    bool backup(std::string& error);

    const std::string& path() const { return path_; }
    std::string lastGoodPath() const { return path_ + ".last-good"; }
    bool hasLastGood() const;
    // True when the copy beside the file (if any) is not of the store as it opened: it was made afresh, migrated,
    // restored or repaired. The writer then writes a copy at once.
    bool copyOutdated() const { return copyOutdated_ || !hasLastGood(); }
    // Where a damaged or foreign file was moved at opening; empty when none was.
    const std::string& movedAsideTo() const { return movedAsideTo_; }
    // Where a foreign log was moved at opening; empty when none was.
    const std::string& logMovedAsideTo() const { return logMovedAsideTo_; }

private:
    struct Restore;
    void openStore();
    Restore fromLastGood(const std::string& requireStore);
    void create(const std::vector<std::pair<std::string, int32_t>>& values, const std::string& store);
    void openWorking();
    void close();
    [[noreturn]] void fail(const std::string& what);

    std::string path_;
    std::string movedAsideTo_;
    std::string logMovedAsideTo_;
    sqlite3* db_ = nullptr;
    sqlite3_stmt* upsert_ = nullptr;
    sqlite3_stmt* remove_ = nullptr;
    sqlite3_stmt* meta_ = nullptr;
    std::string store_;     // this store's id
    long long saves_ = 0;   // transactions saved so far, as the file counts them
    long long base_ = 0;    // saves_ as of the last complete checkpoint
    int walFrames_ = 0;     // frames in the log, from SQLite's log hook
    bool copyOutdated_ = false;
    std::vector<std::pair<std::string, int32_t>> loaded_;
    std::vector<std::string> repairDeletes_;  // rows that failed their check, removed by the first save at opening

    friend int prefsWalHook(void*, sqlite3*, const char*, int);
};

}  // namespace sk
