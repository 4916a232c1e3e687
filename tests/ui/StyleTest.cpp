// The HUD, the pause window and the garage keep to one type scale and one palette for their labels
// (assets/STYLE.md), and every button of the driving HUD shows an icon rather than a letter.
#include <cmath>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/core/Asset.h"
#include "engine/io/JsonFile.h"

namespace sk {
namespace {

using json = nlohmann::json;

// Every component of type `type` in a scene or template tree, with the path of its object.
void collect(const json& o, const std::string& path, const std::string& type, std::vector<std::pair<std::string, json>>& out) {
    const std::string here = path + "/" + o.value("name", std::string("?"));
    for (const json& c : o.value("components", json::array()))
        if (c.value("type", "") == type) out.emplace_back(here, c);
    for (const json& ch : o.value("children", json::array())) collect(ch, here, type, out);
}

std::vector<std::pair<std::string, json>> texts(const std::string& file) {
    json j = readAssetJson(file);
    std::vector<std::pair<std::string, json>> out;
    if (j.contains("objects"))
        for (const json& o : j["objects"]) collect(o, file, "Text", out);
    else
        collect(j, file, "Text", out);
    return out;
}

TEST(Style, LabelsUseTheTypeScaleAndThePalette) {
    Assets::setRoot(SKIDLINE_SOURCE_DIR "/assets");
    const std::set<int> steps = {64, 56, 36, 30, 22, 18};
    const std::vector<std::vector<float>> palette = {
        {1, 1, 1, 1}, {0.72f, 0.75f, 0.82f, 1}, {1, 1, 1, 0.85f}, {0.95f, 0.55f, 0.08f, 1}, {0.95f, 0.75f, 0.1f, 1}};
    std::vector<std::string> files = {"templates/hud_drive.json", "templates/touch_controls.json", "scenes/main_menu.json",
                                      "scenes/test_drive.json"};
    for (int i = 0; i < 10; ++i) files.push_back("templates/car" + std::to_string(i) + ".json");
    int seen = 0;
    for (const std::string& f : files)
        for (const auto& [path, t] : texts(f)) {
            ++seen;
            EXPECT_TRUE(steps.count(t.value("fontSize", 0))) << path << ": size " << t.value("fontSize", 0);
            if (!t.contains("color")) continue;
            std::vector<float> c = t["color"].get<std::vector<float>>();
            bool found = false;
            for (const auto& p : palette) {
                bool same = c.size() == p.size();
                for (std::size_t k = 0; same && k < c.size(); ++k) same = std::abs(c[k] - p[k]) < 1e-4f;
                found = found || same;
            }
            EXPECT_TRUE(found) << path << ": colour " << t["color"].dump() << " is not in the palette";
        }
    EXPECT_GT(seen, 100) << "the files were read";
}

TEST(Style, DrivingButtonsShowIcons) {
    Assets::setRoot(SKIDLINE_SOURCE_DIR "/assets");
    for (const char* file : {"templates/hud_drive.json", "templates/touch_controls.json"}) {
        json j = readAssetJson(file);
        std::vector<std::pair<std::string, json>> buttons;
        collect(j, file, "Button", buttons);
        ASSERT_GE(buttons.size(), 5u) << file;
        // Each button object's own subtree: find an icon image (a sprite named icon_*) on it or a child.
        std::function<bool(const json&, const std::string&, const std::string&)> hasIcon =
            [&](const json& o, const std::string& path, const std::string& want) -> bool {
            const std::string here = path + "/" + o.value("name", std::string("?"));
            if (here == want) {
                for (const json& ch : o.value("children", json::array()))
                    for (const json& c : ch.value("components", json::array()))
                        if (c.value("type", "") == "Image" && c.value("sprite", "").rfind("icon_", 0) == 0) return true;
                return false;
            }
            for (const json& ch : o.value("children", json::array()))
                if (hasIcon(ch, here, want)) return true;
            return false;
        };
        for (const auto& [path, b] : buttons) {
            // The pause window's sensitivity buttons show their value (½×, 1×, 2×) as text.
            if (path.find("/Tilt Gentle") != std::string::npos || path.find("/Tilt Normal") != std::string::npos ||
                path.find("/Tilt Sharp") != std::string::npos)
                continue;
            EXPECT_TRUE(hasIcon(j, file, path)) << path << " shows no icon";
        }
    }
}

// The platform's own screens (the advert consent question, the advert, notices) draw the game's sliced panel and
// button; a name that names no sprite would leave them plain rectangles without a word.
TEST(Style, PlatformScreensUseTheGamesPanelAndButton) {
    const json settings = readAssetJson("settings.json");
    ASSERT_TRUE(settings.contains("overlay"));
    for (const char* key : {"panelSprite", "buttonSprite"}) {
        const std::string name = settings["overlay"].value(key, std::string());
        ASSERT_FALSE(name.empty()) << key;
        const json sprite = readAssetJson("sprites/" + name + ".json");
        EXPECT_TRUE(sprite.contains("slice")) << name << " is cut as nine slices";
    }
}

}  // namespace
}  // namespace sk
