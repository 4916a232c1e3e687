#pragma once
// app: the command line of the game program.
#include <cstdint>
#include <optional>
#include <string>

namespace sk {

struct AppOptions {
    bool headless = false;
    std::string script;             // scripted driver input: a file, or "-" for standard input
    std::string scene;              // first scene; empty: the first in the scene list
    std::string prefs;              // preferences store; empty: the user's data directory
    std::uint64_t seed = 1;
    double frameTime = 1.0 / 60.0;  // fixed frame time of headless runs, seconds
    long long frames = -1;          // run this many frames, then quit (-1: until told to quit)
    std::optional<int> car;         // --car N: writes SelectedVehicle before the first scene
    std::string quality;            // --quality Low|Medium|High: writes Quality; empty: the stored Quality (Medium when none)
    std::string safeArea;           // --safe-area x,y,w,h: simulates a notch (pixels)
    int width = 1280, height = 720;
    int maxFps = 60;                // frame-rate cap of the window (0: none but vsync)
    bool fullscreen = false;
};

}  // namespace sk
