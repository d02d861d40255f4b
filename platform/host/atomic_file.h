// Files replaced whole: the new contents are written beside the file under a
// temporary name and then renamed over it, so a reader sees the old contents
// or the new, never a part. The registry's values and the JUnit report are
// written this way.
#pragma once

#include <string>
#include <string_view>

// Temporary files begin with this prefix and end in digits, so that they never
// look like a registry value or a report.
inline constexpr const char* kHostTempFilePrefix = ".kalder-tmp.";

// Replaces the file at path (made when missing) by data, mode 0644. The
// temporary file is made in the same folder; on failure it is removed and the
// file at path is left as it was. Answers whether the file now holds data.
bool HostWriteFileAtomically(const std::string& path, std::string_view data);
