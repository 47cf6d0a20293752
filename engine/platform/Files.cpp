/*
 * Reads whole files and replaces them by way of a temporary file, a sync and a rename. Both write
 * functions go through WriteReplacing; WriteIfChanged first consults a per-path cache of bytes and
 * file identity, which WriteAtomic and Remove clear for their path. The temporary's name carries
 * the writer's process id, and RemoveStaleTemporaries parses it back to tell an abandoned file
 * from one still being written. Failures come back as return values with an optional error text.
 */
#include "engine/platform/Files.h"

#include "engine/platform/Log.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <random>
#include <sstream>
#include <string_view>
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

// Guards the map only; it is released before any file is read or written, so a slow disk does not
// block other paths.
std::mutex cacheMutex;
std::map<std::string, Known> cache;

void SetError(std::string* error, const std::string& text) {
    if (error) *error = text;
}

std::string SystemError(const char* what, const std::string& path, int err) {
    return fmt::format("{} {}: {}", what, path, std::strerror(err));
}

// Inode and device catch a file swapped for another of the same size and modification time.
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

// "a/b/save" gives "a/b", "/save" gives "/", and a bare "save" gives ".", so the result can always
// be opened as a folder.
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
    // Taken before the first read, so a change made during the read leaves an outdated identity
    // behind and a later comparison will normally fail and read again.
    if (::fstat(fd, &st) != 0) {
        SetError(error, SystemError("Cannot stat", path, errno));
        return std::nullopt;
    }
    std::string bytes;
    // The size is only a hint: files under /proc report 0 yet have content, so the loop runs until
    // read returns 0.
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

// A single write may accept only part of the data, so this advances by what was taken. On failure
// errno is left for the caller to report.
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
    // When the open fails, fsync is skipped and errno still holds the reason for the failed open.
    if (fd < 0 || ::fsync(fd) != 0) Log::Warning(SystemError("Cannot sync folder", folder, errno));
    if (fd >= 0) ::close(fd);
}

constexpr std::string_view kTemporaryMark = ".wronghouse-tmp-";
constexpr std::size_t kRandomDigits = 16;

// The writer's process id when `name` is exactly of our temporaries' form.
std::optional<pid_t> TemporaryWriter(std::string_view name) {
    // The last mark counts, because the target's own name might contain the same text. In
    // ".a.wronghouse-tmp-12-0123456789abcdef" it sits at index 2, the smallest allowed: a dot plus
    // at least one character of the name.
    const std::size_t mark = name.rfind(kTemporaryMark);
    if (name.size() < 2 || name[0] != '.' || mark == std::string_view::npos || mark < 2) return std::nullopt;
    std::string_view rest = name.substr(mark + kTemporaryMark.size());
    const std::size_t dash = rest.find('-');
    if (dash == std::string_view::npos) return std::nullopt;
    const std::string_view pid = rest.substr(0, dash), random = rest.substr(dash + 1);
    // Nine digits at most keep the id within a 32-bit pid_t. Refusing a leading zero also rules
    // out id 0, which kill would take as the caller's own process group.
    if (pid.empty() || pid.size() > 9 || pid[0] == '0' || random.size() != kRandomDigits) return std::nullopt;
    for (char c : pid)
        if (c < '0' || c > '9') return std::nullopt;
    for (char c : random)
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return std::nullopt;
    return static_cast<pid_t>(std::stol(std::string(pid)));
}

// When the process with this id started, in seconds since the epoch; nullopt when there is
// none. Field 22 of /proc/PID/stat counts clock ticks since boot, /proc/stat's btime is boot.
std::optional<double> ProcessStart(pid_t pid) {
    // Signal 0 delivers nothing and only tests for the process. A permission error still means
    // that it exists, so only ESRCH counts as gone.
    if (::kill(pid, 0) != 0 && errno == ESRCH) return std::nullopt;
    const auto stat = ReadAll(fmt::format("/proc/{}/stat", pid));
    const auto system = ReadAll("/proc/stat");
    if (!stat || !system) return 0.0;  // alive, start unknown: treat as older than any file
    std::size_t at = stat->rfind(')');  // the command name may hold spaces and brackets
    if (at == std::string::npos) return 0.0;
    std::istringstream fields(stat->substr(at + 1));
    std::string field;
    // The text after the bracket starts at field 3, so twenty words are read and the last one kept
    // is field 22.
    for (int i = 3; i <= 22 && fields >> field; ++i) {}
    const std::size_t btime = system->find("\nbtime ");
    if (field.empty() || btime == std::string::npos) return 0.0;
    const double ticks = std::strtod(field.c_str(), nullptr);
    // The 7 skips "\nbtime " including its newline, landing on the digits.
    const double boot = std::strtod(system->c_str() + btime + 7, nullptr);
    return boot + ticks / static_cast<double>(::sysconf(_SC_CLK_TCK));
}

// The whole atomic write; `written` receives the new file's identity.
bool WriteReplacing(const std::string& path, const std::string& bytes, std::string* error, struct stat& written) {
    const std::string folder = ParentOf(path);
    const std::string temp = TemporaryFor(path);

    // O_EXCL refuses a name already in use instead of overwriting it. The new file's permissions
    // come from 0666 and the umask, not from the file it replaces.
    const int fd = OpenRetrying(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd < 0) {
        SetError(error, SystemError("Cannot create a temporary file for", path, errno));
        return false;
    }
    const char* failed = nullptr;
    int err = 0;
    // Saves errno at once, since the close and unlink that follow may change it.
    const auto fail = [&](const char* what) {
        failed = what;
        err = errno;
    };
    // The data must be synced before the rename, or a crash could leave the target's name on
    // incomplete content. The identity taken here stays valid for the target, because a rename
    // keeps inode, size and modification time.
    if (!WriteFully(fd, bytes)) fail("Cannot write");
    else if (::fsync(fd) != 0) fail("Cannot sync");
    else if (::fstat(fd, &written) != 0) fail("Cannot stat");
    // Closes after a failure too, but its own error counts only when nothing failed earlier. The
    // rename runs only if every step succeeded, so until then the old file is untouched.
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

std::string TemporaryFor(const std::string& path) {
    // Unique across threads and runs; not from the game's random source, whose draws replay.
    static const std::uint64_t base = (std::uint64_t{std::random_device{}()} << 32) ^ std::random_device{}();
    static std::atomic<std::uint64_t> counter{0};
    // The multiplier is odd, so different counter values give different products modulo 2^64, and
    // the XOR with a fixed base keeps them different.
    const std::uint64_t random = base ^ (counter.fetch_add(1) * 0x9E3779B97F4A7C15ull);
    // TemporaryWriter parses exactly this layout; change the two together, or leftovers will no
    // longer be recognised.
    return Join(ParentOf(path), fmt::format(".{}{}{}-{:016x}", NameOf(path), kTemporaryMark, ::getpid(), random));
}

int RemoveStaleTemporaries(const std::string& folder) {
    DIR* dir = ::opendir(folder.c_str());
    if (!dir) return 0;
    int removed = 0;
    while (const dirent* entry = ::readdir(dir)) {
        const auto writer = TemporaryWriter(entry->d_name);
        if (!writer) continue;
        const std::string path = Join(folder, entry->d_name);
        struct stat st;
        // lstat does not follow links, so a symbolic link with a matching name is skipped rather
        // than judged by its target.
        if (::lstat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode) || st.st_uid != ::geteuid()) continue;
        const double written = static_cast<double>(st.st_mtim.tv_sec) + st.st_mtim.tv_nsec * 1e-9;
        // With a file last written at 1000.0, a process started at 1000.8 keeps it, while one
        // started at 1002.0 must be a later user of the id, so the file goes. No process at all
        // also means removal.
        const auto start = ProcessStart(*writer);
        // A live writer may still be writing it. The second's margin covers the rounding of
        // the boot time; an id reused within it keeps its file until the next start.
        if (start && *start <= written + 1.0) continue;
        if (::unlink(path.c_str()) == 0) {
            ++removed;
            Log::Info("Removed {}, left by an interrupted write", path);
        }
    }
    ::closedir(dir);
    return removed;
}

std::optional<std::string> ReadAll(const std::string& path, std::string* error) {
    struct stat st;
    return ReadWithIdentity(path, error, st);
}

// Follows links and accepts folders too; a link whose target is gone counts as absent.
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

// Tries the cheapest proof first: a matching identity lets the cached bytes decide without
// reading, otherwise the file is read and compared. A missing or unreadable file goes straight to
// the write.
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
            // Remembered even when the content differs, so if the write below fails the cache
            // still describes what is on disk.
            if (current) Remember(path, *current, st);
            if (current == bytes) return true;
        }
    }
    // A failed write returns before the cache is updated, so unwritten bytes are never recorded as
    // present.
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
    // Creates each prefix in turn: "/a/b" makes "/a", then "/a/b". Searching from index 1 skips
    // the root slash, and the pass that finds no further slash handles the full path.
    for (std::size_t end = path.find('/', 1);; end = path.find('/', end + 1)) {
        const std::string part = path.substr(0, end);
        if (::mkdir(part.c_str(), 0777) != 0) {
            const int err = errno;
            struct stat st;
            // Any mkdir failure is fine if the folder is there, whether it existed before or
            // another process has just made it.
            const bool isFolder = ::stat(part.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
            if (!isFolder) {
                // "File exists" would mislead when a plain file blocks the way, so that case is
                // reported as not being a directory.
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
