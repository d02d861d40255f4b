// The stand-in client library's handle registry: every object the library
// hands out (key-value sets now; sessions, groups, connections, conferences,
// services and containers as they come) is named by a 32-bit handle from one
// counter. A handle is issued once and never reused for the life of the
// process, so a stale handle (released) is never mistaken for a later object;
// 0 is never issued. Each live handle carries its object class, a value-type
// code (CTkvs_valtypKVSet for a set, CTkvs_valtypSession for a session, ...).
#pragma once

#include "ct_types.h"

#include <cstddef>

// The class answered for a handle that is not live; no value-type code is 0.
inline constexpr CTvaltyp kNoHandleClass = 0;

// The one handle fixed at build time: the library's ready empty set
// (CT_kvsEmpty). It is live from the start, of class CTkvs_valtypKVSet, and
// cannot be released; the counter issues the others from the next number up.
inline constexpr CTuint32 kEmptySetHandle = 1;

// A new live handle of the class, or 0 when the class is kNoHandleClass or
// every 32-bit number has been issued.
CTuint32 IssueHandle(CTvaltyp objectClass);
// Whether IssueHandle can still issue a handle.
bool HandlesLeft();
// Ends a live handle; false (and nothing changes) for a handle that is not
// live or is the permanent empty set's.
bool ReleaseHandle(CTuint32 handle);
// The handle is live and of the class.
bool IsLiveHandle(CTuint32 handle, CTvaltyp objectClass);
// The class of a live handle; kNoHandleClass when it is not live.
CTvaltyp HandleClass(CTuint32 handle);
// The number of live handles, the permanent one included.
std::size_t LiveHandleCount();
