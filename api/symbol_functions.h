// The symbol commands: loading and unloading a session's symbol table and
// converting between names and symbols through it, and the shell's own
// commands that take a symbol apart into its object, vendor and item fields
// or build one from them.
#pragma once

#include "ct_types.h"
#include "shell/instruction_factory.h"

// A symbol's fields: object in bits 20 to 29, vendor in 10 to 19, item in
// 0 to 9, each 10 bits wide; bits 30 and 31 belong to none.
inline constexpr CTuint32 kSymbolFieldMask = 0x3FF;
inline constexpr unsigned kSymbolObjectShift = 20;
inline constexpr unsigned kSymbolVendorShift = 10;
inline constexpr unsigned kSymbolItemShift = 0;

// The symbol built from its three fields, each cut to its low 10 bits.
constexpr CTuint32 BuildSymbol(CTuint32 object, CTuint32 vendor, CTuint32 item) {
    return ((object & kSymbolFieldMask) << kSymbolObjectShift) | ((vendor & kSymbolFieldMask) << kSymbolVendorShift) |
           ((item & kSymbolFieldMask) << kSymbolItemShift);
}
constexpr CTuint32 SymbolField(CTkey symbol, unsigned shift) { return (symbol >> shift) & kSymbolFieldMask; }

// One factory per command, in the order of the family; the command tables
// register them.
W1T_InstructionPtr MakeCTsym_LoadTable(W1T_Shell* shell);
W1T_InstructionPtr MakeCTsym_UnLoadTable(W1T_Shell* shell);
W1T_InstructionPtr MakeCTsym_NameToSymbol(W1T_Shell* shell);
W1T_InstructionPtr MakeCTsym_SymbolToName(W1T_Shell* shell);
W1T_InstructionPtr MakeCTsym_SymObject(W1T_Shell* shell);
W1T_InstructionPtr MakeCTsym_SymVendor(W1T_Shell* shell);
W1T_InstructionPtr MakeCTsym_SymItem(W1T_Shell* shell);
W1T_InstructionPtr MakeCTsym_Build(W1T_Shell* shell);
