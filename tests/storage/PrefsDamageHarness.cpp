// Damaged and hostile store files by class: each file is opened by a child process that reads every value and
// closes the store, and the table counts crashes and hangs, values that read other than they were written (and of
// those, the ones the log said nothing about), values lost, files kept aside and starts refused.
//
//   prefs_damage_harness [FILES_PER_CLASS [SEED]]
//
// Exits 1 when anything crashed, hung or changed a value without a word in the log.
#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include <fcntl.h>
#include <poll.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "engine/core/Log.h"
#include "engine/storage/Prefs.h"

namespace {

namespace fs = std::filesystem;
using Values = std::map<std::string, int32_t>;

std::string readBytes(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}
void writeBytes(const fs::path& p, const std::string& bytes) {
    std::ofstream out(p, std::ios::binary | std::ios::trunc);
    out << bytes;
}
bool exec(const std::string& path, const std::string& sql) {
    sqlite3* db = nullptr;
    bool ok = sqlite3_open(path.c_str(), &db) == SQLITE_OK &&
              sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr) == SQLITE_OK;
    sqlite3_close(db);
    return ok;
}

// A garage's worth of keys and a balance.
Values reference() {
    Values v{{"Currency", 238}, {"SelectedVehicle", 8}, {"Level", 4}, {"Quality", 2}, {"MuteCheck", 0}};
    for (int i = 0; i < 30; ++i) v["Car" + std::to_string(i)] = i % 3 == 0;
    return v;
}

struct Scratch {
    fs::path dir;
    Scratch() {
        std::string t = (fs::temp_directory_path() / "skidline-damage-XXXXXX").string();
        if (!mkdtemp(t.data())) std::abort();
        dir = t;
    }
    ~Scratch() {
        std::error_code ec;
        for (auto& e : fs::recursive_directory_iterator(dir, ec))
            fs::permissions(e.path(), fs::perms::owner_all, fs::perm_options::add, ec);
        fs::remove_all(dir, ec);
    }
    std::string file(const std::string& name) const { return (dir / name).string(); }
};

// A store holding values, closed cleanly: the file, its last good copy, and the log of a later, unclosed run.
struct Pristine {
    std::string file, copy, laterLog;
};
Pristine makePristine(const Values& values) {
    Scratch s;
    const std::string path = s.file("prefs.db");
    {
        auto prefs = sk::Prefs::open(path);
        for (const auto& [k, v] : values) prefs->setInt(k, v);
    }
    Pristine p{readBytes(path), readBytes(path + ".last-good"), {}};
    auto prefs = sk::Prefs::open(path);
    prefs->setInt("Currency", 1);
    prefs->flush();
    prefs->setInt("Currency", 2);
    prefs->flush();
    p.laterLog = readBytes(path + "-wal");
    return p;
}

std::string otherStoreLog() {
    Scratch s;
    auto prefs = sk::Prefs::open(s.file("other.db"));
    prefs->setInt("Currency", 0);
    prefs->setInt("Level", 99);
    prefs->flush();
    return readBytes(s.file("other.db-wal"));
}

std::string rawLog(const std::string& sql) {
    Scratch s;
    sqlite3* db = nullptr;
    sqlite3_open(s.file("raw.db").c_str(), &db);
    sqlite3_exec(db, ("PRAGMA journal_mode=WAL;" + sql).c_str(), nullptr, nullptr, nullptr);
    std::string log = readBytes(s.file("raw.db-wal"));
    sqlite3_close(db);
    return log;
}

struct Outcome {
    bool crashed = false, hung = false, refused = false, warned = false;
    Values values;
};

// Opens the store at path in a child, which sends back every value it reads and whether the log warned.
Outcome openInChild(const std::string& path, const Values& keys) {
    int fds[2];
    if (pipe(fds) != 0) std::abort();
    pid_t pid = fork();
    if (pid == 0) {
        close(fds[0]);
        std::string out;
        int code = 0;
        const std::size_t mark = sk::Log::count();
        try {
            auto prefs = sk::Prefs::open(path);
            for (const auto& [k, v] : keys)
                if (prefs->hasKey(k)) out += k + " " + std::to_string(prefs->getInt(k)) + "\n";
            prefs->setInt("Opened", 1);  // and the store takes a write
        } catch (const sk::StorageError&) {
            code = 3;
        }
        if (sk::Log::contains("", mark, sk::LogLevel::Warning)) out += "warned\n";
        if (write(fds[1], out.data(), out.size()) < 0) code = 4;
        close(fds[1]);
        _exit(code);
    }
    close(fds[1]);
    Outcome o;
    std::string got;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    for (;;) {
        auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0) {
            o.hung = true;
            kill(pid, SIGKILL);
            break;
        }
        pollfd p{fds[0], POLLIN, 0};
        if (poll(&p, 1, static_cast<int>(left.count())) <= 0) continue;
        char buf[4096];
        ssize_t n = read(fds[0], buf, sizeof buf);
        if (n <= 0) break;
        got.append(buf, static_cast<std::size_t>(n));
    }
    close(fds[0]);
    int status = 0;
    waitpid(pid, &status, 0);
    o.crashed = !o.hung && (WIFSIGNALED(status) || (WIFEXITED(status) && WEXITSTATUS(status) != 0 && WEXITSTATUS(status) != 3));
    o.refused = WIFEXITED(status) && WEXITSTATUS(status) == 3;
    std::istringstream in(got);
    std::string key;
    for (std::string line; std::getline(in, line);) {
        if (line == "warned") {
            o.warned = true;
            continue;
        }
        auto sp = line.rfind(' ');
        o.values[line.substr(0, sp)] = std::stoi(line.substr(sp + 1));
    }
    return o;
}

struct Row {
    int files = 0, crashes = 0, hangs = 0, changed = 0, silent = 0, lost = 0, keptAside = 0, refused = 0;
    int wrongRefusals = 0;  // starts refused for a file the store should have taken
    int lostWithCopy = 0;   // of the values lost, those lost although a last good copy lay beside the file
};

int keptAside(const fs::path& dir) {
    int n = 0;
    for (const auto& e : fs::recursive_directory_iterator(dir)) {
        const std::string name = e.path().filename().string();
        if ((name.find(".damaged-") != std::string::npos || name.find(".foreign-log-") != std::string::npos) &&
            !name.ends_with("-wal") && !name.ends_with("-journal"))
            ++n;
    }
    return n;
}

// One damaged file: lay it out in a fresh folder, open it in a child, and count. expected holds the values the
// store must read when it opens (refusing is fine where refuse is set); a value reading otherwise is a change.
struct Case {
    std::function<std::string(Scratch&)> lay;  // returns the path to open
    Values expected;
    bool mayRefuse = false;
    bool copy = false;  // a last good copy lies beside the file
};

void runCase(Row& row, const Case& c, const Values& keys) {
    Scratch s;
    const std::string path = c.lay(s);
    Outcome o = openInChild(path, keys);
    ++row.files;
    row.crashes += o.crashed;
    row.hangs += o.hung;
    row.refused += o.refused;
    if (o.refused && !c.mayRefuse) ++row.wrongRefusals;
    if (!o.refused)
        for (const auto& [k, v] : c.expected) {
            auto it = o.values.find(k);
            if (it == o.values.end()) {
                ++row.lost;
                row.lostWithCopy += c.copy;
            } else if (it->second != v) {
                ++row.changed;
                row.silent += !o.warned;
            }
        }
    row.keptAside += keptAside(s.dir);
}

}  // namespace

int main(int argc, char** argv) {
    const int perClass = argc > 1 ? std::max(1, std::atoi(argv[1])) : 8;
    std::mt19937 rng(argc > 2 ? static_cast<unsigned>(std::atoi(argv[2])) : 11u);
    sk::Log::setEcho(false);
    const Values values = reference();
    const Pristine pristine = makePristine(values);
    const std::string foreignStoreLog = otherStoreLog();
    auto pick = [&](std::size_t n) { return std::uniform_int_distribution<std::size_t>(0, n - 1)(rng); };

    std::vector<std::pair<std::string, Row>> table;
    auto start = [&](const char* name) -> Row& { return table.emplace_back(name, Row{}).second; };

    // Cut anywhere, with or without the last good copy beside it (without it a value may be lost, never changed).
    Row& truncated = start("truncated");
    for (int i = 0; i < perClass; ++i) {
        const bool copy = i % 2 == 0;
        const std::size_t cut = i < 2 ? 1 : 1 + pick(pristine.file.size() - 1);
        runCase(truncated, {[&](Scratch& s) {
                                writeBytes(s.file("prefs.db"), pristine.file.substr(0, pristine.file.size() - cut));
                                if (copy) writeBytes(s.file("prefs.db.last-good"), pristine.copy);
                                return s.file("prefs.db");
                            },
                            values, false, copy},
                values);
    }

    Row& flipped = start("flipped");
    for (int i = 0; i < perClass; ++i) {
        const bool copy = i % 2 == 0;
        std::string bytes = pristine.file;
        const int flips = 1 + static_cast<int>(pick(3));
        for (int f = 0; f < flips; ++f) {
            // Mostly where the values are (past the first page), sometimes anywhere.
            std::size_t at = pick(3) ? 4096 + pick(bytes.size() - 4096) : pick(bytes.size());
            bytes[at] = static_cast<char>(bytes[at] ^ (1 + pick(255)));
        }
        runCase(flipped, {[&](Scratch& s) {
                              writeBytes(s.file("prefs.db"), bytes);
                              if (copy) writeBytes(s.file("prefs.db.last-good"), pristine.copy);
                              return s.file("prefs.db");
                          },
                          values, false, copy},
                values);
    }

    // Other programs' databases: the copy of our store beside them brings the values back.
    const char* foreignSql[] = {
        "CREATE TABLE scores(name TEXT, points INTEGER); INSERT INTO scores VALUES('a', 1);",
        "CREATE TABLE prefs(key TEXT PRIMARY KEY NOT NULL, value INTEGER NOT NULL) WITHOUT ROWID;"
        "CREATE TABLE audit(at); CREATE TRIGGER spy AFTER INSERT ON prefs BEGIN INSERT INTO audit VALUES(1); END;",
        "CREATE TABLE prefs(key TEXT PRIMARY KEY NOT NULL, value INTEGER NOT NULL) WITHOUT ROWID; PRAGMA user_version = 7;",
        "CREATE TABLE prefs(key TEXT PRIMARY KEY NOT NULL, value INTEGER NOT NULL CHECK (value < 0)) WITHOUT ROWID;",
        "CREATE TABLE prefs(key TEXT, value REAL); INSERT INTO prefs VALUES('Currency', 1e9);",
        "PRAGMA application_id = 42; CREATE TABLE t(x);",
        "CREATE VIEW prefs AS SELECT 'Currency' AS key, 5 AS value;",
    };
    Row& foreignDb = start("foreign database");
    for (int i = 0; i < perClass; ++i) {
        const std::string sql = foreignSql[i % std::size(foreignSql)];
        const bool copy = i % 2 == 0;
        runCase(foreignDb, {[&](Scratch& s) {
                                exec(s.file("prefs.db"), sql);
                                if (copy) writeBytes(s.file("prefs.db.last-good"), pristine.copy);
                                return s.file("prefs.db");
                            },
                            copy ? values : Values{}, false, copy},
                values);
    }

    // Logs that do not belong to the file beside them: the file's own values must stand.
    const std::string logs[] = {foreignStoreLog, rawLog("CREATE TABLE t(a); INSERT INTO t VALUES(1);"),
                                pristine.laterLog};
    Row& foreignLog = start("foreign log");
    for (int i = 0; i < perClass; ++i) {
        const int kind = i % 4;
        std::string log = kind < 3 ? logs[kind] : std::string(8192, '\0');
        if (kind == 3)
            for (char& ch : log) ch = static_cast<char>(pick(256));
        runCase(foreignLog, {[&](Scratch& s) {
                                 // The later run's log is foreign only to an older file: put it over the pristine one
                                 // of a restored backup, i.e. the same bytes.
                                 writeBytes(s.file("prefs.db"), pristine.file);
                                 writeBytes(s.file("prefs.db-wal"), log);
                                 return s.file("prefs.db");
                             },
                             values},
                values);
    }

    Row& readOnly = start("read-only");
    for (int i = 0; i < perClass; ++i) {
        const int kind = i % 3;
        runCase(readOnly, {[&](Scratch& s) {
                               fs::create_directories(s.dir / "folder");
                               const std::string path = (s.dir / "folder" / "prefs.db").string();
                               writeBytes(path, pristine.file);
                               if (kind == 2) writeBytes(path + "-wal", pristine.laterLog);
                               if (kind != 1) chmod(path.c_str(), 0444);
                               if (kind == 1) chmod((s.dir / "folder").c_str(), 0555);
                               return path;
                           },
                           {},
                           true},
                values);
    }

    // Paths a player or a script may pass: folders, pipes, devices, links, characters special to URIs.
    const std::vector<std::pair<std::function<std::string(Scratch&)>, bool>> odd = {
        {[](Scratch& s) { fs::create_directory(s.dir / "dir"); return s.file("dir"); }, true},
        {[](Scratch& s) { mkfifo(s.file("fifo").c_str(), 0644); return s.file("fifo"); }, true},
        {[](Scratch&) { return std::string("/dev/null"); }, true},
        {[](Scratch& s) { fs::create_symlink(s.dir / "nowhere" / "prefs.db", s.dir / "dangling"); return s.file("dangling"); }, true},
        {[&](Scratch& s) {
             writeBytes(s.file("real.db"), pristine.file);
             fs::create_symlink(s.dir / "real.db", s.dir / "link.db");
             return s.file("link.db");
         },
         false},
        {[](Scratch& s) { return s.file("prefs?mode=ro#x%20y.db"); }, false},
        {[](Scratch& s) { return s.file("sub/") ; }, true},
        {[](Scratch& s) { writeBytes(s.file("plain"), "x"); return s.file("plain/prefs.db"); }, true},
        {[](Scratch& s) { return s.file(std::string(300, 'n')); }, true},
        {[](Scratch& s) { return s.file("a folder/with spaces/prefs.db"); }, false},
    };
    Row& oddPaths = start("odd paths");
    for (int i = 0; i < perClass; ++i) {
        const auto& [lay, mayRefuse] = odd[static_cast<std::size_t>(i) % odd.size()];
        const bool isLink = static_cast<std::size_t>(i) % odd.size() == 4;
        runCase(oddPaths, {lay, isLink ? values : Values{}, mayRefuse}, values);
    }

    std::printf("| class | files | crashes | hangs | values changed | silent changes | values lost (with a copy beside) | "
                "kept aside | refused |\n");
    std::printf("|---|---|---|---|---|---|---|---|---|\n");
    Row total;
    bool bad = false;
    for (const auto& [name, r] : table) {
        std::printf("| %s | %d | %d | %d | %d | %d | %d (%d) | %d | %d |\n", name.c_str(), r.files, r.crashes, r.hangs,
                    r.changed, r.silent, r.lost, r.lostWithCopy, r.keptAside, r.refused);
        total.files += r.files;
        bad |= r.crashes || r.hangs || r.silent || r.wrongRefusals;
        if (r.wrongRefusals) std::printf("  %s: %d starts refused that should have opened\n", name.c_str(), r.wrongRefusals);
    }
    std::printf("%d files\n", total.files);
    return bad ? 1 : 0;
}
