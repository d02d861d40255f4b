// The registry, kept as a directory tree.
//
// The tree's root is the folder named by KALDER_REGISTRY_ROOT (by default the
// installation's kalder/registry under its sysconfdir, see kRegDefaultRoot);
// the local-machine root key is its folder HKEY_LOCAL_MACHINE. A key is a
// folder, and the backslashes of a key path separate nested folders. A string
// value NAME is the file NAME.sz holding the text exactly (no terminator, no
// line feed); a 32-bit number value is the file NAME.dword holding the number
// in decimal. One name holds one value: setting it in one type removes it in
// the other.
//
// Every call answers 1 on success and 0 on failure; nothing throws.
#pragma once

#include "platform/host/regular_file.h"

#include <cstddef>
#include <cstdint>
#include <string>

// An open key. Opaque: only these calls look inside. Every handle from
// RegOpenKey or RegCreateKey is closed once with RegCloseKey.
struct RegistryKeyRecord;
using RegistryKey = RegistryKeyRecord*;

// Access rights, with the values the Windows registry gives them. They are
// recorded in the handle; only KEY_SET_VALUE is checked: a key opened without
// it refuses RegSetString, RegSetDword and RegDeleteValue.
using RegAccess = std::uint32_t;
inline constexpr RegAccess KEY_QUERY_VALUE = 0x0001;
inline constexpr RegAccess KEY_SET_VALUE = 0x0002;
inline constexpr RegAccess KEY_CREATE_SUB_KEY = 0x0004;
inline constexpr RegAccess KEY_ENUMERATE_SUB_KEYS = 0x0008;
inline constexpr RegAccess KEY_NOTIFY = 0x0010;
inline constexpr RegAccess KEY_CREATE_LINK = 0x0020;
inline constexpr RegAccess KEY_READ = 0x20019;
inline constexpr RegAccess KEY_WRITE = 0x20006;
inline constexpr RegAccess KEY_ALL_ACCESS = 0xF003F;

// The environment variable naming the tree's root.
inline constexpr const char* kRegRootVariable = "KALDER_REGISTRY_ROOT";
// The root without it, as the build configured it: an absolute folder, or one
// relative to the folder of the running program (the installation's sysconfdir
// seen from its bindir, "../etc/kalder/registry"), so that an installation put
// under another prefix than the one configured still finds its own registry.
extern const char* const kRegDefaultRoot;
// The folder of the local-machine root key, under the tree's root.
inline constexpr const char* kRegLocalMachineFolder = "HKEY_LOCAL_MACHINE";

// Bounds. A string value holds at most kRegMaxStringBytes bytes: longer texts
// are refused when set, and a longer file is refused (not cut) when read. A
// number file longer than kRegMaxDwordFileBytes is refused. A key name (one
// component of a key path) holds at most kRegMaxKeyNameLength bytes, a value
// name at most kRegMaxValueNameLength, so that NAME.dword fits a file name.
inline constexpr std::size_t kRegMaxStringBytes = 64 * 1024;
inline constexpr std::size_t kRegMaxDwordFileBytes = 16;
inline constexpr std::size_t kRegMaxKeyNameLength = 255;
inline constexpr std::size_t kRegMaxValueNameLength = 249;

// The root folder for the program at modulePath: root itself when absolute,
// else root taken from the program's folder, lexically normalised
// ("/opt/k/bin/kalder" and "../etc/r" give "/opt/k/etc/r"). Without a module
// path a relative root stays as given. Touches no file.
std::string RegistryRootBeside(const std::string& modulePath, const char* root);
// The default root of the running program: kRegDefaultRoot beside
// HostModulePath().
std::string RegistryDefaultRoot();
// The tree's root folder: KALDER_REGISTRY_ROOT when set and not empty, else
// RegistryDefaultRoot(). Computed afresh on every call; touches no file.
std::string RegistryRootFolder();
// The folder of the local-machine root key: RegistryRootFolder() followed by
// "/HKEY_LOCAL_MACHINE". Touches no file.
std::string RegLocalMachineFolder();

// The predefined local-machine root key, with all access. It follows the
// current KALDER_REGISTRY_ROOT; closing it does nothing.
RegistryKey RegLocalMachine();

// Opens the existing key at subKeyPath (components separated by backslashes)
// under parent. On failure *out is set to no handle (nullptr). A component that
// is empty, "." or "..", holds '/' or is too long refuses the whole path.
int RegOpenKey(RegistryKey parent, const char* subKeyPath, RegAccess access, RegistryKey* out);
// Opens the key at subKeyPath under parent, creating every missing key on the
// way. The whole path is checked before anything is created. Under the
// local-machine root the HKEY_LOCAL_MACHINE folder is made when missing; the
// tree's root folder itself must exist.
int RegCreateKey(RegistryKey parent, const char* subKeyPath, RegAccess access, RegistryKey* out);
// Closes a handle from RegOpenKey or RegCreateKey. Fails for no handle.
int RegCloseKey(RegistryKey key);
// The number of handles opened and not yet closed (the predefined root is not
// counted); lets tests see that a handle was closed.
std::size_t RegOpenHandleCount();

// Reads a string value. Fails when it is missing, is a number value, or its
// file is longer than kRegMaxStringBytes or is not a regular file (a FIFO is
// refused without waiting for a writer). outcome, when given, says why the
// file was not read (HostFile_Missing for a value that is not there).
int RegQueryString(RegistryKey key, const char* name, std::string& text, HostFileOutcome* outcome = nullptr);
// Reads a number value. Fails when it is missing, is a string value, or its
// file is not a decimal number of at most 32 bits (one trailing line feed,
// as a hand-written file may have, is allowed), or is not a regular file.
int RegQueryDword(RegistryKey key, const char* name, std::uint32_t& value);
// Writes a value. The file is written beside its final name and then renamed
// over it, so a reader sees the old value or the new one, never a part.
int RegSetString(RegistryKey key, const char* name, const char* text);
int RegSetDword(RegistryKey key, const char* name, std::uint32_t value);
// Deletes the named value, of either type. Fails when there is none.
int RegDeleteValue(RegistryKey key, const char* name);

// Deletes the key at subKeyPath under key, with its values. Fails when that key
// has sub-keys or holds files that are not values.
int RegDeleteKey(RegistryKey key, const char* subKeyPath);
// Counts the sub-keys of key.
int RegCountSubKeys(RegistryKey key, std::uint32_t& count);
// The name of the sub-key at index, the sub-keys taken in sorted byte order
// (so an index stays stable while the key is not changed). Fails past the end.
int RegSubKeyName(RegistryKey key, std::uint32_t index, std::string& name);
