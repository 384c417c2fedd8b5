#include "platform/input_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "platform/ui/format.h"

namespace Expo::Platform {

namespace {

std::string Quote(const std::filesystem::path& path) {
    return UI::Quote(path.string());
}

std::string Size(std::size_t bytes) {
    if (bytes % (1024 * 1024) == 0) {
        return std::to_string(bytes / (1024 * 1024)) + " MiB";
    }
    if (bytes % 1024 == 0) {
        return std::to_string(bytes / 1024) + " KiB";
    }
    return std::to_string(bytes) + " bytes";
}

// Closes the descriptor on every way out.
struct Descriptor {
    int fd = -1;
    ~Descriptor() {
        if (fd >= 0) {
            ::close(fd);
        }
    }
};

}  // namespace

Result<std::string> ReadInputFile(const std::filesystem::path& path, std::size_t maxBytes) {
    if (path.empty()) {
        return Failure{"an empty file name"};
    }
    // Non-blocking, so that opening a pipe without a writer does not hang; the type
    // is then checked on the open file, not on the name, which could change between.
    Descriptor file{::open(path.c_str(), O_RDONLY | O_NOCTTY | O_NONBLOCK | O_CLOEXEC)};
    if (file.fd < 0) {
        const int error = errno;
        if (error == ENOENT) {
            return Failure{Quote(path) + " does not exist"};
        }
        return Failure{"cannot read " + Quote(path) + ": " + std::strerror(error)};
    }
    struct stat info {};
    if (::fstat(file.fd, &info) != 0) {
        return Failure{"cannot read " + Quote(path) + ": " + std::strerror(errno)};
    }
    if (S_ISDIR(info.st_mode)) {
        return Failure{Quote(path) + " is a directory, not a file"};
    }
    if (!S_ISREG(info.st_mode)) {
        return Failure{Quote(path) + " is not a regular file (a device, pipe or socket)"};
    }
    const std::string tooLarge = Quote(path) + " is larger than " + Size(maxBytes) + ", the limit for it";
    if (static_cast<std::uintmax_t>(info.st_size) > maxBytes) {
        return Failure{tooLarge};
    }
    // The size may change while reading: read at most one byte past the limit to see.
    std::string text;
    text.resize(maxBytes + 1);
    std::size_t got = 0;
    while (got < text.size()) {
        const ssize_t n = ::read(file.fd, text.data() + got, text.size() - got);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n < 0) {
            return Failure{"cannot read " + Quote(path) + ": " + std::strerror(errno)};
        }
        if (n == 0) {
            break;
        }
        got += static_cast<std::size_t>(n);
    }
    if (got > maxBytes) {
        return Failure{tooLarge};
    }
    text.resize(got);
    return text;
}

}  // namespace Expo::Platform
