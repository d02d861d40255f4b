#include "platform/host/atomic_file.h"

#include <atomic>
#include <cerrno>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// A temporary name already taken (left by a crashed run with the same process
// id, say) is passed over; after this many the write gives up.
constexpr int kMaxTempAttempts = 8;
constexpr mode_t kPermissionBits = 07777;

std::atomic<unsigned> tempCounter{0};

// Answers 0, or the error number of the write that failed.
int WriteAll(int fd, std::string_view data) {
    std::size_t done = 0;
    while (done < data.size()) {
        const ssize_t put = ::write(fd, data.data() + done, data.size() - done);
        if (put < 0) {
            if (errno == EINTR) continue;
            return errno;
        }
        done += static_cast<std::size_t>(put);
    }
    return 0;
}

// The folder part of path with its separator ("dir/"), or nothing for a bare
// file name, which lives in the working folder.
std::string FolderPrefix(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

// A folder in the file's place (EISDIR from the rename) is no regular file.
HostFileOutcome Failed(int error) {
    HostFileOutcome outcome;
    outcome.result = error == EISDIR ? HostFile_NotRegular : HostFile_Failed;
    outcome.error = error;
    return outcome;
}

HostFileOutcome NotRegular() {
    HostFileOutcome outcome;
    outcome.result = HostFile_NotRegular;
    return outcome;
}

// Writes data to a new temporary file beside target and renames it over
// target; answers what came of it.
HostFileOutcome Replace(const std::string& target, std::string_view data) {
    // Only a regular file (or none at all) may be replaced.
    struct stat info {};
    const bool replacing = ::stat(target.c_str(), &info) == 0;
    if (replacing && !S_ISREG(info.st_mode)) return NotRegular();
    if (!replacing && errno != ENOENT) return Failed(errno);
    const std::string folder = FolderPrefix(target);
    std::string temp;
    int fd = -1;
    for (int attempt = 0; attempt < kMaxTempAttempts && fd < 0; ++attempt) {
        temp = folder + kHostTempFilePrefix + std::to_string(::getpid()) + '.' + std::to_string(tempCounter++);
        fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
        if (fd < 0 && errno != EEXIST) return Failed(errno);
    }
    if (fd < 0) return Failed(EEXIST);
    // The new file keeps the old one's permissions (a history file stays
    // the owner's only).
    int error = replacing && ::fchmod(fd, info.st_mode & kPermissionBits) != 0 ? errno : 0;
    // A full disk may tell only at the flush or the close: each is checked.
    if (error == 0) error = WriteAll(fd, data);
    if (error == 0 && ::fsync(fd) != 0) error = errno;
    if (::close(fd) != 0 && error == 0) error = errno;
    if (error == 0 && ::rename(temp.c_str(), target.c_str()) != 0) error = errno;
    if (error != 0) {
        ::unlink(temp.c_str());
        return Failed(error);
    }
    return HostFileOutcome{};
}

}  // namespace

bool HostWriteFileAtomically(const std::string& path, std::string_view data, HostFileOutcome* outcome) {
    const HostFileOutcome result = Replace(HostFollowLinks(path), data);
    if (outcome != nullptr) *outcome = result;
    return result.Done();
}
