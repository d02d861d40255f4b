// Files whose size the shell does not choose (the history, the symbol table,
// a profile, a registry value) are read only when they are regular files, and
// only up to a bound that the caller names. A FIFO, a device such as
// /dev/zero, a folder or a socket is refused before anything is read from it,
// and the open never waits (a FIFO without a writer would hold it for ever);
// a file longer than the bound is refused. Files that the shell writes whole
// (HostWriteFileAtomically) are refused the same way when something other
// than a regular file stands at their name.
#pragma once

#include <cstddef>
#include <string>

enum HostFileResult_e {
    HostFile_Done,        // the file was read, opened or written
    HostFile_Missing,     // no file of that name
    HostFile_NotRegular,  // a folder, FIFO, device or socket: refused
    HostFile_TooLarge,    // longer than the bound: refused, not read
    HostFile_Failed,      // it could not be opened, read or written: error says why
};

// What became of a file operation.
struct HostFileOutcome {
    HostFileResult_e result = HostFile_Done;
    int error = 0;          // the system's error number, for Missing and Failed
    std::size_t bound = 0;  // the bound that was passed, for TooLarge
    bool Done() const { return result == HostFile_Done; }
};

// Why the operation failed, as a message shows it: "not a regular file",
// "larger than 1048576 bytes", or the system's text of the error ("No such
// file or directory"). Empty when it was done.
std::string HostFileProblem(const HostFileOutcome& outcome);

// Opens the file with the open flags (O_RDONLY, O_WRONLY | O_APPEND |
// O_CREAT, ...; O_CLOEXEC is added, and mode is that of a file O_CREAT
// makes) without waiting: the open is non-blocking, the descriptor is then
// checked to name a regular file, and only then made blocking again. Answers
// the descriptor, which the caller closes, or -1 with outcome saying why.
int HostOpenRegularFile(const std::string& path, int flags, unsigned mode, HostFileOutcome& outcome);

// Reads the rest of the open file into contents; a file longer than maxBytes
// is refused (HostFile_TooLarge) and contents is then left as it was.
HostFileOutcome HostReadOpenFile(int fd, std::size_t maxBytes, std::string& contents);

// Reads the whole regular file of at most maxBytes bytes into contents.
// Answers whether it was read; contents is left as it was when not, and
// outcome (when given) says why.
bool HostReadRegularFile(const std::string& path, std::size_t maxBytes, std::string& contents,
                         HostFileOutcome* outcome = nullptr);

// What HostReadRegularFile would find at the path, from its type and size,
// without reading it: lets a message say why a read failed.
HostFileOutcome HostCheckRegularFile(const std::string& path, std::size_t maxBytes);

// The path of the file that path names once every symbolic link in its last
// component is followed (at most kHostMaxLinkHops of them), so that a file
// replaced whole is the one a link names and the link stays. A link to a file
// not yet made gives that file's path; a path that is no link is its own.
inline constexpr int kHostMaxLinkHops = 40;
std::string HostFollowLinks(const std::string& path);
