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
#include "admission.h"
#include "session_model.h"
#include "sim_protocol.h"

#include <algorithm>
#include <cstddef>
#include <utility>

namespace {

constexpr CTuint32 kGroupClass = CTkvs_valtypGroup;
// The longest service ID, in characters.
constexpr std::size_t kMaxServiceNameLength = 255;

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
    CallAdmission admit(tran);
    admit.Group(group).Set(options).Mode(mode).Room(mode).NotHandedOff();
    if (!admit.Admitted()) return admit.Refusal();
    const LocatedGroup& found = admit.GroupFound();
    SimEvent completion = CompletionOf(eventID, group, kGroupClass);
    const CTerror error = operation(admit.World(), found, completion);
    if (error != 0) completion = CompletionOf(eventID, group, kGroupClass, error);
    return FinishCall(*found.owner, mode, *tran, std::move(completion));
}

}  // namespace

CTstatus CTscr_MakeCall(CTses_ct session, const char* destination, const char* asi, const char* configuration,
                        CTint32 timeoutMs, CTkvs_ct options, CTtranInfo* tran, CTmode mode) {
    const ClientCallGuard call("CTscr_MakeCall", session, destination, asi, configuration, timeoutMs, options,
                               Out(tran), mode);
    CallAdmission admit(tran);
    SimConfiguration parsed;
    admit.Session(session).Set(options).Mode(mode).Text(destination, kSimMaxTextLength);
    admit.Text(asi, kMaxServiceNameLength).Room(mode).Configuration(configuration, parsed);
    if (!admit.Admitted()) return admit.Refusal();
    const LocatedSession& found = admit.SessionFound();
    SimBoard* board = SimBoardOf(*found.server);
    CTerror error = 0;
    if (std::find(parsed.resources.begin(), parsed.resources.end(), Sim_resCCR) == parsed.resources.end()) {
        parsed.resources.push_back(Sim_resCCR);
    }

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
    CallAdmission admit(tran);
    admit.Session(session).Set(options).Mode(mode).Text(asi, kMaxServiceNameLength).Room(mode);
    admit.When([&] { return SimBoardOf(admit.Server()) != nullptr; }, CTerr_NotSupported);
    if (!admit.Admitted()) return admit.Refusal();
    const LocatedSession& found = admit.SessionFound();
    SimBoard* board = SimBoardOf(*found.server);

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
    CallAdmission admit(tran);
    admit.Group(group).Set(options).Mode(mode).Text(destination, kSimMaxTextLength).Room(mode);
    admit.NotHandedOff().Holds(Sim_resCCR);
    const LocatedGroup& found = admit.GroupFound();
    admit.When([&] { return !found.board->ChannelAt(found.group->channel).Active(); }, CTerr_ResourceBusy);
    if (!admit.Admitted()) return admit.Refusal();
    return RunCallCommand(*found.server, *found.board, *found.group, *found.owner, CCR_cmdMakeConsultationCall,
                          destination, *tran, mode);
}

CTstatus CTscr_SendMessage(CTgrp_ct group, CTkvs_ct payload, CTint32 timeoutMs, CTtranInfo* tran, CTmode mode) {
    const ClientCallGuard call("CTscr_SendMessage", group, payload, timeoutMs, Out(tran), mode);
    // The payload is checked first, in the place of the options.
    return GroupCall(group, payload, tran, mode, CTscr_evtSendMessageDone,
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
