// Opens the store named on the command line, writes a burst of 1000 keys, then writes "counter" = 1, 2, 3, ...
// every few milliseconds until killed. Each line on standard output is sent after the write it names.
#include <chrono>
#include <cstdio>
#include <string>
#include <thread>

#include "engine/storage/Prefs.h"

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: prefs_crash_writer STORE_FILE\n");
        return 2;
    }
    try {
        auto prefs = sk::Prefs::open(argv[1]);
        for (int i = 0; i < 1000; ++i) prefs->setInt("burst" + std::to_string(i), i);
        std::printf("burst\n");
        std::fflush(stdout);
        for (int n = 1;; ++n) {
            prefs->setInt("counter", n);
            std::printf("%d\n", n);
            std::fflush(stdout);
            std::this_thread::sleep_for(std::chrono::milliseconds(3));
        }
    } catch (const std::exception& e) {
        std::fprintf(stderr, "prefs_crash_writer: %s\n", e.what());
        return 1;
    }
}
