// Event symbols of the session and group calls: the eventID that a transaction record
// holds after a call completed (filled at once in CT_modeSync, or by the
// completion event in CT_modeAsync), and the events that a session is sent.
//
// The session calls' belong to the sessions' object (13, vendor 1), the group
// calls' to the groups' object (9, vendor 1), from item 0x20 up; the shipped
// table data/NXLSsym.tbl names each with the same value. (A resource
// command's completion carries the command's own symbol, ct_group.h.)
#pragma once

#include "ct_types.h"

// Completions, one per call.
inline constexpr CTkey CTses_evtCreateDone = 0x00D00420;
inline constexpr CTkey CTses_evtDestroyDone = 0x00D00421;
inline constexpr CTkey CTses_evtSetParametersDone = 0x00D00422;
inline constexpr CTkey CTses_evtGetParametersDone = 0x00D00423;
inline constexpr CTkey CTses_evtPutEventDone = 0x00D00424;
inline constexpr CTkey CTses_evtStopDone = 0x00D00425;
inline constexpr CTkey CTses_evtRegisterServiceDone = 0x00D00426;
inline constexpr CTkey CTses_evtUnregisterServiceDone = 0x00D00427;
inline constexpr CTkey CTses_evtFindServiceDone = 0x00D00428;
inline constexpr CTkey CTses_evtReleaseServiceDone = 0x00D00429;
inline constexpr CTkey CTses_evtSendMessageDone = 0x00D0042A;
inline constexpr CTkey VXaia_evtSendRequestDone = 0x00D0042B;

// The event that CTses_PutEvent puts on its target's queue. (A message sent
// with CTses_SendMessage arrives under the message's own eventID.)
inline constexpr CTkey CTses_evtUserEvent = 0x00D00430;

// Completions of the group calls, one per call.
inline constexpr CTkey CTgrp_evtCreateDone = 0x00900420;
inline constexpr CTkey CTgrp_evtDestroyDone = 0x00900421;
inline constexpr CTkey CTgrp_evtConfigureDone = 0x00900422;
inline constexpr CTkey CTgrp_evtSetRTCDone = 0x00900423;
inline constexpr CTkey CTgrp_evtGetRTCDone = 0x00900424;
inline constexpr CTkey CTgrp_evtGetGroupInfoDone = 0x00900425;
inline constexpr CTkey CTgrp_evtPutGroupInfoDone = 0x00900426;
inline constexpr CTkey CTgrp_evtGetParametersDone = 0x00900427;
inline constexpr CTkey CTgrp_evtSetParametersDone = 0x00900428;
inline constexpr CTkey CTgrp_evtStopDone = 0x00900429;
inline constexpr CTkey CTgrp_evtGetParameterNamesDone = 0x0090042A;
inline constexpr CTkey CTgrp_evtGetParameterRangeDone = 0x0090042B;
inline constexpr CTkey CTgrp_evtRetrieveDone = 0x0090042C;
inline constexpr CTkey CTgrp_evtReturnDone = 0x0090042D;
inline constexpr CTkey CTgrp_evtWaitGroupDone = 0x0090042E;
inline constexpr CTkey CTgrp_evtHandOffDone = 0x0090042F;

// Events a group's owner is sent: the call on the group's channel went away
// (data: CTgrp_keyChannel); the group came back by CTgrp_Return (data:
// CTgrp_keyTag) or because its later owner's session closed (no data); the
// group was taken back by CTgrp_Retrieve (to the session losing it; data:
// CTgrp_keyCause). Their tranID is 0: no call of the receiver started them.
inline constexpr CTkey CTgrp_evtDisconnect = 0x00900430;
inline constexpr CTkey CTgrp_evtReturned = 0x00900431;
inline constexpr CTkey CTgrp_evtRetrieved = 0x00900432;
