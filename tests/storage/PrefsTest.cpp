/*
 * Checks the integer store through its public calls, from plain reads and writes to locations it
 * must refuse and saves that fail. Values go in through one Prefs object and are read back from
 * it, from a later one on the same path, or through a separate SQLite connection that sees only
 * what has been committed. Destroying a store saves it, so the tests use scopes to close one
 * before the next opens. The current store, the environment and the working directory belong to
 * the whole process, so the tests that change them set or restore them explicitly.
 */
#include <chrono>
#include <climits>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <thread>

#include <gtest/gtest.h>
#include <sqlite3.h>
#include <unistd.h>

#include "engine/core/Log.h"
#include "engine/storage/Prefs.h"
#include "tests/storage/TempDir.h"

namespace sk {
namespace {

using test::TempDir;

// Reads one key straight from the file through a second connection, as another process would see it.
std::optional<long long> readFromFile(const std::string& path, const std::string& key) {
    // The result stays empty when the file, the table or the key is missing, so a caller can poll
    // before the first save. SQLite can hand back a connection even when opening fails, so it is
    // closed on every path; finalizing a null statement does nothing.
    sqlite3* db = nullptr;
    std::optional<long long> out;
    if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
        sqlite3_stmt* st = nullptr;
        if (sqlite3_prepare_v2(db, "SELECT value FROM prefs WHERE key = ?1", -1, &st, nullptr) == SQLITE_OK) {
            sqlite3_bind_text(st, 1, key.data(), static_cast<int>(key.size()), SQLITE_TRANSIENT);
            if (sqlite3_step(st) == SQLITE_ROW) out = sqlite3_column_int64(st, 0);
        }
        sqlite3_finalize(st);
    }
    sqlite3_close(db);
    return out;
}

TEST(Prefs, ReadsAndWritesInBothKindsOfStore) {
    TempDir dir;
    for (std::string path : {std::string(":memory:"), dir.file("prefs.db")}) {
        SCOPED_TRACE(path);
        auto prefs = Prefs::open(path);
        EXPECT_EQ(prefs->getInt("Currency"), 0);
        EXPECT_EQ(prefs->getInt("Quality", 1), 1);
        EXPECT_FALSE(prefs->hasKey("Currency"));

        prefs->setInt("Currency", 500);
        EXPECT_EQ(prefs->getInt("Currency", 7), 500);  // a stored value beats the default
        prefs->setInt("Currency", 1500);
        EXPECT_EQ(prefs->getInt("Currency"), 1500);
        EXPECT_TRUE(prefs->hasKey("Currency"));

        // These keys differ only in the case of one letter. A store that ignored case would let
        // the second write replace the first.
        prefs->setInt("ColorPrice", 3);
        prefs->setInt("Colorprice", 4);
        EXPECT_EQ(prefs->getInt("ColorPrice"), 3);
        EXPECT_EQ(prefs->getInt("Colorprice"), 4);
        EXPECT_FALSE(prefs->hasKey("colorprice"));

        prefs->setInt("Low", INT32_MIN);
        prefs->setInt("High", INT32_MAX);
        prefs->setInt("Zero", 0);
        EXPECT_EQ(prefs->getInt("Low"), INT32_MIN);
        EXPECT_EQ(prefs->getInt("High"), INT32_MAX);
        EXPECT_EQ(prefs->getInt("Zero", 9), 0);  // written zero is not absent
        EXPECT_TRUE(prefs->flush());
    }
}

TEST(Prefs, ValuesSurviveClosingAndReopening) {
    TempDir dir;
    const std::string path = dir.file("nested/folders/prefs.db");  // folders are created
    const std::pair<std::string, int32_t> rows[] = {
        {"Currency", 5000000},
        {"ColorPrice", 1},
        {"Colorprice", 2},
        {"SelectedVehicle", -1},
        {"Level", INT32_MAX},
        {"Low", INT32_MIN},
        {"", 42},                                     // the empty key is a key
        {"x'); DROP TABLE prefs; --", 7},            // keys are data, never SQL
        {"ключ 鍵", 8},
        {std::string("a\0b", 3), 9},                  // not the same key as "a"
        {"a", 10},
        {std::string(2000, 'k'), 11},
    };
    {
        auto prefs = Prefs::open(path);
        for (const auto& [k, v] : rows) prefs->setInt(k, v);
        prefs->setInt("Currency", 1);
        prefs->setInt("Currency", 5000000);  // last write wins
    }  // closing saves without an explicit flush
    {
        auto prefs = Prefs::open(path);
        // No row holds -99, so a key that was lost cannot pass by returning the default.
        for (const auto& [k, v] : rows) EXPECT_EQ(prefs->getInt(k, -99), v) << k;
        EXPECT_FALSE(prefs->hasKey("Absent"));
        prefs->setInt("Currency", -3);  // an overwrite of a stored key
    }
    auto prefs = Prefs::open(path);
    EXPECT_EQ(prefs->getInt("Currency"), -3);
    // Overwriting one key and saving again must leave the other rows as they were.
    EXPECT_EQ(prefs->getInt("Colorprice"), 2);
}

TEST(Prefs, WritesReachTheFileWhileTheStoreStaysOpen) {
    TempDir dir;
    const std::string path = dir.file("prefs.db");
    auto prefs = Prefs::open(path);

    prefs->setInt("Level", 4);
    EXPECT_TRUE(prefs->flush());
    // Read at once, without waiting: flush may return true only when the value is already
    // committed.
    EXPECT_EQ(readFromFile(path, "Level"), 4);

    // Without a flush the writer saves on its own shortly after; wait generously for it.
    const auto commitsBefore = prefs->savesCommitted();
    prefs->setInt("Level", 5);
    prefs->setInt("shared", 1);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    // An empty result also differs from 1, so the loop keeps polling until the row exists. The key
    // written last is the one polled, and Level must have reached the file by then too.
    while (readFromFile(path, "shared") != 1 && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    EXPECT_EQ(readFromFile(path, "shared"), 1);
    EXPECT_EQ(readFromFile(path, "Level"), 5);
    EXPECT_GT(prefs->savesCommitted(), commitsBefore);
}

TEST(Prefs, MemoryStoreKeepsNothingOnDisk) {
    TempDir dir;
    const auto cwd = std::filesystem::current_path();
    // If ":memory:" were taken for a file name, the file would appear in the working directory.
    // Moving into an empty folder makes that visible to the check at the end.
    std::filesystem::current_path(dir.path);
    {
        auto a = Prefs::open(":memory:");
        auto b = Prefs::open(":memory:");
        EXPECT_TRUE(a->inMemory());
        a->setInt("Currency", 10);
        EXPECT_FALSE(b->hasKey("Currency"));  // separate stores
        EXPECT_TRUE(a->flush());
    }
    std::filesystem::current_path(cwd);
    EXPECT_TRUE(std::filesystem::is_empty(dir.path));
}

TEST(Prefs, CurrentStoreIsInstalledAndUninstalledWithTheStore) {
    Prefs::setCurrent(nullptr);
    EXPECT_THROW(Prefs::current(), StorageError);
    auto prefs = Prefs::open(":memory:");
    Prefs::setCurrent(prefs.get());
    EXPECT_EQ(&Prefs::current(), prefs.get());
    // The store must withdraw itself as the current one when destroyed; otherwise current() would
    // return a reference to a dead object.
    prefs.reset();
    EXPECT_THROW(Prefs::current(), StorageError);
}

TEST(Prefs, DefaultPathFollowsXdgDataHome) {
    const char* oldXdg = std::getenv("XDG_DATA_HOME");
    // Copied into a string because setenv may invalidate the pointer that getenv returned.
    const std::string saved = oldXdg ? oldXdg : "";
    setenv("XDG_DATA_HOME", "/data/home", 1);
    EXPECT_EQ(Prefs::defaultPath(), "/data/home/skidline/prefs.db");
    setenv("XDG_DATA_HOME", "relative/ignored", 1);
    const char* home = std::getenv("HOME");
    if (home) {
        // A relative XDG_DATA_HOME is passed over in favour of the folder under HOME.
        EXPECT_EQ(Prefs::defaultPath(), std::string(home) + "/.local/share/skidline/prefs.db");
    }
    if (oldXdg) setenv("XDG_DATA_HOME", saved.c_str(), 1);
    else unsetenv("XDG_DATA_HOME");
}

TEST(Prefs, UnwritableLocationIsAClearErrorAtStartUp) {
    TempDir dir;
    { std::ofstream(dir.file("plain-file")) << "x"; }
    std::filesystem::create_directory(dir.file("a-folder"));
    struct Case { std::string path, mention; };
    const Case cases[] = {
        {dir.file("plain-file/sub/prefs.db"), dir.file("plain-file/sub")},  // a folder that cannot be created
        {dir.file("a-folder"), dir.file("a-folder")},                       // the path is a folder
    };
    for (const auto& c : cases) {
        try {
            Prefs::open(c.path);
            // Reached only when open did not throw, so a location wrongly accepted fails the test.
            ADD_FAILURE() << "opened " << c.path;
        } catch (const StorageError& e) {
            EXPECT_NE(std::string(e.what()).find(c.mention), std::string::npos) << e.what();
        }
    }
    EXPECT_THROW(Prefs::open(""), StorageError);
}

TEST(Prefs, ReadOnlyFolderOrFileIsAClearErrorAtStartUp) {
    namespace fs = std::filesystem;
    TempDir dir;
    const auto folder = dir.path / "locked";
    fs::create_directory(folder);
    const std::string file = dir.file("read-only.db");
    // The temporary store is destroyed at the end of this statement, so the value is saved and the
    // file closed before its bytes are read and its mode changed.
    Prefs::open(file)->setInt("Level", 2);
    const std::string before = [&] { std::ifstream in(file, std::ios::binary); return std::string(std::istreambuf_iterator<char>(in), {}); }();
    // The modes bind whoever runs the game, root included: the kernel would let root write, the owner said no.
    fs::permissions(folder, fs::perms::owner_read | fs::perms::owner_exec | fs::perms::group_read | fs::perms::others_read);
    fs::permissions(file, fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);  // 0444
    const std::pair<std::string, std::string> cases[] = {
        {(folder / "prefs.db").string(), "is read-only"},
        {file, "the file is read-only"},
    };
    for (const auto& [path, message] : cases) {
        try {
            Prefs::open(path);
            ADD_FAILURE() << "opened " << path;
        } catch (const StorageError& e) {
            EXPECT_NE(std::string(e.what()).find(message), std::string::npos) << e.what();
        }
    }
    const std::string after = [&] { std::ifstream in(file, std::ios::binary); return std::string(std::istreambuf_iterator<char>(in), {}); }();
    EXPECT_TRUE(before == after) << "a read-only store is not written";
    // Refusing the file must also leave no write-ahead log beside it.
    EXPECT_FALSE(fs::exists(file + "-wal"));
    EXPECT_TRUE(fs::is_empty(folder));
}

TEST(Prefs, FailedSaveIsKeptAndTriedAgain) {
    TempDir dir;
    const std::string path = dir.file("prefs.db");
    auto prefs = Prefs::open(path);
    prefs->setInt("Currency", 1);
    ASSERT_TRUE(prefs->flush());

    // Another connection holds the write lock longer than the store waits for it.
    sqlite3* other = nullptr;
    ASSERT_EQ(sqlite3_open(path.c_str(), &other), SQLITE_OK);
    // BEGIN IMMEDIATE takes the write lock at once, where a plain BEGIN would wait for the first
    // write. The store can still read but cannot commit.
    ASSERT_EQ(sqlite3_exec(other, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), SQLITE_OK);
    prefs->setInt("Currency", 2);
    const std::size_t mark = Log::count();
    EXPECT_FALSE(prefs->flush());
    EXPECT_TRUE(Log::contains("cannot save", mark, LogLevel::Error));
    // The new value is still served although the file holds 1.
    EXPECT_EQ(prefs->getInt("Currency"), 2);

    sqlite3_exec(other, "ROLLBACK", nullptr, nullptr, nullptr);
    sqlite3_close(other);
    // No setInt comes between the two flushes, so this one succeeds with 2 in the file only if the
    // failed save kept its pending value.
    EXPECT_TRUE(prefs->flush());
    EXPECT_EQ(readFromFile(path, "Currency"), 2);
}

}  // namespace
}  // namespace sk
