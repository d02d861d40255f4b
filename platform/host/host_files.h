// Files that several running programs share: a record appended whole by one
// write, and a file rewritten as a whole by replacing it. Both take the
// file's lock, so that a rewrite never loses a record appended meanwhile.
#pragma once

#include "platform/host/regular_file.h"

#include <cstddef>
#include <functional>
#include <optional>
#include <string>

// Creates the folder and every missing folder above it (for the owner only).
// Answers whether the folder is there afterwards.
bool HostMakeFolders(const std::string& path);

// Appends the record to the file, creating it (for the owner only) when it is
// missing, in one write to a file opened for appending: records written by
// several programs at once never mix, and a record is complete on disk or
// not there at all. Anything but a regular file is refused
// (HostOpenRegularFile). Answers whether it was written.
bool HostAppendRecord(const std::string& path, const std::string& record);

// Hands the file's whole contents (empty when it is missing) to rewrite; when
// that answers a text, the file is replaced by it atomically
// (HostWriteFileAtomically: through a symbolic link, the file it names).
// Appends wait while this runs, and go to the new file afterwards. A file
// that is not a regular file, or is longer than maxBytes, is refused unread
// and rewrite is not called. Answers whether the file could be read (and,
// when a text was answered, replaced); outcome (when given) says why not.
bool HostRewriteFile(const std::string& path, std::size_t maxBytes,
                     const std::function<std::optional<std::string>(const std::string& contents)>& rewrite,
                     HostFileOutcome* outcome = nullptr);
