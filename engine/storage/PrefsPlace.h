#pragma once
// engine/storage: where a preferences store lives — checks of its path before anything opens it, and moving a file
// or a log aside so that nothing is lost or replayed into the wrong store.
#include <string>

namespace sk::prefsplace {

// Throws StorageError unless path can hold a store: not empty, not a folder, pipe or device, its folders made, and
// the file and its folder writable by their mode (root included: the kernel would let root write, the owner said no).
void checkLocation(const std::string& path);
// Renames the file to "<path>.damaged-<UTC time>", its logs with it; returns the new name.
std::string moveAside(const std::string& path);
// Renames the logs beside path to "<path>.foreign-log-<UTC time>-wal" (and "-journal"), with a copy of the file they
// were found with; returns the log's new name.
std::string moveLogAside(const std::string& path);

// -1 when there is no such file.
long long fileSize(const std::string& path);
// Syncs a file or folder to the device; best effort.
void syncPath(const std::string& path);

}  // namespace sk::prefsplace
