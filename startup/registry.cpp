/*
 * Puts one object around an open registry key and closes that key when the object goes. The
 * constructors settle the handle and the valid flag, and the operations test that flag before they
 * touch the store. Values wider than the store's 32 bits are refused rather than narrowed. Reads
 * go into a local first and reach the caller only after success, which is what leaves a default in
 * place on failure.
 */
#include "startup/registry.h"

#include <cstdint>
#include <cstring>
#include <string>

namespace {

// Access rights and indexes come as unsigned long; the store keeps 32 bits.
bool FitsIn32Bits(unsigned long value) {
    // Where unsigned long has 64 bits, a plain cast would turn 0x100000000 into 0, another index
    // or value altogether.
    return value <= UINT32_MAX;
}

}  // namespace

NT_RegKey::NT_RegKey(RegistryKey openKey) : key(openKey), valid(openKey != nullptr ? 1 : 0) {}

// The members are set first because Open may return without touching them.
NT_RegKey::NT_RegKey(RegistryKey parent, const char* subKey, unsigned long access) : key(nullptr), valid(0) {
    Open(parent, subKey, access);
}

NT_RegKey::NT_RegKey(const NT_RegKey& parent, const char* subKey, unsigned long access)
    : key(nullptr), valid(0) {
    if (parent.valid) Open(parent.key, subKey, access);
}

NT_RegKey::~NT_RegKey() {
    if (valid) RegCloseKey(key);
}

// Called only from constructors, so it never overwrites a handle that is still open.
void NT_RegKey::Open(RegistryKey parent, const char* subKey, unsigned long access) {
    if (!FitsIn32Bits(access)) return;
    valid = RegOpenKey(parent, subKey, static_cast<RegAccess>(access), &key);
}

int NT_RegKey::IsValid() const {
    return valid;
}

int NT_RegKey::GetValue(const char* name, char* buffer, unsigned long size, std::string* problem) {
    if (!valid || buffer == nullptr || size == 0) return 0;
    std::string text;
    HostFileOutcome outcome;
    if (!RegQueryString(key, name, text, &outcome)) {
        // The reason is written only when the file outcome is a real failure; for a missing value
        // the caller's text is not touched.
        if (problem != nullptr && outcome.result != HostFile_Missing && !outcome.Done()) {
            *problem = HostFileProblem(outcome);
        }
        return 0;
    }
    // Room is always kept for the terminator.
    const std::size_t length = text.size() < size ? text.size() : static_cast<std::size_t>(size - 1);
    // With a size of 4, "abc" is copied whole, while "abcd" gives a length of 3 and is cut to
    // "abc".
    std::memcpy(buffer, text.data(), length);
    buffer[length] = '\0';
    return 1;
}

int NT_RegKey::GetValue(const char* name, unsigned long* value) {
    if (!valid || value == nullptr) return 0;
    // The store writes exactly 32 bits, while the caller's unsigned long may be wider, so the
    // number passes through a local.
    std::uint32_t number = 0;
    if (!RegQueryDword(key, name, number)) return 0;
    *value = number;
    return 1;
}

int NT_RegKey::SetValue(const char* name, const char* text) {
    if (!valid) return 0;
    return RegSetString(key, name, text);
}

int NT_RegKey::SetValue(const char* name, unsigned long value) {
    if (!valid || !FitsIn32Bits(value)) return 0;
    return RegSetDword(key, name, static_cast<std::uint32_t>(value));
}

int NT_RegKey::DelValue(const char* name) {
    if (!valid) return 0;
    return RegDeleteValue(key, name);
}

int NT_RegKey::DeleteSubKey(const char* name) {
    if (!valid) return 0;
    return RegDeleteKey(key, name);
}

RegistryKey NT_RegKey::CreateSubKey(const char* name, unsigned long access) {
    // The handle is the only answer given: it starts as null, and the result of RegCreateKey is
    // not looked at.
    RegistryKey created = nullptr;
    if (!valid || !FitsIn32Bits(access)) return nullptr;
    RegCreateKey(key, name, static_cast<RegAccess>(access), &created);
    return created;
}

int NT_RegKey::GetNumberOfSubKeys(unsigned long& count) {
    if (!valid) return 0;
    std::uint32_t number = 0;
    if (!RegCountSubKeys(key, number)) return 0;
    count = number;
    return 1;
}

int NT_RegKey::GetSubKeyName(unsigned long index, char* name, unsigned long size) {
    if (!valid || name == nullptr || size == 0) return 0;
    std::string found;
    if (!FitsIn32Bits(index) || !RegSubKeyName(key, static_cast<std::uint32_t>(index), found)) return 0;
    // A cut name would name another key, so a name that does not fit fails.
    if (found.size() >= size) return 0;
    // A name of 7 characters needs a size of at least 8, so the terminator at index 7 still lies
    // inside the buffer.
    std::memcpy(name, found.data(), found.size());
    name[found.size()] = '\0';
    return 1;
}
