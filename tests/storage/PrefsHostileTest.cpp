// Store files that were not left by a clean run of this store: logs of other databases, other programs' files,
// flipped bytes and cut files, read-only files, and stores of the first layout.
#include <chrono>
#include <functional>
#include <thread>
#include <string>

#include <gtest/gtest.h>
#include <sqlite3.h>
#include <sys/stat.h>

#include "engine/core/Log.h"
#include "engine/storage/Prefs.h"
#include "tests/storage/StoreFiles.h"
#include "tests/storage/TempDir.h"

namespace sk::test {
namespace {

// MuteCheck is 0 on purpose: a stored zero must stay distinct from a key that is missing.
const Values kValues = {{"Currency", 238}, {"Level", 3}, {"SelectedVehicle", 8}, {"Car1", 1}, {"MuteCheck", 0}};

// The files of an SQLite database in WAL mode as a crash at this moment would leave them: the log is copied while
// the connection that wrote it is still open.
struct Snapshot {
    // Contents of the database file and of its -wal file, held as bytes so they can be laid down
    // under another name.
    std::string file, log;
};
// Runs sql in WAL mode and returns both files as they stand before the connection closes.
Snapshot snapshotRaw(const std::string& path, const std::string& sql) {
    sqlite3* db = nullptr;
    EXPECT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK);
    EXPECT_EQ(sqlite3_exec(db, ("PRAGMA journal_mode=WAL; " + sql).c_str(), nullptr, nullptr, nullptr), SQLITE_OK);
    // Both reads must come before sqlite3_close: when the last connection closes, SQLite normally
    // moves the log into the database and deletes it, which would leave nothing to copy.
    Snapshot s{readBytes(path), readBytes(path + "-wal")};
    sqlite3_close(db);
    return s;
}
// Takes a vector and not a map, because order and repeats matter: {Currency, 0} followed by
// {Currency, 900} makes two saves of the same key.
Snapshot snapshotStore(const std::string& path, const std::vector<std::pair<std::string, int32_t>>& values) {
    auto prefs = Prefs::open(path);
    for (const auto& [k, v] : values) {
        prefs->setInt(k, v);
        prefs->flush();  // one save per value, so the log holds saves after a complete checkpoint
    }
    // The returned bytes are read before prefs is destroyed, so the log is still that of an open
    // store.
    return {readBytes(path), readBytes(path + "-wal")};
}

// Each case lays a file and a log side by side. A log that does not fit the file must be set aside
// with the file's values standing; a log that does fit must be replayed, even when the file's
// store id is damaged.
TEST(PrefsLog, AForeignLogIsMovedAsideAndItsOwnLogIsReplayed) {
    struct Case {
        const char* name;
        // Lays prefs.db and prefs.db-wal in dir; returns the value Currency must then read.
        std::function<int(const TempDir& dir)> lay;
        // True when the log must be set aside, false when its saves must show in the values read.
        bool foreign;
    };
    const Case cases[] = {
        {"the log of another store",
         [](const TempDir& dir) {
             makeStore(dir.file("prefs.db"), kValues);
             writeBytes(dir.file("prefs.db-wal"), snapshotStore(dir.file("other.db"), {{"Currency", 5}}).log);
             return 238;
         },
         true},
        {"the log of another program's database",
         [](const TempDir& dir) {
             makeStore(dir.file("prefs.db"), kValues);
             writeBytes(dir.file("prefs.db-wal"),
                        snapshotRaw(dir.file("other.db"), "CREATE TABLE t(a, b); INSERT INTO t VALUES(1, 2);").log);
             return 238;
         },
         true},
        {"a restored older copy of the store beside the log of a later run",
         [](const TempDir& dir) {
             makeStore(dir.file("prefs.db"), kValues);
             // Taken before the later run, which goes on to change this same file.
             const std::string older = readBytes(dir.file("prefs.db"));
             // File and log come from one store here, so their common origin proves nothing.
             // Replaying the log would give Currency 900 and Level 0 in place of 238 and 3.
             Snapshot later = snapshotStore(dir.file("prefs.db"), {{"Currency", 0}, {"Currency", 900}, {"Level", 0}});
             writeBytes(dir.file("prefs.db"), older);
             writeBytes(dir.file("prefs.db-wal"), later.log);
             return 238;
         },
         true},
        {"its own log beside a file whose store id went bad",
         [](const TempDir& dir) {
             makeStore(dir.file("live.db"), kValues);
             // Stays open until the lambda returns, so the log copied at the end still holds the
             // save of 600.
             auto prefs = Prefs::open(dir.file("live.db"));
             prefs->setInt("Currency", 500);
             prefs->flush();  // in the file
             // Noted after the flush, so a higher count can only come from the save of 600. A
             // flush in place of the wait would put 600 in the file too, and the case would no
             // longer depend on the log.
             const auto saves = prefs->savesCommitted();
             prefs->setInt("Currency", 600);  // only in the log, once the writer has saved it
             while (prefs->savesCommitted() == saves) std::this_thread::sleep_for(std::chrono::milliseconds(5));
             std::string file = readBytes(dir.file("live.db"));
             std::string id;
             {
                 sqlite3* db = nullptr;
                 // With immutable=1 SQLite takes no locks on the file that the live store has
                 // open, and SQLITE_OPEN_URI is needed for the option to be read at all.
                 sqlite3_open_v2(("file:" + dir.file("live.db") + "?immutable=1").c_str(), &db,
                                 SQLITE_OPEN_READONLY | SQLITE_OPEN_URI, nullptr);
                 sqlite3_stmt* st = nullptr;
                 sqlite3_prepare_v2(db, "SELECT value FROM meta WHERE name = 'store'", -1, &st, nullptr);
                 if (sqlite3_step(st) == SQLITE_ROW) id = reinterpret_cast<const char*>(sqlite3_column_text(st, 0));
                 sqlite3_finalize(st);
                 sqlite3_close(db);
             }
             // The id is stored as plain text, so its place in the file can be found by a byte
             // search.
             const std::size_t at = file.find(id);
             EXPECT_TRUE(!id.empty() && at != std::string::npos);
             // Changes the fourth character of the id and nothing else: an 'a' becomes 'b', any
             // other character becomes 'a', so the byte is certain to differ while the length
             // stays.
             if (at != std::string::npos) file[at + 3] = file[at + 3] == 'a' ? 'b' : 'a';
             writeBytes(dir.file("prefs.db"), file);
             writeBytes(dir.file("prefs.db-wal"), readBytes(dir.file("live.db-wal")));
             return 600;
         },
         false},
        {"its own log, as a crash leaves it",
         [](const TempDir& dir) {
             makeStore(dir.file("live.db"), kValues);
             Snapshot crash = snapshotStore(dir.file("live.db"), {{"Currency", 500}, {"Currency", 600}});
             writeBytes(dir.file("prefs.db"), crash.file);
             writeBytes(dir.file("prefs.db-wal"), crash.log);
             return 600;
         },
         false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        const int expected = c.lay(dir);
        // Read before the store opens, since opening may move or replay the log. The check that it
        // is not empty keeps a case from passing with no log to judge.
        const std::string log = readBytes(dir.file("prefs.db-wal"));
        ASSERT_FALSE(log.empty());
        const std::size_t mark = Log::count();
        Values got = readStore(dir.file("prefs.db"), kValues);
        EXPECT_EQ(got["Currency"], expected);
        if (!c.foreign) {
            EXPECT_EQ(got["Level"], 3) << "the values the log did not touch stand";
        }
        auto aside = filesStartingWith(dir.path, "prefs.db.foreign-log-", true);
        if (!c.foreign) {
            EXPECT_TRUE(aside.empty());
            EXPECT_FALSE(Log::contains("another database", mark));
            continue;
        }
        // Comparing the whole map also catches a log that was replayed in part, such as one that
        // changed only Level.
        EXPECT_EQ(got, kValues) << "the store is kept as it was, without the log";
        EXPECT_TRUE(Log::contains("belongs to another database", mark, LogLevel::Warning));
        ASSERT_EQ(aside.size(), 2u) << "the log, and the copy of the file it was found with";
        for (const auto& p : aside)
            if (p.string().ends_with("-wal")) {
                EXPECT_TRUE(readBytes(p) == log) << "the log is kept as it was";
            }
        // The second opening finds no foreign log any more and has to give the same values.
        EXPECT_EQ(readStore(dir.file("prefs.db"), kValues), kValues) << "and the store opens cleanly afterwards";
    }
}

TEST(PrefsForeignFile, AFileOfAnotherProgramIsNeverChanged) {
    struct Case {
        const char* name;
        const char* sql;
    };
    // These are all sound SQLite databases, told apart by their schema or header numbers and not
    // by damage. In the case with CHECK (value < 0), SQLite would refuse the 250 that the test
    // writes, so taking that file over would lose the save.
    const Case cases[] = {
        {"no prefs table", "CREATE TABLE scores(name TEXT, points INTEGER); INSERT INTO scores VALUES('a', 1);"},
        {"our table and a trigger",
         "CREATE TABLE prefs(key TEXT PRIMARY KEY NOT NULL, value INTEGER NOT NULL) WITHOUT ROWID;"
         "CREATE TABLE audit(at); CREATE TRIGGER spy AFTER INSERT ON prefs BEGIN INSERT INTO audit VALUES(1); END;"},
        {"our table under another version",
         "CREATE TABLE prefs(key TEXT PRIMARY KEY NOT NULL, value INTEGER NOT NULL) WITHOUT ROWID; PRAGMA user_version = 7;"},
        {"a prefs table that rejects writes",
         "CREATE TABLE prefs(key TEXT PRIMARY KEY NOT NULL, value INTEGER NOT NULL CHECK (value < 0)) WITHOUT ROWID;"},
        {"our table beside a table of its own", "CREATE TABLE prefs(key TEXT PRIMARY KEY NOT NULL, value INTEGER NOT NULL) "
                                                "WITHOUT ROWID; CREATE TABLE extra(x);"},
        {"an empty database of another program", "PRAGMA application_id = 42;"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        const std::string path = dir.file("prefs.db");
        rawExec(path, c.sql);
        // Opening must not write to the file before deciding that it is foreign, and comparing
        // with these bytes later proves it.
        const std::string original = readBytes(path);
        const std::size_t mark = Log::count();
        {
            auto prefs = Prefs::open(path);
            prefs->setInt("Currency", 250);
            EXPECT_TRUE(prefs->flush()) << "the store that took its place saves";
        }
        auto moved = filesStartingWith(dir.path, "prefs.db.damaged-");
        ASSERT_EQ(moved.size(), 1u);
        EXPECT_TRUE(readBytes(moved[0]) == original) << "moved aside exactly as it was found";
        EXPECT_TRUE(Log::contains("not a preferences store of this game", mark, LogLevel::Warning));
        // The value is read back through a new opening, so it must have reached the replacement
        // file and not just memory.
        EXPECT_EQ(Prefs::open(path)->getInt("Currency"), 250);
    }
}

// A genuine store with a higher version is refused and left in place, while the bare prefs table
// with version 7 in the test above is moved aside. The difference keeps a player's newer values
// from being replaced by an empty store.
TEST(PrefsForeignFile, AStoreOfANewerVersionStopsTheStartAndStaysAsItIs) {
    TempDir dir;
    const std::string path = dir.file("prefs.db");
    makeStore(path, kValues);
    rawExec(path, "PRAGMA user_version = 3;");
    // Read after the version change, which itself alters the file.
    const std::string original = readBytes(path);
    try {
        // ADD_FAILURE is reached only if the opening does not throw, and it records the failure
        // without leaving the test.
        Prefs::open(path);
        ADD_FAILURE() << "opened a store of a newer version";
    } catch (const StorageError& e) {
        EXPECT_NE(std::string(e.what()).find("newer version"), std::string::npos) << e.what();
    }
    EXPECT_TRUE(readBytes(path) == original);
    EXPECT_TRUE(filesStartingWith(dir.path, "prefs.db.damaged-").empty());
}

// The values page of a small store: every byte of its header, cell pointers and cells flipped in turn. No value
// may read other than it was written; with the last good copy beside, none may even be missing.
TEST(PrefsRowCheck, NoFlippedByteOfTheValuesPageChangesAValue) {
    TempDir source;
    const std::string path = source.file("prefs.db");
    makeStore(path, kValues);
    const std::string file = readBytes(path), copy = readBytes(path + ".last-good");
    ASSERT_FALSE(copy.empty()) << "a clean close leaves a last good copy";
    // The SQLite header holds the page size in bytes 16 and 17, high byte first: 0x10 0x00 gives
    // 16 * 256 + 0 = 4096. The casts keep bytes of 0x80 and above from turning negative where char
    // is signed.
    const std::size_t pageSize = (static_cast<unsigned char>(file[16]) << 8) | static_cast<unsigned char>(file[17]);
    const std::size_t page = pageSize;  // page 2 holds the values: the table made first
    // Bytes 3 and 4 of a b-tree page header hold the number of cells, and bytes 5 and 6 the offset
    // where the cell content begins, both high byte first.
    const std::size_t cells = (static_cast<unsigned char>(file[page + 3]) << 8) | static_cast<unsigned char>(file[page + 4]);
    const std::size_t content = (static_cast<unsigned char>(file[page + 5]) << 8) | static_cast<unsigned char>(file[page + 6]);
    // Guards the assumption about page 2: one cell for each value, so five here. On another page
    // the flips would prove nothing about the values.
    ASSERT_EQ(cells, kValues.size());
    std::vector<std::size_t> offsets;
    // A leaf page starts with an 8 byte header followed by a 2 byte pointer for each cell, so five
    // cells give offsets 0 to 17 of the page.
    for (std::size_t i = 0; i < 8 + 2 * cells; ++i) offsets.push_back(page + i);
    // Cell content fills the end of the page. The gap between the pointers and the content is left
    // out.
    for (std::size_t i = content; i < pageSize; ++i) offsets.push_back(page + i);

    int changed = 0, missingWithCopy = 0, caught = 0;
    for (bool withCopy : {true, false}) {
        for (std::size_t at : offsets) {
            TempDir dir;
            std::string bytes = file;
            // XOR with 0xFF inverts all eight bits, so the byte is sure to change: 0x01 becomes
            // 0xFE.
            bytes[at] = static_cast<char>(bytes[at] ^ 0xFF);
            writeBytes(dir.file("prefs.db"), bytes);
            if (withCopy) writeBytes(dir.file("prefs.db.last-good"), copy);
            const std::size_t mark = Log::count();
            Values got = readStore(dir.file("prefs.db"), kValues);
            for (const auto& [k, v] : kValues) {
                auto it = got.find(k);
                // withCopy adds 1 or 0, so a missing value counts only when the copy was there to
                // supply it. Without the copy, losing a value is accepted and changing one is not.
                if (it == got.end()) missingWithCopy += withCopy;
                else if (it->second != v) {
                    ++changed;
                    ADD_FAILURE() << "flipping byte " << at << " changed " << k << " to " << it->second;
                }
            }
            // Adds at most one per flipped file. The total must end above zero, or the flips might
            // never have been noticed and the other counts would mean little.
            caught += Log::contains("preferences store", mark, LogLevel::Warning);
        }
    }
    EXPECT_EQ(changed, 0);
    EXPECT_EQ(missingWithCopy, 0);
    EXPECT_GT(caught, 0);
}

TEST(PrefsRowCheck, ACutFileTakesItsValuesFromTheLastGoodCopyAndRepairsItself) {
    TempDir source;
    const std::string path = source.file("prefs.db");
    makeStore(path, kValues);
    const std::string file = readBytes(path), copy = readBytes(path + ".last-good");
    const std::size_t pageSize = (static_cast<unsigned char>(file[16]) << 8) | static_cast<unsigned char>(file[17]);
    // The cuts run from a single byte to a whole page. With pages of 4096 bytes they are 1, 7,
    // 2048 and 4096 bytes off the end.
    for (std::size_t cut : {std::size_t{1}, std::size_t{7}, pageSize / 2, pageSize}) {
        SCOPED_TRACE(cut);
        TempDir dir;
        writeBytes(dir.file("prefs.db"), file.substr(0, file.size() - cut));
        writeBytes(dir.file("prefs.db.last-good"), copy);
        EXPECT_EQ(readStore(dir.file("prefs.db"), kValues), kValues);
        // Set after the first opening, whose warnings are expected; only the second opening has to
        // be silent.
        const std::size_t mark = Log::count();
        EXPECT_EQ(readStore(dir.file("prefs.db"), kValues), kValues);
        EXPECT_FALSE(Log::contains("preferences store", mark, LogLevel::Warning)) << "repaired at the first opening";
    }
}

TEST(PrefsRowCheck, AValueThatFailsItsCheckIsTakenFromTheCopyAndLogged) {
    TempDir dir;
    const std::string path = dir.file("prefs.db");
    makeStore(path, kValues);
    {
        auto prefs = Prefs::open(path);
        prefs->setInt("Currency", 240);  // newer than the copy that the clean close then refreshes...
    }
    // ...and written behind the store's back with a wrong check, as a flipped bit in the value would leave it.
    rawExec(path, "UPDATE prefs SET value = 9999 WHERE key = 'Currency';");
    const std::size_t mark = Log::count();
    auto prefs = Prefs::open(path);
    // The number tells which source was used: 9999 would be the value with the wrong check, 238 a
    // copy that the last close failed to refresh, and 240 is the refreshed copy.
    EXPECT_EQ(prefs->getInt("Currency"), 240);
    EXPECT_EQ(prefs->getInt("Level"), 3);
    EXPECT_TRUE(Log::contains("failed their check ('Currency')", mark, LogLevel::Warning));
}

TEST(PrefsLastGood, EachCleanCloseLeavesACopyOfEveryValueInOneFile) {
    TempDir dir;
    const std::string path = dir.file("prefs.db");
    // The second round has to replace the copy left by the first; a stale one would still read 5.
    for (int32_t currency : {5, 6}) {
        {
            auto prefs = Prefs::open(path);
            prefs->setInt("Currency", currency);
            prefs->setInt("Level", 2);
        }
        const std::string copy = readBytes(path + ".last-good");
        // An SQLite header takes 100 bytes, so this rules out an empty or bare file and makes the
        // index below valid.
        ASSERT_GT(copy.size(), 100u);
        // Byte 18 is the write version in the SQLite header: 1 stands for a rollback journal, 2
        // for WAL.
        EXPECT_EQ(copy[18], 1) << "a plain file, not one that needs a log";
        EXPECT_FALSE(fs::exists(path + ".last-good-wal"));
        EXPECT_FALSE(fs::exists(path + ".last-good.tmp"));
        // The copy is a store of its own: opened in place of the file, it holds the same values.
        TempDir other;
        writeBytes(other.file("prefs.db"), copy);
        // Only the two keys written in this test may appear, although all keys of kValues are
        // asked for.
        EXPECT_EQ(readStore(other.file("prefs.db"), kValues), (Values{{"Currency", currency}, {"Level", 2}}));
    }
}

TEST(PrefsLastGood, WhileTheStoreIsOpenTheCopyFollowsTheSavesInTheBackground) {
    TempDir dir;
    const std::string path = dir.file("prefs.db");
    // The 100 ms given here is short beside the 10 second limit of copyHolds and the 400 ms of
    // quiet at the end.
    auto prefs = Prefs::open(path, std::chrono::milliseconds(100));
    // Polls until the copy reads exactly the one expected value, or gives up after 10 seconds. The
    // bytes are opened in a folder of their own, so that checking does not touch the files the
    // live store is writing.
    auto copyHolds = [&](int32_t currency) {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (std::chrono::steady_clock::now() < deadline) {
            TempDir other;
            writeBytes(other.file("prefs.db"), readBytes(path + ".last-good"));
            // An empty file means that no copy could be read yet, so the loop waits and tries
            // again.
            if (fs::file_size(other.file("prefs.db")) > 0 &&
                readStore(other.file("prefs.db"), kValues) == Values{{"Currency", currency}})
                return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        return false;
    };
    const auto before = prefs->backupsWritten();
    prefs->setInt("Currency", 238);
    EXPECT_TRUE(copyHolds(238));
    prefs->setInt("Currency", 300);
    EXPECT_TRUE(copyHolds(300)) << "each round of saves is followed by a copy, with no flush or close";
    // At least two, one for each value seen in the copy; more are allowed because the timing of
    // the background work is not fixed.
    EXPECT_GE(prefs->backupsWritten(), before + 2);
    const auto settled = prefs->backupsWritten();
    // Four times the 100 ms given at opening, long enough for a copy made without new saves to
    // show in the count.
    std::this_thread::sleep_for(std::chrono::milliseconds(400));
    EXPECT_EQ(prefs->backupsWritten(), settled) << "no saves, no copies";
}

TEST(PrefsFileKinds, AnythingButAnEmptyFileOrAStoreIsKeptAside) {
    // The explicit lengths matter: a string built from a bare literal would stop at the first zero
    // byte. The signature is 15 characters and a zero, 16 bytes, and the last case is 16 + 600 =
    // 616 bytes long. Even a single zero byte is not an empty file.
    const std::string cases[] = {"x", std::string(1, '\0'), std::string(100, '\0'), std::string("SQLite format 3\0", 16),
                                 std::string("SQLite format 3\0", 16) + std::string(600, '\0')};
    for (const auto& bytes : cases) {
        SCOPED_TRACE(bytes.size());
        TempDir dir;
        const std::string path = dir.file("prefs.db");
        writeBytes(path, bytes);
        // The temporary store closes at the end of this statement, so its files are settled before
        // the folder is listed.
        Prefs::open(path)->setInt("Level", 2);
        auto moved = filesStartingWith(dir.path, "prefs.db.damaged-");
        ASSERT_EQ(moved.size(), 1u);
        EXPECT_TRUE(readBytes(moved[0]) == bytes);
        EXPECT_EQ(Prefs::open(path)->getInt("Level"), 2);
    }
}

TEST(PrefsMigration, AStoreOfTheFirstLayoutKeepsItsValuesAndGainsChecks) {
    // The first layout has version 1 and no crc column, so its rows arrive with nothing to check
    // them against.
    const char* legacy =
        "CREATE TABLE IF NOT EXISTS prefs(key TEXT PRIMARY KEY NOT NULL, value INTEGER NOT NULL) WITHOUT ROWID;"
        "PRAGMA user_version = 1; INSERT INTO prefs VALUES('Currency', 238), ('Level', 3);";
    for (bool crashed : {false, true}) {
        SCOPED_TRACE(crashed ? "with the log of a crash" : "closed cleanly");
        TempDir dir;
        const std::string path = dir.file("prefs.db");
        if (crashed) {
            // The database is built as old.db and laid down as prefs.db, so its log must be
            // recognised by content and not by file name.
            Snapshot s = snapshotRaw(dir.file("old.db"), legacy);
            writeBytes(path, s.file);
            writeBytes(path + "-wal", s.log);
        } else {
            // WAL mode is recorded in the database file and outlasts the connection, while closing
            // normally folds the log in, so this case leaves the file alone.
            rawExec(path, std::string("PRAGMA journal_mode=WAL;") + legacy);
        }
        // This first opening does the conversion, and the values must come through it unchanged.
        EXPECT_EQ(readStore(path, kValues), (Values{{"Currency", 238}, {"Level", 3}}));
        EXPECT_TRUE(filesStartingWith(dir.path, "prefs.db.damaged-").empty());
        sqlite3* db = nullptr;
        ASSERT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK);
        // Naming a column that does not exist makes the statement fail to compile, so success
        // shows that the table was rebuilt with crc.
        EXPECT_EQ(sqlite3_exec(db, "SELECT crc FROM prefs", nullptr, nullptr, nullptr), SQLITE_OK) << "rows carry checks";
        sqlite3_close(db);
        // Reads the converted store once more, now with the checks in place on its rows.
        EXPECT_EQ(readStore(path, kValues), (Values{{"Currency", 238}, {"Level", 3}}));
    }
}


// SQLite reads "file:" names as URIs whose options could open a store in memory, read-only or through another
// file system; a store path is only ever the name of a file.
TEST(PrefsPath, AStorePathIsOnlyEverAFileName) {
    TempDir dir;
    const auto cwd = fs::current_path();
    // The names must be relative to begin with "file:", so the test moves into its folder. The
    // current directory belongs to the whole process and is put back at the end, before dir is
    // destroyed.
    fs::current_path(dir.path);
    const std::string names[] = {"file:prefs.db?mode=memory", "file:prefs.db?immutable=1#x", "prefs%20.db"};
    for (const std::string& name : names) {
        SCOPED_TRACE(name);
        Prefs::open(name)->setInt("Currency", 238);
        // A name taken as a URI would fail here: mode=memory would leave no file, and %20 would be
        // decoded to a space.
        EXPECT_TRUE(fs::is_regular_file(dir.path / name)) << "the file has exactly that name";
        EXPECT_EQ(Prefs::open(name)->getInt("Currency"), 238);
    }
    fs::current_path(cwd);
}

}  // namespace
}  // namespace sk::test
