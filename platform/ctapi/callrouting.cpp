// The call-routing calls over the simulated servers. Arguments are checked
// first (a refusal: CT_statusFail and the error in the record, nothing
// changes); a call the SCR cannot make in the present state (no call, a call
// connected already, an unknown service ID, ...) completes with its error,
// in either mode, like a call that reached the server.

#include "ct_errors.h"
#include "ct_kvs.h"
#include "ct_scr.h"
#include "handles.h"
#include "journal.h"
#include "platform/mediasim/board.h"
#include "platform/mediasim/callrouting.h"
#include "platform/mediasim/groups.h"
#include "session_model.h"
#include "sim_protocol.h"

#include <algorithm>
#include <cstddef>
#include <utility>

namespace {

constexpr CTuint32 kGroupClass = CTkvs_valtypGroup;
// The longest service ID, in characters.
constexpr std::size_t kMaxServiceNameLength = 255;

struct LocatedGroup {
    SimServer* server = nullptr;
    SimBoard* board = nullptr;
    SimGroup* group = nullptr;
    SimSession* owner = nullptr;
};

// A live group and its owner; all null when the handle names none.
LocatedGroup LocateGroup(SimWorld& world, CTgrp_ct handle) {
    LocatedGroup found;
    if (!IsLiveHandle(handle, kGroupClass)) return found;
    const SimGroupAt at = SimFindGroup(world, handle);
    if (at.group == nullptr) return found;
    SimSession* owner = at.server->FindSession(at.group->owner);
    if (owner == nullptr) return found;
    found.server = at.server;
    found.board = at.board;
    found.group = at.group;
    found.owner = owner;
    return found;
}

// Runs a call-control command with the destination on the group's channel
// (its CCR in the group, the channel idle, checked by the caller) and ends
// the call as the command's completion does. Its completion places the call
// or, for a failed CCR_cmdMakeCall, destroys the group (SimWatchPlacedCalls).
CTstatus RunCallCommand(SimServer& server, SimBoard& board, SimGroup& group, SimSession& owner, CTkey command,
                        const char* destination, CTtranInfo& tran, CTmode mode) {
    const SimChannel& channel = board.ChannelAt(group.channel);
    if (mode == CT_modeSync && channel.OperatingMode() == SimModeInteractive) {
        return RefuseCall(&tran, CTgrp_errInteractiveSync);
    }
    SimCommandParticulars particulars;
    particulars.destinationAddress = destination;
    particulars.completionEvent = command;
    particulars.objectID = group.handle;
    particulars.objectClass = kGroupClass;
    const CTses_ct session = owner.Handle();
    const CTgrp_ct handle = group.handle;
    const CTuint32 tranID = SimNextTranID();
    const CTerror error =
        board.StartCommand(channel.Name().c_str(), command, Sim_resCCR, session, tranID, std::move(particulars));
    if (error != 0) return RefuseCall(&tran, error);
    if (mode == CT_modeAsync) {
        SimEvent started = CompletionOf(0, handle, kGroupClass);
        started.status = CT_statusStarted;
        started.tranID = tranID;
        FillRecord(tran, started, session, owner.Act());
        return CT_statusStarted;
    }
    // An Automated channel's completion falls due at once.
    server.Settle();
    SimSession* still = server.FindSession(session);
    if (still == nullptr) return RefuseCall(&tran, CTerr_BadHandle);
    SimEvent done;
    if (!still->TakeCompletion(tranID, done)) {
        still->Stop(tranID);
        return RefuseCall(&tran, CTerr_LimitReached);
    }
    FillRecord(tran, done, session, still->Act());
    return static_cast<CTstatus>(done.status);
}

// The calls on a group that complete at once: the checks they share, the
// operation, and the completion with the operation's error.
template <typename Operation>
CTstatus GroupCall(CTgrp_ct group, CTkvs_ct options, CTtranInfo* tran, CTmode mode, CTkey eventID,
                   Operation operation) {
    SimWorld& world = EnterServerModel();
    if (tran == nullptr) return CT_statusFail;
    const LocatedGroup found = LocateGroup(world, group);
    if (found.group == nullptr || !IsLiveSet(options)) return RefuseCall(tran, CTerr_BadHandle);
    if (!IsValidMode(mode)) return RefuseCall(tran, CTerr_BadArgument);
    if (!HasRoomFor(*found.owner, mode)) return RefuseCall(tran, CTerr_LimitReached);
    if (found.group->handedTo != 0) return RefuseCall(tran, CTgrp_errHandedOff);
    SimEvent completion = CompletionOf(eventID, group, kGroupClass);
    const CTerror error = operation(world, found, completion);
    if (error != 0) completion = CompletionOf(eventID, group, kGroupClass, error);
    return FinishCall(*found.owner, mode, *tran, std::move(completion));
}

}  // namespace

CTstatus CTscr_MakeCall(CTses_ct session, const char* destination, const char* asi, const char* configuration,
                        CTint32 timeoutMs, CTkvs_ct options, CTtranInfo* tran, CTmode mode) {
    const ClientCallGuard call("CTscr_MakeCall", session, destination, asi, configuration, timeoutMs, options,
                               Out(tran), mode);
    SimWorld& world = EnterServerModel();
    if (tran == nullptr) return CT_statusFail;
    const LocatedSession found = LocateSession(world, session);
    if (found.session == nullptr || !IsLiveSet(options)) return RefuseCall(tran, CTerr_BadHandle);
    if (!IsValidMode(mode)) return RefuseCall(tran, CTerr_BadArgument);
    if (!IsValidText(destination, kSimMaxTextLength) || !IsValidText(asi, kMaxServiceNameLength)) {
        return RefuseCall(tran, CTerr_BadArgument);
    }
    if (!HasRoomFor(*found.session, mode)) return RefuseCall(tran, CTerr_LimitReached);
    SimConfiguration parsed;
    CTerror error = SimParseConfiguration(configuration, parsed);
    if (error != 0) return RefuseCall(tran, error);
    if (std::find(parsed.resources.begin(), parsed.resources.end(), Sim_resCCR) == parsed.resources.end()) {
        parsed.resources.push_back(Sim_resCCR);
    }
    SimBoard* board = SimBoardOf(*found.server);
    if (board == nullptr) return RefuseCall(tran, CTerr_NotSupported);

    const CTgrp_ct handle = IssueHandle(kGroupClass);
    if (handle == 0) return RefuseCall(tran, CTerr_LimitReached);
    error = board->Groups().Create(handle, session, parsed, 0);
    if (error != 0) {
        ReleaseHandle(handle);
        return RefuseCall(tran, error);
    }
    SimGroup* group = board->Groups().Find(handle);
    const CTstatus status =
        RunCallCommand(*found.server, *board, *group, *found.session, CCR_cmdMakeCall, destination, *tran, mode);
    // A call that could not start leaves no group behind; one that failed
    // in sync mode has lost its group already.
    if (status == CT_statusFail && tran->objectID != handle) {
        board->Groups().Destroy(handle);
        ReleaseHandle(handle);
    } else if (board->Groups().Find(handle) == nullptr) {
        ReleaseHandle(handle);
    }
    return status;
}

CTstatus CTscr_RequestGroup(CTses_ct session, const char* asi, CTuint32 act, CTkvs_ct options, CTtranInfo* tran,
                            CTmode mode) {
    const ClientCallGuard call("CTscr_RequestGroup", session, asi, act, options, Out(tran), mode);
    SimWorld& world = EnterServerModel();
    if (tran == nullptr) return CT_statusFail;
    const LocatedSession found = LocateSession(world, session);
    if (found.session == nullptr || !IsLiveSet(options)) return RefuseCall(tran, CTerr_BadHandle);
    if (!IsValidMode(mode)) return RefuseCall(tran, CTerr_BadArgument);
    if (!IsValidText(asi, kMaxServiceNameLength)) return RefuseCall(tran, CTerr_BadArgument);
    if (!HasRoomFor(*found.session, mode)) return RefuseCall(tran, CTerr_LimitReached);
    SimBoard* board = SimBoardOf(*found.server);
    if (board == nullptr) return RefuseCall(tran, CTerr_NotSupported);

    if (found.server->ServiceOwner(asi) == 0) {
        return FinishCall(*found.session, mode, *tran,
                          CompletionOf(CTscr_evtRequestGroupDone, session, CTkvs_valtypSession,
                                       CTscr_errUnknownService));
    }
    // A group of every resource, on the first channel free with them all.
    SimConfiguration every;
    every.resources.assign(kSimResourceOrder.begin(), kSimResourceOrder.end());
    const CTgrp_ct handle = IssueHandle(kGroupClass);
    if (handle == 0) return RefuseCall(tran, CTerr_LimitReached);
    const CTerror error = board->Groups().Create(handle, session, every, act);
    if (error != 0) {
        ReleaseHandle(handle);
        return FinishCall(*found.session, mode, *tran,
                          CompletionOf(CTscr_evtRequestGroupDone, session, CTkvs_valtypSession, error));
    }
    return FinishCall(*found.session, mode, *tran, CompletionOf(CTscr_evtRequestGroupDone, handle, kGroupClass));
}

CTstatus CTscr_AnswerCall(CTgrp_ct group, CTint32 timeoutMs, CTkvs_ct options, CTtranInfo* tran, CTmode mode) {
    const ClientCallGuard call("CTscr_AnswerCall", group, timeoutMs, options, Out(tran), mode);
    return GroupCall(group, options, tran, mode, CTscr_evtAnswerCallDone,
                     [](SimWorld&, const LocatedGroup& found, SimEvent&) {
                         return SimAnswerCall(*found.board, *found.group);
                     });
}

CTstatus CTscr_DropCall(CTgrp_ct group, CTint32 timeoutMs, CTkvs_ct options, CTtranInfo* tran, CTmode mode) {
    const ClientCallGuard call("CTscr_DropCall", group, timeoutMs, options, Out(tran), mode);
    return GroupCall(group, options, tran, mode, CTscr_evtDropCallDone,
                     [](SimWorld&, const LocatedGroup& found, SimEvent&) {
                         return SimDropCall(*found.board, *found.group);
                     });
}

CTstatus CTscr_MakeConsultationCall(CTgrp_ct group, const char* destination, CTint32 timeoutMs, CTkvs_ct options,
                                    CTtranInfo* tran, CTmode mode) {
    const ClientCallGuard call("CTscr_MakeConsultationCall", group, destination, timeoutMs, options, Out(tran),
                               mode);
    SimWorld& world = EnterServerModel();
    if (tran == nullptr) return CT_statusFail;
    const LocatedGroup found = LocateGroup(world, group);
    if (found.group == nullptr || !IsLiveSet(options)) return RefuseCall(tran, CTerr_BadHandle);
    if (!IsValidMode(mode)) return RefuseCall(tran, CTerr_BadArgument);
    if (!IsValidText(destination, kSimMaxTextLength)) return RefuseCall(tran, CTerr_BadArgument);
    if (!HasRoomFor(*found.owner, mode)) return RefuseCall(tran, CTerr_LimitReached);
    if (found.group->handedTo != 0) return RefuseCall(tran, CTgrp_errHandedOff);
    if (!found.group->Holds(Sim_resCCR)) return RefuseCall(tran, CTgrp_errNotInGroup);
    if (found.board->ChannelAt(found.group->channel).Active()) return RefuseCall(tran, CTerr_ResourceBusy);
    return RunCallCommand(*found.server, *found.board, *found.group, *found.owner, CCR_cmdMakeConsultationCall,
                          destination, *tran, mode);
}

CTstatus CTscr_SendMessage(CTgrp_ct group, CTkvs_ct payload, CTint32 timeoutMs, CTtranInfo* tran, CTmode mode) {
    const ClientCallGuard call("CTscr_SendMessage", group, payload, timeoutMs, Out(tran), mode);
    if (!IsLiveSet(payload)) {
        EnterServerModel();
        return tran == nullptr ? CT_statusFail : RefuseCall(tran, CTerr_BadHandle);
    }
    return GroupCall(group, CT_kvsEmpty, tran, mode, CTscr_evtSendMessageDone,
                     [payload](SimWorld&, const LocatedGroup&, SimEvent& completion) {
                         return CopyEventData(payload, completion.data);
                     });
}

CTstatus CTscr_TransferCall(CTgrp_ct group, CTgrp_ct destination, CTint32 timeoutMs, CTkvs_ct options,
                            CTtranInfo* tran, CTmode mode) {
    const ClientCallGuard call("CTscr_TransferCall", group, destination, timeoutMs, options, Out(tran), mode);
    return GroupCall(group, options, tran, mode, CTscr_evtTransferCallDone,
                     [destination](SimWorld& world, const LocatedGroup& found, SimEvent&) -> CTerror {
                         const LocatedGroup to = LocateGroup(world, destination);
                         // The destination must be a group of the same board.
                         if (to.group == nullptr || to.board != found.board) return CTerr_BadHandle;
                         return SimTransferCall(*found.board, *found.group, *to.group);
                     });
}
