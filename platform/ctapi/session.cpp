// The session calls of the stand-in client library: each checks its record,
// handles and arguments, then becomes an operation on the server model.
//
// How the calls behave where the interface leaves it open:
// - A null transaction record fails every call with CT_statusFail (there is
//   nowhere to write the error). Any other refusal of an argument writes
//   CT_statusFail, the error symbol and sub-error 0 into the record and
//   leaves its other fields alone: CTerr_BadHandle for a handle that is not a
//   live object of the kind wanted (stale, never issued or of another kind),
//   CTerr_BadArgument for a null pointer, an over-long text, a mode other
//   than SYNC and ASYNC, a key count above CTkvs_maxItems or a reserved
//   argument that is not 0, CTerr_LimitReached when an asynchronous call
//   finds its session's queue or transaction table full. Nothing is changed.
//   The record's eventData must be a live set where data goes into it at
//   once (CTses_WaitEvent, CTses_GetParameters in CT_modeSync,
//   VXaia_SendRequest); elsewhere it is not looked at. The record's size is
//   never looked at nor written.
// - Once the arguments pass, the call is carried out at once. In CT_modeSync
//   the record is filled: eventID (the call's completion, ct_events.h),
//   qualifier 0, objectID and objectClass of the object concerned (the
//   session, class 14, or a service, class 24), sessionID and sessionACT,
//   status, error, sub-error, a new tranID and msgType 0; size and eventData
//   stay. A call that the server turns down (a service name registered
//   already, say) fills the record in the same way with CT_statusFail and
//   the error; a CTses_FindService that finds nothing names the session.
// - In CT_modeAsync the call answers CT_statusStarted, the record gets the
//   new tranID, sessionID, sessionACT, objectID and objectClass, status
//   CT_statusStarted, error and sub-error 0, eventID, qualifier and msgType 0;
//   the completion, with the fields a synchronous call would have written,
//   goes on the session's queue, a failure included. The transaction is
//   pending until CTses_WaitEvent takes that completion; CTses_Stop cancels
//   it by taking its completion off the queue, and no event reports the stop
//   other than the completion of CTses_Stop itself.
// - CTses_Destroy and CTses_SendMessage complete at once in both modes and
//   answer CT_statusOK with the record filled: a destroyed session has no
//   queue left for its completion, and a message names no sending session.
// - CTses_WaitEvent waits at least its time-out (to the first millisecond
//   tick past it); a negative time-out polls once, like 0. A terminate signal
//   (SIGTERM, SIGHUP) ends it, and every other wait of the library, at once,
//   as the time-out would. It answers
//   the event's status: that of the call for a completion (CT_statusOK or
//   CT_statusFail), CT_statusOK for an event put or sent by a caller. On a
//   time-out the record holds status CTses_statusTimeout, error
//   CTerr_Timeout, the session as sessionID and objectID, and eventID,
//   qualifier, tranID, sub-error and msgType 0. An event whose data cannot be
//   put into the record's set (CT_kvsEmpty, or a set that would overflow)
//   stays on the queue and the call fails with that error.
// - The server of a session is named by the creation option
//   Sim_keyServerName (a string, compared ignoring case); an option of
//   another type is refused with CTerr_WrongType, an unknown server with
//   CTerr_NoServer. The profile text is not examined beyond its length.
// - CTses_PutEvent reaches any live session (the call names no sending
//   session, so no server can be compared); the target gets an event
//   CTses_evtUserEvent with a copy of the set's entries, objectID the
//   target, and the tranID of the PutEvent call.
// - CTses_SendMessage delivers to message->sessionID an event with the
//   message's eventID, qualifier, objectID, objectClass and msgType, a copy
//   of the entries of message->eventData, status CT_statusOK, error 0 and
//   the tranID of the SendMessage call.
// - Parameters: CTses_SetParameters merges the set's entries into the
//   session's; CTses_GetParameters puts the values of the listed keys into
//   the record's set (or the completion's data), all or nothing: a key never
//   set fails the call with CTerr_KeyNotFound. A count of 0 reads nothing.
// - Services: an ASI (1 to 255 characters, compared exactly) is registered
//   by one session of a server at a time (again: CTerr_AlreadyRegistered);
//   only that session may unregister it (CTerr_NotOwner; an ASI not
//   registered: CTerr_NotFound). Any session of the same server, the
//   registering one included, may find it and gets a new service handle
//   (class 24) each time; the handle stays live until released or until the
//   session that found it is destroyed, even when the ASI is unregistered
//   meanwhile. Destroying a session unregisters its ASIs.
// - VXaia_SendRequest is synchronous: the server's request handler puts the
//   reply's entries into the record's set and its answer becomes the call's
//   status; a server without a handler fails it with CTerr_NotSupported.
// - Every call first lets the servers' clocks advance to the present tick,
//   so that work that has fallen due is done before the call looks at the
//   model.

#include "ct_errors.h"
#include "ct_events.h"
#include "ct_kvs.h"
#include "ct_session.h"
#include "handles.h"
#include "journal.h"
#include "kvs_message.h"
#include "platform/host/host.h"
#include "platform/host/host_clock.h"
#include "platform/mediasim/data_sets.h"
#include "platform/mediasim/dispatcher.h"
#include "platform/mediasim/server.h"
#include "platform/mediasim/world.h"
#include "platform/link/sim_link.h"
#include "admission.h"
#include "session_model.h"

#include <algorithm>
#include <string_view>
#include <unordered_map>
#include <cstddef>
#include <string>
#include <utility>
#include <vector>

namespace {

namespace wire = kalder::sim::v1;

constexpr CTuint32 kSessionClass = CTkvs_valtypSession;
constexpr CTuint32 kServiceClass = CTkvs_valtypService;
// The longest profile name, ASI and request target, in characters.
constexpr std::size_t kMaxProfileLength = 255;
constexpr std::size_t kMaxServiceNameLength = 255;
constexpr std::size_t kMaxTargetLength = 1023;
// The most keys CTses_GetParameters reads in one call.
constexpr CTuint32 kMaxParameterKeys = CTkvs_maxItems;

bool ValidServiceName(const char* asi) { return IsValidText(asi, kMaxServiceNameLength) && *asi != '\0'; }

// What the library keeps of each of its sessions: the link to its server and
// its ACT.
struct ClientSession {
    SimLink* link = nullptr;
    CTuint32 act = 0;
};

// Built on first use and never destroyed, like the handle registry.
std::unordered_map<CTses_ct, ClientSession>& Sessions() {
    static auto* sessions = new std::unordered_map<CTses_ct, ClientSession>();
    return *sessions;
}

// The session's link (the default server's when the library holds no link
// for it, so that the server answers for a handle it does not know).
SimLink& LinkOf(CTses_ct session) {
    const auto found = Sessions().find(session);
    if (found != Sessions().end()) return *found->second.link;
    return *SimLinkForServer(kSimDefaultServerName);
}

// The link that the creation options name: Sim_keyServerName, a string, or
// the default server without it. Answers 0 or the error.
CTerror NamedServer(CTkvs_ct options, std::string& name, SimLink*& link) {
    CTvaltyp type = 0;
    CTerror error = 0;
    const char* named = kSimDefaultServerName;
    if (CTkvs_GetType(options, Sim_keyServerName, &type, &error) == CT_statusOK) {
        if (type != CTkvs_valtypString) return CTerr_WrongType;
        if (CTkvs_GetString(options, Sim_keyServerName, &named, &error) != CT_statusOK) return error;
    } else if (error != CTerr_KeyNotFound) {
        return error;
    }
    link = IsValidText(named, kSimMaxServerNameLength) ? SimLinkForServer(named) : nullptr;
    if (link == nullptr) return CTerr_NoServer;
    name = named;
    return 0;
}

// The record's fields from the reply's record; a service the server names by
// its number is named by the library's handle.
void FillFrom(CTtranInfo& tran, const wire::Record& record) {
    tran.eventID = record.event_id();
    tran.qualifier = record.qualifier();
    tran.objectID = IsNumberedByServer(record.object_class()) ? HandleOfObject(record.object_id()) : record.object_id();
    tran.objectClass = record.object_class();
    tran.sessionID = record.session_id();
    tran.sessionACT = record.session_act();
    tran.status = record.status();
    tran.error = record.error();
    tran.suberror = record.suberror();
    tran.tranID = record.tran_id();
    tran.msgType = record.msg_type();
}

// A set's entries for a request (the set has been checked live).
wire::KvSet EntriesOf(CTkvs_ct kvs) {
    wire::KvSet entries;
    KvsToMessage(kvs, entries);
    return entries;
}

}  // namespace

// ---- Objects the server numbers (session_model.h) ----------------------------

namespace {

struct ObjectMap {
    std::unordered_map<CTuint32, MappedObject> byHandle;
    std::unordered_map<CTuint32, CTuint32> byId;
    // Ended asynchronously: the number still names the handle in the call's
    // completion, once.
    std::unordered_map<CTuint32, MappedObject> retired;
};

ObjectMap& Objects() {
    static auto* objects = new ObjectMap();
    return *objects;
}

}  // namespace

bool IsNumberedByServer(CTvaltyp objectClass) {
    return objectClass == CTkvs_valtypService || objectClass == CTkvs_valtypDataObject;
}

CTuint32 MapObject(CTvaltyp objectClass, CTuint32 id, CTses_ct session) {
    const CTuint32 handle = IssueHandle(objectClass);
    if (handle == 0) return 0;
    ObjectMap& objects = Objects();
    objects.byHandle[handle] = MappedObject{id, session, handle};
    objects.byId[id] = handle;
    return handle;
}

const MappedObject* FindObject(CTuint32 handle) {
    const auto found = Objects().byHandle.find(handle);
    return found == Objects().byHandle.end() ? nullptr : &found->second;
}

CTuint32 HandleOfObject(CTuint32 id) {
    ObjectMap& objects = Objects();
    const auto found = objects.byId.find(id);
    if (found != objects.byId.end()) return found->second;
    const auto retired = objects.retired.find(id);
    if (retired == objects.retired.end()) return 0;
    const CTuint32 handle = retired->second.handle;
    objects.retired.erase(retired);
    return handle;
}

void ForgetObject(CTuint32 handle, bool completionToCome) {
    ObjectMap& objects = Objects();
    const auto found = objects.byHandle.find(handle);
    if (found == objects.byHandle.end()) return;
    if (completionToCome) objects.retired.emplace(found->second.id, found->second);
    objects.byId.erase(found->second.id);
    objects.byHandle.erase(found);
    ReleaseHandle(handle);
}

void ForgetEndedObjects() {
    ObjectMap& objects = Objects();
    std::erase_if(objects.byHandle, [&objects](const auto& mapped) {
        if (HandleClass(mapped.first) != kNoHandleClass) return false;
        objects.byId.erase(mapped.second.id);
        return true;
    });
    objects.retired.clear();
}

void ForgetRetiredOf(CTses_ct session) {
    std::erase_if(Objects().retired, [session](const auto& retired) { return retired.second.session == session; });
}

// ---- Shared by the calls that reach the model (session_model.h) -------------

// Ends a call with the server's reply: a refusal writes its status and error;
// otherwise the record is filled and, for a call that succeeded, the reply's
// data goes into the record's set (when it cannot, the call fails with that
// error, as a synchronous completion's would).
CTstatus AnswerCall(const kalder::sim::v1::Reply& reply, CTtranInfo& tran) {
    if (reply.refused()) return RefuseCall(&tran, reply.error());
    CTuint32 status = reply.status();
    CTerror error = reply.has_record() ? reply.record().error() : 0;
    if (status == CT_statusOK && reply.data().entries_size() != 0) {
        const CTerror put = PutEventData(tran.eventData, reply.data());
        if (put != 0) {
            status = CT_statusFail;
            error = put;
        }
    }
    if (reply.has_record()) {
        FillFrom(tran, reply.record());
        tran.status = status == CT_statusStarted ? CT_statusStarted : status;
        tran.error = error;
    }
    return static_cast<CTstatus>(status);
}

// The reply to a request through the session's link.
kalder::sim::v1::Reply AskServer(CTses_ct session, kalder::sim::v1::Request& request) {
    kalder::sim::v1::Reply reply;
    LinkOf(session).Call(request, reply);
    return reply;
}

void AskServer(CTses_ct session, kalder::sim::v1::Request& request, kalder::sim::v1::Reply& reply) {
    LinkOf(session).Call(request, reply);
}


SimWorld& EnterServerModel() {
    SimWorld& world = SimWorld::Get();
    world.SettleAll();
    return world;
}

CTstatus RefuseCall(CTtranInfo* tran, CTerror error) {
    if (tran != nullptr) {
        tran->status = CT_statusFail;
        tran->error = error;
        tran->suberror = 0;
    }
    return CT_statusFail;
}

bool IsValidMode(CTmode mode) { return mode == CT_modeSync || mode == CT_modeAsync; }

bool IsLiveSet(CTkvs_ct kvs) { return IsLiveHandle(kvs, CTkvs_valtypKVSet); }

bool IsValidText(const char* text, std::size_t max) {
    if (text == nullptr) return false;
    std::size_t length = 0;
    while (length <= max && text[length] != '\0') ++length;
    return length <= max;
}

LocatedSession LocateSession(SimWorld& world, CTses_ct handle) {
    LocatedSession found;
    if (!IsLiveHandle(handle, kSessionClass)) return found;
    found.server = world.ServerOfSession(handle);
    if (found.server != nullptr) found.session = found.server->FindSession(handle);
    if (found.session == nullptr) found.server = nullptr;
    return found;
}

bool HasRoomFor(const SimSession& session, CTmode mode) {
    return mode == CT_modeSync || (!session.QueueFull() && !session.TransactionsFull());
}

SimEvent CompletionOf(CTkey eventID, CTuint32 objectID, CTuint32 objectClass, CTerror error) {
    return SimCompletionOf(eventID, objectID, objectClass, error);
}

void FillRecord(CTtranInfo& tran, const SimEvent& event, CTses_ct session, CTuint32 act) {
    tran.eventID = event.eventID;
    tran.qualifier = event.qualifier;
    tran.objectID = event.objectID;
    tran.objectClass = event.objectClass;
    tran.sessionID = session;
    tran.sessionACT = act;
    tran.status = event.status;
    tran.error = event.error;
    tran.suberror = event.suberror;
    tran.tranID = event.tranID;
    tran.msgType = event.msgType;
}

CTerror PutEventData(CTkvs_ct destination, const SimSet& data) { return PutEventData(destination, data.Message()); }

CTerror PutEventData(CTkvs_ct destination, const kalder::sim::v1::KvSet& data) {
    if (data.entries_size() == 0) return 0;
    if (destination == CT_kvsEmpty) return CTerr_WrongState;
    return KvsPutMessage(destination, data);
}

CTerror CopyEventData(CTkvs_ct source, SimSet& copy) {
    copy = SimSet();
    const CTerror error = KvsToMessage(source, copy.Message());
    if (error == 0 && copy.Message().ByteSizeLong() > kSimMaxSetBytes) {
        copy = SimSet();
        return CTerr_LimitReached;
    }
    return error;
}

CTstatus FinishCall(SimSession& session, CTmode mode, CTtranInfo& tran, SimEvent completion) {
    kalder::sim::v1::Reply reply;
    SimFinish(reply, session, mode, std::move(completion));
    return AnswerCall(reply, tran);
}

// ---- The session calls ------------------------------------------------------

CTstatus CTses_Create(CTses_ct* session, const char* profile, CTuint32 act, CTkvs_ct options, CTtranInfo* tran,
                      CTmode mode) {
    const ClientCallGuard call("CTses_Create", Out(session), profile, act, options, Out(tran), mode);
    CallAdmission admit(tran, ReachLink);
    std::string server;
    SimLink* link = nullptr;
    admit.Argument(session != nullptr).Text(profile, kMaxProfileLength).Set(options).Mode(mode).Then([&] {
        return NamedServer(options, server, link);
    });
    if (!admit.Admitted()) return admit.Refusal();

    const CTses_ct handle = IssueHandle(kSessionClass);
    if (handle == 0) return RefuseCall(tran, CTerr_LimitReached);
    wire::Request request;
    wire::CreateSession& create = *request.mutable_create_session();
    create.set_session(handle);
    create.set_act(act);
    create.set_server(server);
    create.set_mode(mode);
    wire::Reply reply;
    link->Call(request, reply);
    if (reply.refused()) {
        ReleaseHandle(handle);
        return RefuseCall(tran, reply.error());
    }
    Sessions()[handle] = ClientSession{link, act};
    *session = handle;
    return AnswerCall(reply, *tran);
}

CTstatus CTses_Destroy(CTses_ct session, CTkvs_ct options, CTtranInfo* tran, CTmode mode) {
    const ClientCallGuard call("CTses_Destroy", session, options, Out(tran), mode);
    CallAdmission admit(tran, ReachLink);
    admit.Live(session, kSessionClass).Set(options).Mode(mode);
    if (!admit.Admitted()) return admit.Refusal();

    wire::Request request;
    request.mutable_destroy_session()->set_session(session);
    const wire::Reply reply = AskServer(session, request);
    if (!reply.refused()) {
        for (const wire::ObjectRef& ended : reply.ended()) ForgetObject(HandleOfObject(ended.id()));
        // A release's completion still to come went with the session's queue.
        ForgetRetiredOf(session);
        ReleaseHandle(session);
        Sessions().erase(session);
    }
    return AnswerCall(reply, *tran);
}

CTstatus CTses_SetParameters(CTses_ct session, CTkvs_ct parameters, CTtranInfo* tran, CTmode mode) {
    const ClientCallGuard call("CTses_SetParameters", session, parameters, Out(tran), mode);
    CallAdmission admit(tran, ReachLink);
    admit.Live(session, kSessionClass).Set(parameters).Mode(mode);
    if (!admit.Admitted()) return admit.Refusal();

    wire::Request request;
    wire::SetSessionParameters& set = *request.mutable_set_session_parameters();
    set.set_session(session);
    *set.mutable_parameters() = EntriesOf(parameters);
    set.set_mode(mode);
    return AnswerCall(AskServer(session, request), *tran);
}

CTstatus CTses_GetParameters(CTses_ct session, const CTkey* keys, CTuint32 count, CTkvs_ct options, CTtranInfo* tran,
                             CTmode mode) {
    const ClientCallGuard call("CTses_GetParameters", session, List(keys, count), count, options, Out(tran), mode);
    CallAdmission admit(tran, ReachLink);
    admit.Live(session, kSessionClass).Argument(count <= kMaxParameterKeys && (count == 0 || keys != nullptr));
    admit.Set(options).Mode(mode);
    if (mode == CT_modeSync) admit.RecordSet();
    if (!admit.Admitted()) return admit.Refusal();

    wire::Request request;
    wire::GetSessionParameters& get = *request.mutable_get_session_parameters();
    get.set_session(session);
    if (count != 0) get.mutable_keys()->Add(keys, keys + count);
    get.set_mode(mode);
    return AnswerCall(AskServer(session, request), *tran);
}

CTstatus CTses_WaitEvent(CTses_ct session, CTint32 timeoutMs, CTtranInfo* tran) {
    const ClientCallGuard call("CTses_WaitEvent", session, timeoutMs, Out(tran));
    CallAdmission admit(tran, ReachLink);
    admit.Live(session, kSessionClass).RecordSet();
    if (!admit.Admitted()) return admit.Refusal();

    return WaitForSession(session, timeoutMs, *tran, [tran, session]() -> std::optional<CTstatus> {
        // The messages of the look are kept for the next one, so that a wait
        // that looks often makes them once.
        static auto* exchange = new std::pair<wire::Request, wire::Reply>();
        wire::Request& request = exchange->first;
        wire::Reply& reply = exchange->second;
        wire::TakeEvent& take = *request.mutable_take_event();
        take.set_session(session);
        take.set_read_only_data(tran->eventData == CT_kvsEmpty);
        AskServer(session, request, reply);
        if (reply.refused()) return RefuseCall(tran, reply.error());
        if (reply.none()) return std::nullopt;
        const CTerror error = PutEventData(tran->eventData, reply.data());
        if (error != 0) {
            // The event stays on the queue, first as it was.
            wire::Request back;
            wire::ReturnEvent& event = *back.mutable_return_event();
            event.set_session(session);
            *event.mutable_event() = reply.record();
            *event.mutable_data() = reply.data();
            event.set_completion(reply.completion());
            AskServer(session, back);
            return RefuseCall(tran, error);
        }
        FillFrom(*tran, reply.record());
        return static_cast<CTstatus>(reply.status());
    });
}

CTstatus WaitForSession(CTses_ct session, CTint32 timeoutMs, CTtranInfo& tran, const WaitLook& look) {
    // Ticks are whole milliseconds, so a wait ends at the first tick past its
    // time-out: it then lasts at least that long. 0 (or less) polls once.
    const CTuint32 timeout = timeoutMs < 0 ? 0 : static_cast<CTuint32>(timeoutMs);
    const CTuint32 deadline = timeout == 0 ? 0 : timeout + 1;
    const CTuint32 start = HostTickCount();
    for (;;) {
        if (const std::optional<CTstatus> answer = look()) return *answer;
        const CTuint32 waited = HostTicksBetween(start, HostTickCount());
        // A terminate signal (SIGTERM, SIGHUP) ends the wait at once, as its
        // time-out would, so that the run unwinds and ends by it.
        if (waited >= deadline || HostTerminateSignal() != 0) {
            SimEvent expired;
            expired.objectID = session;
            expired.objectClass = kSessionClass;
            expired.status = CTses_statusTimeout;
            expired.error = CTerr_Timeout;
            const auto found = Sessions().find(session);
            FillRecord(tran, expired, session, found != Sessions().end() ? found->second.act : 0);
            return CTses_statusTimeout;
        }
        LinkOf(session).WaitForNews(session, start + deadline);
    }
}

CTstatus CTses_PutEvent(CTses_ct target, CTkvs_ct event, CTtranInfo* tran) {
    const ClientCallGuard call("CTses_PutEvent", target, event, Out(tran));
    CallAdmission admit(tran, ReachLink);
    admit.Live(target, kSessionClass).Set(event);
    if (!admit.Admitted()) return admit.Refusal();

    wire::Request request;
    wire::PutEvent& put = *request.mutable_put_event();
    put.set_session(target);
    *put.mutable_data() = EntriesOf(event);
    return AnswerCall(AskServer(target, request), *tran);
}

CTstatus CTses_Stop(CTses_ct session, CTuint32 tranID, CTtranInfo* tran, CTmode mode) {
    const ClientCallGuard call("CTses_Stop", session, tranID, Out(tran), mode);
    CallAdmission admit(tran, ReachLink);
    admit.Live(session, kSessionClass).Mode(mode);
    if (!admit.Admitted()) return admit.Refusal();

    wire::Request request;
    wire::StopTransaction& stop = *request.mutable_stop_transaction();
    stop.set_session(session);
    stop.set_tran_id(tranID);
    stop.set_mode(mode);
    return AnswerCall(AskServer(session, request), *tran);
}

namespace {

// Registering and unregistering an ASI check the same arguments and differ
// only in what the server is asked to do.
CTstatus ServiceCall(CTses_ct session, const char* asi, CTkvs_ct options, CTtranInfo* tran, CTmode mode,
                     bool registering) {
    CallAdmission admit(tran, ReachLink);
    admit.Live(session, kSessionClass).Argument(ValidServiceName(asi)).Set(options).Mode(mode);
    if (!admit.Admitted()) return admit.Refusal();

    wire::Request request;
    wire::ChangeService& change = *request.mutable_change_service();
    change.set_session(session);
    change.set_asi(asi);
    change.set_registering(registering);
    change.set_mode(mode);
    return AnswerCall(AskServer(session, request), *tran);
}

}  // namespace

CTstatus CTses_RegisterService(CTses_ct session, const char* asi, CTkvs_ct options, CTtranInfo* tran, CTmode mode) {
    const ClientCallGuard call("CTses_RegisterService", session, asi, options, Out(tran), mode);
    return ServiceCall(session, asi, options, tran, mode, true);
}

CTstatus CTses_UnregisterService(CTses_ct session, const char* asi, CTkvs_ct options, CTtranInfo* tran, CTmode mode) {
    const ClientCallGuard call("CTses_UnregisterService", session, asi, options, Out(tran), mode);
    return ServiceCall(session, asi, options, tran, mode, false);
}

CTstatus CTses_FindService(CTsrv_ct* service, CTses_ct session, const char* asi, CTkvs_ct options, CTtranInfo* tran,
                           CTmode mode) {
    const ClientCallGuard call("CTses_FindService", Out(service), session, asi, options, Out(tran), mode);
    CallAdmission admit(tran, ReachLink);
    admit.Argument(service != nullptr).Live(session, kSessionClass).Argument(ValidServiceName(asi)).Set(options);
    admit.Mode(mode);
    if (!admit.Admitted()) return admit.Refusal();

    wire::Request request;
    wire::FindService& find = *request.mutable_find_service();
    find.set_session(session);
    find.set_asi(asi);
    find.set_mode(mode);
    find.set_no_handle_left(!HandlesLeft());
    const wire::Reply reply = AskServer(session, request);
    // A service found gets a handle of the library.
    for (const wire::ObjectRef& made : reply.made()) *service = MapObject(kServiceClass, made.id(), session);
    return AnswerCall(reply, *tran);
}

CTstatus CTses_ReleaseService(CTsrv_ct service, CTkvs_ct options, CTtranInfo* tran, CTmode mode) {
    const ClientCallGuard call("CTses_ReleaseService", service, options, Out(tran), mode);
    CallAdmission admit(tran, ReachLink);
    admit.Live(service, kServiceClass).Set(options).Mode(mode);
    if (!admit.Admitted()) return admit.Refusal();

    const MappedObject* held = FindObject(service);
    if (held == nullptr) return RefuseCall(tran, CTerr_BadHandle);
    wire::Request request;
    wire::ReleaseService& release = *request.mutable_release_service();
    release.set_service(held->id);
    release.set_mode(mode);
    const wire::Reply reply = AskServer(held->session, request);
    // A handle whose holder is gone ends too: the one rule for a stale handle.
    const CTstatus status = AnswerCall(reply, *tran);
    if (!reply.refused() || reply.error() == CTerr_BadHandle) {
        ForgetObject(service, !reply.refused() && mode == CT_modeAsync);
    }
    return status;
}

CTstatus CTses_SendMessage(CTtranInfo* message, CTtranInfo* tran, CTmode mode) {
    const ClientCallGuard call("CTses_SendMessage", Record(message), Out(tran), mode);
    CallAdmission admit(tran, ReachLink);
    admit.Argument(message != nullptr);
    // The record may be the message itself.
    const CTtranInfo sent = admit.Admitted() ? *message : CTtranInfo{};
    admit.Live(sent.sessionID, kSessionClass).Set(sent.eventData).Mode(mode);
    if (!admit.Admitted()) return admit.Refusal();

    wire::Request request;
    wire::SendMessage& send = *request.mutable_send_message();
    wire::Record& record = *send.mutable_message();
    record.set_event_id(sent.eventID);
    record.set_qualifier(sent.qualifier);
    record.set_object_id(sent.objectID);
    record.set_object_class(sent.objectClass);
    record.set_session_id(sent.sessionID);
    record.set_msg_type(sent.msgType);
    *send.mutable_data() = EntriesOf(sent.eventData);
    return AnswerCall(AskServer(sent.sessionID, request), *tran);
}

CTstatus VXaia_SendRequest(CTses_ct session, const char* target, CTkey request, CTkvs_ct requestSet, CTuint32 reserved1,
                           CTtranInfo* tran, CTuint32 reserved2, CTuint32 reserved3) {
    const ClientCallGuard call("VXaia_SendRequest", session, target, request, requestSet, reserved1, Out(tran),
                               reserved2, reserved3);
    CallAdmission admit(tran, ReachLink);
    admit.Live(session, kSessionClass).Text(target, kMaxTargetLength).Set(requestSet).RecordSet();
    admit.Argument(reserved1 == 0 && reserved2 == 0 && reserved3 == 0);
    if (!admit.Admitted()) return admit.Refusal();

    // The messages are kept for the next request: the board's requests come
    // one after the other, often.
    static auto* exchange = new std::pair<wire::Request, wire::Reply>();
    wire::Request& asked = exchange->first;
    wire::Reply& reply = exchange->second;
    wire::SendRequest& send = *asked.mutable_send_request();
    send.set_session(session);
    send.set_target(target);
    send.set_request(request);
    KvsToMessage(requestSet, *send.mutable_entries());
    AskServer(session, asked, reply);
    return AnswerCall(reply, *tran);
}
