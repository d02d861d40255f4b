// The data-element formatter: turns a typed value, a key-value set above all,
// into readable text, naming symbols through a translator.
#pragma once

#include "ct_types.h"

// A value-type code and a 32-bit value (a number, or a handle such as a set's).
struct CTdataElement {
    CTvaltyp type;
    CTuint32 value;
};

// Writes the name of the symbol (at most size - 1 characters and a
// terminator) and answers 1, or answers 0 when it has no name.
using CTsymbolTranslator = int (*)(CTkey symbol, char* name, CTuint32 size, void* context);

// Names symbols through the loaded symbol table.
int VXsym_SymbolTranslator(CTkey symbol, char* name, CTuint32 size, void* context);

// Bounds of the formatter: sets nested deeper than DEtoA_maxLevels levels
// (the outermost set is level 1) print as "{...}"; a text longer than
// DEtoA_maxTextLength characters is cut at that length.
inline constexpr CTuint32 DEtoA_maxLevels = 32;
inline constexpr CTuint32 DEtoA_maxTextLength = CTuint32{4} << 20;

// The text of a key-value set (type CTkvs_valtypKVSet and a live set
// handle) or of a single 32-bit value (INT, UINT, BOOL, SYMBOL, FLOAT, ERROR,
// STATUS and object handles). A set prints as "{}" when empty, else as "{",
// a line feed, one line "NAME (TYPE) = VALUE" per entry in the set's order,
// indented four blanks per level, and "}" indented as the level above, with
// no line feed after the last "}". A nested set opens on its entry's line.
// Keys, symbols and errors print by the translator's name, else as "@" and
// the decimal number (a null translator names nothing).
// On status 1 *text is a new text that the caller releases with DEtoA_Free;
// otherwise *text is null and the error is CTerr_BadHandle (no live set) or
// CTerr_BadArgument (a null pointer or a type without a text form here).
VX_Status DEtoA(const CTdataElement* element, char** text, CTsymbolTranslator translator, void* context);
void DEtoA_Free(char* text);
