#include "app/App.h"

#include <cstdio>
#ifdef __GLIBC__
#include <malloc.h>
#endif
#include <fstream>
#include <iostream>
#include <sstream>

#include "app/Driver.h"
#include "app/FirstFrame.h"
#include "app/Modules.h"
#include "engine/core/DataError.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/io/FileSceneSource.h"
#include "engine/render/QualitySettings.h"
#include "engine/storage/Prefs.h"
#include "engine/ui/Screen.h"

#ifdef SKIDLINE_HAVE_WINDOW
#include "app/Window.h"
#else
namespace sk {
// This build has no window: every run is headless.
static bool windowAvailable() { return false; }
static int runWindowed(Engine&, const AppOptions&, const std::function<bool()>&, const std::function<bool()>&) { return 0; }
static void setTargetFrameRate(int) {}
}  // namespace sk
#endif

namespace sk {

namespace {

// "x,y,w,h" in pixels.
bool parseSafeArea(const std::string& text, Rect& out) {
    float v[4];
    char tail = 0;
    if (std::sscanf(text.c_str(), "%f,%f,%f,%f%c", &v[0], &v[1], &v[2], &v[3], &tail) != 4) return false;
    if (v[2] <= 0 || v[3] <= 0 || v[0] < 0 || v[1] < 0) return false;
    out = Rect{v[0], v[1], v[2], v[3]};
    return true;
}

}  // namespace

int runApp(const AppOptions& options) {
    AppOptions o = options;
#ifdef __GLIBC__
    // A fixed threshold for big blocks: glibc raises its own each time a big block is freed, after which blocks of
    // that size (the GL driver's buffers and compiler scratch) come from the heap and, freed, stay resident there.
    // Fixed at 1 MiB, those go back to the system when freed, and free space at the heap's top goes back sooner;
    // smaller ones still reuse the heap, which the start's many blocks of a few hundred kilobytes need to stay fast.
    if (!o.headless) {
        mallopt(M_MMAP_THRESHOLD, 1024 * 1024);
        mallopt(M_TRIM_THRESHOLD, 128 * 1024);
    }
#endif
    Screen::setSize(o.width, o.height);
    if (!o.safeArea.empty()) {
        Rect area;
        if (!parseSafeArea(o.safeArea, area)) {
            std::cerr << "skidline: --safe-area takes x,y,w,h in pixels (for example 44,0,1192,720)\n";
            return 2;
        }
        Screen::setSafeArea(area);
    }
    // The scripted driver owns standard output: log lines go to standard error only.
    std::unique_ptr<Prefs> prefs;
    try {
        prefs = Prefs::open(o.prefs.empty() ? Prefs::defaultPath() : o.prefs);
    } catch (const std::exception& e) {
        std::cerr << "skidline: cannot open the preferences store: " << e.what() << "\n";
        return 1;
    }
    Prefs::setCurrent(prefs.get());
    if (o.car) prefs->setInt("SelectedVehicle", *o.car);
    // The quality level: the command line's choice is stored like the settings panel's; a stored index out of
    // range is clamped to the levels there are.
    if (!o.quality.empty()) {
        int level = QualitySettings::levelOf(o.quality);
        if (level < 0) {
            std::cerr << "skidline: --quality takes Low, Medium or High\n";
            return 2;
        }
        prefs->setInt("Quality", level);
    }

    int code = 0;
    {
        Engine engine;
        engine.random().setSeed(o.seed);
        engine.onSceneChange([&prefs] { prefs->flush(); });
        try {
            registerAllTypes();
            installSystems(engine, o);
            QualitySettings::setQualityLevel(prefs->getInt("Quality", 1));
            engine.setSceneSource(std::make_unique<FileSceneSource>());
        } catch (const std::exception& e) {
            std::cerr << "skidline: " << e.what() << "\n";
            Prefs::setCurrent(nullptr);
            return 1;
        }
        std::string first = o.scene;
        if (first.empty()) {
            auto list = engine.sceneList();
            if (list.empty()) {
                std::cerr << "skidline: the scene list (assets/scenes/scenes.json) is empty\n";
                return 1;
            }
            first = list.front();
        }
        // In a window the first scene loads while the window and its GL context are made.
        const bool windowed = !o.headless && windowAvailable();
        auto loadFirst = [&engine, &first] {
            if (engine.loadSceneNow(first)) return true;
            std::cerr << "skidline: cannot start in scene \"" << first << "\" (see the log above)\n";
            return false;
        };
        if (!windowed && !loadFirst()) {
            Prefs::setCurrent(nullptr);
            return 1;
        }

        std::ifstream file;
        std::istream* in = nullptr;
        if (o.script == "-") {
            in = &std::cin;
        } else if (!o.script.empty()) {
            file.open(o.script);
            if (!file) {
                std::cerr << "skidline: cannot read the script " << o.script << "\n";
                Prefs::setCurrent(nullptr);
                return 1;
            }
            in = &file;
        }

        if (!windowed) {
            if (!o.headless) Log::warn("No window can be opened here; running headless");
            if (in) {
                Driver driver(engine, *in, std::cout, o.frameTime);
                extendDriver(driver, engine);
                driver.runHeadless();
            } else {
                long long n = o.frames;
                if (n < 0) Log::info("Running headless until interrupted (use --frames N to stop after N frames)");
                for (long long i = 0; n < 0 || i < n; ++i) engine.runFrame(o.frameTime);
            }
        } else {
            std::unique_ptr<Driver> driver;
            if (in) {
                driver = std::make_unique<Driver>(engine, *in, std::cout, o.frameTime);
                extendDriver(*driver, engine);
                driver->setBeforeReply(showHeldFrame);
            }
            long long framesLeft = o.frames;
            // The command line's cap wins over what the first scene asks for as it loads.
            auto load = [&] {
                if (!loadFirst()) return false;
                setTargetFrameRate(o.maxFps);
                prepareFirstFrame(engine);
                return true;
            };
            code = runWindowed(engine, o, load, [&]() -> bool {
                if (driver) {
                    bool more = driver->beforeFrame();
                    setFixedFrameTime(driver->fixedFrameTime());
                    return more;
                }
                if (framesLeft < 0) return true;
                return framesLeft-- > 0;
            });
        }
    }
    prefs->flush();
    Prefs::setCurrent(nullptr);
    return code;
}

}  // namespace sk
