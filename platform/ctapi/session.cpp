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
#include "platform/mediasim/server.h"
#include "platform/mediasim/world.h"
#include "admission.h"
#include "session_model.h"

#include <algorithm>
#include <cstddef>
#include <string>
#include <utility>
#include <vector>

namespace {

constexpr CTuint32 kSessionClass = CTkvs_valtypSession;
constexpr CTuint32 kServiceClass = CTkvs_valtypService;
// The longest profile name, ASI and request target, in characters.
constexpr std::size_t kMaxProfileLength = 255;
constexpr std::size_t kMaxServiceNameLength = 255;
constexpr std::size_t kMaxTargetLength = 1023;
// The most keys CTses_GetParameters reads in one call.
constexpr CTuint32 kMaxParameterKeys = CTkvs_maxItems;
// The longest sleep of a wait between two looks at the queue.
constexpr CTuint32 kWaitSliceMs = 10;

bool ValidServiceName(const char* asi) { return IsValidText(asi, kMaxServiceNameLength) && *asi != '\0'; }

// The server that the creation options name: Sim_keyServerName, a string, or
// the default server without it. Answers 0 or the error.
CTerror NamedServer(SimWorld& world, CTkvs_ct options, SimServer*& server) {
    CTvaltyp type = 0;
    CTerror error = 0;
    const char* name = kSimDefaultServerName;
    if (CTkvs_GetType(options, Sim_keyServerName, &type, &error) == CT_statusOK) {
        if (type != CTkvs_valtypString) return CTerr_WrongType;
        if (CTkvs_GetString(options, Sim_keyServerName, &name, &error) != CT_statusOK) return error;
    } else if (error != CTerr_KeyNotFound) {
        return error;
    }
    server = IsValidText(name, kSimMaxServerNameLength) ? world.FindServer(name) : nullptr;
    return server != nullptr ? 0 : CTerr_NoServer;
}

// The values of the listed keys of the session's parameters, in a set of
// their own; answers 0 or the error (a key never set: CTerr_KeyNotFound).
CTerror ListedParameters(const SimSession& session, const CTkey* keys, CTuint32 count, SimSet& values) {
    const SimSet& parameters = session.Parameters();
    for (CTuint32 i = 0; i < count; ++i) {
        if (parameters.Find(keys[i]) == nullptr) return CTerr_KeyNotFound;
    }
    values = SimSet();
    if (count == 0) return 0;
    values = parameters;
    values.KeepOnly(std::vector<CTkey>(keys, keys + count));
    return 0;
}

}  // namespace

// ---- Shared by the calls that reach the model (session_model.h) -------------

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
    SimEvent event;
    event.eventID = eventID;
    event.objectID = objectID;
    event.objectClass = objectClass;
    event.status = error == 0 ? CT_statusOK : CT_statusFail;
    event.error = error;
    return event;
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

CTerror PutEventData(CTkvs_ct destination, const SimSet& data) {
    if (data.Count() == 0) return 0;
    if (destination == CT_kvsEmpty) return CTerr_WrongState;
    return KvsPutMessage(destination, data.Message());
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
    completion.tranID = SimNextTranID();
    if (mode == CT_modeSync) {
        if (completion.status == CT_statusOK) {
            const CTerror error = PutEventData(tran.eventData, completion.data);
            if (error != 0) {
                completion.status = CT_statusFail;
                completion.error = error;
            }
        }
        FillRecord(tran, completion, session.Handle(), session.Act());
        return static_cast<CTstatus>(completion.status);
    }
    FillRecord(tran, completion, session.Handle(), session.Act());
    tran.eventID = 0;
    tran.qualifier = 0;
    tran.msgType = 0;
    tran.status = CT_statusStarted;
    tran.error = 0;
    tran.suberror = 0;
    SimTransaction transaction;
    transaction.tranID = completion.tranID;
    transaction.objectID = completion.objectID;
    transaction.objectClass = completion.objectClass;
    const CTuint32 tranID = completion.tranID;
    session.Begin(std::move(transaction));
    session.Complete(tranID, std::move(completion));
    return CT_statusStarted;
}

// ---- The session calls ------------------------------------------------------

CTstatus CTses_Create(CTses_ct* session, const char* profile, CTuint32 act, CTkvs_ct options, CTtranInfo* tran,
                      CTmode mode) {
    const ClientCallGuard call("CTses_Create", Out(session), profile, act, options, Out(tran), mode);
    CallAdmission admit(tran);
    SimServer* server = nullptr;
    admit.Argument(session != nullptr).Text(profile, kMaxProfileLength).Set(options).Mode(mode).Then([&] {
        return NamedServer(admit.World(), options, server);
    });
    if (!admit.Admitted()) return admit.Refusal();

    const CTses_ct handle = IssueHandle(kSessionClass);
    if (handle == 0) return RefuseCall(tran, CTerr_LimitReached);
    SimSession* opened = server->OpenSession(handle, act, SimSet());
    if (opened == nullptr) {
        ReleaseHandle(handle);
        return RefuseCall(tran, CTerr_LimitReached);
    }
    *session = handle;
    return FinishCall(*opened, mode, *tran, CompletionOf(CTses_evtCreateDone, handle, kSessionClass));
}

CTstatus CTses_Destroy(CTses_ct session, CTkvs_ct options, CTtranInfo* tran, CTmode mode) {
    const ClientCallGuard call("CTses_Destroy", session, options, Out(tran), mode);
    CallAdmission admit(tran);
    admit.Session(session).Set(options).Mode(mode);
    if (!admit.Admitted()) return admit.Refusal();
    const LocatedSession& found = admit.SessionFound();

    SimEvent done = CompletionOf(CTses_evtDestroyDone, session, kSessionClass);
    done.tranID = SimNextTranID();
    const CTuint32 act = found.session->Act();
    for (const CTsrv_ct service : found.server->CloseSession(session)) ReleaseHandle(service);
    ReleaseHandle(session);
    FillRecord(*tran, done, session, act);
    return CT_statusOK;
}

CTstatus CTses_SetParameters(CTses_ct session, CTkvs_ct parameters, CTtranInfo* tran, CTmode mode) {
    const ClientCallGuard call("CTses_SetParameters", session, parameters, Out(tran), mode);
    CallAdmission admit(tran);
    admit.Session(session).Set(parameters).Mode(mode).Room(mode);
    if (!admit.Admitted()) return admit.Refusal();

    SimSet given;
    const CTerror error = CopyEventData(parameters, given);
    if (error == 0) admit.Completing().Parameters().Merge(given);
    return FinishCall(admit.Completing(), mode, *tran,
                      CompletionOf(CTses_evtSetParametersDone, session, kSessionClass, error));
}

CTstatus CTses_GetParameters(CTses_ct session, const CTkey* keys, CTuint32 count, CTkvs_ct options, CTtranInfo* tran,
                             CTmode mode) {
    const ClientCallGuard call("CTses_GetParameters", session, List(keys, count), count, options, Out(tran), mode);
    CallAdmission admit(tran);
    admit.Session(session).Argument(count <= kMaxParameterKeys && (count == 0 || keys != nullptr)).Set(options);
    admit.Mode(mode);
    if (mode == CT_modeSync) admit.RecordSet();
    admit.Room(mode);
    if (!admit.Admitted()) return admit.Refusal();

    SimSet values;
    const CTerror error = ListedParameters(admit.Completing(), keys, count, values);
    SimEvent done = CompletionOf(CTses_evtGetParametersDone, session, kSessionClass, error);
    if (error == 0) done.data = std::move(values);
    return FinishCall(admit.Completing(), mode, *tran, std::move(done));
}

CTstatus CTses_WaitEvent(CTses_ct session, CTint32 timeoutMs, CTtranInfo* tran) {
    const ClientCallGuard call("CTses_WaitEvent", session, timeoutMs, Out(tran));
    CallAdmission admit(tran);
    admit.Session(session).RecordSet();
    if (!admit.Admitted()) return admit.Refusal();

    return WaitForSession(admit.World(), session, timeoutMs, *tran, [tran, session](const LocatedSession& found) {
        std::optional<CTstatus> answer;
        if (const SimEvent* next = found.session->Front()) {
            const CTerror error = PutEventData(tran->eventData, next->data);
            if (error != 0) return std::optional<CTstatus>(RefuseCall(tran, error));
            const SimEvent event = found.session->TakeFront();
            FillRecord(*tran, event, session, found.session->Act());
            answer = static_cast<CTstatus>(event.status);
        }
        return answer;
    });
}

CTstatus WaitForSession(SimWorld& world, CTses_ct session, CTint32 timeoutMs, CTtranInfo& tran, const WaitLook& look) {
    // Ticks are whole milliseconds, so a wait ends at the first tick past its
    // time-out: it then lasts at least that long. 0 (or less) polls once.
    const CTuint32 timeout = timeoutMs < 0 ? 0 : static_cast<CTuint32>(timeoutMs);
    const CTuint32 deadline = timeout == 0 ? 0 : timeout + 1;
    const CTuint32 start = HostTickCount();
    for (;;) {
        world.SettleAll();
        // Due work may have closed the session meanwhile.
        const LocatedSession found = LocateSession(world, session);
        if (found.session == nullptr) return RefuseCall(&tran, CTerr_BadHandle);
        if (const std::optional<CTstatus> answer = look(found)) return *answer;
        const CTuint32 waited = HostTicksBetween(start, HostTickCount());
        // A terminate signal (SIGTERM, SIGHUP) ends the wait at once, as its
        // time-out would, so that the run unwinds and ends by it.
        if (waited >= deadline || HostTerminateSignal() != 0) {
            SimEvent expired;
            expired.objectID = session;
            expired.objectClass = kSessionClass;
            expired.status = CTses_statusTimeout;
            expired.error = CTerr_Timeout;
            FillRecord(tran, expired, session, found.session->Act());
            return CTses_statusTimeout;
        }
        // Sleep until the time-out or the next due work, in short slices.
        CTuint32 nap = std::min(kWaitSliceMs, deadline - waited);
        CTuint32 due = 0;
        if (world.NextDue(due)) nap = std::min(nap, due);
        HostSleep(std::max<CTuint32>(nap, 1));
    }
}

CTstatus CTses_PutEvent(CTses_ct target, CTkvs_ct event, CTtranInfo* tran) {
    const ClientCallGuard call("CTses_PutEvent", target, event, Out(tran));
    CallAdmission admit(tran);
    admit.Session(target).Set(event).When([&] { return !admit.Completing().QueueFull(); }, CTerr_LimitReached);
    if (!admit.Admitted()) return admit.Refusal();
    const LocatedSession& found = admit.SessionFound();

    SimEvent delivered;
    const CTerror copied = CopyEventData(event, delivered.data);
    if (copied != 0) return RefuseCall(tran, copied);
    delivered.eventID = CTses_evtUserEvent;
    delivered.objectID = target;
    delivered.objectClass = kSessionClass;
    delivered.tranID = SimNextTranID();
    SimEvent done = CompletionOf(CTses_evtPutEventDone, target, kSessionClass);
    done.tranID = delivered.tranID;
    found.session->Post(std::move(delivered));
    FillRecord(*tran, done, target, found.session->Act());
    return CT_statusOK;
}

CTstatus CTses_Stop(CTses_ct session, CTuint32 tranID, CTtranInfo* tran, CTmode mode) {
    const ClientCallGuard call("CTses_Stop", session, tranID, Out(tran), mode);
    CallAdmission admit(tran);
    admit.Session(session).Mode(mode).Room(mode);
    if (!admit.Admitted()) return admit.Refusal();

    const CTerror error = admit.Completing().Stop(tranID) ? 0 : CTerr_UnknownTransaction;
    return FinishCall(admit.Completing(), mode, *tran, CompletionOf(CTses_evtStopDone, session, kSessionClass, error));
}

namespace {

// Registering and unregistering an ASI check the same arguments and differ
// only in what the server is asked to do.
CTstatus ServiceCall(CTses_ct session, const char* asi, CTkvs_ct options, CTtranInfo* tran, CTmode mode,
                     CTerror (SimServer::*change)(CTses_ct, const std::string&), CTkey doneEvent) {
    CallAdmission admit(tran);
    admit.Session(session).Argument(ValidServiceName(asi)).Set(options).Mode(mode).Room(mode);
    if (!admit.Admitted()) return admit.Refusal();

    const CTerror error = (admit.Server().*change)(session, asi);
    return FinishCall(admit.Completing(), mode, *tran, CompletionOf(doneEvent, session, kSessionClass, error));
}

}  // namespace

CTstatus CTses_RegisterService(CTses_ct session, const char* asi, CTkvs_ct options, CTtranInfo* tran, CTmode mode) {
    const ClientCallGuard call("CTses_RegisterService", session, asi, options, Out(tran), mode);
    return ServiceCall(session, asi, options, tran, mode, &SimServer::RegisterService, CTses_evtRegisterServiceDone);
}

CTstatus CTses_UnregisterService(CTses_ct session, const char* asi, CTkvs_ct options, CTtranInfo* tran, CTmode mode) {
    const ClientCallGuard call("CTses_UnregisterService", session, asi, options, Out(tran), mode);
    return ServiceCall(session, asi, options, tran, mode, &SimServer::UnregisterService,
                       CTses_evtUnregisterServiceDone);
}

CTstatus CTses_FindService(CTsrv_ct* service, CTses_ct session, const char* asi, CTkvs_ct options, CTtranInfo* tran,
                           CTmode mode) {
    const ClientCallGuard call("CTses_FindService", Out(service), session, asi, options, Out(tran), mode);
    CallAdmission admit(tran);
    admit.Argument(service != nullptr).Session(session).Argument(ValidServiceName(asi)).Set(options).Mode(mode);
    admit.Room(mode);
    if (!admit.Admitted()) return admit.Refusal();
    const LocatedSession& found = admit.SessionFound();

    if (found.server->ServiceOwner(asi) == 0) {
        return FinishCall(*found.session, mode, *tran,
                          CompletionOf(CTses_evtFindServiceDone, session, kSessionClass, CTerr_NotFound));
    }
    const CTsrv_ct handle = IssueHandle(kServiceClass);
    const CTerror error = handle == 0 ? CTerr_LimitReached : found.server->AddServiceHandle(handle, session, asi);
    if (error != 0) {
        if (handle != 0) ReleaseHandle(handle);
        return FinishCall(*found.session, mode, *tran,
                          CompletionOf(CTses_evtFindServiceDone, session, kSessionClass, error));
    }
    *service = handle;
    return FinishCall(*found.session, mode, *tran, CompletionOf(CTses_evtFindServiceDone, handle, kServiceClass));
}

CTstatus CTses_ReleaseService(CTsrv_ct service, CTkvs_ct options, CTtranInfo* tran, CTmode mode) {
    const ClientCallGuard call("CTses_ReleaseService", service, options, Out(tran), mode);
    CallAdmission admit(tran);
    admit.Service(service).Set(options).Mode(mode).Room(mode);
    if (!admit.Admitted()) return admit.Refusal();

    admit.Server().DropServiceHandle(service);
    ReleaseHandle(service);
    return FinishCall(admit.Completing(), mode, *tran, CompletionOf(CTses_evtReleaseServiceDone, service, kServiceClass));
}

CTstatus CTses_SendMessage(CTtranInfo* message, CTtranInfo* tran, CTmode mode) {
    const ClientCallGuard call("CTses_SendMessage", Record(message), Out(tran), mode);
    CallAdmission admit(tran);
    admit.Argument(message != nullptr);
    // The record may be the message itself.
    const CTtranInfo sent = admit.Admitted() ? *message : CTtranInfo{};
    admit.Session(sent.sessionID).Set(sent.eventData).Mode(mode);
    admit.When([&] { return !admit.Completing().QueueFull(); }, CTerr_LimitReached);
    if (!admit.Admitted()) return admit.Refusal();
    const LocatedSession& found = admit.SessionFound();

    SimEvent delivered;
    const CTerror copied = CopyEventData(sent.eventData, delivered.data);
    if (copied != 0) return RefuseCall(tran, copied);
    delivered.eventID = sent.eventID;
    delivered.qualifier = sent.qualifier;
    delivered.objectID = sent.objectID;
    delivered.objectClass = sent.objectClass;
    delivered.msgType = sent.msgType;
    delivered.tranID = SimNextTranID();
    SimEvent done = CompletionOf(CTses_evtSendMessageDone, sent.sessionID, kSessionClass);
    done.tranID = delivered.tranID;
    found.session->Post(std::move(delivered));
    FillRecord(*tran, done, sent.sessionID, found.session->Act());
    return CT_statusOK;
}

CTstatus VXaia_SendRequest(CTses_ct session, const char* target, CTkey request, CTkvs_ct requestSet, CTuint32 reserved1,
                           CTtranInfo* tran, CTuint32 reserved2, CTuint32 reserved3) {
    const ClientCallGuard call("VXaia_SendRequest", session, target, request, requestSet, reserved1, Out(tran),
                               reserved2, reserved3);
    CallAdmission admit(tran);
    admit.Session(session).Text(target, kMaxTargetLength).Set(requestSet).RecordSet();
    admit.Argument(reserved1 == 0 && reserved2 == 0 && reserved3 == 0);
    if (!admit.Admitted()) return admit.Refusal();
    const LocatedSession& found = admit.SessionFound();

    SimRequestHandler* handler = found.server->RequestHandler();
    if (handler == nullptr) {
        return FinishCall(*found.session, CT_modeSync, *tran,
                          CompletionOf(VXaia_evtSendRequestDone, session, kSessionClass, CTerr_NotSupported));
    }
    const CTuint32 act = found.session->Act();
    SimRequest sent{session, target, request, SimSet()};
    SimRequestOutcome outcome;
    const CTerror copied = CopyEventData(requestSet, sent.entries);
    if (copied != 0) return RefuseCall(tran, copied);
    SimSet reply;
    outcome = handler->HandleRequest(*found.server, sent, reply);
    // The reply's entries into the record's set; a reply that does not fit
    // fails the request.
    const CTerror delivered = outcome.status == CT_statusOK ? PutEventData(tran->eventData, reply) : 0;
    if (delivered != 0) outcome = SimRequestOutcome{CT_statusFail, delivered, 0};
    SimEvent done = CompletionOf(VXaia_evtSendRequestDone, session, kSessionClass, outcome.error);
    done.status = outcome.status;
    done.suberror = outcome.suberror;
    done.tranID = SimNextTranID();
    FillRecord(*tran, done, session, act);
    return static_cast<CTstatus>(outcome.status);
}
