// Groups of media resources on a server's channels, and the resource calls
// that drive them: player, recorder, fax, signal generator and detector.
// Calls follow the session rules: CT_modeSync completes before it returns,
// CT_modeAsync answers CT_statusStarted and completes as an event; a failure
// answers CT_statusFail with the error symbol in the record.
#pragma once

#include "ct_types.h"

// The signal detector's key of the retrieved signals in an event's data.
inline constexpr CTkey Sd_keySignals = 0x00E00404;

// Resource commands: a command's completion event carries its symbol as
// eventID. Play, record, retrieve-signals and send-signals carry Sim_cmdPlay,
// Sim_cmdRecord, Sim_cmdRetrieveSignals and Sim_cmdSendSignals (sim_protocol.h).
inline constexpr CTkey Plyr_cmdAdjustSpeed = 0x00A00401;
inline constexpr CTkey Plyr_cmdAdjustVolume = 0x00A00402;
inline constexpr CTkey Sd_cmdFlushBuffer = 0x00E00401;
inline constexpr CTkey Faxrv_cmdReceive = 0x01000400;
inline constexpr CTkey Faxsd_cmdSend = 0x01100400;

// Qualifiers of a command's completion (beside Sim_qualCondition, an RTC
// condition, and Sim_symNone, the board's own or an automated completion):
// ended by CTgrp_Stop, CTgrp_Destroy or CTgrp_Retrieve; a retrieval that got
// the number of signals it asked for from the signal buffer.
inline constexpr CTkey CTgrp_qualStopped = 0x00900410;
inline constexpr CTkey Sd_qualNumSignals = 0x00E00410;

// Group information: the group's ACT (unsigned), its channel's name, the
// words of its resources joined by blanks, and the caller and called IDs of
// the call on its channel (empty without one) (strings). A group received by
// CTgrp_WaitGroup from a hand-off also tells the ASI and catch tags it came
// with. Events about groups carry the tag of CTgrp_Return and the cause of
// CTgrp_Retrieve.
inline constexpr CTkey CTgrp_keyACT = 0x00900440;
inline constexpr CTkey CTgrp_keyChannel = 0x00900441;
inline constexpr CTkey CTgrp_keyResources = 0x00900442;
inline constexpr CTkey CTgrp_keyCallerID = 0x00900443;
inline constexpr CTkey CTgrp_keyCalledID = 0x00900444;
inline constexpr CTkey CTgrp_keyASI = 0x00900445;
inline constexpr CTkey CTgrp_keyCatchTags = 0x00900446;
inline constexpr CTkey CTgrp_keyTag = 0x00900447;
inline constexpr CTkey CTgrp_keyCause = 0x00900448;

// Parameters of the resources of a group (signed integers): the player's
// volume and speed, steps from -10 to 10 with 0 the normal one; the
// recorder's longest recording, 0 to 3600000 ms (60000 at first).
inline constexpr CTkey Plyr_keyVolume = 0x00A00410;
inline constexpr CTkey Plyr_keySpeed = 0x00A00411;
inline constexpr CTkey Rcdr_keyMaxTime = 0x00B00410;

// Adjustments of CTplyr_AdjustSpeed and CTplyr_AdjustVolume: a step up, a
// step down (within the parameter's range), back to normal.
inline constexpr CTkey Plyr_adjustUp = 0x00A00418;
inline constexpr CTkey Plyr_adjustDown = 0x00A00419;
inline constexpr CTkey Plyr_adjustNormal = 0x00A0041A;

CTstatus CTgrp_Create(CTgrp_ct* group, CTses_ct session, const char* configuration, CTuint32 act, CTint32 timeoutMs,
                      CTkvs_ct options, CTtranInfo* tran, CTmode mode);
CTstatus CTgrp_Destroy(CTgrp_ct group, CTkvs_ct options, CTtranInfo* tran, CTmode mode);
CTstatus CTgrp_Configure(CTgrp_ct group, const char* configuration, CTint32 act, CTint32 timeoutSeconds,
                         CTkvs_ct options, CTtranInfo* tran, CTmode mode);
CTstatus CTgrp_SetRTC(CTgrp_ct group, CTkvs_ct rtc, CTtranInfo* tran, CTmode mode);
// Fills the caller's set with the group's run-time controls.
CTstatus CTgrp_GetRTC(CTgrp_ct group, CTkvs_ct rtc, CTtranInfo* tran, CTmode mode);
// Group information and parameters take a key list closed by Kvs_keyEnd (the
// count says how many of its keys to use, 0 or more); parameter names and
// ranges take a list of count keys. The results go into the caller's set.
CTstatus CTgrp_GetGroupInfo(CTgrp_ct group, const CTkey* keys, CTuint32 count, CTkvs_ct info, CTtranInfo* tran,
                            CTmode mode);
CTstatus CTgrp_PutGroupInfo(CTgrp_ct group, CTkvs_ct info, CTtranInfo* tran, CTmode mode);
CTstatus CTgrp_GetParameters(CTgrp_ct group, const CTkey* keys, CTuint32 count, CTkvs_ct parameters,
                             CTtranInfo* tran, CTmode mode);
CTstatus CTgrp_SetParameters(CTgrp_ct group, CTkvs_ct parameters, CTtranInfo* tran, CTmode mode);
CTstatus CTgrp_Stop(CTgrp_ct group, CTtranInfo* tran, CTmode mode);
CTstatus CTgrp_GetParameterNames(CTgrp_ct group, const CTkey* keys, CTuint32 count, CTkvs_ct names,
                                 CTtranInfo* tran, CTmode mode);
CTstatus CTgrp_GetParameterRange(CTgrp_ct group, const CTkey* keys, CTuint32 count, CTkvs_ct ranges,
                                 CTtranInfo* tran, CTmode mode);
CTstatus CTgrp_Retrieve(CTgrp_ct group, CTkey cause, CTint32 timeoutMs, CTkvs_ct parameters, CTtranInfo* tran,
                        CTmode mode);
CTstatus CTgrp_Return(CTgrp_ct group, const char* tag, CTint32 timeoutMs, CTkvs_ct parameters, CTtranInfo* tran,
                      CTmode mode);
// Waits for a group handed to the session (an offered call, a hand-off).
CTstatus CTgrp_WaitGroup(CTses_ct session, CTgrp_ct* group, CTuint32* act, CTint32 timeoutMs, CTkvs_ct parameters,
                         CTtranInfo* tran);
CTstatus CTgrp_HandOff(CTgrp_ct group, const char* asi, const char* catchTags, CTint32 timeoutMs, CTkvs_ct options,
                       CTtranInfo* tran, CTmode mode);

// A list of count TVM names (a null name may close it).
CTstatus CTplyr_Play(CTgrp_ct group, const char* const* tvms, CTuint32 count, CTint32 offset, CTkvs_ct rtc,
                     CTkvs_ct options, CTtranInfo* tran, CTmode mode);
CTstatus CTplyr_AdjustSpeed(CTgrp_ct group, CTkey adjustment, CTtranInfo* tran, CTmode mode);
CTstatus CTplyr_AdjustVolume(CTgrp_ct group, CTkey adjustment, CTtranInfo* tran, CTmode mode);
CTstatus CTrcdr_Record(CTgrp_ct group, const char* tvm, CTkvs_ct rtc, CTkvs_ct options, CTtranInfo* tran,
                       CTmode mode);
CTstatus CTfaxrv_Receive(CTgrp_ct group, const char* document, CTkvs_ct rtc, CTkvs_ct options, CTtranInfo* tran,
                         CTmode mode);
CTstatus CTfaxsd_Send(CTgrp_ct group, const char* const* documents, CTuint32 count, CTkvs_ct rtc, CTkvs_ct options,
                      CTtranInfo* tran, CTmode mode);
CTstatus CTsg_SendSignals(CTgrp_ct group, const char* signals, CTkvs_ct rtc, CTtranInfo* tran, CTmode mode);
// The signals come in the event data under Sd_keySignals, as a string array;
// the array of count elements is the caller's and is not written.
CTstatus CTsd_RetrieveSignals(CTgrp_ct group, CTuint32 count, CTuint32 patterns, CTuint32* array, CTkvs_ct rtc,
                              CTkvs_ct options, CTtranInfo* tran, CTmode mode);
CTstatus CTsd_FlushBuffer(CTgrp_ct group, CTtranInfo* tran, CTmode mode);
