#pragma once
// engine/services: opening links in the browser or the app store. Only http, https and the store schemes are
// opened, through SDL's URL opener (never a shell); anything else is refused with a line in the log. Every
// request is kept, opened or not, so tests and the driver can list them. Headless runs open nothing.
#include <functional>
#include <string>
#include <vector>

namespace sk {

class Links {
public:
    struct Request {
        std::string url;
        bool allowed = false;
        bool opened = false;
        std::string reason;  // why it was refused
    };

    // Whether url may be opened; reason says why not.
    static bool allowed(const std::string& url, std::string* reason = nullptr);
    // Checks, records and (with a backend) opens url. True when it was handed to the backend and accepted.
    static bool open(const std::string& url);
    static const std::vector<Request>& requests();
    static void clearRequests();
    // What actually opens a link; none (headless) opens nothing.
    static void setBackend(std::function<bool(const std::string&)> backend);
    // SDL's URL opener.
    static bool openWithSdl(const std::string& url);
};

}  // namespace sk
