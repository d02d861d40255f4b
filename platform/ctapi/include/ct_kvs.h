// The key-value-set library: sets of typed values under symbol keys, held by
// the library and named by 32-bit handles. Every call returns a status and
// writes its error symbol (0 on success) where the caller asks (the error
// pointer may be null). A failed call returns CT_statusFail, changes nothing
// and reports one of: CTerr_BadHandle (the set, or a handle given as a value,
// is not live), CTerr_BadArgument (a null pointer, a count or text over its
// bound, a cursor value used as a key), CTerr_KeyNotFound, CTerr_WrongType (a
// Get of an entry of another type: types are strict, so GetUInt does not read
// an Int), CTerr_WrongState (a change to a read-only set: CT_kvsEmpty or a
// nested set) or CTerr_LimitReached (nesting or memory exhausted).
#pragma once

#include "ct_types.h"

// Value-type codes of the entries of a set.
enum : CTvaltyp {
    CTkvs_valtypNull = 10,
    CTkvs_valtypInt = 11,
    CTkvs_valtypUInt = 12,
    CTkvs_valtypBool = 13,
    CTkvs_valtypSession = 14,
    CTkvs_valtypGroup = 15,
    CTkvs_valtypConnection = 16,
    CTkvs_valtypConference = 17,
    CTkvs_valtypSymbol = 18,
    CTkvs_valtypFloat = 19,
    CTkvs_valtypContainer = 20,
    CTkvs_valtypDataObject = 21,
    CTkvs_valtypError = 22,
    CTkvs_valtypStatus = 23,
    CTkvs_valtypService = 24,
    CTkvs_valtypIRange = 40,
    CTkvs_valtypFRange = 41,
    CTkvs_valtypKVSet = 42,
    CTkvs_valtypString = 44,
    CTkvs_valtypIntArray = 61,
    CTkvs_valtypUIntArray = 62,
    CTkvs_valtypBoolArray = 63,
    CTkvs_valtypFRangeArray = 64,
    CTkvs_valtypIRangeArray = 65,
    CTkvs_valtypKVSetArray = 66,
    CTkvs_valtypSessionArray = 67,
    CTkvs_valtypGroupArray = 68,
    CTkvs_valtypConnectionArray = 69,
    CTkvs_valtypBulkData = 70,
    CTkvs_valtypSymbolArray = 71,
    CTkvs_valtypFloatArray = 72,
    CTkvs_valtypConferenceArray = 73,
    CTkvs_valtypServiceArray = 74,
    CTkvs_valtypStringArray = 77,
    CTkvs_valtypErrorArray = 79,
    CTkvs_valtypStatusArray = 80,
};

// A ready empty set for calls that take no options. It is always live and
// always empty: reading from it works; putting into it, clearing, removing
// from or destroying it is refused with CTerr_WrongState.
extern const CTkvs_ct CT_kvsEmpty;

// Bounds of the library; what goes beyond them is refused.
// The longest text of a string value or string-array item, in characters.
inline constexpr CTuint32 CTkvs_maxStringLength = 65536;
// The most items of an array, and of a key list handed to CTkvs_Remove.
inline constexpr CTuint32 CTkvs_maxItems = 65536;
// The most levels of sets within sets, the outermost set included.
inline constexpr CTuint32 CTkvs_maxNestingLevels = 64;

CTstatus CTkvs_Create(CTkvs_ct* kvs, CTerror* error);
CTstatus CTkvs_Destroy(CTkvs_ct kvs, CTerror* error);
CTstatus CTkvs_Clear(CTkvs_ct kvs, CTerror* error);
// Copies every entry of the source into the destination, nested sets deeply.
CTstatus CTkvs_Copy(CTkvs_ct destination, CTkvs_ct source, CTerror* error);
CTstatus CTkvs_NumElements(CTkvs_ct kvs, CTuint32* count, CTerror* error);
// The key is a cursor: Kvs_keyStart begins a walk; each call replaces it with
// the next key and reports that entry's type; Kvs_keyEnd is left when no key
// is left, with the type CTkvs_valtypNull and status OK. A cursor that is no
// key of the set, Kvs_keyEnd included, fails with CTerr_KeyNotFound and leaves
// the key and the type as they were. Kvs_keyStart and Kvs_keyEnd are never
// keys: putting them is refused, so that every walk ends.
CTstatus CTkvs_GetNextKey(CTkvs_ct kvs, CTkey* key, CTvaltyp* type, CTerror* error);
CTstatus CTkvs_GetType(CTkvs_ct kvs, CTkey key, CTvaltyp* type, CTerror* error);
// Removes the entries of the count keys of the list, all or none: when a key
// is missing, nothing is removed (CTerr_KeyNotFound). A key listed twice is
// removed once; count 0 removes nothing and succeeds.
CTstatus CTkvs_Remove(CTkvs_ct kvs, const CTkey* keys, CTuint32 count, CTerror* error);

CTstatus CTkvs_GetBool(CTkvs_ct kvs, CTkey key, CTbool* value, CTerror* error);
CTstatus CTkvs_GetError(CTkvs_ct kvs, CTkey key, CTerror* value, CTerror* error);
CTstatus CTkvs_GetFloat(CTkvs_ct kvs, CTkey key, float* value, CTerror* error);
CTstatus CTkvs_GetFRange(CTkvs_ct kvs, CTkey key, CTfrange* value, CTerror* error);
CTstatus CTkvs_GetInt(CTkvs_ct kvs, CTkey key, CTint32* value, CTerror* error);
CTstatus CTkvs_GetIRange(CTkvs_ct kvs, CTkey key, CTirange* value, CTerror* error);
// The handle of the nested set held inside, valid while the outer set lives
// and the entry is unchanged. The nested set is read-only (changing or
// destroying it is refused with CTerr_WrongState): copy it to change it.
CTstatus CTkvs_GetKVSet(CTkvs_ct kvs, CTkey key, CTkvs_ct* value, CTerror* error);
// Any object handle (session, group, connection, conference, service, ...).
CTstatus CTkvs_GetObject(CTkvs_ct kvs, CTkey key, CTuint32* value, CTerror* error);
CTstatus CTkvs_GetStatus(CTkvs_ct kvs, CTkey key, CTstatus* value, CTerror* error);
// The text stays owned by the set: valid until the entry changes.
CTstatus CTkvs_GetString(CTkvs_ct kvs, CTkey key, const char** value, CTerror* error);
CTstatus CTkvs_GetSymbol(CTkvs_ct kvs, CTkey key, CTkey* value, CTerror* error);
CTstatus CTkvs_GetUInt(CTkvs_ct kvs, CTkey key, CTuint32* value, CTerror* error);

// Putting a key that is present replaces its value and type; a new key goes
// behind the others.
CTstatus CTkvs_PutBool(CTkvs_ct kvs, CTkey key, CTbool value, CTerror* error);
CTstatus CTkvs_PutError(CTkvs_ct kvs, CTkey key, CTerror value, CTerror* error);
CTstatus CTkvs_PutFloat(CTkvs_ct kvs, CTkey key, float value, CTerror* error);
CTstatus CTkvs_PutFRange(CTkvs_ct kvs, CTkey key, const CTfrange* value, CTerror* error);
CTstatus CTkvs_PutInt(CTkvs_ct kvs, CTkey key, CTint32 value, CTerror* error);
CTstatus CTkvs_PutIRange(CTkvs_ct kvs, CTkey key, const CTirange* value, CTerror* error);
// Stores a deep copy of the given set (which may be the set itself).
CTstatus CTkvs_PutKVSet(CTkvs_ct kvs, CTkey key, CTkvs_ct value, CTerror* error);
// Stores an object handle under the type of the object it names.
CTstatus CTkvs_PutObject(CTkvs_ct kvs, CTkey key, CTuint32 value, CTerror* error);
CTstatus CTkvs_PutStatus(CTkvs_ct kvs, CTkey key, CTstatus value, CTerror* error);
CTstatus CTkvs_PutString(CTkvs_ct kvs, CTkey key, const char* value, CTerror* error);
CTstatus CTkvs_PutSymbol(CTkvs_ct kvs, CTkey key, CTkey value, CTerror* error);
CTstatus CTkvs_PutUInt(CTkvs_ct kvs, CTkey key, CTuint32 value, CTerror* error);

// Arrays: put copies count items; get hands out the set's own items (valid
// until the entry changes) and their count.
CTstatus CTkvs_PutStringArray(CTkvs_ct kvs, CTkey key, const char* const* items, CTuint32 count, CTerror* error);
CTstatus CTkvs_GetStringArray(CTkvs_ct kvs, CTkey key, const char* const** items, CTuint32* count, CTerror* error);
CTstatus CTkvs_PutUIntArray(CTkvs_ct kvs, CTkey key, const CTuint32* items, CTuint32 count, CTerror* error);
CTstatus CTkvs_GetUIntArray(CTkvs_ct kvs, CTkey key, const CTuint32** items, CTuint32* count, CTerror* error);
CTstatus CTkvs_PutIntArray(CTkvs_ct kvs, CTkey key, const CTint32* items, CTuint32 count, CTerror* error);
CTstatus CTkvs_GetIntArray(CTkvs_ct kvs, CTkey key, const CTint32** items, CTuint32* count, CTerror* error);
CTstatus CTkvs_PutSymbolArray(CTkvs_ct kvs, CTkey key, const CTkey* items, CTuint32 count, CTerror* error);
CTstatus CTkvs_GetSymbolArray(CTkvs_ct kvs, CTkey key, const CTkey** items, CTuint32* count, CTerror* error);
// Object arrays hold handles of one kind of object: sessions, groups,
// connections, conferences or services; the array takes that kind's array
// type (CTkvs_valtypSessionArray, ...). The kind is that of the items, so an
// empty array is refused here: CTkvs_PutObjectArrayOfType names the type.
CTstatus CTkvs_PutObjectArray(CTkvs_ct kvs, CTkey key, const CTuint32* items, CTuint32 count, CTerror* error);
// The same under a given object-array type (CTkvs_valtypSessionArray,
// CTkvs_valtypGroupArray, CTkvs_valtypConnectionArray,
// CTkvs_valtypConferenceArray or CTkvs_valtypServiceArray); every item must be
// an object of that kind, and count may be 0.
CTstatus CTkvs_PutObjectArrayOfType(CTkvs_ct kvs, CTkey key, CTvaltyp arrayType, const CTuint32* items, CTuint32 count,
                                    CTerror* error);
CTstatus CTkvs_GetObjectArray(CTkvs_ct kvs, CTkey key, const CTuint32** items, CTuint32* count, CTerror* error);
