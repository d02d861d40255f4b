// Containers: named stores of data objects on the server a session reaches.
// A container's name is a word without "/"; a data object's full name is its
// container's name, "/" and the object's own name ("mail/greeting"). Each
// container and each object has a parameter set of its own.
//
// Calls follow the session rules: CT_modeSync completes before it returns,
// CT_modeAsync answers CT_statusStarted and completes as an event on the
// session's queue (for the data-object calls, the session that opened the
// object); a failure answers CT_statusFail with the error symbol in the
// record. The symbols belong to the containers' object (27, vendor 1); the
// shipped table data/NXLSsym.tbl names each with the same value.
#pragma once

#include "ct_types.h"

// The longest container or object name, in characters.
inline constexpr CTuint32 CTcont_maxNameLength = 255;

// Errors.
inline constexpr CTerror CTcont_errNotFound = 0x01B00401;   // no container or object of that name
inline constexpr CTerror CTcont_errExists = 0x01B00402;     // the name is taken (and the flags forbid reuse)
inline constexpr CTerror CTcont_errBadName = 0x01B00403;    // empty, over-long, or of the wrong kind
inline constexpr CTerror CTcont_errInUse = 0x01B00404;      // a data object in it is open
inline constexpr CTerror CTcont_errAccess = 0x01B00405;     // the object's access mode forbids the call
inline constexpr CTerror CTcont_errBadPosition = 0x01B00406; // a seek before the start or past the end

// Access modes of CTcont_OpenObject: read from the start; write from the
// start, the object made or emptied; append at the end, the object made
// when missing.
inline constexpr CTkey CTcont_accessRead = 0x01B00410;
inline constexpr CTkey CTcont_accessWrite = 0x01B00411;
inline constexpr CTkey CTcont_accessAppend = 0x01B00412;

// Completions, one per call.
inline constexpr CTkey CTcont_evtCreateDone = 0x01B00420;
inline constexpr CTkey CTcont_evtDestroyDone = 0x01B00421;
inline constexpr CTkey CTcont_evtGetObjectListDone = 0x01B00422;
inline constexpr CTkey CTcont_evtSeekDone = 0x01B00423;
inline constexpr CTkey CTcont_evtSetParametersDone = 0x01B00424;
inline constexpr CTkey CTcont_evtGetParametersDone = 0x01B00425;
inline constexpr CTkey CTcont_evtOpenObjectDone = 0x01B00426;
inline constexpr CTkey CTcont_evtCloseObjectDone = 0x01B00427;
inline constexpr CTkey CTcont_evtRenameDone = 0x01B00428;
inline constexpr CTkey CTcont_evtReadContentsDone = 0x01B00429;
inline constexpr CTkey CTcont_evtWriteContentsDone = 0x01B0042A;
inline constexpr CTkey CTcont_evtCopyDone = 0x01B0042B;

// Event data: the names of a container's objects (a string array, in name
// order); the bytes a read or write moved and the object's position after a
// seek, read or write (unsigned).
inline constexpr CTkey CTcont_keyObjectList = 0x01B00440;
inline constexpr CTkey CTcont_keyAmount = 0x01B00441;
inline constexpr CTkey CTcont_keyPosition = 0x01B00442;

// Flags of CTcont_Create and CTcont_Copy: an existing container of the
// name is an error (without it, CTcont_Create keeps it and CTcont_Copy
// replaces it).
inline constexpr CTuint32 CTcont_flagFailIfExists = 1;
// Origins of CTcont_Seek: the start, the present position, the end.
inline constexpr CTuint32 CTcont_seekStart = 0;
inline constexpr CTuint32 CTcont_seekCurrent = 1;
inline constexpr CTuint32 CTcont_seekEnd = 2;
// The most bytes CTcont_WriteContents takes from its buffer: the text up to
// its terminator, at most this many, whatever amount is asked for.
inline constexpr CTuint32 CTcont_maxWrite = 256;

CTstatus CTcont_Create(const char* name, CTses_ct session, CTuint32 flags, CTkvs_ct options, CTtranInfo* tran,
                       CTmode mode);
// Destroys the container with its objects (none of them may be open).
CTstatus CTcont_Destroy(const char* name, CTses_ct session, CTuint32 flags, CTkvs_ct options, CTtranInfo* tran,
                        CTmode mode);
// The names come in the event data under CTcont_keyObjectList.
CTstatus CTcont_GetObjectList(const char* container, CTses_ct session, CTtranInfo* tran, CTmode mode);
CTstatus CTcont_Seek(CTuint32 object, CTint32 offset, CTuint32 origin, CTtranInfo* tran, CTmode mode);
// Merges the set's entries into the container's or object's parameters.
CTstatus CTcont_SetParameters(const char* name, CTkvs_ct parameters, CTses_ct session, CTtranInfo* tran,
                              CTmode mode);
// The first count keys of the list (all parameters for count 0) into the
// caller's set, which is emptied first.
CTstatus CTcont_GetParameters(const char* name, CTses_ct session, const CTkey* keys, CTuint32 count,
                              CTkvs_ct parameters, CTtranInfo* tran, CTmode mode);
// Writes the new data object's handle into *object.
CTstatus CTcont_OpenObject(const char* name, CTses_ct session, CTkey access, CTuint32 flags, CTkvs_ct options,
                           CTuint32* object, CTtranInfo* tran, CTmode mode);
CTstatus CTcont_CloseObject(CTuint32 object, CTuint32 flags, CTtranInfo* tran, CTmode mode);
// Renames a container, or an object within its container.
CTstatus CTcont_Rename(const char* from, const char* to, CTses_ct session, CTtranInfo* tran, CTmode mode);
// Reads up to amount bytes from the position into the buffer and a
// terminating zero after them: the buffer must hold amount + 1 bytes.
CTstatus CTcont_ReadContents(CTuint32 object, CTuint32 amount, char* buffer, CTtranInfo* tran, CTmode mode);
// Writes at the position the buffer's text, at most amount and at most
// CTcont_maxWrite bytes (never past the text's terminator).
CTstatus CTcont_WriteContents(CTuint32 object, CTuint32 amount, const char* buffer, CTkvs_ct mediaInfo,
                              CTtranInfo* tran, CTmode mode);
CTstatus CTcont_Copy(const char* source, const char* target, CTuint32 flags, CTkvs_ct options, CTses_ct session,
                     CTtranInfo* tran, CTmode mode);
