#include "platform/mediasim/callrouting.h"

#include "ct_errors.h"
#include "ct_scr.h"

#include <string>

namespace {

const char* ChannelName(SimBoard& board, const SimGroup& group) { return board.ChannelAt(group.channel).Name().c_str(); }

}  // namespace

CTerror SimAnswerCall(SimBoard& board, const SimGroup& group) {
    const SimChannel& channel = board.ChannelAt(group.channel);
    if (channel.CallState() == SimCallNone) return CTerr_NoCall;
    if (channel.CallState() == SimCallConnected) return CTscr_errCallConnected;
    return board.ConnectCall(ChannelName(board, group));
}

CTerror SimDropCall(SimBoard& board, const SimGroup& group) { return board.GenerateDisconnect(ChannelName(board, group)); }

CTerror SimTransferCall(SimBoard& board, const SimGroup& from, const SimGroup& to) {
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
    return board.GenerateDisconnect(ChannelName(board, from));
}
