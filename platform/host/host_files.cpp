#include "platform/host/host_files.h"

#include "platform/host/atomic_file.h"

#include <cerrno>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr mode_t kOwnerOnlyFile = 0600;
constexpr mode_t kOwnerOnlyFolder = 0700;
// How often an append opens the file again because a rewrite replaced it
// while the append waited for the lock.
constexpr int kOpenAttempts = 8;

// An open file descriptor, closed (and so unlocked) when it goes.
class Descriptor {
public:
    explicit Descriptor(int fd) : fd(fd) {}
    ~Descriptor() {
        if (fd >= 0) close(fd);
    }
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    int Get() const { return fd; }
    bool IsOpen() const { return fd >= 0; }

private:
    int fd;
};

// Takes the file's exclusive lock, waiting through interrupting signals.
bool Lock(int fd) {
    for (;;) {
        if (flock(fd, LOCK_EX) == 0) return true;
        if (errno != EINTR) return false;
    }
}

// Whether the open file is still the one the path names: a rewrite may have
// put another in its place while the lock was awaited.
bool StillNamed(int fd, const std::string& path) {
    struct stat opened {};
    struct stat named {};
    return fstat(fd, &opened) == 0 && stat(path.c_str(), &named) == 0 && opened.st_dev == named.st_dev &&
           opened.st_ino == named.st_ino;
}

// Ends a call with its outcome, handed on where the caller asked for it.
bool Answer(const HostFileOutcome& result, HostFileOutcome* outcome) {
    if (outcome != nullptr) *outcome = result;
    return result.Done();
}

HostFileOutcome FailedWith(int error) {
    HostFileOutcome outcome;
    outcome.result = HostFile_Failed;
    outcome.error = error;
    return outcome;
}

}  // namespace

bool HostMakeFolders(const std::string& path) {
    struct stat info {};
    if (path.empty()) return false;
    if (stat(path.c_str(), &info) == 0) return S_ISDIR(info.st_mode);
    const std::size_t slash = path.find_last_of('/');
    if (slash != std::string::npos && slash > 0 && !HostMakeFolders(path.substr(0, slash))) return false;
    // Another program may make the same folder at the same moment.
    return mkdir(path.c_str(), kOwnerOnlyFolder) == 0 || errno == EEXIST;
}

bool HostAppendRecord(const std::string& path, const std::string& record) {
    for (int attempt = 0; attempt < kOpenAttempts; ++attempt) {
        HostFileOutcome opened;
        Descriptor file(HostOpenRegularFile(path, O_WRONLY | O_APPEND | O_CREAT, kOwnerOnlyFile, opened));
        if (!file.IsOpen() || !Lock(file.Get())) return false;
        if (!StillNamed(file.Get(), path)) continue;
        for (;;) {
            const ssize_t wrote = write(file.Get(), record.data(), record.size());
            if (wrote < 0 && errno == EINTR) continue;
            return wrote == static_cast<ssize_t>(record.size());
        }
    }
    return false;
}

bool HostRewriteFile(const std::string& path, std::size_t maxBytes,
                     const std::function<std::optional<std::string>(const std::string& contents)>& rewrite,
                     HostFileOutcome* outcome) {
    for (int attempt = 0; attempt < kOpenAttempts; ++attempt) {
        HostFileOutcome result;
        Descriptor file(HostOpenRegularFile(path, O_RDONLY, 0, result));
        if (!file.IsOpen()) {
            if (result.result != HostFile_Missing) return Answer(result, outcome);
            const std::optional<std::string> replacement = rewrite(std::string());
            if (replacement) HostWriteFileAtomically(path, *replacement, &result);
            return Answer(replacement ? result : HostFileOutcome{}, outcome);
        }
        if (!Lock(file.Get())) return Answer(FailedWith(errno), outcome);
        if (!StillNamed(file.Get(), path)) continue;
        std::string contents;
        result = HostReadOpenFile(file.Get(), maxBytes, contents);
        if (!result.Done()) return Answer(result, outcome);
        const std::optional<std::string> replacement = rewrite(contents);
        // The lock is held until the new file has taken the name.
        if (replacement) HostWriteFileAtomically(path, *replacement, &result);
        return Answer(result, outcome);
    }
    return Answer(FailedWith(EAGAIN), outcome);
}
