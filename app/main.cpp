// Skidline: the game program. Without --headless it opens a window; with --headless it runs the same game with no
// window, no GL and no audio device, at a fixed frame time — the scripted driver (--script) reads requests then.
#include <fstream>
#include <iostream>

#include <CLI/CLI.hpp>

#include "app/App.h"

int main(int argc, char** argv) {
    sk::AppOptions o;
    CLI::App cli{"Skidline — a 3D driving game"};
    cli.add_flag("--headless", o.headless, "Run without a window, GL or audio device");
    cli.add_option("--script", o.script, "Scripted driver: one JSON request per line from FILE ('-' for standard input)");
    cli.add_option("--scene", o.scene, "First scene (default: the first in the scene list)");
    cli.add_option("--prefs", o.prefs, "Preferences store file (':memory:' keeps nothing; default: the user's data folder)")
        ->check(CLI::Validator(
            [](std::string& path) { return path.empty() ? std::string("an empty path names no store file") : std::string(); },
            "PATH"));
    cli.add_option("--seed", o.seed, "Seed of the random generator")->check(CLI::NonNegativeNumber);
    cli.add_option("--frame-time", o.frameTime, "Frame time of headless runs, seconds")->check(CLI::Range(1e-4, 1.0));
    cli.add_option("--frames", o.frames, "Run this many frames, then quit")->check(CLI::NonNegativeNumber);
    cli.add_option("--car", o.car, "Car to drive (writes SelectedVehicle before the first scene)")->check(CLI::NonNegativeNumber);
    cli.add_option("--safe-area", o.safeArea, "Simulated safe area of the screen: x,y,w,h in pixels");
    cli.add_option("--width", o.width, "Window width")->check(CLI::Range(160, 16384));
    cli.add_option("--height", o.height, "Window height")->check(CLI::Range(120, 16384));
    cli.add_flag("--fullscreen", o.fullscreen, "Start in fullscreen");
    try {
        cli.parse(argc, argv);
    } catch (const CLI::CallForHelp& e) {
        return cli.exit(e);
    } catch (const CLI::ParseError& e) {
        std::cerr << e.what() << "\n\n" << cli.help();
        return 2;
    }
    return sk::runApp(o);
}
