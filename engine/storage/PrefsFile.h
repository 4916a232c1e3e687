#pragma once
// engine/storage: what a preferences store file looks like on disk — its layout, the check on each row, and a
// look at a file (alone or with its log) that decides whether it is one of ours, without changing it.
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

struct sqlite3;

namespace sk::prefsfile {

// "SkLn" in the header's application id marks a store of ours; user_version is the layout's version.
constexpr std::int32_t kApplicationId = 0x536b4c6e;
constexpr long long kVersion = 2;

// The layout. Every statement text is compared as it stands with what a file holds, so keep them byte for byte.
extern const char* const kPrefsTableSql;
extern const char* const kMetaTableSql;
extern const char* const kLegacyPrefsTableSql;  // version 1: no row checks, no store header

// CRC-32 of the key's bytes followed by the value's four bytes, least significant first.
std::uint32_t rowCheck(std::string_view key, std::int32_t value);
// CRC-32 of a header row: its name, "=", and its value as text (a number in decimal).
std::uint32_t headerCheck(std::string_view name, std::string_view value);
std::uint32_t headerCheck(std::string_view name, long long value);

// A "file:" URI for path with every special character escaped, so a path is only ever a path; query ("" for
// none) is appended as it stands.
std::string uri(const std::string& path, const char* query = "");

// Opens path through SQLite with the given flags and URI query. Null with the reason in error on failure.
sqlite3* openConnection(const std::string& path, int flags, const char* query, std::string& error);

enum class Kind {
    Empty,     // an SQLite file with nothing in it yet
    Legacy,    // a store of version 1 (no row checks), which we migrate in place
    Current,   // a store of this version
    Newer,     // a store of a later version of the game
    Foreign,   // an SQLite file that is not a store of ours
    Damaged,   // unreadable, or failing SQLite's own check
};

// The store's header rows: its id (fixed at creation), the number of transactions saved, and the count the main
// file held at the last complete checkpoint. Every save rewrites them, so every log of ours carries them.
struct Meta {
    std::string store;
    long long saves = 0;
    long long base = 0;
};

struct Look {
    Kind kind = Kind::Damaged;
    std::string reason;                                   // why a file is Foreign, Newer or Damaged
    Meta meta;                                            // Current only
    std::vector<std::pair<std::string, std::int32_t>> good;  // rows that passed their check
    std::vector<std::string> bad;                         // keys (as stored) of rows that failed it
};

// Looks at the database open on db: layout, SQLite's quick check, the header rows and every row with its check.
// Reads only. Rows of a damaged file are read as far as they go (good holds what passed).
Look look(sqlite3* db);

}  // namespace sk::prefsfile
