#pragma once
// engine/services: the share sheet. A desktop has none: the text and the link go to the clipboard and a short
// notice on screen says so. Headless runs keep the clipboard in memory.
#include <functional>
#include <string>

namespace sk {

class ShareSheet {
public:
    static constexpr float kNoticeSeconds = 2.5f;

    // Puts "text link" on the clipboard and shows the notice. No answer comes back, as on a phone.
    static void share(const std::string& text, const std::string& link);
    // The clipboard as the game last set it (or, with a backend, as the system holds it).
    static std::string clipboard();
    static void setClipboard(const std::string& text);
    // The notice on screen now ("" when none).
    static const std::string& notice();
    // Counts the notice down; the frame loop calls it with real time.
    static void update(float unscaledSeconds);
    // SDL's clipboard, for a window; none keeps it in memory.
    static void useSdlClipboard(bool on);
    static void reset();
};

}  // namespace sk
