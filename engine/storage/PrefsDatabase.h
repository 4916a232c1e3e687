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
class PrefsDatabase {
public:
    // Opens or creates the file at path (parent folders included). A file that is not a readable store is moved
    // aside to "<path>.damaged-<UTC time>", with a warning in the log, and a fresh store is started. Throws
    // StorageError when the location cannot be created, opened or written.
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

    const std::string& path() const { return path_; }
    // Where a damaged file was moved at opening; empty when none was.
    const std::string& movedAsideTo() const { return movedAsideTo_; }

private:
    enum class Outcome { Ok, Damaged };
    Outcome tryOpen(std::string& reason);
    void close();
    std::string moveAside();

    std::string path_;
    std::string movedAsideTo_;
    sqlite3* db_ = nullptr;
    sqlite3_stmt* upsert_ = nullptr;
    std::vector<std::pair<std::string, int32_t>> loaded_;
};

}  // namespace sk
