/*
 * Opens SQLite files and judges what they are, returning a verdict together with the rows that can
 * be used. look() runs SQLite's own check, compares the header numbers and table definitions with
 * the known layouts, then verifies the header rows and values against their CRC-32 checks. The
 * same rowCheck() and headerCheck() serve the code that writes rows, so a change to either makes
 * existing stores fail. openConnection() builds its file name with uri(), which lets callers add
 * options such as immutable=1.
 */
#include "engine/storage/PrefsFile.h"

#include <array>
#include <climits>

#include <sqlite3.h>

namespace sk::prefsfile {

// look() compares this text character by character with the one SQLite keeps in sqlite_master.
// Even a changed space would make existing stores unrecognisable.
const char* const kPrefsTableSql =
    "CREATE TABLE prefs(key TEXT PRIMARY KEY NOT NULL, value INTEGER NOT NULL, crc INTEGER NOT NULL) WITHOUT ROWID";
// value has no declared type, so the store id stays text and the counters stay integers; look()
// tests for exactly those types.
const char* const kMetaTableSql =
    "CREATE TABLE meta(name TEXT PRIMARY KEY NOT NULL, value NOT NULL, crc INTEGER NOT NULL) WITHOUT ROWID";
// The layout without a crc column. It is kept for recognising such files, which are then rewritten
// in the current layout.
const char* const kLegacyPrefsTableSql =
    "CREATE TABLE prefs(key TEXT PRIMARY KEY NOT NULL, value INTEGER NOT NULL) WITHOUT ROWID";

namespace {

// Builds the table for the common reflected CRC-32 at compile time, one entry per byte value. For
// i = 128, seven shifts bring the set bit down to position 0, and the eighth round yields
// 0xEDB88320.
constexpr std::array<std::uint32_t, 256> makeCrcTable() {
    std::array<std::uint32_t, 256> t{};
    for (std::uint32_t i = 0; i < 256; ++i) {
        std::uint32_t c = i;
        for (int k = 0; k < 8; ++k) c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
        t[i] = c;
    }
    return t;
}
constexpr auto kCrcTable = makeCrcTable();

// Connections report extended codes, which keep the primary code in the low byte:
// SQLITE_CORRUPT_INDEX is 779, and 779 & 0xff is 11, SQLITE_CORRUPT. Locks and I/O errors do not
// count as damage here.
bool isDamage(int rc) {
    int primary = rc & 0xff;
    return primary == SQLITE_NOTADB || primary == SQLITE_CORRUPT;
}

// Finalizes on each way out of a block, including early returns. It must go out of scope before
// the connection is closed.
struct Stmt {
    sqlite3_stmt* st = nullptr;
    ~Stmt() { sqlite3_finalize(st); }
};

std::string columnText(sqlite3_stmt* st, int i) {
    const unsigned char* t = sqlite3_column_text(st, i);
    // Using the byte count keeps text with an embedded NUL whole. It is asked for after
    // sqlite3_column_text, so it refers to the converted text.
    return t ? std::string(reinterpret_cast<const char*>(t), static_cast<std::size_t>(sqlite3_column_bytes(st, i)))
             : std::string();
}

// A single integer from a pragma or query; false (with rc) when it could not be read.
bool readNumber(sqlite3* db, const char* sql, long long& out, int& rc) {
    Stmt s;
    rc = sqlite3_prepare_v2(db, sql, -1, &s.st, nullptr);
    if (rc != SQLITE_OK) return false;
    rc = sqlite3_step(s.st);
    // A query without a row also ends here, with SQLITE_DONE in rc, and out keeps its earlier
    // value.
    if (rc != SQLITE_ROW) return false;
    out = sqlite3_column_int64(s.st, 0);
    rc = SQLITE_OK;
    return true;
}

// Appends the connection's latest error text, so call it before another SQLite call replaces that
// text.
Look damaged(sqlite3* db, const std::string& what) {
    Look l;
    l.kind = Kind::Damaged;
    l.reason = what + ": " + sqlite3_errmsg(db);
    return l;
}

}  // namespace

namespace {

// Runs over both parts as one stream without joining them. The boundary leaves no trace, so "ab" +
// "c" and "a" + "bc" give the same result; callers have to make the split unambiguous. The nine
// characters "123456789" give 0xCBF43926.
std::uint32_t crc32(std::string_view a, std::string_view b) {
    std::uint32_t c = 0xFFFFFFFFu;
    for (std::string_view part : {a, b})
        for (char ch : part) c = kCrcTable[(c ^ static_cast<unsigned char>(ch)) & 0xFF] ^ (c >> 8);
    return c ^ 0xFFFFFFFFu;
}

}  // namespace

// Covers the key as well as the value, so a value that ends up under another key fails. The value
// is always the last four bytes, lowest first on every machine: 258 gives 02 01 00 00, and -1
// gives FF FF FF FF.
std::uint32_t rowCheck(std::string_view key, std::int32_t value) {
    const auto v = static_cast<std::uint32_t>(value);
    const char bytes[4] = {static_cast<char>(v), static_cast<char>(v >> 8), static_cast<char>(v >> 16),
                           static_cast<char>(v >> 24)};
    return crc32(key, std::string_view(bytes, 4));
}

// The "=" separates name from value, as in "saves=1", and the name keeps one header row's check
// from passing for another's.
std::uint32_t headerCheck(std::string_view name, std::string_view value) {
    return crc32(std::string(name) + "=", value);
}

// Numbers are checked as decimal text, so the integer 1 and the text "1" share a check. look()
// therefore tests the column type too.
std::uint32_t headerCheck(std::string_view name, long long value) { return headerCheck(name, std::to_string(value)); }

std::string uri(const std::string& path, const char* query) {
    static const char* hex = "0123456789ABCDEF";
    std::string out = "file:";
    for (unsigned char c : path) {
        bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '/' ||
                     c == '-' || c == '_' || c == '.' || c == '~';
        if (plain) {
            out += static_cast<char>(c);
        } else {
            out += '%';
            out += hex[c >> 4];
            out += hex[c & 15];
        }
    }
    // "file://host/..." would name a host: an absolute path keeps an empty authority.
    if (path.starts_with("/")) out.insert(5, "//");
    if (query && query[0]) (out += '?') += query;
    return out;
}

// Returns an open connection that the caller must close, or null with the reason in error.
sqlite3* openConnection(const std::string& path, int flags, const char* query, std::string& error) {
    sqlite3* db = nullptr;
    // NOMUTEX turns off SQLite's own locking for this connection, so two threads must not use it
    // at once.
    int rc = sqlite3_open_v2(uri(path, query).c_str(), &db, flags | SQLITE_OPEN_URI | SQLITE_OPEN_NOMUTEX, nullptr);
    if (rc != SQLITE_OK) {
        error = db ? sqlite3_errmsg(db) : sqlite3_errstr(rc);
        // A failed open can still hand back a handle, which has to be closed; closing null does
        // nothing.
        sqlite3_close_v2(db);
        return nullptr;
    }
    sqlite3_extended_result_codes(db, 1);
    // Waits up to two seconds for a lock held by another connection before reporting it as busy.
    sqlite3_busy_timeout(db, 2000);
    return db;
}

Look look(sqlite3* db) {
    // SQLite's own check first: damage shows on the first read of the file. A store that fails it is still read as
    // far as it goes, so the rows that pass their own check can be saved.
    std::string integrity;
    {
        Stmt s;
        int rc = sqlite3_prepare_v2(db, "PRAGMA quick_check", -1, &s.st, nullptr);
        if (rc == SQLITE_OK) rc = sqlite3_step(s.st);
        // The first row is "ok" or the first problem found. Errors other than damage, such as a
        // lock, end the look here because the rows could not be read either.
        if (rc == SQLITE_ROW) integrity = columnText(s.st, 0);
        else if (isDamage(rc)) integrity = sqlite3_errmsg(db);  // read on: the rows may still be there
        else return damaged(db, "cannot be read");
    }

    Look l;
    long long appId = 0, version = 0;
    int rc = SQLITE_OK;
    if (!readNumber(db, "PRAGMA application_id", appId, rc) || !readNumber(db, "PRAGMA user_version", version, rc))
        return isDamage(rc) ? damaged(db, "cannot be read") : damaged(db, "cannot read the header");

    std::vector<std::string> unexpected;
    bool prefsCurrent = false, prefsLegacy = false, meta = false;
    int objects = 0;
    {
        Stmt s;
        // WITHOUT ROWID tables keep their primary key inside the table and add no index entry, so
        // a current store has exactly two rows here. An index or trigger added later lands in
        // unexpected.
        rc = sqlite3_prepare_v2(db, "SELECT type, name, tbl_name, sql FROM sqlite_master", -1, &s.st, nullptr);
        if (rc != SQLITE_OK) return damaged(db, "cannot read the layout");
        while ((rc = sqlite3_step(s.st)) == SQLITE_ROW) {
            ++objects;
            const std::string type = columnText(s.st, 0), name = columnText(s.st, 1), table = columnText(s.st, 2),
                              sql = columnText(s.st, 3);
            if (type == "table" && name == "prefs" && table == "prefs" && sql == kPrefsTableSql) prefsCurrent = true;
            else if (type == "table" && name == "prefs" && table == "prefs" && sql == kLegacyPrefsTableSql) prefsLegacy = true;
            else if (type == "table" && name == "meta" && table == "meta" && sql == kMetaTableSql) meta = true;
            else unexpected.push_back(type + " '" + name + "'");
        }
        if (rc != SQLITE_DONE) return damaged(db, "cannot read the layout");
    }

    // A file that fails SQLite's check is read further only when header and tables still match the
    // current layout, as only those rows have a check to prove them. Otherwise it ends here
    // without values to salvage.
    if (integrity != "ok" && !(appId == kApplicationId && version == kVersion && prefsCurrent && meta)) {
        l.kind = Kind::Damaged;
        l.reason = "integrity check: " + integrity;
        return l;
    }
    auto foreign = [&](std::string why) {
        l.kind = Kind::Foreign;
        l.reason = "not a preferences store of this game (" + why + ")";
        return l;
    };
    // Tested before the unexpected objects, since a later layout may well hold tables unknown here
    // and would be taken for damage.
    if (appId == kApplicationId && version > kVersion) {
        l.kind = Kind::Newer;
        l.reason = "written by a newer version of the game (layout " + std::to_string(version) + ")";
        return l;
    }
    if (!unexpected.empty()) {
        if (appId == kApplicationId && version == kVersion) {
            l.kind = Kind::Damaged;  // our header over a layout that is not ours: bytes went bad
            l.reason = "its layout does not match its version";
            return l;
        }
        std::string list;
        for (const auto& u : unexpected) list += (list.empty() ? "" : ", ") + u;
        return foreign("it holds " + list);
    }
    // No objects and both header numbers at zero is what a fresh database looks like. With other
    // numbers it is treated as someone else's.
    if (objects == 0) {
        if (appId != 0 || version != 0) return foreign("an empty database with another header");
        l.kind = Kind::Empty;
        return l;
    }
    if (appId == kApplicationId && version == kVersion && prefsCurrent && meta) {
        l.kind = Kind::Current;
    } else if (appId == 0 && (version == 0 || version == 1) && prefsLegacy && !meta) {
        l.kind = Kind::Legacy;
    } else if (appId == kApplicationId) {
        l.kind = Kind::Damaged;
        l.reason = "its layout does not match its version";
        return l;
    } else {
        return foreign(prefsCurrent || prefsLegacy ? "another header" : "no prefs table");
    }

    // A bad header makes the file damaged, but its rows still carry their own checks: read them for salvage.
    std::string headerProblem;
    // Legacy stores have no meta table, so this applies to the current layout alone.
    if (l.kind == Kind::Current) {
        Stmt s;
        rc = sqlite3_prepare_v2(db, "SELECT name, value, crc FROM meta", -1, &s.st, nullptr);
        bool haveStore = false, haveSaves = false, haveBase = false;
        // Entered with SQLITE_OK from the prepare and kept going by SQLITE_ROW. A failed prepare
        // skips the loop, and its code then counts as an unreadable header below.
        while (rc == SQLITE_OK || rc == SQLITE_ROW) {
            if ((rc = sqlite3_step(s.st)) != SQLITE_ROW) break;
            const std::string name = columnText(s.st, 0);
            // Selects the headerCheck() overload that matches how the value was stored.
            const bool number = sqlite3_column_type(s.st, 1) == SQLITE_INTEGER;
            const std::uint32_t check = number ? headerCheck(name, sqlite3_column_int64(s.st, 1))
                                               : headerCheck(name, columnText(s.st, 1));
            // The crc must be an integer equal to the computed check. After a mismatch the
            // remaining header rows are still read, but the problem stays recorded.
            if (sqlite3_column_type(s.st, 2) != SQLITE_INTEGER || sqlite3_column_int64(s.st, 2) != check) {
                headerProblem = "its store header fails its check";
                continue;
            }
            if (name == "store" && sqlite3_column_type(s.st, 1) == SQLITE_TEXT) {
                l.meta.store = columnText(s.st, 1);
                // 16 is the length newStoreId() produces; an id of another length leaves the
                // header incomplete.
                haveStore = l.meta.store.size() == 16;
            } else if (name == "saves" && number) {
                l.meta.saves = sqlite3_column_int64(s.st, 1);
                haveSaves = true;
            } else if (name == "base" && number) {
                l.meta.base = sqlite3_column_int64(s.st, 1);
                haveBase = true;
            }
        }
        if (rc != SQLITE_DONE) headerProblem = std::string("cannot read the store header: ") + sqlite3_errmsg(db);
        else if (headerProblem.empty() && (!haveStore || !haveSaves || !haveBase))
            headerProblem = "its store header is incomplete";
    }

    // Legacy rows have no crc, so for them type and 32-bit range are the whole test.
    const bool checked = l.kind == Kind::Current;
    Stmt s;
    rc = sqlite3_prepare_v2(db, checked ? "SELECT key, value, crc FROM prefs" : "SELECT key, value FROM prefs", -1,
                            &s.st, nullptr);
    if (rc != SQLITE_OK) return damaged(db, "cannot read the stored values");
    while ((rc = sqlite3_step(s.st)) == SQLITE_ROW) {
        std::string key = columnText(s.st, 0);
        const long long value = sqlite3_column_int64(s.st, 1);
        // SQLite integers have 64 bits, so 2147483648 could be stored but not returned as int32_t.
        // Testing the range before the cast sends such a row to bad instead of wrapping it.
        bool ok = sqlite3_column_type(s.st, 0) == SQLITE_TEXT && sqlite3_column_type(s.st, 1) == SQLITE_INTEGER &&
                  value >= INT32_MIN && value <= INT32_MAX;
        if (ok && checked)
            ok = sqlite3_column_type(s.st, 2) == SQLITE_INTEGER &&
                 sqlite3_column_int64(s.st, 2) == rowCheck(key, static_cast<std::int32_t>(value));
        if (ok) l.good.emplace_back(std::move(key), static_cast<std::int32_t>(value));
        else l.bad.push_back(std::move(key));
    }
    // Problems that concern the file as a whole lead to a fresh result without header data or the
    // list of bad keys. The reasons overwrite one another in order, so a failed integrity check is
    // reported ahead of a bad header, and that ahead of a read error.
    if (rc != SQLITE_DONE || integrity != "ok" || !headerProblem.empty()) {
        Look d = rc != SQLITE_DONE ? damaged(db, "cannot read the stored values") : Look{};
        if (!headerProblem.empty()) d.reason = headerProblem;
        if (integrity != "ok") d.reason = "integrity check: " + integrity;
        // Rows are passed on for salvage only if they had a check of their own; those of a legacy
        // store cannot be proven.
        if (checked) d.good = std::move(l.good);
        return d;
    }
    // Single failing rows do not change the verdict: the kind stays Current and their keys are in
    // bad, so the caller can repair them one by one.
    return l;
}

}  // namespace sk::prefsfile
