// The client library's start and end calls and its status factory.
#pragma once

#include "ct_types.h"

CTstatus CT_Initialize(CTerror* error);
CTstatus CT_Shutdown(CTerror* error);

VX_Status VX_CreateStatus(CTuint32 status, CTerror error, CTint32 suberror);
