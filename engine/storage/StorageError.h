#pragma once
// engine/storage: the error raised when the preferences store cannot be opened or written.
#include <stdexcept>
#include <string>

namespace sk {

class StorageError : public std::runtime_error {
public:
    explicit StorageError(const std::string& message) : std::runtime_error(message) {}
};

}  // namespace sk
