/*
 * Maps operations on groups to the channels they sit on: a group supplies a channel index, the
 * channel's call state is checked where needed, and the board makes the change by channel name.
 * The placed-call handling runs the other way, reacting to commands that have ended on the board.
 * Call state stays in the channels; nothing is kept here.
 */
#include "platform/mediasim/callrouting.h"

#include "ct_errors.h"
#include "ct_group.h"
#include "ct_scr.h"
#include "sim_protocol.h"

#include <string>

namespace {

const char* ChannelName(SimBoard& board, const SimGroup& group) { return board.ChannelAt(group.channel).Name().c_str(); }

}  // namespace

CTerror SimAnswerCall(SimBoard& board, const SimGroup& group) {
    const SimChannel& channel = board.ChannelAt(group.channel);
    if (channel.CallState() == SimCallNone) return CTerr_NoCall;
    if (channel.CallState() == SimCallConnected) return CTscr_errCallConnected;
    // With the other two states ruled out, the call is offered, which ConnectCall requires.
    return board.ConnectCall(ChannelName(board, group));
}

CTerror SimDropCall(SimBoard& board, const SimGroup& group) { return board.GenerateDisconnect(ChannelName(board, group)); }

CTerror SimTransferCall(SimBoard& board, const SimGroup& from, const SimGroup& to) {
    // Tested first: with one channel at both ends, its own call would otherwise be reported as
    // CTerr_CallPresent.
    if (from.channel == to.channel) return CTscr_errSameGroup;
    const SimChannel& source = board.ChannelAt(from.channel);
    const SimChannel& target = board.ChannelAt(to.channel);
    if (source.CallState() == SimCallNone) return CTerr_NoCall;
    if (target.CallState() != SimCallNone) return CTerr_CallPresent;
    // Copies: the source's IDs are cleared when its call ends.
    const std::string caller = source.CallerID();
    const std::string called = source.CalledID();
    CTerror error = board.GenerateInbound(ChannelName(board, to), caller, called);
    if (error == 0) error = board.ConnectCall(ChannelName(board, to));
    if (error != 0) return error;
    // The source's call ends last, so a refusal at the destination leaves it in place.
    return board.GenerateDisconnect(ChannelName(board, from));
}

void SimWatchPlacedCalls(SimBoard& board) {
    // The board holds this listener itself, and setting it replaces any earlier one.
    board.SetCompletionListener(
        [&board](const SimChannel& channel, const SimChannelCommand& ended, bool success, CTkey qualifier) {
            if (ended.command != CCR_cmdMakeCall && ended.command != CCR_cmdMakeConsultationCall) return;
            // A command stopped, or ended by a run-time control, placed no call.
            if (success && (qualifier == CTgrp_qualStopped || qualifier == Sim_qualCondition)) return;
            if (success) {
                board.ConnectOutbound(channel.Name().c_str(), ended.particulars.destinationAddress);
            } else if (ended.command == CCR_cmdMakeCall) {
                // The command's objectID serves here as the group's ID.
                board.Groups().Destroy(ended.particulars.objectID);
            }
        });
}
