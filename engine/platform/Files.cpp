#include "engine/platform/Files.h"

#include "engine/platform/Log.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <map>
#include <mutex>

namespace engine::Files {

namespace {

// What WriteIfChanged last wrote (or found) at a path, and the identity the file had then.
struct Known {
    std::string bytes;
    off_t size;
    timespec mtime;
    ino_t inode;
    dev_t device;
};

std::mutex cacheMutex;
std::map<std::string, Known> cache;

void SetError(std::string* error, const std::string& text) {
    if (error) *error = text;
}

std::string SystemError(const char* what, const std::string& path, int err) {
    return fmt::format("{} {}: {}", what, path, std::strerror(err));
}

bool SameIdentity(const Known& known, const struct stat& st) {
    return known.size == st.st_size && known.mtime.tv_sec == st.st_mtim.tv_sec &&
           known.mtime.tv_nsec == st.st_mtim.tv_nsec && known.inode == st.st_ino && known.device == st.st_dev;
}

void Remember(const std::string& path, const std::string& bytes, const struct stat& st) {
    std::lock_guard lock(cacheMutex);
    cache[path] = Known{bytes, st.st_size, st.st_mtim, st.st_ino, st.st_dev};
}

void Forget(const std::string& path) {
    std::lock_guard lock(cacheMutex);
    cache.erase(path);
}

std::string ParentOf(const std::string& path) {
    const auto slash = path.find_last_of('/');
    if (slash == std::string::npos) return ".";
    if (slash == 0) return "/";
    return path.substr(0, slash);
}

std::string NameOf(const std::string& path) {
    const auto slash = path.find_last_of('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

int OpenRetrying(const char* path, int flags, mode_t mode = 0) {
    int fd;
    do {
        fd = ::open(path, flags, mode);
    } while (fd < 0 && errno == EINTR);
    return fd;
}

// Reads the open file to its end; `st` is its identity as of the start of the read.
std::optional<std::string> ReadFd(int fd, const std::string& path, std::string* error, struct stat& st) {
    if (::fstat(fd, &st) != 0) {
        SetError(error, SystemError("Cannot stat", path, errno));
        return std::nullopt;
    }
    std::string bytes;
    if (st.st_size > 0) bytes.reserve(static_cast<std::size_t>(st.st_size));
    char buffer[64 * 1024];
    for (;;) {
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n == 0) return bytes;
        if (n < 0) {
            if (errno == EINTR) continue;
            SetError(error, SystemError("Cannot read", path, errno));
            return std::nullopt;
        }
        bytes.append(buffer, static_cast<std::size_t>(n));
    }
}

std::optional<std::string> ReadWithIdentity(const std::string& path, std::string* error, struct stat& st) {
    const int fd = OpenRetrying(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        SetError(error, SystemError("Cannot open", path, errno));
        return std::nullopt;
    }
    auto bytes = ReadFd(fd, path, error, st);
    ::close(fd);
    return bytes;
}

bool WriteFully(int fd, const std::string& bytes) {
    const char* at = bytes.data();
    std::size_t left = bytes.size();
    while (left > 0) {
        const ssize_t n = ::write(fd, at, left);
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        at += n;
        left -= static_cast<std::size_t>(n);
    }
    return true;
}

// A crash before the folder reaches the disk can lose the rename even though the file
// data is safe. The new file is already in place by then, so this only warns.
void SyncFolder(const std::string& folder) {
    const int fd = OpenRetrying(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0 || ::fsync(fd) != 0) Log::Warning(SystemError("Cannot sync folder", folder, errno));
    if (fd >= 0) ::close(fd);
}

// The whole atomic write; `written` receives the new file's identity.
bool WriteReplacing(const std::string& path, const std::string& bytes, std::string* error, struct stat& written) {
    static std::atomic<unsigned> counter{0};
    const std::string folder = ParentOf(path);
    const std::string temp =
        Join(folder, fmt::format(".{}.tmp.{}.{}", NameOf(path), ::getpid(), counter.fetch_add(1)));

    const int fd = OpenRetrying(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd < 0) {
        SetError(error, SystemError("Cannot create a temporary file for", path, errno));
        return false;
    }
    const char* failed = nullptr;
    int err = 0;
    const auto fail = [&](const char* what) {
        failed = what;
        err = errno;
    };
    if (!WriteFully(fd, bytes)) fail("Cannot write");
    else if (::fsync(fd) != 0) fail("Cannot sync");
    else if (::fstat(fd, &written) != 0) fail("Cannot stat");
    if (::close(fd) != 0 && !failed) fail("Cannot close");
    if (!failed && ::rename(temp.c_str(), path.c_str()) != 0) fail("Cannot replace");
    if (failed) {
        SetError(error, SystemError(failed, path, err));
        ::unlink(temp.c_str());
        return false;
    }
    SyncFolder(folder);
    return true;
}

}  // namespace

std::optional<std::string> ReadAll(const std::string& path, std::string* error) {
    struct stat st;
    return ReadWithIdentity(path, error, st);
}

bool Exists(const std::string& path) {
    struct stat st;
    return ::stat(path.c_str(), &st) == 0;
}

bool WriteAtomic(const std::string& path, const std::string& bytes, std::string* error) {
    // Not remembered: a save game need not be kept in memory twice.
    Forget(path);
    struct stat st;
    return WriteReplacing(path, bytes, error, st);
}

bool WriteIfChanged(const std::string& path, const std::string& bytes, std::string* error, bool* written) {
    if (written) *written = false;
    struct stat st;
    if (::stat(path.c_str(), &st) == 0) {
        bool checkDisk = true;
        {
            std::lock_guard lock(cacheMutex);
            const auto known = cache.find(path);
            if (known != cache.end() && SameIdentity(known->second, st)) {
                if (known->second.bytes == bytes) return true;
                checkDisk = false;  // we know what is there, and it differs
            }
        }
        if (checkDisk) {
            const auto current = ReadWithIdentity(path, nullptr, st);
            if (current) Remember(path, *current, st);
            if (current == bytes) return true;
        }
    }
    if (!WriteReplacing(path, bytes, error, st)) return false;
    Remember(path, bytes, st);
    if (written) *written = true;
    return true;
}

bool Remove(const std::string& path, std::string* error) {
    Forget(path);
    if (::unlink(path.c_str()) == 0 || errno == ENOENT) return true;
    SetError(error, SystemError("Cannot remove", path, errno));
    return false;
}

bool MakeDirs(const std::string& path, std::string* error) {
    if (path.empty()) {
        SetError(error, "Cannot create a folder with an empty name");
        return false;
    }
    for (std::size_t end = path.find('/', 1);; end = path.find('/', end + 1)) {
        const std::string part = path.substr(0, end);
        if (::mkdir(part.c_str(), 0777) != 0) {
            const int err = errno;
            struct stat st;
            const bool isFolder = ::stat(part.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
            if (!isFolder) {
                SetError(error, SystemError("Cannot create folder", part, err == EEXIST ? ENOTDIR : err));
                return false;
            }
        }
        if (end == std::string::npos) return true;
    }
}

std::string Join(const std::string& a, const std::string& b) {
    if (a.empty() || (!b.empty() && b.front() == '/')) return b;
    if (b.empty()) return a;
    return a.back() == '/' ? a + b : a + "/" + b;
}

}  // namespace engine::Files
