/*
 * Checks a link against a short list of schemes and a set of refused characters, then hands it to
 * a replaceable backend. open() runs allowed() first, so a refused link never reaches the backend.
 * The backend and the list of requests are shared by the whole process.
 */
#include "engine/services/Links.h"

#include <algorithm>
#include <cctype>
#include <string_view>

#include <SDL.h>

#include "engine/core/Log.h"

namespace sk {

namespace {
std::vector<Links::Request> g_requests;
std::function<bool(const std::string&)> g_backend;

// The store schemes of the phone platforms, and the web.
constexpr std::string_view kSchemes[] = {"http", "https", "market", "itms-apps", "itms-appss"};
// Characters no link of ours needs, and that a shell or a command line would read as syntax.
constexpr std::string_view kForbidden = " \t\r\n\"'`$;|&<>\\^{}";
}  // namespace

bool Links::allowed(const std::string& url, std::string* reason) {
    auto no = [&](const char* why) {
        if (reason) *reason = why;
        return false;
    };
    if (url.empty()) return no("the link is empty");
    if (url.size() > 2048) return no("the link is too long");
    // The loop variable is unsigned so that bytes from 0x80 up, as in UTF-8 text, are not negative
    // and taken for control characters.
    for (unsigned char c : url)
        if (c < 0x20 || c == 0x7f || kForbidden.find(static_cast<char>(c)) != std::string_view::npos)
            return no("the link holds spaces, control or shell characters");
    std::size_t colon = url.find(':');
    if (colon == std::string::npos || colon == 0) return no("the link has no scheme");
    std::string scheme = url.substr(0, colon);
    // Lower-cased for the comparison only: "HTTPS" matches "https", while open() passes the link
    // on as it was written.
    std::transform(scheme.begin(), scheme.end(), scheme.begin(), [](unsigned char c) { return std::tolower(c); });
    if (std::find(std::begin(kSchemes), std::end(kSchemes), scheme) == std::end(kSchemes))
        return no("only http, https and store links are opened");
    std::string_view rest(url);
    rest.remove_prefix(colon + 1);
    if (scheme == "http" || scheme == "https") {
        // rest starts after the colon, so "//" and one more character are the least that passes;
        // "///x" is refused because its host is empty.
        if (!rest.starts_with("//") || rest.size() < 3 || rest[2] == '/') return no("a web link needs a host");
    } else if (rest.empty()) {
        return no("the store link names nothing");
    }
    return true;
}

bool Links::open(const std::string& url) {
    Request r{url, false, false, {}};
    r.allowed = allowed(url, &r.reason);
    if (!r.allowed) {
        Log::warn("Refused to open the link \"{}\": {}", url, r.reason);
    } else if (g_backend) {
        // The backend runs before the request is recorded, so a backend that reads requests() does
        // not find this one there yet.
        r.opened = g_backend(url);
        if (!r.opened) Log::warn("The link \"{}\" could not be opened", url);
    } else {
        Log::info("Link asked for (not opened here): {}", url);
    }
    g_requests.push_back(r);
    return r.opened;
}

const std::vector<Links::Request>& Links::requests() { return g_requests; }
void Links::clearRequests() { g_requests.clear(); }
void Links::setBackend(std::function<bool(const std::string&)> backend) { g_backend = std::move(backend); }

bool Links::openWithSdl(const std::string& url) {
    if (SDL_OpenURL(url.c_str()) == 0) return true;
    Log::warn("SDL cannot open the link: {}", SDL_GetError());
    return false;
}

}  // namespace sk
