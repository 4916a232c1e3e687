#pragma once
// Helpers for tests that take store files apart: raw bytes, raw SQL, the names of files moved aside, and stores made
// with known values.
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <sqlite3.h>

#include "engine/storage/Prefs.h"

namespace sk::test {

namespace fs = std::filesystem;
using Values = std::map<std::string, int32_t>;

inline std::string readBytes(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

inline void writeBytes(const fs::path& p, const std::string& bytes) {
    std::ofstream out(p, std::ios::binary | std::ios::trunc);
    out << bytes;
}

// Runs SQL on a file through a plain connection of its own, as another program would.
inline void rawExec(const std::string& path, const std::string& sql) {
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK);
    char* err = nullptr;
    EXPECT_EQ(sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &err), SQLITE_OK) << (err ? err : "") << "\n" << sql;
    sqlite3_free(err);
    sqlite3_close(db);
}

// Files in dir whose names start with prefix, logs left out unless asked for.
inline std::vector<fs::path> filesStartingWith(const fs::path& dir, const std::string& prefix, bool logs = false) {
    std::vector<fs::path> out;
    for (const auto& e : fs::directory_iterator(dir)) {
        const std::string name = e.path().filename().string();
        if (name.starts_with(prefix) && (logs || !name.ends_with("-wal"))) out.push_back(e.path());
    }
    return out;
}

// A store at path holding values, closed cleanly (so it has its last good copy beside it).
inline void makeStore(const std::string& path, const Values& values) {
    auto prefs = Prefs::open(path);
    for (const auto& [k, v] : values) prefs->setInt(k, v);
}

// Every value of a store as it opens now.
inline Values readStore(const std::string& path, const Values& keys) {
    auto prefs = Prefs::open(path);
    Values out;
    for (const auto& [k, v] : keys)
        if (prefs->hasKey(k)) out[k] = prefs->getInt(k);
    return out;
}

}  // namespace sk::test
