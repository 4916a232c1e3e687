#pragma once
// Runs a driver script in this process, headless, and returns the replies.
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "app/Driver.h"
#include "app/Modules.h"
#include "engine/core/Asset.h"
#include "engine/core/Log.h"
#include "engine/io/FileSceneSource.h"
#include "engine/storage/Prefs.h"

namespace sk::test {

using nlohmann::json;

// Runs a script through the driver in this process, on the demo scene, and returns the replies.
inline std::vector<json> run(const std::vector<std::string>& lines, const std::string& scene = "Demo") {
    registerAllTypes();
    Assets::setRoot(SKIDLINE_SOURCE_DIR "/assets");
    Log::setEcho(false);
    auto prefs = Prefs::open(":memory:");
    Prefs::setCurrent(prefs.get());
    std::vector<json> replies;
    {
        Engine engine;
        AppOptions o;
        o.headless = true;
        installSystems(engine, o);
        engine.setSceneSource(std::make_unique<FileSceneSource>());
        EXPECT_TRUE(engine.loadSceneNow(scene));
        std::string script;
        for (const auto& l : lines) script += l + "\n";
        std::istringstream in(script);
        std::ostringstream out;
        Driver driver(engine, in, out, 1.0 / 60.0);
        extendDriver(driver, engine);
        driver.runHeadless();
        std::istringstream replyLines(out.str());
        std::string line;
        while (std::getline(replyLines, line)) replies.push_back(json::parse(line));
    }
    Prefs::setCurrent(nullptr);
    Log::setEcho(true);
    return replies;
}

}  // namespace sk::test
