/*
 * Holds integer settings in a map that the owning thread uses without a lock, while a writer
 * thread carries changes to the database. A changed value is queued under the mutex; the writer
 * swaps the queue out, merges it to the last value of each key and commits with the lock released.
 * Running counts of queued, saved and synced writes tell a waiting flush how far the writer has
 * come. Once that thread runs, only it calls into the database, and closing the store waits for
 * its last round.
 */
#include "engine/storage/Prefs.h"

#include <atomic>
#include <cstdlib>
#include <filesystem>

#include <pwd.h>
#include <unistd.h>

#include "engine/core/Log.h"
#include "engine/storage/PrefsDatabase.h"

namespace sk {
namespace {

std::atomic<Prefs*> g_current{nullptr};

}  // namespace

std::unique_ptr<Prefs> Prefs::open(const std::string& path, std::chrono::milliseconds backupInterval) {
    if (path == ":memory:") return std::unique_ptr<Prefs>(new Prefs(path, nullptr, backupInterval));
    return std::unique_ptr<Prefs>(new Prefs(path, std::make_unique<PrefsDatabase>(path), backupInterval));
}

std::string Prefs::defaultPath() {
    namespace fs = std::filesystem;
    const char* xdg = std::getenv("XDG_DATA_HOME");
    if (xdg && xdg[0] == '/') return (fs::path(xdg) / "skidline" / "prefs.db").string();  // relative values are ignored
    const char* home = std::getenv("HOME");
    // An unset or empty HOME falls back to the account's home directory in the password database;
    // the error comes only when that gives nothing either.
    if (!home || !home[0]) {
        const passwd* pw = getpwuid(getuid());
        home = pw ? pw->pw_dir : nullptr;
    }
    if (!home || !home[0])
        throw StorageError("no place for the preferences store: neither XDG_DATA_HOME nor HOME is set");
    return (fs::path(home) / ".local" / "share" / "skidline" / "prefs.db").string();
}

Prefs::Prefs(std::string path, std::unique_ptr<PrefsDatabase> db, std::chrono::milliseconds backupInterval)
    : path_(std::move(path)), backupInterval_(backupInterval), db_(std::move(db)) {
    if (!db_) return;
    for (auto& [key, value] : db_->takeLoaded()) values_.emplace(std::move(key), value);
    // The writer starts last, because it uses the database from its first line on and the loaded
    // rows must be taken out before that.
    writer_ = std::thread(&Prefs::writerLoop, this);
}

Prefs::~Prefs() {
    Prefs* self = this;
    // Uninstalls this store only if it is the current one; another store installed since then
    // stays.
    g_current.compare_exchange_strong(self, nullptr);
    if (!writer_.joinable()) return;
    {
        std::lock_guard lock(mutex_);
        stop_ = true;
        // Makes the last round sync to the device as well as commit. Both flags are set under the
        // mutex so that the writer cannot miss them between its check and its wait.
        flushWanted_ = true;
    }
    wake_.notify_one();
    writer_.join();
    // The writer has ended, so the counters can be read without the lock.
    if (saved_ < queued_) Log::error("preferences store '{}': the last changes could not be saved", path_);
}

int32_t Prefs::getInt(std::string_view key, int32_t def) const {
    // The transparent hash lets the view be looked up without building a string.
    auto it = values_.find(key);
    return it == values_.end() ? def : it->second;
}

bool Prefs::hasKey(std::string_view key) const { return values_.find(key) != values_.end(); }

void Prefs::setInt(std::string_view key, int32_t value) {
    auto it = values_.find(key);
    if (it == values_.end()) {
        it = values_.emplace(std::string(key), value).first;
    } else {
        if (it->second == value) return;  // the value already queued or saved is this one
        it->second = value;
    }
    if (!db_) return;
    bool wakeWriter;
    {
        std::lock_guard lock(mutex_);
        wakeWriter = pending_.empty();  // a writer with work already queued is awake or about to be
        pending_.push_back({&it->first, value});
        ++queued_;
    }
    if (wakeWriter) wake_.notify_one();
}

bool Prefs::flush() {
    if (!db_) return true;
    std::unique_lock lock(mutex_);
    const std::uint64_t target = queued_;
    if (synced_ >= target) return true;
    // Only this thread asks for flushes, and it waits for each, so the next syncing round is the one serving us.
    const std::uint64_t before = syncRounds_;
    flushWanted_ = true;
    wake_.notify_one();
    settled_.wait(lock, [&] { return syncRounds_ > before; });
    // The round may have ended in a failure, so the count decides: with a target of 7 and synced_
    // still at 5, the result is false.
    return synced_ >= target;
}

std::uint64_t Prefs::savesCommitted() const {
    std::lock_guard lock(mutex_);
    return commits_;
}

std::uint64_t Prefs::backupsWritten() const {
    std::lock_guard lock(mutex_);
    return backups_;
}

void Prefs::writerLoop() {
    using Clock = std::chrono::steady_clock;
    // Lives across rounds: after a failed write the values stay here and newer ones overwrite
    // them, so a retry saves the latest state.
    std::unordered_map<const std::string*, int32_t> unsaved;  // latest value of each key not yet committed
    std::vector<Pending> batch;
    std::vector<PrefsRow> rows;
    bool failing = false;
    // A store without a copy of itself gets one at once; after that, a copy follows saves every backupInterval_.
    bool copyWanted = db_->copyOutdated();
    // A due time of now ends the first wait at once when a copy is already wanted.
    auto nextCopy = Clock::now();
    std::unique_lock lock(mutex_);
    for (;;) {
        auto due = [&] { return stop_ || flushWanted_ || !pending_.empty(); };
        if (failing) {
            // While saving fails, new writes do not cut this wait short, so the database is not
            // tried again on every change; a flush or shutdown still gets an immediate attempt.
            wake_.wait_for(lock, retryDelay, [&] { return stop_ || flushWanted_; });
        } else {
            if (copyWanted) wake_.wait_until(lock, nextCopy, due);
            else wake_.wait(lock, due);
            // Let a burst gather; a flush or shutdown goes at once.
            if (!pending_.empty()) wake_.wait_for(lock, writeDelay, [&] { return stop_ || flushWanted_; });
        }
        const bool sync = flushWanted_;
        const bool stopping = stop_;
        flushWanted_ = false;
        batch.swap(pending_);
        // Taken under the same lock as the queue, so it counts exactly the writes in hand: if 5
        // were queued and 2 more arrive during the commit, saved_ becomes 5, not 7.
        const std::uint64_t upTo = queued_;
        lock.unlock();

        for (const Pending& p : batch) unsaved[p.key] = p.value;  // later writes win
        batch.clear();
        std::string error;
        bool ok = true;
        bool committed = false;
        if (!unsaved.empty()) {
            rows.clear();
            for (const auto& [key, value] : unsaved) rows.push_back({*key, value});
            ok = db_->write(rows, error);
            committed = ok;
            if (ok) unsaved.clear();
        }
        // Logged only when saving starts to fail, so a lasting fault does not add a line at every
        // retry.
        if (!ok && !failing)
            Log::error("preferences store '{}': cannot save {} changes, will keep trying: {}", path_, unsaved.size(), error);
        if (ok && failing) Log::info("preferences store '{}': saving again", path_);
        failing = !ok;
        bool synced = false;
        if (ok && sync) {
            // Runs even when this round had nothing to write, since an earlier round may have
            // committed without syncing.
            synced = db_->checkpoint(error);
            if (!synced) Log::warn("preferences store '{}': saved, but not synced to the device: {}", path_, error);
        }
        // Only the first commit after a copy sets the due time. With a 3-minute interval, commits
        // at 0:00, 1:00 and 2:00 share one copy at about 3:00.
        if (committed && !copyWanted) {
            copyWanted = true;
            nextCopy = Clock::now() + backupInterval_;
        }
        bool copied = false;
        // Shutdown does not wait for the due time, but no copy is made in a round whose write
        // failed.
        if (ok && copyWanted && (stopping || Clock::now() >= nextCopy)) {
            copied = db_->backup(error);
            if (copied) copyWanted = false;
            else Log::warn("preferences store '{}': cannot write its last good copy: {}", path_, error);
            // A failed copy stays wanted and is tried again an interval later, unless shutdown
            // comes first.
            nextCopy = Clock::now() + backupInterval_;
        }

        lock.lock();
        if (ok) saved_ = upTo;
        if (synced) synced_ = upTo;
        if (committed) ++commits_;
        if (copied) ++backups_;
        // Counted even when the write or sync failed; otherwise flush() would go on waiting
        // instead of returning false.
        if (sync) ++syncRounds_;
        settled_.notify_all();
        if (stopping) return;
    }
}

Prefs& Prefs::current() {
    Prefs* p = g_current.load();
    if (!p) throw StorageError("no preferences store is installed (the engine opens one at start-up; tests call Prefs::setCurrent)");
    return *p;
}

// Stores a bare pointer: whoever opened the store still owns it.
void Prefs::setCurrent(Prefs* prefs) { g_current.store(prefs); }

}  // namespace sk
