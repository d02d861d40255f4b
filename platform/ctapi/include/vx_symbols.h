// The symbol-table service: names for symbols, unsigned, signed and string
// constants, loaded from a text file and looked up in both directions.
#pragma once

#include "ct_types.h"

#include <cstddef>
#include <memory>
#include <string>
#include <vector>

// The largest table file that Load reads: a longer file (or anything that is
// not a regular file, such as a FIFO or /dev/zero) is refused unread, with
// VXsym_errCannotReadTable.
inline constexpr std::size_t VXsym_maxTableFileBytes = std::size_t{4} << 20;

class SymbolTable {
public:
    SymbolTable();
    ~SymbolTable();
    SymbolTable(const SymbolTable&) = delete;
    SymbolTable& operator=(const SymbolTable&) = delete;

    // Reads a table file; on failure the table is left empty and the status
    // names the offending line in its sub-error (0 when the file is unreadable).
    VX_Status Load(const char* path);
    // Parses table text; the same contract as Load.
    VX_Status Parse(const std::string& text);

    // Each lookup answers status 1 when the name (or symbol) is found.
    // Texts handed out belong to the table and stay valid until the next
    // Load or Parse or the table's end. Names are compared exactly; each
    // lookup sees entries of its own kind only (AddUint adds unsigned ones).
    VX_Status NameToSymbol(const char* name, CTkey* symbol) const;
    VX_Status NameToUint(const char* name, CTuint32* value) const;
    VX_Status NameToInt(const char* name, CTint32* value) const;
    VX_Status NameToString(const char* name, const char** text) const;
    // Symbol entries only; of several names for one value, the first in file
    // order.
    VX_Status SymbolToName(CTkey symbol, const char** name) const;

    // Refused when an unsigned constant of that name exists already.
    VX_Status AddUint(const char* name, CTuint32 value);
    // Orders the symbol entries by value for SymbolToName, which scans
    // linearly before; names are looked up by hash from the start.
    VX_Status Sort();
    // The number of entries of every kind.
    std::size_t Count() const;

private:
    struct Impl;
    std::unique_ptr<Impl> impl;
};

// Valid from a successful VXsym_Initialize until VXsym_Shutdown; null otherwise.
extern SymbolTable* pNXLSSymbolTable;

VX_Status VXsym_Initialize(const char* path);
void VXsym_Shutdown();
