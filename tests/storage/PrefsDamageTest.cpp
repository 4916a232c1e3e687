/*
 * Puts broken bytes where a preferences store should be, opens the store over them, and checks
 * what is left on disk, in the values and in the log. Each test works in its own temporary folder,
 * and byte copies taken before the opening are compared with the file set aside. The log count is
 * also noted before the opening, so that messages from earlier cases cannot satisfy a check.
 * Stores are closed by scope or reset before their files are read or replaced.
 */
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <vector>

#include <gtest/gtest.h>
#include <sqlite3.h>

#include "engine/core/Log.h"
#include "engine/storage/Prefs.h"
#include "tests/storage/TempDir.h"

namespace sk {
namespace {

namespace fs = std::filesystem;
using test::TempDir;

std::string readBytes(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

void writeBytes(const fs::path& p, const std::string& bytes) {
    std::ofstream out(p, std::ios::binary);
    out << bytes;
}

// A damaged file may be set aside together with its log; names ending in -wal are skipped, so the
// result counts damaged stores and not files.
std::vector<fs::path> movedAside(const TempDir& dir) {
    std::vector<fs::path> out;
    for (const auto& e : fs::directory_iterator(dir.path))
        if (e.path().filename().string().starts_with("prefs.db.damaged-") &&
            !e.path().filename().string().ends_with("-wal"))
            out.push_back(e.path());
    return out;
}

// The ASSERT macros return from the enclosing function, so this helper has to be void, and a
// failure here does not by itself stop the calling test.
void rawExec(const std::string& path, const char* sql) {
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(db, sql, nullptr, nullptr, nullptr), SQLITE_OK);
    sqlite3_close(db);
}

struct DamageCase {
    const char* name;
    std::function<void(const std::string& path)> damage;
};

TEST(PrefsDamage, DamagedFileIsMovedAsideAndAFreshStoreStarts) {
    const DamageCase cases[] = {
        {"not a database at all",
         [](const std::string& path) {
             std::string text;
             for (int i = 0; i < 200; ++i) text += "this is not a preferences store\n";
             writeBytes(path, text);
         }},
        {"a store with its table pages overwritten",
         [](const std::string& path) {
             {
                 // The inner scope closes the store before its bytes are read; 3000 keys make the
                 // table span several pages.
                 auto prefs = Prefs::open(path);
                 for (int i = 0; i < 3000; ++i) prefs->setInt("key" + std::to_string(i), i);
             }
             std::string bytes = readBytes(path);
             ASSERT_GT(bytes.size(), 4u * 4096u);
             // Bytes 4096 to 12287 are pages 2 and 3. Page 1 keeps its header, so the file still
             // looks like a database and the damage lies deeper.
             for (std::size_t i = 4096; i < 3 * 4096; ++i) bytes[i] = static_cast<char>(0xA5);
             writeBytes(path, bytes);
         }},
        {"a database whose prefs table has another layout",
         [](const std::string& path) { rawExec(path, "CREATE TABLE prefs(name TEXT, amount REAL)"); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        const std::string path = dir.file("prefs.db");
        c.damage(path);
        // Taken after the damage and before the opening, which moves the file away.
        const std::string original = readBytes(path);
        const std::size_t logMark = Log::count();

        {
            auto prefs = Prefs::open(path);
            // The overwritten store comes back from the copy its last clean close left; the others had none.
            EXPECT_EQ(prefs->getInt("key1", -7), std::string(c.name).starts_with("a store") ? 1 : -7);
            prefs->setInt("Currency", 250);
        }

        auto moved = movedAside(dir);
        ASSERT_EQ(moved.size(), 1u);
        EXPECT_TRUE(readBytes(moved[0]) == original) << "the damaged file is kept as it was";
        EXPECT_TRUE(Log::contains(moved[0].string(), logMark, LogLevel::Warning)) << "the log names where it went";

        auto reopened = Prefs::open(path);  // the fresh store is a healthy one
        EXPECT_EQ(reopened->getInt("Currency"), 250);
        EXPECT_EQ(movedAside(dir).size(), 1u);
    }
}

TEST(PrefsDamage, SecondDamageInTheSameSecondKeepsBothCopies) {
    TempDir dir;
    const std::string path = dir.file("prefs.db");
    writeBytes(path, std::string(4096, 'x'));
    Prefs::open(path).reset();
    // Replaces the fresh store that the first opening left, so the second opening meets new damage
    // under the same name.
    writeBytes(path, std::string(4096, 'y'));
    Prefs::open(path).reset();
    auto moved = movedAside(dir);
    ASSERT_EQ(moved.size(), 2u);
    // Different contents show that the second move did not overwrite the first file, which a name
    // built from the time alone would allow.
    EXPECT_TRUE(readBytes(moved[0]) != readBytes(moved[1]));
}

TEST(PrefsDamage, EmptyFileIsAFreshStoreNotDamage) {
    TempDir dir;
    const std::string path = dir.file("prefs.db");
    writeBytes(path, "");  // e.g. a crash right after the file was created
    const std::size_t logMark = Log::count();
    {
        auto prefs = Prefs::open(path);
        prefs->setInt("Level", 3);
    }
    EXPECT_TRUE(movedAside(dir).empty());
    EXPECT_FALSE(Log::contains("damaged", logMark));
    EXPECT_EQ(Prefs::open(path)->getInt("Level"), 3);
}

}  // namespace
}  // namespace sk
