// The SCR's side of call routing on a board: the calls on the channels of
// groups, answered, dropped and moved between channels. Each operation
// answers 0 or the error of the refusal, and changes nothing when refused.
#pragma once

#include "ct_types.h"
#include "platform/mediasim/board.h"
#include "platform/mediasim/groups.h"

// Connects the call offered on the group's channel: CTerr_NoCall without a
// call, CTscr_errCallConnected when it is connected already.
CTerror SimAnswerCall(SimBoard& board, const SimGroup& group);
// Ends the call on the group's channel (a command running there fails with
// CTgrp_errDisconnected): CTerr_NoCall.
CTerror SimDropCall(SimBoard& board, const SimGroup& group);
// Moves the call, with its IDs, from the group's channel to the
// destination's, connected there: CTscr_errSameGroup, CTerr_NoCall (none on
// the source), CTerr_CallPresent (one on the destination already).
CTerror SimTransferCall(SimBoard& board, const SimGroup& from, const SimGroup& to);
// Makes the board finish the calls placed from its channels: when a
// CCR_cmdMakeCall or CCR_cmdMakeConsultationCall succeeds (not stopped, not
// ended by a run-time control), the channel holds a connected call with the
// destination address as its called ID; when a CCR_cmdMakeCall fails, the
// group it was started for is destroyed (its channel freed). A failed
// consultation call leaves its group alone.
void SimWatchPlacedCalls(SimBoard& board);
