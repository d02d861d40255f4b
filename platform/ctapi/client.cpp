// The client library's start and end calls and its status factory.

#include "ct_client.h"
#include "journal.h"

namespace {
// Set between CT_Initialize and CT_Shutdown.
bool initialized = false;
}  // namespace

CTstatus CT_Initialize(CTerror* error) {
    const ClientCallGuard call("CT_Initialize", Out(error));
    initialized = true;
    if (error != nullptr) *error = 0;
    return CT_statusOK;
}

CTstatus CT_Shutdown(CTerror* error) {
    const ClientCallGuard call("CT_Shutdown", Out(error));
    initialized = false;
    if (error != nullptr) *error = 0;
    return CT_statusOK;
}

VX_Status VX_CreateStatus(CTuint32 status, CTerror error, CTint32 suberror) {
    return VX_Status{status, error, suberror};
}
