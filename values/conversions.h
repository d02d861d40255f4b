// The names of type codes, statuses, object classes and modes, and the text
// form of every value type in both directions. Printers write a terminated
// text of at most length - 1 characters; parsers answer 1 on success, 0 on
// failure, and never print (but for the STRING truncation warning).
#pragma once

#include "ct_kvs.h"
#include "ct_types.h"

#include <string>
#include <vector>

// Type codes beyond the key-value-set library's value types.
inline constexpr CTuint32 W1T_typeMode = 1985;      // CTmode, only ever a constant
inline constexpr CTuint32 W1T_typeValtyp = 1986;    // a value-type code
inline constexpr CTuint32 W1T_typeTranInfo = 1987;  // a whole transaction record

// Prints the value that the pointer designates, read as the type. For a
// STRING the value holds the address of the text. Some types print nothing:
// callers empty the destination first.
void Var2Str(const void* value, CTuint32 type, char* destination, int length);
// The key's symbol-table name, or "@" and its number. Always answers 1.
int Key2Str(const CTuint32& key, char* destination, int length);
// The set as the data-element formatter shows it; the destination is left as
// it was when the formatter fails.
void KVS2Str(CTkvs_ct kvs, char* destination, int length);
// The twelve lines of a transaction record.
void TranInfo2Str(const CTtranInfo* record, char* destination, int length);
const char* Type2Str(CTuint32 type);
// None for a code without a name.
const char* CTstatus2Str(CTuint32 status);
const char* ObjectClass2Str(CTuint32 objectClass);

// Reads the text as a value of the type into the destination, which has room
// for the largest value (256 bytes). For a STRING the destination is a
// character area of at least 256 characters that receives the text itself.
int Str2Var(const char* text, CTuint32 type, void* destination);
int Str2Key(const char* text, CTuint32* key);
int Str2CTstatus(const char* text, CTuint32* status);
int Str2Mode(const char* text, CTmode* mode);
// The words Str2Mode reads, in its order.
std::vector<std::string> ModeWords();
// "[low->high]", the bounds read as the type (INT or float).
int Str2Range(const char* text, CTuint32 boundType, void* low, void* high);
// 10 (NULL) when the text is no type name.
CTuint32 Str2Type(const char* text);
