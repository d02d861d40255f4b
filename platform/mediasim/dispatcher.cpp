// The handlers of the requests, one per kind, and the table that the
// dispatcher looks them up in.

#include "platform/mediasim/dispatcher.h"

#include "ct_errors.h"
#include "ct_events.h"
#include "ct_kvs.h"
#include "platform/mediasim/data_sets.h"
#include "platform/mediasim/server.h"
#include "platform/mediasim/world.h"

#include <array>
#include <string>
#include <utility>
#include <vector>

namespace {

namespace wire = kalder::sim::v1;
using Case = wire::Request::CallCase;

constexpr CTuint32 kSessionClass = CTkvs_valtypSession;
constexpr CTuint32 kServiceClass = CTkvs_valtypService;

// ---- Replies ----------------------------------------------------------------

void Refuse(wire::Reply& reply, CTerror error) {
    reply.set_status(CT_statusFail);
    reply.set_refused(true);
    reply.set_error(error);
}

void PutRecord(wire::Record& record, const SimEvent& event, CTses_ct session, CTuint32 act) {
    record.set_event_id(event.eventID);
    record.set_qualifier(event.qualifier);
    record.set_object_id(event.objectID);
    record.set_object_class(event.objectClass);
    record.set_session_id(session);
    record.set_session_act(act);
    record.set_status(event.status);
    record.set_error(event.error);
    record.set_suberror(event.suberror);
    record.set_tran_id(event.tranID);
    record.set_msg_type(event.msgType);
}

SimEvent EventOf(const wire::Record& record, SimSet data) {
    SimEvent event;
    event.eventID = record.event_id();
    event.qualifier = record.qualifier();
    event.objectID = record.object_id();
    event.objectClass = record.object_class();
    event.status = record.status();
    event.error = record.error();
    event.suberror = record.suberror();
    event.tranID = record.tran_id();
    event.msgType = record.msg_type();
    event.data = std::move(data);
    return event;
}

// A call completed at once, in either mode: the record, status OK.
void Completed(wire::Reply& reply, SimEvent done, const SimSession& session) {
    done.tranID = SimNextTranID();
    reply.set_status(done.status);
    PutRecord(*reply.mutable_record(), done, session.Handle(), session.Act());
}

// Ends a call that passed its checks: in CT_modeSync the completion's record
// and data are the reply; in CT_modeAsync the reply is the started record,
// and the completion, under the transaction begun here, goes on the
// session's queue. The completion gets a new tranID.
void Finish(wire::Reply& reply, SimSession& session, CTuint32 mode, SimEvent completion) {
    completion.tranID = SimNextTranID();
    if (mode == CT_modeSync) {
        reply.set_status(completion.status);
        PutRecord(*reply.mutable_record(), completion, session.Handle(), session.Act());
        *reply.mutable_data() = std::move(completion.data.Message());
        return;
    }
    wire::Record& started = *reply.mutable_record();
    PutRecord(started, completion, session.Handle(), session.Act());
    started.set_event_id(0);
    started.set_qualifier(0);
    started.set_msg_type(0);
    started.set_status(CT_statusStarted);
    started.set_error(0);
    started.set_suberror(0);
    reply.set_status(CT_statusStarted);
    SimTransaction transaction;
    transaction.tranID = completion.tranID;
    transaction.objectID = completion.objectID;
    transaction.objectClass = completion.objectClass;
    const CTuint32 tranID = completion.tranID;
    session.Begin(std::move(transaction));
    session.Complete(tranID, std::move(completion));
}

// ---- The model's checks -----------------------------------------------------

// The session of a request and its server; a refusal (CTerr_BadHandle) when
// the model has no such session.
struct Found {
    SimServer* server = nullptr;
    SimSession* session = nullptr;
};

Found FindSession(SimWorld& world, CTuint32 handle, wire::Reply& reply) {
    Found found;
    found.server = world.ServerOfSession(handle);
    found.session = found.server != nullptr ? found.server->FindSession(handle) : nullptr;
    if (found.session == nullptr) Refuse(reply, CTerr_BadHandle);
    return found;
}

// Room for a transaction and its completion in CT_modeAsync.
bool HasRoom(const SimSession& session, CTuint32 mode, wire::Reply& reply) {
    const bool room = mode == CT_modeSync || (!session.QueueFull() && !session.TransactionsFull());
    if (!room) Refuse(reply, CTerr_LimitReached);
    return room;
}

// A set that the client brings into the model: within kSimMaxSetBytes.
bool Fits(const wire::KvSet& set) { return set.ByteSizeLong() <= kSimMaxSetBytes; }

std::string Text(const std::string& bytes) { return bytes; }

// ---- The handlers -----------------------------------------------------------

void CreateSession(SimWorld& world, wire::Request& request, wire::Reply& reply) {
    wire::CreateSession& call = *request.mutable_create_session();
    SimServer* server = world.FindServer(call.server().c_str());
    if (server == nullptr) return Refuse(reply, CTerr_NoServer);
    SimSession* opened = server->OpenSession(call.session(), call.act(), SimSet());
    if (opened == nullptr) return Refuse(reply, CTerr_LimitReached);
    Finish(reply, *opened, call.mode(), SimCompletionOf(CTses_evtCreateDone, call.session(), kSessionClass));
}

void DestroySession(SimWorld& world, wire::Request& request, wire::Reply& reply) {
    const CTuint32 handle = request.destroy_session().session();
    const Found found = FindSession(world, handle, reply);
    if (found.session == nullptr) return;
    // The record is made before the session goes; it completes at once.
    Completed(reply, SimCompletionOf(CTses_evtDestroyDone, handle, kSessionClass), *found.session);
    for (const CTsrv_ct service : found.server->CloseSession(handle)) {
        wire::ObjectRef& ended = *reply.add_ended();
        ended.set_object_class(kServiceClass);
        ended.set_id(service);
    }
}

void SetSessionParameters(SimWorld& world, wire::Request& request, wire::Reply& reply) {
    wire::SetSessionParameters& call = *request.mutable_set_session_parameters();
    const Found found = FindSession(world, call.session(), reply);
    if (found.session == nullptr || !HasRoom(*found.session, call.mode(), reply)) return;
    CTerror error = CTerr_LimitReached;
    if (Fits(call.parameters())) {
        found.session->Parameters().Merge(SimSet(std::move(*call.mutable_parameters())));
        error = 0;
    }
    Finish(reply, *found.session, call.mode(),
           SimCompletionOf(CTses_evtSetParametersDone, call.session(), kSessionClass, error));
}

void GetSessionParameters(SimWorld& world, wire::Request& request, wire::Reply& reply) {
    wire::GetSessionParameters& call = *request.mutable_get_session_parameters();
    const Found found = FindSession(world, call.session(), reply);
    if (found.session == nullptr || !HasRoom(*found.session, call.mode(), reply)) return;
    const SimSet& parameters = found.session->Parameters();
    const std::vector<CTkey> keys(call.keys().begin(), call.keys().end());
    CTerror error = 0;
    for (const CTkey key : keys) {
        if (parameters.Find(key) == nullptr) error = CTerr_KeyNotFound;
    }
    SimEvent done = SimCompletionOf(CTses_evtGetParametersDone, call.session(), kSessionClass, error);
    if (error == 0 && !keys.empty()) {
        done.data = parameters;
        done.data.KeepOnly(keys);
    }
    Finish(reply, *found.session, call.mode(), std::move(done));
}

void TakeEvent(SimWorld& world, wire::Request& request, wire::Reply& reply) {
    wire::TakeEvent& call = *request.mutable_take_event();
    const Found found = FindSession(world, call.session(), reply);
    if (found.session == nullptr) return;
    const SimEvent* next = found.session->Front();
    if (next == nullptr) {
        reply.set_none(true);
        return;
    }
    // Data that the caller's set cannot take leaves the event where it is.
    if (call.read_only_data() && next->data.Count() != 0) return Refuse(reply, CTerr_WrongState);
    SimEvent event = found.session->TakeFront();
    reply.set_status(event.status);
    reply.set_completion(event.completion);
    PutRecord(*reply.mutable_record(), event, found.session->Handle(), found.session->Act());
    *reply.mutable_data() = std::move(event.data.Message());
}

void ReturnEvent(SimWorld& world, wire::Request& request, wire::Reply& reply) {
    wire::ReturnEvent& call = *request.mutable_return_event();
    const Found found = FindSession(world, call.session(), reply);
    if (found.session == nullptr) return;
    SimEvent event = EventOf(call.event(), SimSet(std::move(*call.mutable_data())));
    event.completion = call.completion();
    found.session->Restore(std::move(event));
    reply.set_status(CT_statusOK);
}

void PutEvent(SimWorld& world, wire::Request& request, wire::Reply& reply) {
    wire::PutEvent& call = *request.mutable_put_event();
    const Found found = FindSession(world, call.session(), reply);
    if (found.session == nullptr) return;
    if (found.session->QueueFull() || !Fits(call.data())) return Refuse(reply, CTerr_LimitReached);
    SimEvent delivered;
    delivered.data = SimSet(std::move(*call.mutable_data()));
    delivered.eventID = CTses_evtUserEvent;
    delivered.objectID = call.session();
    delivered.objectClass = kSessionClass;
    delivered.tranID = SimNextTranID();
    SimEvent done = SimCompletionOf(CTses_evtPutEventDone, call.session(), kSessionClass);
    done.tranID = delivered.tranID;
    found.session->Post(std::move(delivered));
    reply.set_status(CT_statusOK);
    PutRecord(*reply.mutable_record(), done, found.session->Handle(), found.session->Act());
}

void StopTransaction(SimWorld& world, wire::Request& request, wire::Reply& reply) {
    wire::StopTransaction& call = *request.mutable_stop_transaction();
    const Found found = FindSession(world, call.session(), reply);
    if (found.session == nullptr || !HasRoom(*found.session, call.mode(), reply)) return;
    const CTerror error = found.session->Stop(call.tran_id()) ? 0 : CTerr_UnknownTransaction;
    Finish(reply, *found.session, call.mode(), SimCompletionOf(CTses_evtStopDone, call.session(), kSessionClass, error));
}

void ChangeService(SimWorld& world, wire::Request& request, wire::Reply& reply) {
    wire::ChangeService& call = *request.mutable_change_service();
    const Found found = FindSession(world, call.session(), reply);
    if (found.session == nullptr || !HasRoom(*found.session, call.mode(), reply)) return;
    const std::string asi = Text(call.asi());
    const CTerror error = call.registering() ? found.server->RegisterService(call.session(), asi)
                                             : found.server->UnregisterService(call.session(), asi);
    const CTkey done = call.registering() ? CTses_evtRegisterServiceDone : CTses_evtUnregisterServiceDone;
    Finish(reply, *found.session, call.mode(), SimCompletionOf(done, call.session(), kSessionClass, error));
}

void FindService(SimWorld& world, wire::Request& request, wire::Reply& reply) {
    wire::FindService& call = *request.mutable_find_service();
    const Found found = FindSession(world, call.session(), reply);
    if (found.session == nullptr || !HasRoom(*found.session, call.mode(), reply)) return;
    const std::string asi = Text(call.asi());
    CTerror error = found.server->ServiceOwner(asi) == 0 ? CTerr_NotFound : 0;
    if (error == 0 && call.no_handle_left()) error = CTerr_LimitReached;
    const CTuint32 service = error == 0 ? SimNextObjectID() : 0;
    if (error == 0) error = service == 0 ? CTerr_LimitReached : found.server->AddServiceHandle(service, call.session(), asi);
    if (error != 0) {
        return Finish(reply, *found.session, call.mode(),
                      SimCompletionOf(CTses_evtFindServiceDone, call.session(), kSessionClass, error));
    }
    wire::ObjectRef& made = *reply.add_made();
    made.set_object_class(kServiceClass);
    made.set_id(service);
    Finish(reply, *found.session, call.mode(), SimCompletionOf(CTses_evtFindServiceDone, service, kServiceClass));
}

void ReleaseService(SimWorld& world, wire::Request& request, wire::Reply& reply) {
    wire::ReleaseService& call = *request.mutable_release_service();
    SimServer* server = world.ServerOfServiceHandle(call.service());
    const SimServiceHandle* held = server != nullptr ? server->FindServiceHandle(call.service()) : nullptr;
    SimSession* holder = held != nullptr ? server->FindSession(held->session) : nullptr;
    if (holder == nullptr) return Refuse(reply, CTerr_BadHandle);
    if (!HasRoom(*holder, call.mode(), reply)) return;
    server->DropServiceHandle(call.service());
    Finish(reply, *holder, call.mode(), SimCompletionOf(CTses_evtReleaseServiceDone, call.service(), kServiceClass));
}

void SendMessage(SimWorld& world, wire::Request& request, wire::Reply& reply) {
    wire::SendMessage& call = *request.mutable_send_message();
    const CTuint32 target = call.message().session_id();
    const Found found = FindSession(world, target, reply);
    if (found.session == nullptr) return;
    if (found.session->QueueFull() || !Fits(call.data())) return Refuse(reply, CTerr_LimitReached);
    SimEvent delivered = EventOf(call.message(), SimSet(std::move(*call.mutable_data())));
    delivered.status = CT_statusOK;
    delivered.error = 0;
    delivered.suberror = 0;
    delivered.tranID = SimNextTranID();
    SimEvent done = SimCompletionOf(CTses_evtSendMessageDone, target, kSessionClass);
    done.tranID = delivered.tranID;
    found.session->Post(std::move(delivered));
    reply.set_status(CT_statusOK);
    PutRecord(*reply.mutable_record(), done, found.session->Handle(), found.session->Act());
}

void SendRequest(SimWorld& world, wire::Request& request, wire::Reply& reply) {
    wire::SendRequest& call = *request.mutable_send_request();
    const Found found = FindSession(world, call.session(), reply);
    if (found.session == nullptr) return;
    SimRequestHandler* handler = found.server->RequestHandler();
    if (handler == nullptr) {
        return Finish(reply, *found.session, CT_modeSync,
                      SimCompletionOf(VXaia_evtSendRequestDone, call.session(), kSessionClass, CTerr_NotSupported));
    }
    if (!Fits(call.entries())) return Refuse(reply, CTerr_LimitReached);
    const SimRequest sent{call.session(), Text(call.target()), call.request(),
                          SimSet(std::move(*call.mutable_entries()))};
    SimSet answer;
    const SimRequestOutcome outcome = handler->HandleRequest(*found.server, sent, answer);
    SimEvent done = SimCompletionOf(VXaia_evtSendRequestDone, call.session(), kSessionClass, outcome.error);
    done.status = outcome.status;
    done.suberror = outcome.suberror;
    Completed(reply, std::move(done), *found.session);
    *reply.mutable_data() = std::move(answer.Message());
}

// ---- The table --------------------------------------------------------------

using Handler = void (*)(SimWorld& world, wire::Request& request, wire::Reply& reply);

struct Kind {
    Case call;
    Handler handler;
};

constexpr Kind kKinds[] = {
    {wire::Request::kCreateSession, CreateSession},
    {wire::Request::kDestroySession, DestroySession},
    {wire::Request::kSetSessionParameters, SetSessionParameters},
    {wire::Request::kGetSessionParameters, GetSessionParameters},
    {wire::Request::kTakeEvent, TakeEvent},
    {wire::Request::kReturnEvent, ReturnEvent},
    {wire::Request::kPutEvent, PutEvent},
    {wire::Request::kStopTransaction, StopTransaction},
    {wire::Request::kChangeService, ChangeService},
    {wire::Request::kFindService, FindService},
    {wire::Request::kReleaseService, ReleaseService},
    {wire::Request::kSendMessage, SendMessage},
    {wire::Request::kSendRequest, SendRequest},
};

// The handlers by the number of their kind, built once from the table.
struct Handlers {
    Handlers() {
        for (const Kind& kind : kKinds) {
            const auto index = static_cast<std::size_t>(kind.call);
            if (index < byCase.size()) byCase[index] = kind.handler;
        }
    }
    std::array<Handler, 64> byCase{};
};

}  // namespace

void SimDispatch(SimWorld& world, kalder::sim::v1::Request& request, kalder::sim::v1::Reply& reply) {
    static const Handlers handlers;
    reply.Clear();
    const auto index = static_cast<std::size_t>(request.call_case());
    const Handler handler = index < handlers.byCase.size() ? handlers.byCase[index] : nullptr;
    if (handler == nullptr) return Refuse(reply, CTerr_NotSupported);
    handler(world, request, reply);
}
