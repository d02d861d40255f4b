// NT_RegKey: a small wrapper over one open registry key.
//
// The program uses it once, to find the symbol-table file:
//
//     NT_RegKey key(RegLocalMachine(), "SOFTWARE\\Zentravo\\NXLS Client\\Environment", KEY_QUERY_VALUE);
//     if (key.IsValid()) key.GetValue("SymbolTablePath", path, sizeof path);
//
// Every operation answers 1 (or a handle) on success and 0 (or no handle) on
// failure; on a wrapper that is not valid every operation does nothing and
// fails. A failed read leaves the caller's buffer or number as it was, so a
// default put there beforehand stays.
#pragma once

#include "platform/host/registry_store.h"

#include <string>

class NT_RegKey {
public:
    // Wraps a key that is already open (for instance one from CreateSubKey) and
    // closes it when destroyed. No handle gives a wrapper that is not valid.
    explicit NT_RegKey(RegistryKey openKey);
    // Opens the sub-key path under the parent key with the given access rights
    // (KEY_QUERY_VALUE, KEY_SET_VALUE, KEY_ALL_ACCESS, ...). Without
    // KEY_SET_VALUE the key refuses SetValue and DelValue.
    NT_RegKey(RegistryKey parent, const char* subKey, unsigned long access);
    // The same, under another wrapper's key; not valid when that one is not.
    NT_RegKey(const NT_RegKey& parent, const char* subKey, unsigned long access);
    ~NT_RegKey();

    // A copy would close the key a second time.
    NT_RegKey(const NT_RegKey&) = delete;
    NT_RegKey& operator=(const NT_RegKey&) = delete;

    int IsValid() const;

    // Reads a string value into the buffer of size bytes and terminates it.
    // A text of size bytes or more is cut to its first size - 1 bytes (and
    // still succeeds); nothing is ever written past the buffer. Fails for a
    // size of 0, a missing value or a number value, and for a value whose
    // file is refused (see RegQueryString); problem, when given, then
    // receives the reason ("not a regular file"), and stays empty for a value
    // that is simply not there.
    int GetValue(const char* name, char* buffer, unsigned long size, std::string* problem = nullptr);
    // Reads a 32-bit number value; fails for a missing value or a string value.
    int GetValue(const char* name, unsigned long* value);
    // Stores the text as a string value (at most kRegMaxStringBytes bytes).
    int SetValue(const char* name, const char* text);
    // Stores a 32-bit number value; a value that needs more than 32 bits is
    // refused. Pass an unsigned long (0UL, not 0, which is also a null text).
    int SetValue(const char* name, unsigned long value);
    int DelValue(const char* name);
    // Deletes the sub-key with its values; fails when it has sub-keys of its own.
    int DeleteSubKey(const char* name);
    // Creates (or opens) the sub-key and returns its handle, which the caller
    // owns and closes (RegCloseKey, or by wrapping it in an NT_RegKey); no
    // handle (nullptr) on failure.
    RegistryKey CreateSubKey(const char* name, unsigned long access);
    int GetNumberOfSubKeys(unsigned long& count);
    // Stores the name of the sub-key at the index (sub-keys in sorted order),
    // terminated. A name that does not fit the buffer with its terminator fails
    // rather than being cut (a cut name would name another key).
    int GetSubKeyName(unsigned long index, char* name, unsigned long size);

private:
    // Opens the sub-key under parent; sets key and valid.
    void Open(RegistryKey parent, const char* subKey, unsigned long access);

    RegistryKey key;
    int valid;
};
