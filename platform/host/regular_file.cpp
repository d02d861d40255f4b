#include "platform/host/regular_file.h"

#include <cerrno>
#include <cstring>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr std::size_t kReadChunk = 65536;
// The longest link target followed; a longer one is left unfollowed.
constexpr std::size_t kMaxLinkTargetLength = 4096;

HostFileOutcome Outcome(HostFileResult_e result, int error = 0, std::size_t bound = 0) {
    HostFileOutcome outcome;
    outcome.result = result;
    outcome.error = error;
    outcome.bound = bound;
    return outcome;
}

// What a failed open means. A folder opened for writing, and a FIFO opened
// for writing that no one reads (refused at once, since the open does not
// wait), are no regular files either.
HostFileOutcome OpenFailure(int error) {
    if (error == ENOENT) return Outcome(HostFile_Missing, error);
    if (error == EISDIR || error == ENXIO) return Outcome(HostFile_NotRegular);
    return Outcome(HostFile_Failed, error);
}

// The folder part of path with its separator ("dir/"), or nothing for a bare
// file name.
std::string FolderPrefix(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

}  // namespace

std::string HostFileProblem(const HostFileOutcome& outcome) {
    switch (outcome.result) {
        case HostFile_Done:
            return std::string();
        case HostFile_NotRegular:
            return "not a regular file";
        case HostFile_TooLarge:
            return "larger than " + std::to_string(outcome.bound) + " bytes";
        case HostFile_Missing:
        case HostFile_Failed:
            break;
    }
    return std::strerror(outcome.error);
}

int HostOpenRegularFile(const std::string& path, int flags, unsigned mode, HostFileOutcome& outcome) {
    const int fd = ::open(path.c_str(), flags | O_NONBLOCK | O_CLOEXEC | O_NOCTTY, static_cast<mode_t>(mode));
    if (fd < 0) {
        outcome = OpenFailure(errno);
        return -1;
    }
    struct stat info {};
    if (::fstat(fd, &info) != 0) {
        outcome = Outcome(HostFile_Failed, errno);
        ::close(fd);
        return -1;
    }
    if (!S_ISREG(info.st_mode)) {
        outcome = Outcome(HostFile_NotRegular);
        ::close(fd);
        return -1;
    }
    // Reads and writes of the regular file wait as usual from here on.
    const int status = ::fcntl(fd, F_GETFL);
    if (status < 0 || ::fcntl(fd, F_SETFL, status & ~O_NONBLOCK) != 0) {
        outcome = Outcome(HostFile_Failed, errno);
        ::close(fd);
        return -1;
    }
    outcome = Outcome(HostFile_Done);
    return fd;
}

HostFileOutcome HostReadOpenFile(int fd, std::size_t maxBytes, std::string& contents) {
    std::string read;
    std::vector<char> chunk(kReadChunk);
    for (;;) {
        const ssize_t got = ::read(fd, chunk.data(), chunk.size());
        if (got < 0) {
            if (errno == EINTR) continue;
            return Outcome(HostFile_Failed, errno);
        }
        if (got == 0) break;
        // The read stops at the first byte past the bound: the rest of a file
        // that is too long is never read.
        if (static_cast<std::size_t>(got) > maxBytes - read.size()) return Outcome(HostFile_TooLarge, 0, maxBytes);
        read.append(chunk.data(), static_cast<std::size_t>(got));
    }
    contents = std::move(read);
    return Outcome(HostFile_Done);
}

bool HostReadRegularFile(const std::string& path, std::size_t maxBytes, std::string& contents,
                         HostFileOutcome* outcome) {
    HostFileOutcome result;
    const int fd = HostOpenRegularFile(path, O_RDONLY, 0, result);
    if (fd >= 0) {
        result = HostReadOpenFile(fd, maxBytes, contents);
        ::close(fd);
    }
    if (outcome != nullptr) *outcome = result;
    return result.Done();
}

HostFileOutcome HostCheckRegularFile(const std::string& path, std::size_t maxBytes) {
    HostFileOutcome result;
    const int fd = HostOpenRegularFile(path, O_RDONLY, 0, result);
    if (fd < 0) return result;
    struct stat info {};
    if (::fstat(fd, &info) != 0) {
        result = Outcome(HostFile_Failed, errno);
    } else if (static_cast<std::size_t>(info.st_size) > maxBytes) {
        result = Outcome(HostFile_TooLarge, 0, maxBytes);
    }
    ::close(fd);
    return result;
}

std::string HostFollowLinks(const std::string& path) {
    std::string current = path;
    for (int hop = 0; hop < kHostMaxLinkHops; ++hop) {
        char target[kMaxLinkTargetLength];
        const ssize_t length = ::readlink(current.c_str(), target, sizeof target);
        // No link (or none that can be read whole): this is the file.
        if (length <= 0 || static_cast<std::size_t>(length) >= sizeof target) return current;
        const std::string named(target, static_cast<std::size_t>(length));
        current = named.front() == '/' ? named : FolderPrefix(current) + named;
    }
    return current;
}
