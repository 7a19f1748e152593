/*
 * Hands a link to the desktop by running an opener program: Open checks the link, spawns the
 * program, and leaves a detached thread to collect its exit status.
 */
#include "engine/services/Links.h"

#include <spawn.h>
#include <sys/wait.h>

#include <cerrno>
#include <cstring>
#include <thread>

#include "engine/core/Log.h"
#include "engine/services/Services.h"

extern char** environ;

namespace engine {

DesktopLinks::DesktopLinks(std::string opener) : opener_(std::move(opener)) {}

bool DesktopLinks::IsSafeLink(const std::string& url) {
    if (url.empty() || url.front() == '-') return false;
    // Read as unsigned: where char is signed, UTF-8 bytes from 0x80 up would be negative and pass
    // for control characters.
    for (unsigned char c : url)
        if (c < 0x20 || c == 0x7f) return false;
    return true;
}

bool DesktopLinks::Open(const std::string& url) {
    if (!IsSafeLink(url)) {
        Log().error("Links: refused to open '{}'", url);
        return false;
    }
    // Copies, because argv takes pointers to writable characters.
    std::string program = opener_;
    std::string argument = url;
    char* argv[] = {program.data(), argument.data(), nullptr};
    pid_t pid = 0;
    const int error = posix_spawnp(&pid, program.c_str(), nullptr, nullptr, argv, environ);
    if (error != 0) {
        Log().error("Links: cannot start {}: {}", opener_, std::strerror(error));
        return false;
    }
    // The opener returns quickly; waiting on a side thread keeps the frame free and
    // leaves no zombie behind.
    std::thread([pid] {
        int status = 0;
        // A signal can interrupt the wait; EINTR means try again.
        while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
        }
    }).detach();
    return true;
}

}  // namespace engine
