// Sessions with a media server, their events and transactions, application
// services, and the request call that reaches a server's own handlers.
//
// A call in CT_modeSync completes before it returns and fills the record; a
// call in CT_modeAsync returns CT_statusStarted with the record's tranID and
// puts its completion event, with the same tranID, on the session's queue.
// Failures return CT_statusFail with the error symbol in the record's error
// field (when a record is given).
#pragma once

#include "ct_types.h"

// The session-creation option that names the server (a string); without it
// the session opens with the embedded server "Default_Server".
inline constexpr CTkey Sim_keyServerName = 0x00D00400;

CTstatus CTses_Create(CTses_ct* session, const char* profile, CTuint32 act, CTkvs_ct options, CTtranInfo* tran,
                      CTmode mode);
CTstatus CTses_Destroy(CTses_ct session, CTkvs_ct options, CTtranInfo* tran, CTmode mode);
CTstatus CTses_SetParameters(CTses_ct session, CTkvs_ct parameters, CTtranInfo* tran, CTmode mode);
// The values of the count keys of the list go into the record's eventData set.
CTstatus CTses_GetParameters(CTses_ct session, const CTkey* keys, CTuint32 count, CTkvs_ct options,
                             CTtranInfo* tran, CTmode mode);
// Takes the next event (its data into the set that the record's eventData
// names), or waits up to the time-out and answers CTses_statusTimeout.
CTstatus CTses_WaitEvent(CTses_ct session, CTint32 timeoutMs, CTtranInfo* tran);
// Puts an event carrying the set's entries on the target session's queue.
CTstatus CTses_PutEvent(CTses_ct target, CTkvs_ct event, CTtranInfo* tran);
// Cancels a pending transaction of the session.
CTstatus CTses_Stop(CTses_ct session, CTuint32 tranID, CTtranInfo* tran, CTmode mode);
CTstatus CTses_RegisterService(CTses_ct session, const char* asi, CTkvs_ct options, CTtranInfo* tran,
                               CTmode mode);
CTstatus CTses_UnregisterService(CTses_ct session, const char* asi, CTkvs_ct options, CTtranInfo* tran,
                                 CTmode mode);
CTstatus CTses_FindService(CTsrv_ct* service, CTses_ct session, const char* asi, CTkvs_ct options,
                           CTtranInfo* tran, CTmode mode);
CTstatus CTses_ReleaseService(CTsrv_ct service, CTkvs_ct options, CTtranInfo* tran, CTmode mode);
// Delivers the message record as an event.
CTstatus CTses_SendMessage(CTtranInfo* message, CTtranInfo* tran, CTmode mode);

// Hands a request to the server of the session, addressed to a target (a
// channel); the reply's entries go into the set that the record's eventData
// names. Synchronous. The fifth, seventh and eighth arguments are reserved (0).
CTstatus VXaia_SendRequest(CTses_ct session, const char* target, CTkey request, CTkvs_ct requestSet,
                           CTuint32 reserved1, CTtranInfo* tran, CTuint32 reserved2, CTuint32 reserved3);
