// Key-value sets in the server model. The model holds sets by handle (the
// data of queued events, session parameters, request and reply sets) but the
// client library keeps them: it lends the model its set functions through
// this table when it first reaches the model, so that the model never calls
// up into the library. Each pointer has the signature of the library
// function of the same name.
#pragma once

#include "ct_types.h"

struct SimSetAccess {
    CTstatus (*Create)(CTkvs_ct* kvs, CTerror* error) = nullptr;
    CTstatus (*Destroy)(CTkvs_ct kvs, CTerror* error) = nullptr;
    CTstatus (*Copy)(CTkvs_ct destination, CTkvs_ct source, CTerror* error) = nullptr;
    CTstatus (*NumElements)(CTkvs_ct kvs, CTuint32* count, CTerror* error) = nullptr;
    CTstatus (*GetType)(CTkvs_ct kvs, CTkey key, CTvaltyp* type, CTerror* error) = nullptr;
    CTstatus (*GetNextKey)(CTkvs_ct kvs, CTkey* key, CTvaltyp* type, CTerror* error) = nullptr;
    CTstatus (*Remove)(CTkvs_ct kvs, const CTkey* keys, CTuint32 count, CTerror* error) = nullptr;

    CTstatus (*GetBool)(CTkvs_ct kvs, CTkey key, CTbool* value, CTerror* error) = nullptr;
    CTstatus (*GetInt)(CTkvs_ct kvs, CTkey key, CTint32* value, CTerror* error) = nullptr;
    CTstatus (*GetUInt)(CTkvs_ct kvs, CTkey key, CTuint32* value, CTerror* error) = nullptr;
    CTstatus (*GetStatus)(CTkvs_ct kvs, CTkey key, CTstatus* value, CTerror* error) = nullptr;
    CTstatus (*GetSymbol)(CTkvs_ct kvs, CTkey key, CTkey* value, CTerror* error) = nullptr;
    CTstatus (*GetString)(CTkvs_ct kvs, CTkey key, const char** value, CTerror* error) = nullptr;
    CTstatus (*GetStringArray)(CTkvs_ct kvs, CTkey key, const char* const** items, CTuint32* count,
                               CTerror* error) = nullptr;
    CTstatus (*GetUIntArray)(CTkvs_ct kvs, CTkey key, const CTuint32** items, CTuint32* count,
                             CTerror* error) = nullptr;

    CTstatus (*PutBool)(CTkvs_ct kvs, CTkey key, CTbool value, CTerror* error) = nullptr;
    CTstatus (*PutInt)(CTkvs_ct kvs, CTkey key, CTint32 value, CTerror* error) = nullptr;
    CTstatus (*PutUInt)(CTkvs_ct kvs, CTkey key, CTuint32 value, CTerror* error) = nullptr;
    CTstatus (*PutStatus)(CTkvs_ct kvs, CTkey key, CTstatus value, CTerror* error) = nullptr;
    CTstatus (*PutSymbol)(CTkvs_ct kvs, CTkey key, CTkey value, CTerror* error) = nullptr;
    CTstatus (*PutString)(CTkvs_ct kvs, CTkey key, const char* value, CTerror* error) = nullptr;
    CTstatus (*PutStringArray)(CTkvs_ct kvs, CTkey key, const char* const* items, CTuint32 count,
                               CTerror* error) = nullptr;
    CTstatus (*PutUIntArray)(CTkvs_ct kvs, CTkey key, const CTuint32* items, CTuint32 count, CTerror* error) = nullptr;
};

// Installs the library's set functions (copied).
void SetSimSetAccess(const SimSetAccess& access);
// The installed functions; every pointer is null until SetSimSetAccess.
const SimSetAccess& GetSimSetAccess();

// Owns one set of the library: destroys it when it goes. An empty SimSet
// (handle 0) owns nothing.
class SimSet {
public:
    SimSet() = default;
    explicit SimSet(CTkvs_ct owned) : handle(owned) {}
    ~SimSet() { Reset(); }
    SimSet(SimSet&& other) noexcept : handle(other.Release()) {}
    SimSet& operator=(SimSet&& other) noexcept;
    SimSet(const SimSet&) = delete;
    SimSet& operator=(const SimSet&) = delete;

    // A new empty set, or an empty SimSet when the library cannot make one.
    static SimSet Create();

    CTkvs_ct Handle() const { return handle; }
    bool Empty() const { return handle == 0; }
    // The number of entries (0 without a set).
    CTuint32 Count() const;
    // Gives up ownership and answers the handle.
    CTkvs_ct Release();
    // Destroys the owned set, if any.
    void Reset();

private:
    CTkvs_ct handle = 0;
};
