// Key-value sets as they cross to the server model: the boundary's KvSet
// message (platform/link/kalder_sim.proto), plain data in the order of the
// set, every value type kept, object handles as typed references. Private to
// the library.
#pragma once

#include "ct_types.h"
#include "platform/link/kalder_sim.pb.h"

// The entries of a live set; 0 or CTerr_BadHandle.
CTerror KvsToMessage(CTkvs_ct kvs, kalder::sim::v1::KvSet& message);
// Puts the message's entries into a set as CTkvs_Copy puts another set's
// (an entry of a present key replaces it in place): 0, or CTerr_BadHandle,
// CTerr_WrongState (a read-only set such as CT_kvsEmpty), CTerr_LimitReached
// (the budget, or nesting deeper than a set may be), CTerr_BadArgument (an
// entry no set can hold). A failure changes nothing.
CTerror KvsPutMessage(CTkvs_ct destination, const kalder::sim::v1::KvSet& message);
