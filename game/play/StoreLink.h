#pragma once
// game/play: the game's store page — its link (a setting) and the platform's way of opening links.
#include <functional>
#include <string>

namespace sk {

struct StoreLink {
    static inline std::string url;  // the game's store page; set by the app from its settings
    // Opens a link in the browser or the store; installed by the platform layer.
    static inline std::function<void(const std::string&)> opener;

    // Opens the store page; logs an error when the link or the platform's opener is missing.
    static void open();
};

}  // namespace sk
