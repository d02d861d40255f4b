/*
 * Maps registry calls onto folders and files and caches no value or key list, so changes made on
 * disk by other programs show at the next call. A handle is only a folder path with its access
 * bits. Calls that take a name or key path check it first, then KeyFolder turns the handle into a
 * folder, and the value's suffix picks the file and with it the type. Both setters go through
 * SetValueFile, and both sub-key calls through ListSubKeys. The state shared between calls is the
 * static root record, the count of open handles and the environment variable that moves the root.
 */
#include "platform/host/registry_store.h"

#include "platform/host/atomic_file.h"
#include "platform/host/host.h"
#include "platform/host/regular_file.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <string_view>
#include <utility>
#include <vector>

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

// An open key: the folder it names and the access it was opened with. The
// predefined root keeps no folder; it follows KALDER_REGISTRY_ROOT instead.
struct RegistryKeyRecord {
    std::string folder;
    RegAccess access = 0;
    // When set, KeyFolder ignores the stored folder and RegCloseKey leaves the record alone, as it
    // is static and was not made with new.
    bool predefined = false;
};

namespace {

constexpr const char* kStringSuffix = ".sz";
// The longest suffix, six bytes: with a value name of 249 bytes the file name comes to 255.
constexpr const char* kDwordSuffix = ".dword";
// Largest uint32 has ten decimal digits.
constexpr std::size_t kMaxDwordDigits = 10;

RegistryKeyRecord localMachine{std::string(), KEY_ALL_ACCESS, true};
std::atomic<std::size_t> openHandles{0};

// The size test must come first: without it the subtraction would wrap for a text shorter than the
// suffix.
bool EndsWith(std::string_view text, std::string_view suffix) {
    return text.size() >= suffix.size() && text.substr(text.size() - suffix.size()) == suffix;
}

// A name may become one file name and nothing else.
bool IsAcceptedName(std::string_view name, std::size_t maxLength) {
    // A backslash passes: key paths have already been split at it, and in a value name it is an
    // ordinary file name byte.
    return !name.empty() && name.size() <= maxLength && name != "." && name != ".." &&
           name.find('/') == std::string_view::npos;
}

bool IsAcceptedValueName(const char* name) {
    return name != nullptr && IsAcceptedName(name, kRegMaxValueNameLength);
}

// Splits a key path at its backslashes into the relative folder path; fails
// when any component is refused, before anything is touched.
bool KeyPathToFolders(const char* path, std::string& folders) {
    if (path == nullptr) return false;
    const std::string_view text(path);
    folders.clear();
    // "Software\Kalder" becomes "Software/Kalder". An empty path, a doubled backslash or one at
    // either end yields an empty part and is refused, so no path can mean the parent key itself.
    // On failure folders may hold the parts accepted so far.
    std::size_t start = 0;
    for (;;) {
        const std::size_t end = text.find('\\', start);
        const std::string_view part =
            text.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start);
        if (!IsAcceptedName(part, kRegMaxKeyNameLength)) return false;
        if (!folders.empty()) folders += '/';
        folders += part;
        if (end == std::string_view::npos) return true;
        start = end + 1;
    }
}

// The root is worked out anew at each use, while a key opened under it keeps the path it had then,
// even if the variable changes later.
std::string KeyFolder(RegistryKey key) {
    return key->predefined ? RegLocalMachineFolder() : key->folder;
}

// stat follows symbolic links, so a link to a folder counts as a folder.
bool IsFolder(const std::string& path) {
    struct stat info {};
    return ::stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

// Makes a folder, or accepts one that is already there.
bool MakeFolder(const std::string& path) {
    // Trying mkdir before looking leaves no gap between check and creation: if another process
    // makes the folder first, this still succeeds. EEXIST is also reported for a plain file of
    // that name, hence the second test.
    if (::mkdir(path.c_str(), 0755) == 0) return true;
    return errno == EEXIST && IsFolder(path);
}

// The caller owns the new record and gives it back through RegCloseKey, which lowers the count
// again.
int NewHandle(std::string folder, RegAccess access, RegistryKey* out) {
    *out = new RegistryKeyRecord{std::move(folder), access, false};
    ++openHandles;
    return 1;
}

// Removes a file; a file that is not there counts as removed.
bool RemoveIfPresent(const std::string& path) {
    return ::unlink(path.c_str()) == 0 || errno == ENOENT;
}

// Writes the value file NAME + suffix and drops the value's other type.
int SetValueFile(RegistryKey key, const char* name, const char* suffix, const char* otherSuffix,
                 std::string_view data) {
    if (key == nullptr || (key->access & KEY_SET_VALUE) == 0 || !IsAcceptedValueName(name)) return 0;
    const std::string folder = KeyFolder(key);
    // The new file is written before the other type's file is removed, so a failed write does not
    // cost the key a value stored in the other type.
    if (!HostWriteFileAtomically(folder + '/' + name + suffix, data)) return 0;
    return RemoveIfPresent(folder + '/' + name + otherSuffix) ? 1 : 0;
}

// The names of the sub-folders of folder, sorted.
bool ListSubKeys(const std::string& folder, std::vector<std::string>& names) {
    DIR* dir = ::opendir(folder.c_str());
    if (dir == nullptr) return false;
    names.clear();
    while (const dirent* entry = ::readdir(dir)) {
        const std::string_view name(entry->d_name);
        if (name == "." || name == "..") continue;
        if (IsFolder(folder + '/' + entry->d_name)) names.emplace_back(name);
    }
    ::closedir(dir);
    // readdir gives no particular order; RegSubKeyName needs a fixed one for its indexes.
    std::sort(names.begin(), names.end());
    return true;
}

// A decimal number of at most 32 bits, digits only (one trailing line feed allowed).
bool ParseDword(std::string_view text, std::uint32_t& value) {
    if (EndsWith(text, "\n")) text.remove_suffix(1);
    // Ten digits at most also keep the 64-bit sum below from overflowing. "4294967295" is
    // accepted; "4294967296" has ten digits too and is refused only by the range test after the
    // loop. value is written on success alone.
    if (text.empty() || text.size() > kMaxDwordDigits) return false;
    std::uint64_t number = 0;
    for (const char c : text) {
        if (c < '0' || c > '9') return false;
        number = number * 10 + static_cast<std::uint64_t>(c - '0');
    }
    if (number > UINT32_MAX) return false;
    value = static_cast<std::uint32_t>(number);
    return true;
}

}  // namespace

// The build names the default root (CMakeLists.txt: kalder/registry under the
// installation's sysconfdir); a build without it gets the same for an
// installation of bin/ beside etc/.
#ifndef KALDER_REGISTRY_DEFAULT
#define KALDER_REGISTRY_DEFAULT "../etc/kalder/registry"
#endif
const char* const kRegDefaultRoot = KALDER_REGISTRY_DEFAULT;

std::string RegistryRootBeside(const std::string& modulePath, const char* root) {
    const std::filesystem::path given(root);
    if (given.is_absolute() || modulePath.empty()) return given.string();
    // The ".." parts are folded in the text alone, so symbolic links on the way are not resolved.
    return (std::filesystem::path(modulePath).parent_path() / given).lexically_normal().string();
}

std::string RegistryDefaultRoot() { return RegistryRootBeside(HostModulePath(), kRegDefaultRoot); }

std::string RegistryRootFolder() {
    const char* root = std::getenv(kRegRootVariable);
    return root != nullptr && root[0] != '\0' ? std::string(root) : RegistryDefaultRoot();
}

std::string RegLocalMachineFolder() {
    return RegistryRootFolder() + '/' + kRegLocalMachineFolder;
}

RegistryKey RegLocalMachine() {
    return &localMachine;
}

int RegOpenKey(RegistryKey parent, const char* subKeyPath, RegAccess access, RegistryKey* out) {
    if (out == nullptr) return 0;
    *out = nullptr;
    std::string folders;
    if (parent == nullptr || !KeyPathToFolders(subKeyPath, folders)) return 0;
    std::string folder = KeyFolder(parent) + '/' + folders;
    if (!IsFolder(folder)) return 0;
    return NewHandle(std::move(folder), access, out);
}

int RegCreateKey(RegistryKey parent, const char* subKeyPath, RegAccess access, RegistryKey* out) {
    if (out == nullptr) return 0;
    *out = nullptr;
    std::string folders;
    if (parent == nullptr || !KeyPathToFolders(subKeyPath, folders)) return 0;
    // A handle does not keep its folder in existence: the key may have been deleted since it was
    // opened, so an ordinary parent is checked again and not recreated.
    std::string folder = KeyFolder(parent);
    // The local-machine folder appears with its first key.
    if (parent->predefined ? !MakeFolder(folder) : !IsFolder(folder)) return 0;
    // mkdir makes one level at a time, so "A/B" makes A, then A/B. A failure partway leaves the
    // folders already made.
    std::size_t start = 0;
    for (;;) {
        const std::size_t end = folders.find('/', start);
        folder += '/';
        folder.append(folders, start, end == std::string::npos ? std::string::npos : end - start);
        if (!MakeFolder(folder)) return 0;
        if (end == std::string::npos) break;
        start = end + 1;
    }
    return NewHandle(std::move(folder), access, out);
}

int RegCloseKey(RegistryKey key) {
    if (key == nullptr) return 0;
    // The root counts as closed without being freed or counted, so callers may treat it like any
    // other handle.
    if (key->predefined) return 1;
    delete key;
    --openHandles;
    return 1;
}

std::size_t RegOpenHandleCount() {
    return openHandles;
}

int RegQueryString(RegistryKey key, const char* name, std::string& text, HostFileOutcome* outcome) {
    if (key == nullptr || !IsAcceptedValueName(name)) return 0;
    return HostReadRegularFile(KeyFolder(key) + '/' + name + kStringSuffix, kRegMaxStringBytes, text, outcome) ? 1
                                                                                                                : 0;
}

int RegQueryDword(RegistryKey key, const char* name, std::uint32_t& value) {
    if (key == nullptr || !IsAcceptedValueName(name)) return 0;
    // Read into a local text, so the caller's value is unchanged on failure. The file limit of 16
    // bytes leaves room for ten digits and a line feed; ParseDword refuses the rest.
    std::string text;
    if (!HostReadRegularFile(KeyFolder(key) + '/' + name + kDwordSuffix, kRegMaxDwordFileBytes, text)) return 0;
    return ParseDword(text, value) ? 1 : 0;
}

int RegSetString(RegistryKey key, const char* name, const char* text) {
    if (text == nullptr) return 0;
    const std::string_view data(text);
    // The same limit as in RegQueryString, so a text that can be set can be read back.
    if (data.size() > kRegMaxStringBytes) return 0;
    return SetValueFile(key, name, kStringSuffix, kDwordSuffix, data);
}

int RegSetDword(RegistryKey key, const char* name, std::uint32_t value) {
    return SetValueFile(key, name, kDwordSuffix, kStringSuffix, std::to_string(value));
}

int RegDeleteValue(RegistryKey key, const char* name) {
    if (key == nullptr || (key->access & KEY_SET_VALUE) == 0 || !IsAcceptedValueName(name)) return 0;
    const std::string base = KeyFolder(key) + '/' + name;
    // Both removals run before the results are joined; putting the calls straight into the ||
    // would skip the second once the first succeeded, leaving a number file behind.
    const bool removedString = ::unlink((base + kStringSuffix).c_str()) == 0;
    const bool removedDword = ::unlink((base + kDwordSuffix).c_str()) == 0;
    return removedString || removedDword ? 1 : 0;
}

int RegDeleteKey(RegistryKey key, const char* subKeyPath) {
    std::string folders;
    // Handles still open on the deleted key stay allocated and must be closed as usual.
    if (key == nullptr || !KeyPathToFolders(subKeyPath, folders)) return 0;
    const std::string folder = KeyFolder(key) + '/' + folders;
    DIR* dir = ::opendir(folder.c_str());
    if (dir == nullptr) return 0;
    // Everything in the folder is looked at before anything is removed: a
    // sub-key or a file that is not ours leaves the key whole.
    std::vector<std::string> files;
    bool deletable = true;
    while (const dirent* entry = ::readdir(dir)) {
        const std::string_view name(entry->d_name);
        if (name == "." || name == "..") continue;
        const std::string path = folder + '/' + entry->d_name;
        struct stat info {};
        // Temporary files left by an unfinished write count as ours, so they do not block the
        // deletion. A folder named like a value, such as "x.sz", is not a regular file and does
        // block it.
        const bool ours = ::stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode) &&
                          (EndsWith(name, kStringSuffix) || EndsWith(name, kDwordSuffix) ||
                           name.substr(0, std::string_view(kHostTempFilePrefix).size()) == kHostTempFilePrefix);
        if (!ours) {
            deletable = false;
            break;
        }
        files.push_back(path);
    }
    ::closedir(dir);
    if (!deletable) return 0;
    for (const std::string& file : files) {
        if (!RemoveIfPresent(file)) return 0;
    }
    // rmdir refuses a folder that is not empty, so an entry added since the listing survives and
    // the call fails, though the listed values are gone by then.
    return ::rmdir(folder.c_str()) == 0 ? 1 : 0;
}

int RegCountSubKeys(RegistryKey key, std::uint32_t& count) {
    std::vector<std::string> names;
    if (key == nullptr || !ListSubKeys(KeyFolder(key), names) || names.size() > UINT32_MAX) return 0;
    count = static_cast<std::uint32_t>(names.size());
    return 1;
}

int RegSubKeyName(RegistryKey key, std::uint32_t index, std::string& name) {
    std::vector<std::string> names;
    // The folder is listed again on each call, so adding or deleting a key shifts the indexes
    // after it; a caller deleting while it enumerates should go from the last index down. Byte
    // order puts "B" before "a".
    if (key == nullptr || !ListSubKeys(KeyFolder(key), names) || index >= names.size()) return 0;
    name = std::move(names[index]);
    return 1;
}
