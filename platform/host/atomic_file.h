// Files replaced whole: the new contents are written beside the file under a
// temporary name and then renamed over it, so a reader sees the old contents
// or the new, never a part, and a write that fails (a full disk) leaves the
// old file as it was. The registry's values, the JUnit report, an exported
// profile and a script that Write records are written this way.
#pragma once

#include "platform/host/regular_file.h"

#include <string>
#include <string_view>

// Temporary files begin with this prefix and end in digits, so that they never
// look like a registry value or a report.
inline constexpr const char* kHostTempFilePrefix = ".kalder-tmp.";

// Replaces the file at path by data; a file made anew has mode 0644, a file
// replaced keeps its permissions. When path
// is a symbolic link, the file it names is replaced and the link stays
// (HostFollowLinks). A folder, FIFO, device or socket at that name is refused
// (HostFile_NotRegular) and left alone. The temporary file is made in the
// same folder as the file and flushed to disk before the rename; on failure it
// is removed and the file is left as it was. Answers whether the file now
// holds data; outcome (when given) says why not.
bool HostWriteFileAtomically(const std::string& path, std::string_view data, HostFileOutcome* outcome = nullptr);
