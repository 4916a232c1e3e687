/*
 * Shares by copying text to the clipboard and showing a timed notice. Each set writes the copy in
 * memory first and then SDL's clipboard if that is switched on, so reading has something to fall
 * back on. Sharing starts a timer that the per-frame update runs down; the strip is then hidden,
 * not destroyed, and serves the next notice.
 */
#include "engine/services/ShareSheet.h"

#include <SDL.h>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/services/Overlay.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"

namespace sk {

namespace {
std::string g_clipboard;
std::string g_notice;
float g_noticeLeft = 0.0f;
bool g_sdl = false;
Ref<Object> g_toast;

void showToast(const std::string& text) {
    // Without an engine there is nowhere to build the strip, so the notice exists only as text.
    if (!Engine::tryCurrent()) return;
    Object* t = g_toast.get();
    if (!t) {
        // A strip near the bottom that lets touches through to the game.
        t = overlay::rect(nullptr, "Notice", {0, 0}, {1, 1}, {0, 0}, {0, 0});
        t->addComponent<Canvas>()->sortOrder = 1100;
        t->keepAcrossLoads();
        Object* box = overlay::panel(t, "Box", {0.5f, 0}, {0.5f, 0}, {0, 90}, {820, 70}, {0.1f, 0.1f, 0.12f, 0.9f});
        // The panel's image would otherwise catch touches; the root above it has no image, unlike
        // an overlay screen.
        box->getComponent<Image>()->raycastTarget = false;
        overlay::label(box, "Text", "", 28, {0, 0}, {1, 1}, {0, 0}, {-30, 0});
        g_toast.reset(t);
    }
    t->setActive(true);
    // The path is strip, box, text, so each must stay the first child of the one before.
    if (auto* label = t->child(0)->child(0)->getComponent<Text>()) label->text = text;
}
}  // namespace

void ShareSheet::share(const std::string& text, const std::string& link) {
    setClipboard(text + link);
    g_notice = "Copied to the clipboard - paste it anywhere to share";
    // Sharing again while a notice is up starts the full time over.
    g_noticeLeft = kNoticeSeconds;
    Log::info("Share: the text and the store link are on the clipboard");
    showToast(g_notice);
}

std::string ShareSheet::clipboard() {
    // Text copied in another program is returned here; if the system clipboard holds no text, the
    // copy in memory answers.
    if (g_sdl && SDL_HasClipboardText()) {
        char* c = SDL_GetClipboardText();
        std::string s = c ? c : "";
        // SDL leaves freeing the buffer to the caller, so the text is copied into a string first.
        SDL_free(c);
        return s;
    }
    return g_clipboard;
}

void ShareSheet::setClipboard(const std::string& text) {
    g_clipboard = text;
    if (g_sdl && SDL_SetClipboardText(text.c_str()) != 0) Log::warn("The clipboard cannot be set: {}", SDL_GetError());
}

const std::string& ShareSheet::notice() { return g_notice; }

void ShareSheet::update(float dt) {
    if (g_noticeLeft <= 0.0f) return;
    g_noticeLeft -= dt;
    // With 0.010 s left and a frame of 0.016 s the timer ends at -0.006: the notice is cleared
    // once, and later calls return at the first check.
    if (g_noticeLeft > 0.0f) return;
    g_notice.clear();
    if (Object* t = g_toast.get()) t->setActive(false);
}

void ShareSheet::useSdlClipboard(bool on) { g_sdl = on; }

void ShareSheet::reset() {
    g_clipboard.clear();
    g_notice.clear();
    g_noticeLeft = 0.0f;
    g_toast.reset();
}

}  // namespace sk
