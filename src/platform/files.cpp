/*
 * Turns file names into checked paths and reads, writes or deletes whole files there, reporting
 * system errors as Failure values that quote the caller's name. SetDataFolder has to succeed
 * first, because Resolve refuses names while the stored folder is empty. Reading, deleting and
 * existence tests all start from the path Resolve returns. The two write routes, WriteAllBytes
 * through Resolve and ReplaceFile without it, meet in WriteAtomically, which fills a temporary,
 * flushes it and renames it.
 */
#include "platform/files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <system_error>

namespace Expo::Platform::Files {
namespace {

namespace fs = std::filesystem;

// Links WriteAtomically, which names temporaries with it, to RemoveStaleTemporaries, which deletes
// regular files whose names start with it. No real file in the data folder may use this prefix.
constexpr std::string_view kTempPrefix = ".expo-tmp-";

// The function-local static is built on first use, so code running during static initialisation
// can already call this.
std::string& Folder() {
    static std::string folder;
    return folder;
}

std::atomic<bool> g_failBeforeRename{false};
std::atomic<unsigned> g_tempCounter{0};

std::string Quote(std::string_view name) {
    // Appended piece by piece: "'" + std::string + "'" trips a false -Wrestrict in GCC 12 at -O3.
    std::string quoted;
    quoted.reserve(name.size() + 2);
    quoted += '\'';
    quoted += name;
    quoted += '\'';
    return quoted;
}

// Call it before any close or unlink that follows the failure, since those may overwrite errno.
std::string Errno() {
    return std::strerror(errno);
}

// Walks the whole tree, because WriteAtomically puts a temporary beside its target, which may be
// in a subfolder. A failed removal goes to its own error code so that it does not end the walk.
void RemoveStaleTemporaries(const fs::path& folder) {
    std::error_code ec;
    for (auto it =
             fs::recursive_directory_iterator(folder, fs::directory_options::skip_permission_denied, ec);
         !ec && it != fs::recursive_directory_iterator(); it.increment(ec)) {
        if (it->is_regular_file(ec) && it->path().filename().string().starts_with(kTempPrefix)) {
            std::error_code ignored;
            fs::remove(it->path(), ignored);
        }
    }
}

// write may accept fewer bytes than asked: if it takes 4 of 10, the next pass offers the remaining
// 6. A signal merely repeats the call. On false, errno still describes the failed write for the
// caller.
bool WriteFully(int fd, const std::uint8_t* data, std::size_t size) {
    while (size > 0) {
        ssize_t n = ::write(fd, data, size);
        if (n < 0) {
            if (errno == EINTR) {
                continue;
            }
            return false;
        }
        data += n;
        size -= static_cast<std::size_t>(n);
    }
    return true;
}

// Runs after the rename has succeeded, so a folder that cannot be opened is ignored rather than
// reported as a failed write.
void SyncDirectory(const fs::path& dir) {
    int fd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
        ::fsync(fd);  // best effort: makes the rename itself durable
        ::close(fd);
    }
}

}  // namespace

Result<void> SetDataFolder(const fs::path& folder) {
    if (folder.empty()) {
        return Failure{"the data folder setting is empty"};
    }
    std::error_code ec;
    fs::path absolute = fs::absolute(folder, ec).lexically_normal();
    if (ec) {
        return Failure{"cannot use data folder " + Quote(folder.string()) + ": " + ec.message()};
    }
    fs::create_directories(absolute, ec);
    if (ec || !fs::is_directory(absolute)) {
        return Failure{"cannot create data folder " + Quote(absolute.string()) +
                       (ec ? ": " + ec.message() : std::string(": not a directory"))};
    }
    std::string text = absolute.string();
    // Callers append "/name" to this text, so "/srv/app/" is stored as "/srv/app". The size test
    // keeps the root "/" from shrinking to an empty string, which would mean "not set".
    while (text.size() > 1 && text.back() == '/') {
        text.pop_back();
    }
    Folder() = text;
    RemoveStaleTemporaries(absolute);
    return {};
}

const std::string& PersistentDataPath() {
    return Folder();
}

Result<fs::path> Resolve(std::string_view name) {
    if (Folder().empty()) {
        return Failure{"the data folder is not set"};
    }
    if (name.empty()) {
        return Failure{"empty file name"};
    }
    const fs::path folder(Folder());
    const fs::path given(name);
    // Normalising before the comparison removes inner dots: with the folder "/data", "a/../b"
    // becomes "/data/b" and passes, while "../x" becomes "/x", whose relative form "../x" starts
    // with ".." and is refused below.
    const fs::path full = (given.is_absolute() ? given : folder / given).lexically_normal();
    const fs::path inside = full.lexically_relative(folder);
    if (inside.empty() || inside == "." || *inside.begin() == "..") {
        return Failure{"file name " + Quote(name) + " leads outside the data folder"};
    }
    // A trailing slash survives normalisation as an empty last part, so "photos/" ends here.
    if (full.filename().empty()) {
        return Failure{"file name " + Quote(name) + " names a folder"};
    }
    return full;
}

bool Exists(std::string_view name) {
    Result<fs::path> path = Resolve(name);
    std::error_code ec;
    // A refused name counts as missing, and so does a path whose status cannot be read.
    return path && fs::is_regular_file(*path, ec);
}

Result<Bytes> ReadAllBytes(std::string_view name) {
    Result<fs::path> path = Resolve(name);
    if (!path) {
        return Failure{path.Error()};
    }
    int fd = ::open(path->c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        return Failure{"cannot read " + Quote(name) + ": " + Errno()};
    }
    Bytes data;
    struct stat st {};
    // The size only saves regrowth. The loop below reads until end of file, so a file that reports
    // 0 or grows meanwhile does not depend on it.
    if (::fstat(fd, &st) == 0 && st.st_size > 0) {
        data.reserve(static_cast<std::size_t>(st.st_size));
    }
    std::uint8_t buffer[64 * 1024];
    for (;;) {
        ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n < 0) {
            if (errno == EINTR) {
                continue;
            }
            std::string error = Errno();
            ::close(fd);
            return Failure{"cannot read " + Quote(name) + ": " + error};
        }
        if (n == 0) {
            break;
        }
        data.insert(data.end(), buffer, buffer + n);
    }
    ::close(fd);
    return data;
}

Result<std::string> ReadAllText(std::string_view name) {
    Result<Bytes> bytes = ReadAllBytes(name);
    if (!bytes) {
        return Failure{bytes.Error()};
    }
    return std::string(bytes->begin(), bytes->end());
}

namespace {
// Writes a temporary beside path, then renames it over path; errors name the file as `name`.
Result<void> WriteAtomically(const fs::path& path, std::string_view name,
                             std::span<const std::uint8_t> bytes) {
    const fs::path dir = path.parent_path();
    std::error_code ec;
    fs::create_directories(dir, ec);
    if (ec) {
        return Failure{"cannot write " + Quote(name) + ": " + ec.message()};
    }
    // The same folder keeps the rename within one file system. Process id and counter make the
    // name distinct, for example ".expo-tmp-a.dat-4711-0", and O_EXCL below refuses to reuse an
    // existing file.
    const fs::path temp =
        dir / (std::string(kTempPrefix) + path.filename().string() + "-" + std::to_string(::getpid()) + "-" +
               std::to_string(g_tempCounter.fetch_add(1)));
    int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd < 0) {
        return Failure{"cannot write " + Quote(name) + ": " + Errno()};
    }
    // The flush has to precede the rename; otherwise a crash could leave the new name pointing at
    // data that never reached the disk.
    if (!WriteFully(fd, bytes.data(), bytes.size()) || ::fsync(fd) != 0) {
        std::string error = Errno();
        ::close(fd);
        ::unlink(temp.c_str());
        return Failure{"cannot write " + Quote(name) + ": " + error};
    }
    if (::close(fd) != 0) {
        std::string error = Errno();
        ::unlink(temp.c_str());
        return Failure{"cannot write " + Quote(name) + ": " + error};
    }
    // exchange clears the flag as it reads it, so one request fails one write.
    if (g_failBeforeRename.exchange(false)) {
        return Failure{"write of " + Quote(name) + " interrupted before the rename"};
    }
    if (::rename(temp.c_str(), path.c_str()) != 0) {
        std::string error = Errno();
        ::unlink(temp.c_str());
        return Failure{"cannot write " + Quote(name) + ": " + error};
    }
    SyncDirectory(dir);
    return {};
}
}  // namespace

Result<void> WriteAllBytes(std::string_view name, std::span<const std::uint8_t> bytes) {
    Result<fs::path> path = Resolve(name);
    if (!path) {
        return Failure{path.Error()};
    }
    return WriteAtomically(*path, name, bytes);
}

Result<void> ReplaceFile(const fs::path& path, std::span<const std::uint8_t> bytes) {
    if (path.empty() || path.filename().empty()) {
        return Failure{"cannot write " + Quote(path.string()) + ": not a file name"};
    }
    return WriteAtomically(fs::absolute(path).lexically_normal(), path.string(), bytes);
}

Result<void> WriteAllText(std::string_view name, std::string_view text) {
    return WriteAllBytes(name, std::span(reinterpret_cast<const std::uint8_t*>(text.data()), text.size()));
}

Result<void> Delete(std::string_view name) {
    Result<fs::path> path = Resolve(name);
    if (!path) {
        return Failure{path.Error()};
    }
    // ENOENT means the file is already gone, which is the result wanted.
    if (::unlink(path->c_str()) != 0 && errno != ENOENT) {
        return Failure{"cannot delete " + Quote(name) + ": " + Errno()};
    }
    return {};
}

namespace Testing {
void FailNextWriteBeforeRename() {
    g_failBeforeRename = true;
}
}  // namespace Testing

}  // namespace Expo::Platform::Files
