// The group and resource calls of the stand-in client library: each checks
// its record, handles and arguments, then becomes an operation on the groups
// of the server model (platform/mediasim/groups.h describes groups, calls and
// hand-offs) and the commands of the board's channels.
//
// How the calls behave where the interface leaves it open:
// - Refusals are those of the session calls: a null record fails with
//   CT_statusFail and nothing else; otherwise CT_statusFail with the error
//   and sub-error 0 in the record, its other fields and the model unchanged:
//   CTerr_BadHandle for a group, session or set handle that names no live
//   object of its kind (a destroyed group's included), CTerr_BadArgument for
//   a null pointer, an over-long text, a mode other than SYNC and ASYNC or a
//   count over its bound, CTerr_WrongState for a result set that is the
//   read-only CT_kvsEmpty, CTerr_LimitReached when the owner's queue or
//   transaction table has no room. What the server turns down (an unknown
//   resource word, no free channel, a busy group, ...) is refused the same
//   way, at once and in either mode: no call answers CT_statusStarted
//   without work behind it.
// - A group call that passes is carried out at once and ends as the session
//   calls end: CT_modeSync fills the record, CT_modeAsync answers
//   CT_statusStarted and puts the completion (CTgrp_evt...Done, ct_events.h)
//   on the queue of the group's owner (of the session given, for
//   CTgrp_Create and CTgrp_WaitGroup), objectID the group, objectClass 15.
// - Result sets (CTgrp_GetRTC, the four key-list queries, CTgrp_Retrieve,
//   CTgrp_Return, CTgrp_WaitGroup) are emptied and filled at once, in either
//   mode; a refused call leaves them alone. Retrieve, Return and WaitGroup
//   answer the group's information.
// - Key lists: no key (count 0, or a closed list that ends at once) asks for
//   everything the group has; else the first count keys are used, those of a
//   list closed by Kvs_keyEnd up to the marker. A key the group lacks fails
//   CTgrp_GetGroupInfo, CTgrp_GetParameters and CTgrp_GetParameterRange with
//   CTerr_KeyNotFound; CTgrp_GetParameterNames answers every key listed with
//   a boolean: true for a parameter of a resource in the group.
// - Parameters (ct_group.h) are signed integers of a range (an IRange in
//   CTgrp_GetParameterRange), present while their resource is in the group.
//   CTgrp_SetParameters takes only those keys (CTerr_KeyNotFound), Int values
//   (CTerr_WrongType) within range (CTerr_BadArgument), all or nothing.
// - Information: CTgrp_PutGroupInfo merges the entries given; the group's own
//   keys (CTgrp_keyACT to CTgrp_keyCause, CTconn_keyConnections and
//   CTconn_keyConferences) are read-only (CTerr_WrongState).
//   CTgrp_Configure sets the group's ACT to the one given.
// - CTgrp_SetRTC replaces the group's run-time controls with a copy of the
//   set (an empty set clears them); CTgrp_GetRTC copies them out.
// - Resource commands start on the group's channel through the board: play
//   and fax send on the player, record and fax receive on the recorder (the
//   board has no fax resource), send-signals on the signal generator,
//   retrieve-signals on the signal detector. Each needs its resource in the
//   group (CTgrp_errNotInGroup), an idle channel (CTerr_ResourceBusy), room on
//   the owner's queue and transaction table in either mode (the completion
//   passes through the queue). TriggerRTC ends it only on a condition that is
//   a key, or a symbol value, of the command's RTC set or of the group's.
//   CT_modeAsync answers CT_statusStarted with the command's tranID; the
//   completion comes later, eventID the command's symbol. CT_modeSync on an
//   Automated channel completes at once (the board's automated completion);
//   on an Interactive channel only a retrieval that the signal buffer already
//   satisfies can, and any other command is refused with
//   CTgrp_errInteractiveSync. A synchronous command needs a live eventData
//   set other than CT_kvsEmpty, which receives the completion's data.
// - A retrieval ends by itself (qualifier Sd_qualNumSignals) as soon as the
//   buffer holds its number of signals. A count above kSimMaxSignals is
//   refused with CTerr_BadArgument before the array is looked at; the array
//   may be null for count 0 and is never written; the patterns are not used.
// - A play is given one TVM name at least, each at most kSimMaxTextLength
//   characters, and an offset of 0 or more. CTplyr_AdjustSpeed and
//   CTplyr_AdjustVolume need the group's play running (Plyr_errNoPlay), take
//   Plyr_adjustUp, Plyr_adjustDown or Plyr_adjustNormal (else
//   CTerr_BadArgument), move the player's parameter a step within its range
//   (or back to normal) and complete at once with its new value in the data.
// - CTgrp_Stop ends a running command with CTgrp_qualStopped and completes,
//   also when nothing runs. CTgrp_Destroy does the same, frees the channel
//   and ends the handle. CTsd_FlushBuffer empties the channel's buffer.
// - The time-outs of CTgrp_Create, CTgrp_Configure, CTgrp_HandOff,
//   CTgrp_Retrieve and CTgrp_Return are not used: they complete at once.
// - CTgrp_WaitGroup takes a group handed to the session, else answers the
//   earliest call offered on a channel without a group (the new group's ACT
//   is the session's); its record is a synchronous completion. Without
//   either it waits like CTses_WaitEvent, up to its time-out (a negative one
//   polls once), and answers CTses_statusTimeout with the record as that
//   call fills it.
// - CTgrp_HandOff hands the group to the session that registered the ASI
//   with the group's server (CTerr_NotFound when none has). While the hand-off
//   is not received, only CTgrp_GetRTC, the queries, CTgrp_Retrieve and
//   CTgrp_Destroy are taken; the other calls are refused with
//   CTgrp_errHandedOff. Return and Retrieve complete on the queue of the
//   session that then has the group.

#include "ct_conn.h"
#include "ct_errors.h"
#include "ct_events.h"
#include "ct_group.h"
#include "ct_kvs.h"
#include "handles.h"
#include "journal.h"
#include "platform/mediasim/board.h"
#include "platform/host/host.h"
#include "platform/host/host_clock.h"
#include "platform/mediasim/connections.h"
#include "platform/mediasim/groups.h"
#include "platform/mediasim/server.h"
#include "platform/mediasim/world.h"
#include "admission.h"
#include "session_model.h"
#include "sim_protocol.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <string>
#include <utility>
#include <vector>

namespace {

constexpr CTuint32 kGroupClass = CTkvs_valtypGroup;
// The longest ASI, and the longest catch-tag list and return tag, in characters.
constexpr std::size_t kMaxServiceNameLength = 255;
constexpr std::size_t kMaxTagLength = 1023;
// The most keys of a query.
constexpr CTuint32 kMaxQueryKeys = CTkvs_maxItems;
// The longest sleep of a wait between two looks for a group.

// The group's own information keys, which the client cannot put.
constexpr CTkey kOwnInfoKeys[] = {CTgrp_keyACT,      CTgrp_keyChannel,      CTgrp_keyResources,   CTgrp_keyCallerID,
                                  CTgrp_keyCalledID, CTgrp_keyASI,          CTgrp_keyCatchTags,   CTgrp_keyTag,
                                  CTgrp_keyCause,    CTconn_keyConnections, CTconn_keyConferences};

// ---- The journal's lists ----------------------------------------------------

// The length of a key list closed by Kvs_keyEnd, the marker included; only
// looked for while a journal is kept (past kJournalMaxItems it shows as [...]).
CTuint32 ClosedListLength(const CTkey* keys) {
    if (keys == nullptr || JournalPath() == nullptr) return 0;
    for (CTuint32 i = 0; i <= kJournalMaxItems; ++i) {
        if (keys[i] == Kvs_keyEnd) return i + 1;
    }
    return kJournalMaxItems + 1;
}

// The items of a list of count names that a null name may close early.
CTuint32 NameListLength(const char* const* names, CTuint32 count) {
    if (names == nullptr || count > kJournalMaxItems) return count;
    for (CTuint32 i = 0; i < count; ++i) {
        if (names[i] == nullptr) return i + 1;
    }
    return count;
}

// ---- Finding a group --------------------------------------------------------

const SimChannel& ChannelOf(const LocatedGroup& found) { return found.board->Groups().ChannelOf(*found.group); }

// The server's connections, with those of groups gone dropped (and their
// handles ended) first, as the connection calls do before looking.
SimConnections& LiveConnectionsOf(SimWorld& world, SimServer& server) {
    SimConnections& store = SimConnectionsOf(server);
    const auto isLiveGroup = [&](CTuint32 end) { return LocateGroup(world, end).group != nullptr; };
    for (const CTconn_ct handle : store.Prune(isLiveGroup)) ReleaseHandle(handle);
    return store;
}

// ---- Result sets --------------------------------------------------------------

// Empties the caller's set and puts the answer's entries into it.
CTerror Deliver(CTkvs_ct destination, const SimSet& answer) {
    CTerror error = 0;
    if (CTkvs_Clear(destination, &error) != CT_statusOK) return error;
    return PutEventData(destination, answer);
}

// The keys a query uses: the first count of the list, those of a closed list
// up to Kvs_keyEnd. False for a list that cannot be read.
bool QueryKeys(const CTkey* keys, CTuint32 count, bool closed, std::vector<CTkey>& listed) {
    listed.clear();
    if (count > kMaxQueryKeys || (count != 0 && keys == nullptr)) return false;
    for (CTuint32 i = 0; i < count; ++i) {
        if (closed && keys[i] == Kvs_keyEnd) break;
        listed.push_back(keys[i]);
    }
    return true;
}

// Keeps only the entries of the listed keys (every entry when none is
// listed); CTerr_KeyNotFound when a listed key is missing.
CTerror KeepListed(SimSet& answer, const std::vector<CTkey>& listed) {
    if (listed.empty()) return 0;
    for (const CTkey key : listed) {
        if (answer.Find(key) == nullptr) return CTerr_KeyNotFound;
    }
    answer.KeepOnly(listed);
    return 0;
}

// The group's information: its own keys, the handles of its connections (in
// the order made) and of the conferences they join it to, then the entries put
// into it. The two arrays are always present, empty when the group joins
// nothing, so that asking for them never fails with CTerr_KeyNotFound.
SimSet GroupInfo(const SimGroup& group, const SimChannel& channel, SimConnections& connections) {
    SimSet info;
    info.PutUInt(CTgrp_keyACT, group.act);
    info.PutString(CTgrp_keyChannel, channel.Name());
    info.PutString(CTgrp_keyResources, SimResourceWords(group.resources));
    info.PutString(CTgrp_keyCallerID, channel.CallerID());
    info.PutString(CTgrp_keyCalledID, channel.CalledID());
    std::vector<CTuint32> joined;
    std::vector<CTuint32> conferences;
    for (const SimConnection* connection : connections.Of(group.handle)) {
        joined.push_back(connection->handle);
        const CTuint32 other = connection->first == group.handle ? connection->second : connection->first;
        if (connections.FindConference(other) != nullptr) conferences.push_back(other);
    }
    info.PutUIntArray(CTconn_keyConnections, joined);
    info.PutUIntArray(CTconn_keyConferences, conferences);
    info.Merge(group.info);
    return info;
}

// The group's information into the caller's set, for the calls that answer it.
CTerror DeliverInfo(const SimGroup& group, const SimChannel& channel, SimConnections& connections, CTkvs_ct destination,
                    bool handedOff = false) {
    SimSet info = GroupInfo(group, channel, connections);
    if (handedOff) {
        info.PutString(CTgrp_keyASI, group.asi);
        info.PutString(CTgrp_keyCatchTags, group.catchTags);
    }
    return Deliver(destination, info);
}

// The parameters of the group's resources, each put by the function given.
template <typename Put>
SimSet GroupParameters(const SimGroup& group, Put put) {
    SimSet answer;
    for (std::size_t i = 0; i < kSimGroupParameters.size(); ++i) {
        if (group.Holds(kSimGroupParameters[i].resource)) put(answer, kSimGroupParameters[i], group.parameters[i]);
    }
    return answer;
}

void PutValue(SimSet& set, const SimParameterInfo& parameter, CTint32 value) { set.PutInt(parameter.key, value); }

void PutRange(SimSet& set, const SimParameterInfo& parameter, CTint32) {
    set.PutIRange(parameter.key, parameter.lower, parameter.upper);
}

// ---- Resource commands ------------------------------------------------------

// The names of a list of count (a null name closes it early): at least one,
// each of at most kSimMaxTextLength characters.
bool ReadNames(const char* const* names, CTuint32 count, std::vector<std::string>& read) {
    read.clear();
    if (names == nullptr || count > kSimMaxTvms) return false;
    for (CTuint32 i = 0; i < count && names[i] != nullptr; ++i) {
        if (!IsValidText(names[i], kSimMaxTextLength)) return false;
        read.emplace_back(names[i]);
    }
    return !read.empty();
}

// The conditions that an RTC set names: its keys and its symbol values.
void AddConditions(const SimSet& rtc, std::vector<CTkey>& conditions) {
    for (const SimSet::Entry& entry : rtc.Message().entries()) {
        conditions.push_back(entry.key());
        if (entry.type() == CTkvs_valtypSymbol) conditions.push_back(entry.word());
    }
}

// A command to start: its symbol, the resource it runs on, its RTC set and
// the particulars the channel's state shows.
struct CommandStart {
    CTkey command = 0;
    CTuint32 resource = 0;
    CTkvs_ct rtc = 0;
    SimCommandParticulars particulars;
};

// The record of a command started in CT_modeAsync.
void FillStarted(CTtranInfo& tran, const SimSession& owner, CTgrp_ct group, CTuint32 tranID) {
    SimEvent started = CompletionOf(0, group, kGroupClass);
    started.status = CT_statusStarted;
    started.tranID = tranID;
    FillRecord(tran, started, owner.Handle(), owner.Act());
}

// Starts a resource command on the group: the admission has checked the
// record and the command's own arguments.
CTstatus StartResourceCommand(CallAdmission& admit, CTgrp_ct group, CommandStart start, CTkvs_ct options,
                              CTmode mode) {
    admit.Group(group).Set(start.rtc).Set(options).Mode(mode);
    if (mode == CT_modeSync) admit.RecordResultSet();
    admit.NotHandedOff().Holds(start.resource);
    const LocatedGroup& found = admit.GroupFound();
    admit.When([&] { return !ChannelOf(found).Active(); }, CTerr_ResourceBusy);
    admit.When([&] { return !found.owner->QueueFull() && !found.owner->TransactionsFull(); }, CTerr_LimitReached);
    admit.When(
        [&] {
            const SimChannel& channel = ChannelOf(found);
            const bool satisfied = start.command == Sim_cmdRetrieveSignals &&
                                   channel.SignalBuffer().size() >= start.particulars.numToRetrieve;
            return mode == CT_modeAsync || channel.OperatingMode() != SimModeInteractive || satisfied;
        },
        CTgrp_errInteractiveSync);
    if (!admit.Admitted()) return admit.Refusal();
    CTtranInfo& tran = admit.Record();
    const SimChannel& channel = ChannelOf(found);

    SimCommandParticulars& particulars = start.particulars;
    particulars.completionEvent = start.command;
    particulars.objectID = group;
    particulars.objectClass = kGroupClass;
    particulars.rtcListed = true;
    SimSet commandRtc;
    const CTerror copied = CopyEventData(start.rtc, commandRtc);
    if (copied != 0) return RefuseCall(&tran, copied);
    AddConditions(commandRtc, particulars.rtcConditions);
    AddConditions(found.group->rtc, particulars.rtcConditions);
    if (start.command == Sim_cmdRetrieveSignals) {
        particulars.endsWhenBuffered = true;
        particulars.bufferedQualifier = Sd_qualNumSignals;
    }
    const CTses_ct owner = found.owner->Handle();
    const CTuint32 tranID = SimNextTranID();
    const CTerror error = found.board->StartCommand(channel.Name().c_str(), start.command, start.resource, owner,
                                                    tranID, std::move(particulars));
    if (error != 0) return RefuseCall(&tran, error);
    if (mode == CT_modeAsync) {
        FillStarted(tran, *found.owner, group, tranID);
        return CT_statusStarted;
    }

    // An Automated channel's completion falls due at once.
    found.server->Settle();
    SimSession* session = found.server->FindSession(owner);
    if (session == nullptr) return RefuseCall(&tran, CTerr_BadHandle);
    SimEvent done;
    if (!session->TakeCompletion(tranID, done)) {
        session->Stop(tranID);
        return RefuseCall(&tran, CTerr_LimitReached);
    }
    if (done.status == CT_statusOK) {
        const CTerror put = PutEventData(tran.eventData, done.data);
        if (put != 0) {
            done.status = CT_statusFail;
            done.error = put;
        }
    }
    FillRecord(tran, done, owner, session->Act());
    return static_cast<CTstatus>(done.status);
}

// A player adjustment: a step of the parameter within its range, or back to
// its normal value.
CTstatus AdjustPlayer(CTgrp_ct group, CTkey adjustment, CTtranInfo* tran, CTmode mode, CTkey parameter, CTkey eventID) {
    CallAdmission admit(tran);
    admit.Group(group).Mode(mode).Room(mode).NotHandedOff().Holds(Sim_resPlayer);
    const LocatedGroup& found = admit.GroupFound();
    admit.When(
        [&] {
            const SimChannel& channel = ChannelOf(found);
            return channel.Active() && channel.Command().command == Sim_cmdPlay;
        },
        Plyr_errNoPlay);
    const int index = SimParameterIndex(parameter);
    admit.Check(index < 0 ? CTerr_NotSupported : 0);
    if (!admit.Admitted()) return admit.Refusal();
    const SimParameterInfo& info = kSimGroupParameters[static_cast<std::size_t>(index)];
    CTint32& value = found.group->parameters[static_cast<std::size_t>(index)];
    CTint32 adjusted = value;
    if (adjustment == Plyr_adjustUp) {
        adjusted = std::min(value + 1, info.upper);
    } else if (adjustment == Plyr_adjustDown) {
        adjusted = std::max(value - 1, info.lower);
    } else if (adjustment == Plyr_adjustNormal) {
        adjusted = info.initial;
    } else {
        return RefuseCall(tran, CTerr_BadArgument);
    }
    SimEvent done = CompletionOf(eventID, group, kGroupClass);
    done.data.PutInt(parameter, adjusted);
    value = adjusted;
    return FinishCall(*found.owner, mode, *tran, std::move(done));
}

// ---- Waiting for a group ----------------------------------------------------

// A group for the waiting session, now its own: one handed to it, else one
// answering an offered call. Answers 0 with group null when there is none.
CTerror TakeWaitingGroup(SimGroups& groups, SimSession& session, SimGroup*& group, bool& handedOff) {
    group = groups.ReceiveHandOff(session.Handle());
    handedOff = group != nullptr;
    std::size_t channel = 0;
    if (group != nullptr || !groups.OfferedCall(channel)) return 0;
    const CTgrp_ct handle = IssueHandle(kGroupClass);
    if (handle == 0) return CTerr_LimitReached;
    const CTerror error = groups.AnswerCall(channel, handle, session.Handle(), session.Act());
    if (error != 0) {
        ReleaseHandle(handle);
        return error;
    }
    group = groups.Find(handle);
    return 0;
}

}  // namespace

// ---- The group calls --------------------------------------------------------

CTstatus CTgrp_Create(CTgrp_ct* group, CTses_ct session, const char* configuration, CTuint32 act, CTint32 timeoutMs,
                      CTkvs_ct options, CTtranInfo* tran, CTmode mode) {
    const ClientCallGuard call("CTgrp_Create", Out(group), session, configuration, act, timeoutMs, options, Out(tran),
                               mode);
    CallAdmission admit(tran);
    SimConfiguration parsed;
    admit.Argument(group != nullptr).Session(session).Set(options).Mode(mode).Room(mode);
    admit.Configuration(configuration, parsed);
    if (!admit.Admitted()) return admit.Refusal();
    const LocatedSession& found = admit.SessionFound();
    SimBoard* board = SimBoardOf(*found.server);
    CTerror error = 0;

    const CTgrp_ct handle = IssueHandle(kGroupClass);
    if (handle == 0) return RefuseCall(tran, CTerr_LimitReached);
    error = board->Groups().Create(handle, session, parsed, act);
    if (error != 0) {
        ReleaseHandle(handle);
        return RefuseCall(tran, error);
    }
    *group = handle;
    return FinishCall(*found.session, mode, *tran, CompletionOf(CTgrp_evtCreateDone, handle, kGroupClass));
}

CTstatus CTgrp_Destroy(CTgrp_ct group, CTkvs_ct options, CTtranInfo* tran, CTmode mode) {
    const ClientCallGuard call("CTgrp_Destroy", group, options, Out(tran), mode);
    CallAdmission admit(tran);
    admit.Group(group).Set(options).Mode(mode);
    const LocatedGroup& found = admit.GroupFound();
    if (admit.Admitted()) admit.RoomAfterStop(mode, ChannelOf(found).Active());
    if (!admit.Admitted()) return admit.Refusal();

    found.board->Groups().Destroy(group);
    ReleaseHandle(group);
    return FinishCall(*found.owner, mode, *tran, CompletionOf(CTgrp_evtDestroyDone, group, kGroupClass));
}

CTstatus CTgrp_Configure(CTgrp_ct group, const char* configuration, CTint32 act, CTint32 timeoutSeconds,
                         CTkvs_ct options, CTtranInfo* tran, CTmode mode) {
    const ClientCallGuard call("CTgrp_Configure", group, configuration, act, timeoutSeconds, options, Out(tran), mode);
    CallAdmission admit(tran);
    admit.Group(group).Set(options).Mode(mode).Room(mode).NotHandedOff();
    if (!admit.Admitted()) return admit.Refusal();
    const LocatedGroup& found = admit.GroupFound();
    SimConfiguration parsed;
    CTerror error = SimParseConfiguration(configuration, parsed);
    if (error == 0) error = found.board->Groups().Configure(*found.group, parsed, static_cast<CTuint32>(act));
    if (error != 0) return RefuseCall(tran, error);
    return FinishCall(*found.owner, mode, *tran, CompletionOf(CTgrp_evtConfigureDone, group, kGroupClass));
}

CTstatus CTgrp_SetRTC(CTgrp_ct group, CTkvs_ct rtc, CTtranInfo* tran, CTmode mode) {
    const ClientCallGuard call("CTgrp_SetRTC", group, rtc, Out(tran), mode);
    CallAdmission admit(tran);
    admit.Group(group).Set(rtc).Mode(mode).Room(mode).NotHandedOff();
    if (!admit.Admitted()) return admit.Refusal();
    const LocatedGroup& found = admit.GroupFound();
    SimSet copy;
    const CTerror error = CopyEventData(rtc, copy);
    if (error != 0) return RefuseCall(tran, error);
    found.group->rtc = std::move(copy);
    return FinishCall(*found.owner, mode, *tran, CompletionOf(CTgrp_evtSetRTCDone, group, kGroupClass));
}

CTstatus CTgrp_GetRTC(CTgrp_ct group, CTkvs_ct rtc, CTtranInfo* tran, CTmode mode) {
    const ClientCallGuard call("CTgrp_GetRTC", group, rtc, Out(tran), mode);
    CallAdmission admit(tran);
    admit.Group(group).ResultSet(rtc).Mode(mode).Room(mode);
    if (!admit.Admitted()) return admit.Refusal();
    const LocatedGroup& found = admit.GroupFound();
    const CTerror error = Deliver(rtc, found.group->rtc);
    if (error != 0) return RefuseCall(tran, error);
    return FinishCall(*found.owner, mode, *tran, CompletionOf(CTgrp_evtGetRTCDone, group, kGroupClass));
}

CTstatus CTgrp_GetGroupInfo(CTgrp_ct group, const CTkey* keys, CTuint32 count, CTkvs_ct info, CTtranInfo* tran,
                            CTmode mode) {
    const ClientCallGuard call("CTgrp_GetGroupInfo", group, List(keys, ClosedListLength(keys)), count, info, Out(tran),
                               mode);
    CallAdmission admit(tran);
    std::vector<CTkey> listed;
    admit.Group(group).Argument(QueryKeys(keys, count, true, listed)).ResultSet(info).Mode(mode).Room(mode);
    if (!admit.Admitted()) return admit.Refusal();
    const LocatedGroup& found = admit.GroupFound();
    SimWorld& world = admit.World();
    SimSet answer = GroupInfo(*found.group, ChannelOf(found), LiveConnectionsOf(world, *found.server));
    CTerror error = KeepListed(answer, listed);
    if (error == 0) error = Deliver(info, answer);
    if (error != 0) return RefuseCall(tran, error);
    return FinishCall(*found.owner, mode, *tran, CompletionOf(CTgrp_evtGetGroupInfoDone, group, kGroupClass));
}

CTstatus CTgrp_PutGroupInfo(CTgrp_ct group, CTkvs_ct info, CTtranInfo* tran, CTmode mode) {
    const ClientCallGuard call("CTgrp_PutGroupInfo", group, info, Out(tran), mode);
    CallAdmission admit(tran);
    CTerror error = 0;
    admit.Group(group).Set(info).Mode(mode).Room(mode).NotHandedOff();
    admit.When(
        [&] {
            return std::none_of(std::begin(kOwnInfoKeys), std::end(kOwnInfoKeys), [&](CTkey own) {
                CTvaltyp type = 0;
                return CTkvs_GetType(info, own, &type, &error) == CT_statusOK;
            });
        },
        CTerr_WrongState);
    if (!admit.Admitted()) return admit.Refusal();
    const LocatedGroup& found = admit.GroupFound();
    SimSet given;
    error = CopyEventData(info, given);
    if (error != 0) return RefuseCall(tran, error);
    found.group->info.Merge(given);
    return FinishCall(*found.owner, mode, *tran, CompletionOf(CTgrp_evtPutGroupInfoDone, group, kGroupClass));
}

namespace {

// A query of the group's parameters (their values or their ranges): the keys
// listed (a closed list or count keys), each put by the function given.
template <typename Put>
CTstatus QueryParameters(CTgrp_ct group, const CTkey* keys, CTuint32 count, bool closedList, CTkvs_ct result,
                         CTtranInfo* tran, CTmode mode, Put put, CTkey doneEvent) {
    CallAdmission admit(tran);
    std::vector<CTkey> listed;
    admit.Group(group).Argument(QueryKeys(keys, count, closedList, listed)).ResultSet(result).Mode(mode).Room(mode);
    if (!admit.Admitted()) return admit.Refusal();
    const LocatedGroup& found = admit.GroupFound();
    SimSet answer = GroupParameters(*found.group, put);
    CTerror error = KeepListed(answer, listed);
    if (error == 0) error = Deliver(result, answer);
    if (error != 0) return RefuseCall(tran, error);
    return FinishCall(*found.owner, mode, *tran, CompletionOf(doneEvent, group, kGroupClass));
}

}  // namespace

CTstatus CTgrp_GetParameters(CTgrp_ct group, const CTkey* keys, CTuint32 count, CTkvs_ct parameters, CTtranInfo* tran,
                             CTmode mode) {
    const ClientCallGuard call("CTgrp_GetParameters", group, List(keys, ClosedListLength(keys)), count, parameters,
                               Out(tran), mode);
    return QueryParameters(group, keys, count, true, parameters, tran, mode, PutValue, CTgrp_evtGetParametersDone);
}

CTstatus CTgrp_SetParameters(CTgrp_ct group, CTkvs_ct parameters, CTtranInfo* tran, CTmode mode) {
    const ClientCallGuard call("CTgrp_SetParameters", group, parameters, Out(tran), mode);
    CallAdmission admit(tran);
    admit.Group(group).Set(parameters).Mode(mode).Room(mode).NotHandedOff();
    if (!admit.Admitted()) return admit.Refusal();
    const LocatedGroup& found = admit.GroupFound();
    // Every entry is checked before any value changes.
    std::array<CTint32, kSimGroupParameterCount> values = found.group->parameters;
    CTkey key = Kvs_keyStart;
    CTvaltyp type = 0;
    CTerror error = 0;
    while (CTkvs_GetNextKey(parameters, &key, &type, &error) == CT_statusOK && key != Kvs_keyEnd) {
        const int index = SimParameterIndex(key);
        if (index < 0 || !found.group->Holds(kSimGroupParameters[static_cast<std::size_t>(index)].resource)) {
            return RefuseCall(tran, CTerr_KeyNotFound);
        }
        const SimParameterInfo& parameter = kSimGroupParameters[static_cast<std::size_t>(index)];
        CTint32 value = 0;
        if (type != CTkvs_valtypInt || CTkvs_GetInt(parameters, key, &value, &error) != CT_statusOK) {
            return RefuseCall(tran, CTerr_WrongType);
        }
        if (value < parameter.lower || value > parameter.upper) return RefuseCall(tran, CTerr_BadArgument);
        values[static_cast<std::size_t>(index)] = value;
    }
    found.group->parameters = values;
    return FinishCall(*found.owner, mode, *tran, CompletionOf(CTgrp_evtSetParametersDone, group, kGroupClass));
}

CTstatus CTgrp_Stop(CTgrp_ct group, CTtranInfo* tran, CTmode mode) {
    const ClientCallGuard call("CTgrp_Stop", group, Out(tran), mode);
    CallAdmission admit(tran);
    admit.Group(group).Mode(mode);
    const LocatedGroup& found = admit.GroupFound();
    if (admit.Admitted()) admit.RoomAfterStop(mode, ChannelOf(found).Active());
    admit.NotHandedOff();
    if (!admit.Admitted()) return admit.Refusal();
    found.board->Groups().StopCommand(*found.group);
    return FinishCall(*found.owner, mode, *tran, CompletionOf(CTgrp_evtStopDone, group, kGroupClass));
}

CTstatus CTgrp_GetParameterNames(CTgrp_ct group, const CTkey* keys, CTuint32 count, CTkvs_ct names, CTtranInfo* tran,
                                 CTmode mode) {
    const ClientCallGuard call("CTgrp_GetParameterNames", group, List(keys, count), count, names, Out(tran), mode);
    CallAdmission admit(tran);
    std::vector<CTkey> listed;
    admit.Group(group).Argument(QueryKeys(keys, count, false, listed)).ResultSet(names).Mode(mode).Room(mode);
    if (!admit.Admitted()) return admit.Refusal();
    const LocatedGroup& found = admit.GroupFound();
    SimSet answer;
    const auto has = [&found](CTkey key) {
        const int index = SimParameterIndex(key);
        return index >= 0 && found.group->Holds(kSimGroupParameters[static_cast<std::size_t>(index)].resource);
    };
    if (listed.empty()) {
        for (const SimParameterInfo& parameter : kSimGroupParameters) {
            if (has(parameter.key)) listed.push_back(parameter.key);
        }
    }
    for (const CTkey key : listed) answer.PutBool(key, has(key) ? 1 : 0);
    const CTerror error = Deliver(names, answer);
    if (error != 0) return RefuseCall(tran, error);
    return FinishCall(*found.owner, mode, *tran, CompletionOf(CTgrp_evtGetParameterNamesDone, group, kGroupClass));
}

CTstatus CTgrp_GetParameterRange(CTgrp_ct group, const CTkey* keys, CTuint32 count, CTkvs_ct ranges, CTtranInfo* tran,
                                 CTmode mode) {
    const ClientCallGuard call("CTgrp_GetParameterRange", group, List(keys, count), count, ranges, Out(tran), mode);
    return QueryParameters(group, keys, count, false, ranges, tran, mode, PutRange, CTgrp_evtGetParameterRangeDone);
}

CTstatus CTgrp_Retrieve(CTgrp_ct group, CTkey cause, CTint32 timeoutMs, CTkvs_ct parameters, CTtranInfo* tran,
                        CTmode mode) {
    const ClientCallGuard call("CTgrp_Retrieve", group, cause, timeoutMs, parameters, Out(tran), mode);
    CallAdmission admit(tran);
    admit.Group(group).ResultSet(parameters).Mode(mode);
    const LocatedGroup& found = admit.GroupFound();
    // The completion goes to the session that has the group afterwards.
    SimSession* retriever = nullptr;
    admit.When(
        [&] {
            const SimGroup& taken = *found.group;
            if (taken.handedTo != 0) {
                retriever = found.owner;
            } else if (!taken.previousOwners.empty()) {
                retriever = found.server->FindSession(taken.previousOwners.back());
            }
            return retriever != nullptr;
        },
        CTgrp_errNoPreviousOwner);
    admit.When([&] { return HasRoomFor(*retriever, mode); }, CTerr_LimitReached);
    if (!admit.Admitted()) return admit.Refusal();
    SimWorld& world = admit.World();
    SimGroup& taken = *found.group;
    CTerror error = 0;

    error = found.board->Groups().Retrieve(taken, cause);
    if (error == 0) error = DeliverInfo(taken, ChannelOf(found), LiveConnectionsOf(world, *found.server), parameters);
    if (error != 0) return RefuseCall(tran, error);
    return FinishCall(*retriever, mode, *tran, CompletionOf(CTgrp_evtRetrieveDone, group, kGroupClass));
}

CTstatus CTgrp_Return(CTgrp_ct group, const char* tag, CTint32 timeoutMs, CTkvs_ct parameters, CTtranInfo* tran,
                      CTmode mode) {
    const ClientCallGuard call("CTgrp_Return", group, tag, timeoutMs, parameters, Out(tran), mode);
    CallAdmission admit(tran);
    admit.Group(group).Text(tag, kMaxTagLength).ResultSet(parameters).Mode(mode).Room(mode);
    if (!admit.Admitted()) return admit.Refusal();
    const LocatedGroup& found = admit.GroupFound();
    SimWorld& world = admit.World();
    CTerror error = 0;

    SimSession& returner = *found.owner;
    error = found.board->Groups().Return(*found.group, tag);
    if (error == 0) {
        error = DeliverInfo(*found.group, ChannelOf(found), LiveConnectionsOf(world, *found.server), parameters);
    }
    if (error != 0) return RefuseCall(tran, error);
    return FinishCall(returner, mode, *tran, CompletionOf(CTgrp_evtReturnDone, group, kGroupClass));
}

CTstatus CTgrp_WaitGroup(CTses_ct session, CTgrp_ct* group, CTuint32* act, CTint32 timeoutMs, CTkvs_ct parameters,
                         CTtranInfo* tran) {
    const ClientCallGuard call("CTgrp_WaitGroup", session, Out(group), Out(act), timeoutMs, parameters, Out(tran));
    CallAdmission admit(tran);
    admit.Session(session).Argument(group != nullptr && act != nullptr).ResultSet(parameters);
    if (!admit.Admitted()) return admit.Refusal();
    SimWorld& world = admit.World();

    return WaitForSession(session, timeoutMs, *tran, [&]() -> std::optional<CTstatus> {
        // Due work may have closed the session meanwhile.
        world.SettleAll();
        const LocatedSession found = LocateSession(world, session);
        if (found.session == nullptr) return RefuseCall(tran, CTerr_BadHandle);
        SimBoard* board = SimBoardOf(*found.server);
        if (board == nullptr) return RefuseCall(tran, CTerr_NotSupported);
        SimGroup* received = nullptr;
        bool handedOff = false;
        CTerror error = TakeWaitingGroup(board->Groups(), *found.session, received, handedOff);
        if (error != 0) return RefuseCall(tran, error);
        if (received == nullptr) return std::nullopt;
        error = DeliverInfo(*received, board->Groups().ChannelOf(*received), LiveConnectionsOf(world, *found.server),
                            parameters, handedOff);
        if (error != 0) return RefuseCall(tran, error);
        *group = received->handle;
        *act = received->act;
        return FinishCall(*found.session, CT_modeSync, *tran,
                          CompletionOf(CTgrp_evtWaitGroupDone, received->handle, kGroupClass));
    });
}

CTstatus CTgrp_HandOff(CTgrp_ct group, const char* asi, const char* catchTags, CTint32 timeoutMs, CTkvs_ct options,
                       CTtranInfo* tran, CTmode mode) {
    const ClientCallGuard call("CTgrp_HandOff", group, asi, catchTags, timeoutMs, options, Out(tran), mode);
    CallAdmission admit(tran);
    admit.Group(group).Text(asi, kMaxServiceNameLength).Argument(asi == nullptr || *asi != '\0');
    admit.Text(catchTags, kMaxTagLength).Set(options).Mode(mode).Room(mode);
    admit.When([&] { return admit.Server().ServiceOwner(asi) != 0; }, CTerr_NotFound);
    if (!admit.Admitted()) return admit.Refusal();
    const LocatedGroup& found = admit.GroupFound();
    const CTses_ct target = found.server->ServiceOwner(asi);
    const CTerror error = found.board->Groups().HandOff(*found.group, target, asi, catchTags);
    if (error != 0) return RefuseCall(tran, error);
    return FinishCall(*found.owner, mode, *tran, CompletionOf(CTgrp_evtHandOffDone, group, kGroupClass));
}

// ---- The resource calls -----------------------------------------------------

CTstatus CTplyr_Play(CTgrp_ct group, const char* const* tvms, CTuint32 count, CTint32 offset, CTkvs_ct rtc,
                     CTkvs_ct options, CTtranInfo* tran, CTmode mode) {
    const ClientCallGuard call("CTplyr_Play", group, List(tvms, NameListLength(tvms, count)), count, offset, rtc,
                               options, Out(tran), mode);
    CallAdmission admit(tran);
    CommandStart start;
    admit.Argument(ReadNames(tvms, count, start.particulars.tvmList) && offset >= 0);
    start.command = Sim_cmdPlay;
    start.resource = Sim_resPlayer;
    start.rtc = rtc;
    start.particulars.startingOffset = static_cast<CTuint32>(offset);
    return StartResourceCommand(admit, group, std::move(start), options, mode);
}

CTstatus CTplyr_AdjustSpeed(CTgrp_ct group, CTkey adjustment, CTtranInfo* tran, CTmode mode) {
    const ClientCallGuard call("CTplyr_AdjustSpeed", group, adjustment, Out(tran), mode);
    return AdjustPlayer(group, adjustment, tran, mode, Plyr_keySpeed, Plyr_cmdAdjustSpeed);
}

CTstatus CTplyr_AdjustVolume(CTgrp_ct group, CTkey adjustment, CTtranInfo* tran, CTmode mode) {
    const ClientCallGuard call("CTplyr_AdjustVolume", group, adjustment, Out(tran), mode);
    return AdjustPlayer(group, adjustment, tran, mode, Plyr_keyVolume, Plyr_cmdAdjustVolume);
}

CTstatus CTrcdr_Record(CTgrp_ct group, const char* tvm, CTkvs_ct rtc, CTkvs_ct options, CTtranInfo* tran, CTmode mode) {
    const ClientCallGuard call("CTrcdr_Record", group, tvm, rtc, options, Out(tran), mode);
    CallAdmission admit(tran);
    admit.Text(tvm, kSimMaxTextLength);
    CommandStart start;
    start.command = Sim_cmdRecord;
    start.resource = Sim_resRecorder;
    start.rtc = rtc;
    if (admit.Admitted()) start.particulars.tvm = tvm;
    return StartResourceCommand(admit, group, std::move(start), options, mode);
}

CTstatus CTfaxrv_Receive(CTgrp_ct group, const char* document, CTkvs_ct rtc, CTkvs_ct options, CTtranInfo* tran,
                         CTmode mode) {
    const ClientCallGuard call("CTfaxrv_Receive", group, document, rtc, options, Out(tran), mode);
    CallAdmission admit(tran);
    admit.Text(document, kSimMaxTextLength);
    CommandStart start;
    start.command = Faxrv_cmdReceive;
    start.resource = Sim_resRecorder;
    start.rtc = rtc;
    if (admit.Admitted()) start.particulars.tvm = document;
    return StartResourceCommand(admit, group, std::move(start), options, mode);
}

CTstatus CTfaxsd_Send(CTgrp_ct group, const char* const* documents, CTuint32 count, CTkvs_ct rtc, CTkvs_ct options,
                      CTtranInfo* tran, CTmode mode) {
    const ClientCallGuard call("CTfaxsd_Send", group, List(documents, NameListLength(documents, count)), count, rtc,
                               options, Out(tran), mode);
    CallAdmission admit(tran);
    CommandStart start;
    admit.Argument(ReadNames(documents, count, start.particulars.tvmList));
    start.command = Faxsd_cmdSend;
    start.resource = Sim_resPlayer;
    start.rtc = rtc;
    return StartResourceCommand(admit, group, std::move(start), options, mode);
}

CTstatus CTsg_SendSignals(CTgrp_ct group, const char* signals, CTkvs_ct rtc, CTtranInfo* tran, CTmode mode) {
    const ClientCallGuard call("CTsg_SendSignals", group, signals, rtc, Out(tran), mode);
    CallAdmission admit(tran);
    admit.Text(signals, kSimMaxTextLength);
    CommandStart start;
    start.command = Sim_cmdSendSignals;
    start.resource = Sim_resSigGenerator;
    start.rtc = rtc;
    if (admit.Admitted()) start.particulars.signalsSent = signals;
    return StartResourceCommand(admit, group, std::move(start), CT_kvsEmpty, mode);
}

CTstatus CTsd_RetrieveSignals(CTgrp_ct group, CTuint32 count, CTuint32 patterns, CTuint32* array, CTkvs_ct rtc,
                              CTkvs_ct options, CTtranInfo* tran, CTmode mode) {
    const ClientCallGuard call("CTsd_RetrieveSignals", group, count, patterns, Out(array), rtc, options, Out(tran),
                               mode);
    CallAdmission admit(tran);
    // The count first: the array is not looked at for a count beyond the bound.
    admit.Argument(count <= kSimMaxSignals && (count == 0 || array != nullptr));
    CommandStart start;
    start.command = Sim_cmdRetrieveSignals;
    start.resource = Sim_resSigDetector;
    start.rtc = rtc;
    start.particulars.numToRetrieve = count;
    return StartResourceCommand(admit, group, std::move(start), options, mode);
}

CTstatus CTsd_FlushBuffer(CTgrp_ct group, CTtranInfo* tran, CTmode mode) {
    const ClientCallGuard call("CTsd_FlushBuffer", group, Out(tran), mode);
    CallAdmission admit(tran);
    admit.Group(group).Mode(mode).Room(mode).NotHandedOff().Holds(Sim_resSigDetector);
    if (!admit.Admitted()) return admit.Refusal();
    const LocatedGroup& found = admit.GroupFound();
    const CTerror error = found.board->FlushBuffer(ChannelOf(found).Name().c_str());
    if (error != 0) return RefuseCall(tran, error);
    return FinishCall(*found.owner, mode, *tran, CompletionOf(Sd_cmdFlushBuffer, group, kGroupClass));
}
