#include "engine/storage/PrefsPlace.h"

#include <chrono>
#include <ctime>
#include <filesystem>
#include <system_error>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "engine/storage/StorageError.h"

namespace sk::prefsplace {
namespace {

namespace fs = std::filesystem;

std::string utcStamp() {
    std::time_t now = std::chrono::system_clock::to_time_t(std::chrono::system_clock::now());
    std::tm tm{};
    gmtime_r(&now, &tm);
    char buf[32];
    std::strftime(buf, sizeof buf, "%Y%m%d-%H%M%SZ", &tm);
    return buf;
}

// A name beside base that nothing uses yet, also counting the logs that may go with it.
std::string freeName(const std::string& base) {
    std::error_code ec;
    auto taken = [&](const std::string& n) { return fs::exists(n, ec) || fs::exists(n + "-wal", ec); };
    std::string name = base;
    for (int n = 2; taken(name); ++n) name = base + "-" + std::to_string(n);
    return name;
}

// The kernel lets root write anything; the file's mode is still the owner's word that it is not to be changed.
bool writable(const std::string& path) {
    if (geteuid() != 0) return access(path.c_str(), W_OK) == 0;
    struct stat st {};
    return stat(path.c_str(), &st) == 0 && (st.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) != 0;
}

}  // namespace

long long fileSize(const std::string& path) {
    struct stat st {};
    if (stat(path.c_str(), &st) != 0) return -1;
    return static_cast<long long>(st.st_size);
}

void syncPath(const std::string& path) {
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return;
    ::fsync(fd);
    ::close(fd);
}

void checkLocation(const std::string& path) {
    if (path.empty()) throw StorageError("the preferences store needs a file path (or \":memory:\")");
    if (path.back() == '/') throw StorageError("preferences store '" + path + "': the path names a folder, not a file");
    fs::path parent = fs::path(path).parent_path();
    if (!parent.empty()) {
        std::error_code ec;
        fs::create_directories(parent, ec);
        if (ec)
            throw StorageError("cannot create the folder '" + parent.string() + "' for the preferences store: " +
                               ec.message());
    }
    std::error_code ec;
    const fs::file_status st = fs::status(path, ec);
    if (fs::exists(st)) {
        if (fs::is_directory(st)) throw StorageError("preferences store '" + path + "': the path is a folder, not a file");
        // A pipe or a device would hang or swallow the saves.
        if (!fs::is_regular_file(st)) throw StorageError("preferences store '" + path + "': not a regular file");
        if (!writable(path)) throw StorageError("preferences store '" + path + "': the file is read-only");
    }
    const std::string folder = parent.empty() ? "." : parent.string();
    if (!writable(folder))
        throw StorageError("preferences store '" + path + "': the folder '" + folder + "' is read-only");
}

std::string moveAside(const std::string& path) {
    const std::string target = freeName(path + ".damaged-" + utcStamp());
    std::error_code ec;
    fs::rename(path, target, ec);
    if (ec) throw StorageError("preferences store '" + path + "' is damaged and cannot be moved aside: " + ec.message());
    // A log left next to the old file would be replayed into the fresh one: it goes with the file.
    for (const char* suffix : {"-wal", "-journal"}) {
        std::string side = path + suffix;
        if (!fs::exists(side, ec)) continue;
        fs::rename(side, target + suffix, ec);
        if (ec && !fs::remove(side, ec) && fs::exists(side))
            throw StorageError("preferences store '" + path + "': cannot move aside '" + side + "'");
    }
    fs::remove(path + "-shm", ec);
    return target;
}

std::string moveLogAside(const std::string& path) {
    const std::string target = freeName(path + ".foreign-log-" + utcStamp());
    std::error_code ec;
    // The log is only readable against the file it was found with: a copy of that goes with it.
    if (fileSize(path) > 0) fs::copy_file(path, target, ec);
    std::string moved;
    for (const char* suffix : {"-wal", "-journal"}) {
        std::string side = path + suffix;
        if (!fs::exists(side, ec)) continue;
        fs::rename(side, target + suffix, ec);
        if (ec) throw StorageError("preferences store '" + path + "': cannot move aside the log '" + side + "': " + ec.message());
        if (moved.empty()) moved = target + suffix;
    }
    fs::remove(path + "-shm", ec);
    return moved;
}

}  // namespace sk::prefsplace
