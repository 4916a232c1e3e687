/*
 * Keeps preference pairs in an SQLite file and brings that file back to a usable state when it is
 * opened. The constructor has the file judged on its own and again with its log, then creates,
 * migrates, repairs or just loads it, and ends with a start-up save through the same write() that
 * later saves use. Rows carry a check, and the header carries a store id and two counters, saves
 * and base, which tie a log to the file it was written on. write() advances saves, checkpoint()
 * advances base, and backup() produces the copy that opening falls back on.
 */
#include "engine/storage/PrefsDatabase.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <random>
#include <system_error>

#include <sqlite3.h>

#include "engine/core/Log.h"
#include "engine/storage/PrefsFile.h"
#include "engine/storage/PrefsPlace.h"
#include "engine/storage/StorageError.h"

namespace sk {

// Counts the log's frames, in place of SQLite's automatic checkpoint: the store checkpoints itself, so that it
// knows what the main file holds.
int prefsWalHook(void* self, sqlite3*, const char*, int frames) {
    // SQLite calls this during the commit, so write() finds the new count here as soon as its
    // COMMIT returns.
    static_cast<PrefsDatabase*>(self)->walFrames_ = frames;
    // Another code would make the COMMIT that triggered the hook report an error although its data
    // is already in the log.
    return SQLITE_OK;
}

namespace {

namespace fs = std::filesystem;
using prefsfile::Kind;
using prefsfile::Look;
using Values = std::vector<std::pair<std::string, int32_t>>;

// A log this long is folded into the main file after the save that made it so.
constexpr int kCheckpointFrames = 500;

int run(sqlite3* db, const char* sql) { return sqlite3_exec(db, sql, nullptr, nullptr, nullptr); }

// The id must be exactly 16 characters, because look() rejects a header whose store id has another
// length. Zero padding ensures that: 0x1f becomes "000000000000001f", and the 17th byte of buf
// holds the terminator.
std::string newStoreId() {
    std::random_device rd;
    const std::uint64_t id = (static_cast<std::uint64_t>(rd()) << 32) ^ rd();
    char buf[17];
    std::snprintf(buf, sizeof buf, "%016llx", static_cast<unsigned long long>(id));
    return buf;
}


// Opens path, looks at it and closes it again, changing nothing: "immutable=1" reads the main file alone, as if
// no log were beside it; otherwise the log is read too, and never folded into the file on closing.
Look lookAt(const std::string& path, bool mainFileAlone) {
    std::string error;
    sqlite3* db = prefsfile::openConnection(path, SQLITE_OPEN_READONLY, mainFileAlone ? "immutable=1" : "", error);
    // A file that cannot be opened still yields a Look, so callers judge it by kind and reason
    // like the others.
    if (!db) {
        Look l;
        l.reason = "cannot be opened: " + error;
        return l;
    }
    // Without this, closing the last connection would fold the log into the main file before
    // anyone has decided whether the two belong together.
    sqlite3_db_config(db, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
    Look l = prefsfile::look(db);
    sqlite3_close_v2(db);
    return l;
}

// Whether the log beside a file was written on top of that very file: the same store id, and the file's save count
// between the count at the log's last complete checkpoint and the log's own.
bool logBelongs(const Look& alone, const Look& replayed) {
    switch (replayed.kind) {
        case Kind::Current:
            if (alone.kind == Kind::Damaged) return true;  // a checkpoint cut short: the log completes the file
            // create() writes base as 0 and it stays 0 until a checkpoint completes. A log with a
            // higher base was therefore written over a file that already had the current layout,
            // not over this one.
            if (alone.kind == Kind::Legacy || alone.kind == Kind::Empty) return replayed.meta.base == 0;  // just made
            // Example: a checkpoint completed at save 7, and the log has since reached save 9, so
            // it says base 7, saves 9. A main file at 7 fits, and so does one at 8 after a partial
            // checkpoint; an older copy at 5 does not, since the log lacks the pages changed by
            // saves 6 and 7.
            return alone.kind == Kind::Current && alone.meta.store == replayed.meta.store &&
                   replayed.meta.base <= alone.meta.saves && alone.meta.saves <= replayed.meta.saves;
        case Kind::Legacy: return alone.kind == Kind::Legacy || alone.kind == Kind::Empty;  // kept no id
        case Kind::Empty: return alone.kind == Kind::Empty;
        default: return false;
    }
}

// Quotes and joins keys for a warning, so two keys give 'a', 'b'. It stops after eight, and a
// ninth key shows as ", ..." to keep the message short.
std::string keyList(const std::vector<std::string>& keys) {
    std::string out;
    for (std::size_t i = 0; i < keys.size() && i < 8; ++i) out += (i ? ", '" : "'") + keys[i] + "'";
    if (keys.size() > 8) out += ", ...";
    return out;
}

}  // namespace

// What was taken from the last good copy. An empty store id means nothing was taken; callers test
// that rather than values, since a usable copy may hold no rows.
struct PrefsDatabase::Restore {
    Values values;
    std::string store;
};

// The destructor does not run for a constructor that throws, so the connection and statements are
// released here before the exception goes on.
PrefsDatabase::PrefsDatabase(std::string path) : path_(std::move(path)) {
    prefsplace::checkLocation(path_);
    try {
        openStore();
    } catch (...) {
        close();
        throw;
    }
}

PrefsDatabase::~PrefsDatabase() { close(); }

// Statements go before the connection that owns them. Clearing the pointers makes a second call
// harmless, which is needed because fail() closes and the constructor's handler then closes again.
void PrefsDatabase::close() {
    for (sqlite3_stmt** st : {&upsert_, &remove_, &meta_}) {
        if (*st) sqlite3_finalize(*st);
        *st = nullptr;
    }
    if (db_) sqlite3_close_v2(db_);
    db_ = nullptr;
}

// The message is built before close(), since SQLite's error text belongs to the connection. The
// text is added only when the last call failed, so a caller that has already captured it and
// rolled back does not get it twice.
void PrefsDatabase::fail(const std::string& what) {
    std::string message = "preferences store '" + path_ + "': " + what;
    if (db_ && sqlite3_errcode(db_) != SQLITE_OK) message += std::string(": ") + sqlite3_errmsg(db_);
    close();
    throw StorageError(message);
}

// Decides what the file is before a writable connection touches it. Each branch that returns
// leaves db_ open, the statements prepared and loaded_ filled with the values the store now holds.
void PrefsDatabase::openStore() {
    std::error_code ec;
    const long long size = prefsplace::fileSize(path_);
    // An empty "-wal" file holds no saves and is ignored, whereas a "-journal" counts by merely
    // existing.
    const bool haveLog = prefsplace::fileSize(path_ + "-wal") > 0 || fs::exists(path_ + "-journal", ec);

    // The log has to go first: a new file created under this name would otherwise open with a
    // stranger's log beside it.
    if (size <= 0) {
        if (haveLog) {
            logMovedAsideTo_ = prefsplace::moveLogAside(path_);
            Log::warn("preferences store '{}': a log beside a store that has no file belongs to another database; moved "
                      "it to '{}'", path_, logMovedAsideTo_);
        }
        // A file cut to nothing beside a good copy was a store: take the copy. A missing file is a fresh start.
        Restore r;
        if (size == 0 && hasLastGood()) {
            r = fromLastGood("");
            if (!r.store.empty())
                Log::warn("preferences store '{}' was empty; took its {} values from the last good copy '{}'", path_,
                          r.values.size(), lastGoodPath());
        }
        // Values from the copy keep the copy's store id, so the store goes on as the same one.
        // With nothing taken, a new id keeps old logs and copies from matching it.
        create(r.values, r.store.empty() ? newStoreId() : r.store);
        openWorking();
        return;
    }

    Look use;
    char header[16] = {};
    {
        std::ifstream in(path_, std::ios::binary);
        in.read(header, sizeof header);
    }
    // 512 bytes is SQLite's smallest page, so a shorter file cannot hold even the first one. The
    // explicit length of 16 keeps the closing NUL in the comparison; a plain literal would stop
    // before it.
    if (size < 512 || std::string(header, sizeof header) != std::string("SQLite format 3\0", 16)) {
        use.kind = Kind::Damaged;
        use.reason = size < 512 ? "too short to be a store (" + std::to_string(size) + " bytes)" : "not an SQLite database";
    } else {
        // Two looks are compared: the main file by itself, then with the log replayed. The
        // replayed one wins only if logBelongs() accepts it; otherwise the verdict on the file
        // alone stands.
        use = lookAt(path_, true);
        if (haveLog) {
            Look replayed = lookAt(path_, false);
            if (logBelongs(use, replayed)) {
                use = std::move(replayed);
            } else if (use.kind == Kind::Current || use.kind == Kind::Legacy || use.kind == Kind::Empty) {
                logMovedAsideTo_ = prefsplace::moveLogAside(path_);
                Log::warn("preferences store '{}': the write-ahead log beside it belongs to another database ({}); moved "
                          "it to '{}' with a copy of the store, and kept the store as it was",
                          path_, replayed.kind == Kind::Current ? "another store or an older copy" : replayed.reason,
                          logMovedAsideTo_);
            }
        }
    }

    switch (use.kind) {
        case Kind::Newer:
            // No writable connection is open yet, so the file has not been altered.
            throw StorageError("preferences store '" + path_ + "' was " + use.reason +
                               "; this version leaves it untouched");
        case Kind::Foreign:
        case Kind::Damaged: {
            // Values are salvaged only from a damaged store. A foreign database contributes
            // nothing, even if it has a prefs table.
            Values salvaged = use.kind == Kind::Damaged ? std::move(use.good) : Values{};
            movedAsideTo_ = prefsplace::moveAside(path_);
            Log::warn("preferences store '{}' is {}; moved it to '{}' and started the store again", path_,
                      use.kind == Kind::Foreign ? use.reason : "damaged (" + use.reason + ")", movedAsideTo_);
            // The empty argument accepts a copy with whatever store id it has, as the file just
            // moved aside gives no id to compare with.
            Restore r = fromLastGood("");
            std::map<std::string, int32_t> merged(r.values.begin(), r.values.end());
            // Salvaged values overwrite those of the copy. If the copy has a=1, b=2 and the
            // damaged file yields a=5, the new store gets a=5, b=2.
            for (auto& [k, v] : salvaged) merged[k] = v;  // what passed its check in the damaged file is newer
            if (!r.store.empty() || !salvaged.empty())
                Log::warn("preferences store '{}': took {} values from the last good copy and {} that passed their check "
                          "from the damaged file", path_, r.values.size(), salvaged.size());
            create(Values(merged.begin(), merged.end()), r.store.empty() ? newStoreId() : r.store);
            openWorking();
            return;
        }
        case Kind::Empty:
            // A valid database without tables held no values, so it becomes a new store without
            // consulting the last good copy.
            create({}, newStoreId());
            openWorking();
            return;
        case Kind::Legacy:
            // A store of the first layout: the same values, now with their checks.
            create(use.good, newStoreId());
            Log::info("preferences store '{}': added checks to its {} values", path_, use.good.size());
            openWorking();
            return;
        case Kind::Current:
            break;
    }

    loaded_ = std::move(use.good);
    if (!use.bad.empty()) {
        // Here the header passed its check, so the copy must carry the same store id; rows of
        // another store would be mixed in otherwise.
        Restore r = fromLastGood(use.meta.store);
        // Looks up what the file already supplied: emplace() refuses an existing key, so rows that
        // passed their check win over the copy. Any key missing from the file is taken, not just
        // those in use.bad, because damage may have changed the key itself.
        std::map<std::string, int32_t> have(loaded_.begin(), loaded_.end());
        std::vector<std::string> restored;
        for (auto& [k, v] : r.values)
            if (have.emplace(k, v).second) {
                loaded_.emplace_back(k, v);
                restored.push_back(k);
            }
        Log::warn("preferences store '{}': {} values failed their check ({}); took {} values from the last good copy '{}'{}",
                  path_, use.bad.size(), keyList(use.bad), restored.size(), lastGoodPath(),
                  r.store.empty() ? " (there is none usable): the rest read as never written" : "");
        // Must be set before openWorking(), which leaves out its own empty start-up save when
        // deletions are pending. The save below then does both jobs in one transaction.
        repairDeletes_ = std::move(use.bad);
        copyOutdated_ = true;
        openWorking();
        // The repair is the start-up save: rows that failed go, the ones taken from the copy are written back.
        std::vector<PrefsRow> rows;
        // The rows hold views into the strings of restored, which must stay unchanged until
        // write() returns.
        for (const std::string& k : restored) rows.push_back({k, have[k]});
        std::string error;
        if (!write(rows, error)) fail("cannot write the file: " + error);
        return;
    }
    openWorking();
}

// Lays down the current tables and header in place of whatever prefs and meta tables exist, then
// inserts the values with their checks. The connection stays open in db_ for openWorking() to
// reuse.
void PrefsDatabase::create(const Values& values, const std::string& store) {
    std::string error;
    db_ = prefsfile::openConnection(path_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, "", error);
    if (!db_) fail("cannot open the file: " + error);
    // SQLite may open a write-protected file read-only even when asked for read-write, so a
    // successful open does not prove that saving will work.
    if (sqlite3_db_readonly(db_, "main") == 1) fail("the file is read-only");
    // One transaction: a crash leaves either the old file or the whole new layout.
    if (run(db_, "BEGIN IMMEDIATE") != SQLITE_OK) fail("cannot write the file");
    const std::string ddl = std::string("DROP TABLE IF EXISTS prefs; DROP TABLE IF EXISTS meta; ") +
                            prefsfile::kPrefsTableSql + "; " + prefsfile::kMetaTableSql + "; PRAGMA application_id = " +
                            std::to_string(prefsfile::kApplicationId) +
                            "; PRAGMA user_version = " + std::to_string(prefsfile::kVersion) + ";";
    bool ok = run(db_, ddl.c_str()) == SQLITE_OK;
    sqlite3_stmt* st = nullptr;
    if (ok)
        ok = sqlite3_prepare_v2(db_, "INSERT INTO meta(name, value, crc) VALUES('store', ?1, ?2), ('saves', 1, ?3), ('base', 0, ?4)",
                                -1, &st, nullptr) == SQLITE_OK;
    if (ok) {
        sqlite3_bind_text(st, 1, store.data(), static_cast<int>(store.size()), SQLITE_TRANSIENT);
        // The checks must cover the very values in the SQL text above: saves starts at 1 because
        // creation counts as a save, and base at 0 because no checkpoint has completed.
        sqlite3_bind_int64(st, 2, prefsfile::headerCheck("store", store));
        sqlite3_bind_int64(st, 3, prefsfile::headerCheck("saves", 1LL));
        sqlite3_bind_int64(st, 4, prefsfile::headerCheck("base", 0LL));
        ok = sqlite3_step(st) == SQLITE_DONE;
    }
    // Finalizing a null statement does nothing, so this also covers a failed prepare. Clearing st
    // afterwards keeps the second finalize from hitting the same statement again.
    sqlite3_finalize(st);
    st = nullptr;
    if (ok) ok = sqlite3_prepare_v2(db_, "INSERT INTO prefs(key, value, crc) VALUES(?1, ?2, ?3)", -1, &st, nullptr) == SQLITE_OK;
    for (std::size_t i = 0; ok && i < values.size(); ++i) {
        const auto& [key, value] = values[i];
        // SQLITE_STATIC makes no copy; the key lives in values, which outlasts the step.
        sqlite3_bind_text(st, 1, key.data(), static_cast<int>(key.size()), SQLITE_STATIC);
        sqlite3_bind_int(st, 2, value);
        sqlite3_bind_int64(st, 3, prefsfile::rowCheck(key, value));
        ok = sqlite3_step(st) == SQLITE_DONE;
        sqlite3_reset(st);
    }
    sqlite3_finalize(st);
    if (ok) ok = run(db_, "COMMIT") == SQLITE_OK;
    if (!ok) {
        // Taken before the rollback, which would replace the connection's error text.
        std::string why = sqlite3_errmsg(db_);
        run(db_, "ROLLBACK");
        fail("cannot write the file: " + why);
    }
    // Lets takeLoaded() return what was just written without reading the file again.
    loaded_ = values;
    copyOutdated_ = true;
}

// Turns the open store into one ready for saving: log mode, hook, counters from the header, then
// the three statements. The counters must be read before the start-up save, because write() stores
// saves_ + 1.
void PrefsDatabase::openWorking() {
    std::string error;
    // Only a store already in the current layout arrives without a connection; the other paths
    // come from create() with theirs open.
    if (!db_) {
        db_ = prefsfile::openConnection(path_, SQLITE_OPEN_READWRITE, "", error);
        if (!db_) fail("cannot open the file: " + error);
    }
    if (sqlite3_db_readonly(db_, "main") == 1) fail("the file is read-only");

    sqlite3_stmt* st = nullptr;
    std::string mode;
    if (sqlite3_prepare_v2(db_, "PRAGMA journal_mode=WAL", -1, &st, nullptr) == SQLITE_OK && sqlite3_step(st) == SQLITE_ROW) {
        const unsigned char* t = sqlite3_column_text(st, 0);
        mode = t ? reinterpret_cast<const char*>(t) : "";
    }
    sqlite3_finalize(st);
    if (mode.empty()) fail("cannot set up the write-ahead log");
    if (mode != "wal") Log::warn("preferences store '{}': no write-ahead log on this file system (journal mode {})", path_, mode);
    // In WAL mode this syncs at checkpoints rather than at each commit. A power cut may lose the
    // latest saves but leaves the database consistent.
    run(db_, "PRAGMA synchronous=NORMAL");
    // The hook keeps a raw pointer to this object, which therefore must not move; the deleted copy
    // operations rule that out.
    sqlite3_wal_hook(db_, prefsWalHook, this);

    if (sqlite3_prepare_v2(db_, "SELECT name, value FROM meta", -1, &st, nullptr) != SQLITE_OK)
        fail("cannot read the store header");
    auto text = [&](int i) {
        const unsigned char* t = sqlite3_column_text(st, i);
        return t ? std::string(reinterpret_cast<const char*>(t)) : std::string();
    };
    // The checks are not repeated here, since look() has verified these rows or create() has just
    // written them.
    while (sqlite3_step(st) == SQLITE_ROW) {
        const std::string name = text(0);
        if (name == "store") store_ = text(1);
        else if (name == "saves") saves_ = sqlite3_column_int64(st, 1);
        else if (name == "base") base_ = sqlite3_column_int64(st, 1);
    }
    sqlite3_finalize(st);

    const char* upsertSql =
        "INSERT INTO prefs(key, value, crc) VALUES(?1, ?2, ?3) "
        "ON CONFLICT(key) DO UPDATE SET value = excluded.value, crc = excluded.crc";
    if (sqlite3_prepare_v2(db_, upsertSql, -1, &upsert_, nullptr) != SQLITE_OK ||
        sqlite3_prepare_v2(db_, "DELETE FROM prefs WHERE key = ?1", -1, &remove_, nullptr) != SQLITE_OK ||
        sqlite3_prepare_v2(db_,
                           "INSERT INTO meta(name, value, crc) VALUES('saves', ?1, ?2), ('base', ?3, ?4) "
                           "ON CONFLICT(name) DO UPDATE SET value = excluded.value, crc = excluded.crc",
                           -1, &meta_, nullptr) != SQLITE_OK)
        fail("cannot prepare the table");

    // One real save at start-up, so a store that cannot save says so now rather than after an hour of play.
    if (repairDeletes_.empty() && !write({}, error)) fail("cannot write the file: " + error);
}

// Reads the copy for openStore(), or returns an empty Restore with a warning if the copy cannot be
// used. An empty requireStore accepts any store id.
PrefsDatabase::Restore PrefsDatabase::fromLastGood(const std::string& requireStore) {
    Restore r;
    if (!hasLastGood()) return r;
    Look l = lookAt(lastGoodPath(), true);
    // One failing row rejects the whole copy. backup() publishes only copies without such rows, so
    // a bad one means the copy was altered later.
    if (l.kind != Kind::Current || !l.bad.empty()) {
        Log::warn("preferences store '{}': the last good copy '{}' is not usable ({})", path_, lastGoodPath(),
                  l.kind == Kind::Current ? "rows fail their check" : l.reason);
        return r;
    }
    if (!requireStore.empty() && l.meta.store != requireStore) {
        Log::warn("preferences store '{}': the last good copy '{}' belongs to another store", path_, lastGoodPath());
        return r;
    }
    r.values = std::move(l.good);
    r.store = l.meta.store;
    return r;
}

bool PrefsDatabase::hasLastGood() const { return prefsplace::fileSize(lastGoodPath()) > 0; }



std::vector<std::pair<std::string, int32_t>> PrefsDatabase::takeLoaded() { return std::move(loaded_); }

// Runs the pending repair deletions, the upserts and the header update as one transaction. The
// counter in memory and repairDeletes_ change only after COMMIT succeeds, so a failed save can be
// repeated as it was.
bool PrefsDatabase::write(std::span<const PrefsRow> rows, std::string& error) {
    auto failed = [&] {
        // Read first, because the rollback below would overwrite the message.
        error = sqlite3_errmsg(db_);
        for (sqlite3_stmt* st : {upsert_, remove_, meta_}) {
            sqlite3_reset(st);
            sqlite3_clear_bindings(st);
        }
        // Some errors, such as a full disk, make SQLite roll back by itself. Autocommit being on
        // again shows that no transaction is left to end.
        if (!sqlite3_get_autocommit(db_)) run(db_, "ROLLBACK");
        return false;
    };
    // IMMEDIATE takes the write lock now, so a lock held elsewhere shows up before any row has
    // been changed.
    if (run(db_, "BEGIN IMMEDIATE") != SQLITE_OK) return failed();
    // Deletions come before the upserts: a key that failed its check and was restored from the
    // copy is in both lists, and the reverse order would delete the restored row.
    for (const std::string& key : repairDeletes_) {
        sqlite3_bind_text(remove_, 1, key.data(), static_cast<int>(key.size()), SQLITE_STATIC);
        if (sqlite3_step(remove_) != SQLITE_DONE) return failed();
        sqlite3_reset(remove_);
    }
    for (const PrefsRow& row : rows) {
        // Keys are always bound, never spliced into the statement text.
        const char* key = row.key.data() ? row.key.data() : "";
        // A default string_view has null data, and binding a null pointer stores SQL NULL, which
        // the NOT NULL key column refuses. The "" substitute keeps an empty key an empty text.
        sqlite3_bind_text(upsert_, 1, key, static_cast<int>(row.key.size()), SQLITE_STATIC);
        sqlite3_bind_int(upsert_, 2, row.value);
        sqlite3_bind_int64(upsert_, 3, prefsfile::rowCheck(row.key, row.value));
        if (sqlite3_step(upsert_) != SQLITE_DONE) return failed();
        sqlite3_reset(upsert_);
    }
    // The header rows change with every save, so every log of ours names its store and its place.
    sqlite3_bind_int64(meta_, 1, saves_ + 1);
    sqlite3_bind_int64(meta_, 2, prefsfile::headerCheck("saves", saves_ + 1));
    // base_ reaches the file here and not in checkpoint(), so the first save after a complete
    // checkpoint is the one that records it.
    sqlite3_bind_int64(meta_, 3, base_);
    sqlite3_bind_int64(meta_, 4, prefsfile::headerCheck("base", base_));
    if (sqlite3_step(meta_) != SQLITE_DONE) return failed();
    sqlite3_reset(meta_);
    if (run(db_, "COMMIT") != SQLITE_OK) return failed();
    // The bindings still point at key text owned by the caller, which may be gone after this call.
    // Resetting a statement does not clear them.
    for (sqlite3_stmt* st : {upsert_, remove_, meta_}) sqlite3_clear_bindings(st);
    ++saves_;
    repairDeletes_.clear();
    // The save is already committed, so a checkpoint error does not turn it into a failure. The
    // frame count stays at or above the limit until the log restarts, so the next save tries
    // again.
    if (walFrames_ >= kCheckpointFrames) {
        std::string ignored;
        checkpoint(ignored);
    }
    return true;
}

bool PrefsDatabase::checkpoint(std::string& error) {
    int logFrames = 0, copied = 0;
    // PASSIVE copies what it can without waiting for readers, so it may succeed with part of the
    // log still uncopied, say 500 frames in the log and 320 copied.
    if (sqlite3_wal_checkpoint_v2(db_, nullptr, SQLITE_CHECKPOINT_PASSIVE, &logFrames, &copied) != SQLITE_OK) {
        error = sqlite3_errmsg(db_);
        return false;
    }
    // After a partial copy base_ must stay put, or logBelongs() would later reject a log that the
    // main file still needs. Outside WAL mode SQLite reports -1 for both numbers; they match, and
    // the main file does hold each commit.
    if (logFrames == copied) base_ = saves_;  // the main file now holds every save
    return true;
}

bool PrefsDatabase::backup(std::string& error) {
    const std::string target = lastGoodPath();
    const std::string tmp = target + ".tmp";
    std::error_code ec;
    // Leftovers of an interrupted backup go first; SQLite would roll an old journal back into the
    // new file.
    fs::remove(tmp, ec);
    fs::remove(tmp + "-journal", ec);
    sqlite3* dest = prefsfile::openConnection(tmp, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, "", error);
    if (!dest) return false;
    bool ok = false;
    if (sqlite3_backup* b = sqlite3_backup_init(dest, "main", db_, "main")) {
        // -1 copies all pages in one step, so the copy shows a single state of the store.
        const int rc = sqlite3_backup_step(b, -1);
        // Both results count: finish() can return SQLITE_OK after a step that merely stopped on a
        // lock, so only SQLITE_DONE proves the copy complete.
        ok = sqlite3_backup_finish(b) == SQLITE_OK && rc == SQLITE_DONE;
    }
    // One file, no log: the copy is read as it stands.
    if (ok) ok = run(dest, "PRAGMA journal_mode=DELETE") == SQLITE_OK;
    if (!ok) error = sqlite3_errmsg(dest);
    Look l;
    if (ok) l = prefsfile::look(dest);
    sqlite3_close_v2(dest);
    if (ok && (l.kind != Kind::Current || !l.bad.empty())) {
        ok = false;
        error = "the copy failed its check" + (l.reason.empty() ? std::string() : ": " + l.reason);
    }
    if (!ok) {
        fs::remove(tmp, ec);
        return false;
    }
    // Syncing before the rename means the final name does not refer to contents that have yet to
    // reach the device.
    prefsplace::syncPath(tmp);
    fs::rename(tmp, target, ec);
    if (ec) {
        error = ec.message();
        fs::remove(tmp, ec);
        return false;
    }
    fs::path parent = fs::path(target).parent_path();
    // Syncing the folder makes the rename itself last through a power cut. A bare file name has an
    // empty parent, which stands for the current folder.
    prefsplace::syncPath(parent.empty() ? "." : parent.string());
    return true;
}

}  // namespace sk
