#pragma once
// engine/core: the error raised by anything that reads data (scene files, templates, assets, driver values).
#include <stdexcept>
#include <string>

namespace sk {

// A bad value in data: where it is (a JSON pointer, with the file when known) and what was expected there.
class DataError : public std::runtime_error {
public:
    DataError(std::string pointer, std::string expected)
        : std::runtime_error(pointer + ": " + expected), pointer_(std::move(pointer)), expected_(std::move(expected)) {}
    DataError(std::string file, std::string pointer, std::string expected)
        : std::runtime_error(file + ": " + (pointer.empty() ? std::string("/") : pointer) + ": " + expected),
          file_(std::move(file)), pointer_(std::move(pointer)), expected_(std::move(expected)) {}

    const std::string& file() const { return file_; }
    const std::string& pointer() const { return pointer_; }
    const std::string& expected() const { return expected_; }

private:
    std::string file_, pointer_, expected_;
};

}  // namespace sk
