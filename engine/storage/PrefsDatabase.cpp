#include "engine/storage/PrefsDatabase.h"

#include <chrono>
#include <climits>
#include <ctime>
#include <filesystem>
#include <system_error>

#include <sqlite3.h>

#include "engine/core/Log.h"
#include "engine/storage/StorageError.h"

namespace sk {
namespace {

namespace fs = std::filesystem;

constexpr long long kSchemaVersion = 1;

bool isDamage(int rc) {
    int primary = rc & 0xff;
    return primary == SQLITE_NOTADB || primary == SQLITE_CORRUPT;
}

// Runs one statement to the end; the first column of the first row goes to text or number when asked.
int run(sqlite3* db, const char* sql, std::string* text = nullptr, long long* number = nullptr) {
    sqlite3_stmt* st = nullptr;
    int rc = sqlite3_prepare_v2(db, sql, -1, &st, nullptr);
    if (rc != SQLITE_OK) return rc;
    bool first = true;
    while ((rc = sqlite3_step(st)) == SQLITE_ROW) {
        if (!first) continue;
        first = false;
        if (text) {
            const unsigned char* t = sqlite3_column_text(st, 0);
            *text = t ? reinterpret_cast<const char*>(t) : "";
        }
        if (number) *number = sqlite3_column_int64(st, 0);
    }
    sqlite3_finalize(st);
    return rc == SQLITE_DONE ? SQLITE_OK : rc;
}

std::string utcStamp() {
    std::time_t now = std::chrono::system_clock::to_time_t(std::chrono::system_clock::now());
    std::tm tm{};
    gmtime_r(&now, &tm);
    char buf[32];
    std::strftime(buf, sizeof buf, "%Y%m%d-%H%M%SZ", &tm);
    return buf;
}

}  // namespace

PrefsDatabase::PrefsDatabase(std::string path) : path_(std::move(path)) {
    if (path_.empty()) throw StorageError("the preferences store needs a file path (or \":memory:\")");
    fs::path parent = fs::path(path_).parent_path();
    if (!parent.empty()) {
        std::error_code ec;
        fs::create_directories(parent, ec);
        if (ec)
            throw StorageError("cannot create the folder '" + parent.string() + "' for the preferences store: " +
                               ec.message());
    }
    std::string reason;
    if (tryOpen(reason) == Outcome::Damaged) {
        movedAsideTo_ = moveAside();
        Log::warn("preferences store '{}' was damaged ({}); moved it to '{}' and started a fresh store", path_, reason,
                  movedAsideTo_);
        if (tryOpen(reason) == Outcome::Damaged)
            throw StorageError("preferences store '" + path_ + "' is unreadable even after starting afresh: " + reason);
    }
}

PrefsDatabase::~PrefsDatabase() { close(); }

void PrefsDatabase::close() {
    if (upsert_) sqlite3_finalize(upsert_);
    upsert_ = nullptr;
    if (db_) sqlite3_close_v2(db_);
    db_ = nullptr;
}

PrefsDatabase::Outcome PrefsDatabase::tryOpen(std::string& reason) {
    auto fail = [&](const std::string& what) {
        std::string message = "preferences store '" + path_ + "': " + what;
        if (db_ && sqlite3_errcode(db_) != SQLITE_OK) message += std::string(": ") + sqlite3_errmsg(db_);
        close();
        throw StorageError(message);
    };
    auto damaged = [&](const std::string& why) {
        reason = why;
        close();
        return Outcome::Damaged;
    };

    int rc = sqlite3_open_v2(path_.c_str(), &db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX,
                             nullptr);
    if (rc != SQLITE_OK) fail("cannot open the file");
    sqlite3_extended_result_codes(db_, 1);
    sqlite3_busy_timeout(db_, 2000);
    if (sqlite3_db_readonly(db_, "main") == 1) fail("the file is read-only");

    // Damage shows on the first read of the file.
    std::string check;
    rc = run(db_, "PRAGMA quick_check", &check);
    if (isDamage(rc)) return damaged(sqlite3_errmsg(db_));
    if (rc != SQLITE_OK) fail("cannot use the file");
    if (check != "ok") return damaged("integrity check: " + check);

    // A file of ours holds a prefs table the statements below work on. Checked before anything is written, so a
    // foreign file is moved aside exactly as it was found.
    const char* upsertSql =
        "INSERT INTO prefs(key, value) VALUES(?1, ?2) ON CONFLICT(key) DO UPDATE SET value = excluded.value";
    long long tables = 0;
    rc = run(db_, "SELECT count(*) FROM sqlite_master WHERE name = 'prefs'", nullptr, &tables);
    if (rc != SQLITE_OK) fail("cannot use the file");
    if (tables > 0 && sqlite3_prepare_v2(db_, upsertSql, -1, &upsert_, nullptr) != SQLITE_OK)
        return damaged(std::string("unexpected table layout: ") + sqlite3_errmsg(db_));

    std::string mode;
    rc = run(db_, "PRAGMA journal_mode=WAL", &mode);
    if (rc != SQLITE_OK) fail("cannot set up the write-ahead log");
    if (mode != "wal") Log::warn("preferences store '{}': no write-ahead log on this file system (journal mode {})", path_, mode);
    run(db_, "PRAGMA synchronous=NORMAL");

    rc = run(db_, "CREATE TABLE IF NOT EXISTS prefs(key TEXT PRIMARY KEY NOT NULL, value INTEGER NOT NULL) WITHOUT ROWID");
    if (rc != SQLITE_OK) fail("cannot write the file");
    // One real write at start-up, so an unwritable location shows here rather than later in the background.
    long long version = 0;
    rc = run(db_, "PRAGMA user_version", nullptr, &version);
    if (rc == SQLITE_OK) {
        std::string set = "PRAGMA user_version = " + std::to_string(version == 0 ? kSchemaVersion : version);
        rc = run(db_, set.c_str());
    }
    if (rc != SQLITE_OK) fail("cannot write the file");
    if (!upsert_ && sqlite3_prepare_v2(db_, upsertSql, -1, &upsert_, nullptr) != SQLITE_OK)
        fail("cannot prepare the table");

    sqlite3_stmt* select = nullptr;
    rc = sqlite3_prepare_v2(db_, "SELECT key, value FROM prefs", -1, &select, nullptr);
    if (rc != SQLITE_OK) return damaged(std::string("unexpected table layout: ") + sqlite3_errmsg(db_));
    loaded_.clear();
    int skipped = 0;
    while ((rc = sqlite3_step(select)) == SQLITE_ROW) {
        const char* key = reinterpret_cast<const char*>(sqlite3_column_text(select, 0));
        int keyBytes = sqlite3_column_bytes(select, 0);
        long long value = sqlite3_column_int64(select, 1);
        if (!key || sqlite3_column_type(select, 1) != SQLITE_INTEGER || value < INT32_MIN || value > INT32_MAX) {
            ++skipped;
            continue;
        }
        loaded_.emplace_back(std::string(key, static_cast<std::size_t>(keyBytes)), static_cast<int32_t>(value));
    }
    sqlite3_finalize(select);
    if (isDamage(rc)) return damaged(sqlite3_errmsg(db_));
    if (rc != SQLITE_DONE) fail("cannot read the stored values");
    if (skipped > 0) Log::warn("preferences store '{}': ignored {} entries that do not hold a 32-bit integer", path_, skipped);
    return Outcome::Ok;
}

std::string PrefsDatabase::moveAside() {
    const std::string base = path_ + ".damaged-" + utcStamp();
    std::string target = base;
    for (int n = 2; fs::exists(target); ++n) target = base + "-" + std::to_string(n);
    std::error_code ec;
    fs::rename(path_, target, ec);
    if (ec) throw StorageError("preferences store '" + path_ + "' is damaged and cannot be moved aside: " + ec.message());
    // A log left next to the old file would be replayed into the fresh one: it goes with the file.
    for (const char* suffix : {"-wal", "-journal"}) {
        std::string side = path_ + suffix;
        if (!fs::exists(side, ec)) continue;
        fs::rename(side, target + suffix, ec);
        if (ec && !fs::remove(side, ec) && fs::exists(side))
            throw StorageError("preferences store '" + path_ + "': cannot move aside '" + side + "'");
    }
    fs::remove(path_ + "-shm", ec);
    return target;
}

std::vector<std::pair<std::string, int32_t>> PrefsDatabase::takeLoaded() { return std::move(loaded_); }

bool PrefsDatabase::write(std::span<const PrefsRow> rows, std::string& error) {
    if (rows.empty()) return true;
    auto failed = [&] {
        error = sqlite3_errmsg(db_);
        sqlite3_reset(upsert_);
        if (!sqlite3_get_autocommit(db_)) sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
        sqlite3_clear_bindings(upsert_);
        return false;
    };
    if (sqlite3_exec(db_, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr) != SQLITE_OK) return failed();
    for (const PrefsRow& row : rows) {
        // Keys are always bound, never spliced into the statement text.
        const char* key = row.key.data() ? row.key.data() : "";
        sqlite3_bind_text(upsert_, 1, key, static_cast<int>(row.key.size()), SQLITE_STATIC);
        sqlite3_bind_int(upsert_, 2, row.value);
        if (sqlite3_step(upsert_) != SQLITE_DONE) return failed();
        sqlite3_reset(upsert_);
    }
    if (sqlite3_exec(db_, "COMMIT", nullptr, nullptr, nullptr) != SQLITE_OK) return failed();
    sqlite3_clear_bindings(upsert_);
    return true;
}

bool PrefsDatabase::checkpoint(std::string& error) {
    if (sqlite3_wal_checkpoint_v2(db_, nullptr, SQLITE_CHECKPOINT_PASSIVE, nullptr, nullptr) == SQLITE_OK) return true;
    error = sqlite3_errmsg(db_);
    return false;
}

}  // namespace sk
