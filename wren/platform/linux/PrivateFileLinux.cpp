/*
 * Replaces a file with new bytes in one step, giving it a mode that lets the owner alone read and
 * write. The bytes go into a temporary file beside the target, which is renamed over the path only
 * after a full write and close, so a failure before that leaves the old file untouched.
 */
#include "wren/platform/PrivateFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace wren {

bool writePrivateFile(const std::string& path, const std::string& bytes) {
    if (path.empty()) return false;
    std::vector<char> temporary(path.begin(), path.end());
    for (char c : std::string(".XXXXXX")) temporary.push_back(c);
    temporary.push_back('\0');
    // mkstemp makes the file new, with mode 0600, in the same folder.
    const int fd = mkstemp(temporary.data());
    if (fd < 0) return false;
    bool ok = fchmod(fd, S_IRUSR | S_IWUSR) == 0;
    size_t written = 0;
    while (ok && written < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.data() + written, bytes.size() - written);
        // Interrupted before any byte went out; a short write likewise carries on from `written`.
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            ok = false;
            break;
        }
        written += static_cast<size_t>(n);
    }
    if (::close(fd) != 0) ok = false;
    if (ok && std::rename(temporary.data(), path.c_str()) != 0) ok = false;
    if (!ok) ::unlink(temporary.data());
    return ok;
}

}  // namespace wren
