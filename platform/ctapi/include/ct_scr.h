// Call routing: outbound and consultation calls made from the SCR, groups
// requested for a registered service, and answering, dropping and
// transferring the call on a group's channel, and messages to the SCR.
// Calls follow the session rules: CT_modeSync completes before it returns,
// CT_modeAsync answers CT_statusStarted and completes as an event; a failure
// answers CT_statusFail with the error symbol in the record.
//
// CTscr_MakeCall takes a channel as a group configuration would (a
// configuration without a ccr word gets one) and runs CCR_cmdMakeCall there
// with the destination address; CTscr_MakeConsultationCall runs
// CCR_cmdMakeConsultationCall on the group's channel. Both complete when the
// command does (the tester's Succeed or Fail, or at once on an Automated
// channel; CT_modeSync on an Interactive channel is refused with
// CTgrp_errInteractiveSync), with the command's symbol as eventID and the
// group as object.
#pragma once

#include "ct_types.h"

// Completions of the calls that end at once.
inline constexpr CTkey CTscr_evtRequestGroupDone = 0x00C00440;
inline constexpr CTkey CTscr_evtAnswerCallDone = 0x00C00441;
inline constexpr CTkey CTscr_evtDropCallDone = 0x00C00442;
inline constexpr CTkey CTscr_evtTransferCallDone = 0x00C00443;
inline constexpr CTkey CTscr_evtSendMessageDone = 0x00C00444;

// Errors of call routing.
inline constexpr CTerror CTscr_errUnknownService = 0x00C00450;  // no session registered the service ID
inline constexpr CTerror CTscr_errCallConnected = 0x00C00451;   // the call is connected already
inline constexpr CTerror CTscr_errSameGroup = 0x00C00452;       // a transfer to the group holding the call

CTstatus CTscr_MakeCall(CTses_ct session, const char* destination, const char* asi, const char* configuration,
                        CTint32 timeoutMs, CTkvs_ct options, CTtranInfo* tran, CTmode mode);
// The group is the completion's object; its owner is the session.
CTstatus CTscr_RequestGroup(CTses_ct session, const char* asi, CTuint32 act, CTkvs_ct options, CTtranInfo* tran,
                            CTmode mode);
// Connects the call offered on the group's channel.
CTstatus CTscr_AnswerCall(CTgrp_ct group, CTint32 timeoutMs, CTkvs_ct options, CTtranInfo* tran, CTmode mode);
// Ends the call on the group's channel.
CTstatus CTscr_DropCall(CTgrp_ct group, CTint32 timeoutMs, CTkvs_ct options, CTtranInfo* tran, CTmode mode);
CTstatus CTscr_MakeConsultationCall(CTgrp_ct group, const char* destination, CTint32 timeoutMs, CTkvs_ct options,
                                    CTtranInfo* tran, CTmode mode);
// The completion carries the payload's entries in its data.
CTstatus CTscr_SendMessage(CTgrp_ct group, CTkvs_ct payload, CTint32 timeoutMs, CTtranInfo* tran, CTmode mode);
// Moves the call, connected, from the group's channel to the destination
// group's channel.
CTstatus CTscr_TransferCall(CTgrp_ct group, CTgrp_ct destination, CTint32 timeoutMs, CTkvs_ct options,
                            CTtranInfo* tran, CTmode mode);
