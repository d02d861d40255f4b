// Event symbols of the session calls: the eventID that a transaction record
// holds after a call completed (filled at once in CT_modeSync, or by the
// completion event in CT_modeAsync), and the events that a session is sent.
//
// They belong to the sessions' object (13, vendor 1), from item 0x20 up; the
// shipped table data/NXLSsym.tbl names each with the same value.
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
