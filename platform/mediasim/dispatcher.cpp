// The handlers of the requests, one per kind, and the table that the
// dispatcher looks them up in.

#include "platform/mediasim/dispatcher.h"

#include "ct_adm.h"
#include "ct_errors.h"
#include "ct_events.h"
#include "ct_kvs.h"
#include "ct_cont.h"
#include "platform/mediasim/admin.h"
#include "platform/mediasim/containers.h"
#include "platform/mediasim/data_sets.h"
#include "platform/mediasim/server.h"
#include "platform/mediasim/world.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

namespace {

namespace wire = kalder::sim::v1;
using Case = wire::Request::CallCase;

// An object class in a record is the value-type code of that kind of handle.
constexpr CTuint32 kSessionClass = CTkvs_valtypSession;
constexpr CTuint32 kServiceClass = CTkvs_valtypService;

// ---- Replies ----------------------------------------------------------------

void Refuse(wire::Reply& reply, CTerror error) {
    // A refusal has no record and begins no transaction. The refused flag sets it apart from a
    // call that ran and whose completion carries an error.
    reply.set_status(CT_statusFail);
    reply.set_refused(true);
    reply.set_error(error);
}

// The session and its act come from the caller, not from the event. The event's data and
// completion mark are not part of a record; a handler that has to send them puts them in their own
// fields of the reply.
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

// The session and act of the record are dropped, since the event belongs to whichever session it
// is given to. The completion mark is not in the record either, so ReturnEvent sets it afterwards.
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
    // The call gets a number of its own, but no transaction is begun and nothing is put in the
    // session's queue.
    done.tranID = SimNextTranID();
    reply.set_status(done.status);
    PutRecord(*reply.mutable_record(), done, session.Handle(), session.Act());
}

// Ends a call that passed its checks (dispatcher.h).
void Finish(wire::Reply& reply, SimSession& session, CTuint32 mode, SimEvent completion) {
    // One number serves both modes. In CT_modeAsync it is what ties the started record to the
    // completion that is queued.
    completion.tranID = SimNextTranID();
    if (mode == CT_modeSync) {
        reply.set_status(completion.status);
        PutRecord(*reply.mutable_record(), completion, session.Handle(), session.Act());
        *reply.mutable_data() = std::move(completion.data.Message());
        // A synchronous call ends here without touching the session's queue or transactions, which
        // is why HasRoom asks for no room in this mode.
        return;
    }
    wire::Record& started = *reply.mutable_record();
    // Filled from the completion to keep its object, session and transaction number. The fields
    // that tell the outcome are then reset, so an asynchronous caller learns the result from the
    // queued completion and not from this record.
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
    // Copied before the completion is moved, because the order in which a call's arguments are
    // evaluated is not fixed.
    const CTuint32 tranID = completion.tranID;
    // The transaction has to be begun before Complete can name it. Both steps are done before the
    // reply goes back: the work itself is finished, and just the news of it is delivered later.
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
    // The reply is already a refusal when the session is null, so a handler has nothing left to do
    // but return.
    if (found.session == nullptr) Refuse(reply, CTerr_BadHandle);
    return found;
}

// Room for a transaction and its completion in CT_modeAsync.
bool HasRoom(const SimSession& session, CTuint32 mode, wire::Reply& reply) {
    // An asynchronous call needs a place in the queue for its completion and a place among the
    // transactions. A lack of either refuses the call before it changes anything.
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
    // Passed as a C string, so the name ends at the first zero byte in it.
    SimServer* server = world.FindServer(call.server().c_str());
    if (server == nullptr) return Refuse(reply, CTerr_NoServer);
    // The library chose the session's handle and sent it along; the model stores the session under
    // it with an empty parameter set.
    SimSession* opened = server->OpenSession(call.session(), call.act(), SimSet());
    if (opened == nullptr) return Refuse(reply, CTerr_LimitReached);
    // HasRoom is not asked here, as the session has only just been opened.
    Finish(reply, *opened, call.mode(), SimCompletionOf(CTses_evtCreateDone, call.session(), kSessionClass));
}

void DestroySession(SimWorld& world, wire::Request& request, wire::Reply& reply) {
    const CTuint32 handle = request.destroy_session().session();
    const Found found = FindSession(world, handle, reply);
    if (found.session == nullptr) return;
    // The record is made before the session goes; it completes at once.
    Completed(reply, SimCompletionOf(CTses_evtDestroyDone, handle, kSessionClass), *found.session);
    // The session is closed by this call, so found.session must not be used from here on. The
    // service handles that went with it are listed in the reply as ended.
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
    // A set that is too large is not a refusal here. The call runs to its end, the parameters stay
    // unchanged and the completion carries CTerr_LimitReached.
    CTerror error = CTerr_LimitReached;
    if (Fits(call.parameters())) {
        // The keys sent replace or join those present; parameters not mentioned keep their values.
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
        // One missing key fails the whole call, and the completion then carries no values, not
        // even those that were found.
        if (parameters.Find(key) == nullptr) error = CTerr_KeyNotFound;
    }
    SimEvent done = SimCompletionOf(CTses_evtGetParametersDone, call.session(), kSessionClass, error);
    // With no keys listed the completion has no data. Otherwise the whole set is copied and cut
    // down, so the values come in the set's order: keys 3, 1 asked of a set 1, 2, 3 give 1, 3.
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
    // The event is looked at before it is taken, so that a refusal below leaves the queue as it
    // was.
    const SimEvent* next = found.session->Front();
    // An empty queue is neither a refusal nor a wait: the none flag is the whole answer, and
    // waiting is left to the caller.
    if (next == nullptr) {
        reply.set_none(true);
        return;
    }
    // Data that the caller's set cannot take leaves the event where it is.
    if (call.read_only_data() && next->data.Count() != 0) return Refuse(reply, CTerr_WrongState);
    // The event now belongs to this handler, and the pointer got from Front must not be used any
    // more.
    SimEvent event = found.session->TakeFront();
    // This is the status of the event, not of the taking: a failed completion that is taken
    // without trouble still answers its own failure.
    reply.set_status(event.status);
    reply.set_completion(event.completion);
    PutRecord(*reply.mutable_record(), event, found.session->Handle(), found.session->Act());
    *reply.mutable_data() = std::move(event.data.Message());
}

void ReturnEvent(SimWorld& world, wire::Request& request, wire::Reply& reply) {
    wire::ReturnEvent& call = *request.mutable_return_event();
    const Found found = FindSession(world, call.session(), reply);
    if (found.session == nullptr) return;
    // Undoes TakeEvent: the event is rebuilt from the record and the data that went out, and goes
    // to the session named by the request, not to the one in the record.
    SimEvent event = EventOf(call.event(), SimSet(std::move(*call.mutable_data())));
    event.completion = call.completion();
    found.session->Restore(std::move(event));
    reply.set_status(CT_statusOK);
}

void PutEvent(SimWorld& world, wire::Request& request, wire::Reply& reply) {
    wire::PutEvent& call = *request.mutable_put_event();
    const Found found = FindSession(world, call.session(), reply);
    if (found.session == nullptr) return;
    // Checked before any event is built or numbered, so a refused put leaves no trace. The queue
    // needs room in each mode, because the event itself is queued.
    if (found.session->QueueFull() || !Fits(call.data())) return Refuse(reply, CTerr_LimitReached);
    // Two events are made. This one goes into the session's queue; the other, done, goes back in
    // the reply's record and is not queued.
    SimEvent delivered;
    delivered.data = SimSet(std::move(*call.mutable_data()));
    delivered.eventID = CTses_evtUserEvent;
    delivered.objectID = call.session();
    delivered.objectClass = kSessionClass;
    delivered.tranID = SimNextTranID();
    SimEvent done = SimCompletionOf(CTses_evtPutEventDone, call.session(), kSessionClass);
    // Both carry the same number, so the caller can recognise its own event when it comes out of
    // the queue.
    done.tranID = delivered.tranID;
    found.session->Post(std::move(delivered));
    reply.set_status(CT_statusOK);
    PutRecord(*reply.mutable_record(), done, found.session->Handle(), found.session->Act());
}

void StopTransaction(SimWorld& world, wire::Request& request, wire::Reply& reply) {
    wire::StopTransaction& call = *request.mutable_stop_transaction();
    const Found found = FindSession(world, call.session(), reply);
    // The stop is a call with a completion of its own, so in CT_modeAsync it needs room besides
    // the transaction that it stops.
    if (found.session == nullptr || !HasRoom(*found.session, call.mode(), reply)) return;
    // A number that the session cannot stop is reported in the completion, not as a refusal.
    const CTerror error = found.session->Stop(call.tran_id()) ? 0 : CTerr_UnknownTransaction;
    Finish(reply, *found.session, call.mode(), SimCompletionOf(CTses_evtStopDone, call.session(), kSessionClass, error));
}

void ChangeService(SimWorld& world, wire::Request& request, wire::Reply& reply) {
    wire::ChangeService& call = *request.mutable_change_service();
    const Found found = FindSession(world, call.session(), reply);
    if (found.session == nullptr || !HasRoom(*found.session, call.mode(), reply)) return;
    const std::string asi = Text(call.asi());
    // Registering and unregistering share one request. The flag picks the operation here and the
    // matching completion event below, and the two choices have to agree.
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
    // An owner of 0 means that no session has registered the name.
    CTerror error = found.server->ServiceOwner(asi) == 0 ? CTerr_NotFound : 0;
    // The library says beforehand that it has no handle to spare. Testing this first avoids making
    // a service handle in the model that the library could not take over.
    if (error == 0 && call.no_handle_left()) error = CTerr_LimitReached;
    // A 0 from SimNextObjectID is taken as having run out of numbers, and is not used as a handle.
    const CTuint32 service = error == 0 ? SimNextObjectID() : 0;
    if (error == 0) error = service == 0 ? CTerr_LimitReached : found.server->AddServiceHandle(service, call.session(), asi);
    if (error != 0) {
        // A failed search has no service to name, so the completion names the session. A
        // successful one below names the new handle with the service class.
        return Finish(reply, *found.session, call.mode(),
                      SimCompletionOf(CTses_evtFindServiceDone, call.session(), kSessionClass, error));
    }
    // The new handle is told in this reply in both modes, so the library knows of it before an
    // asynchronous completion is taken from the queue.
    wire::ObjectRef& made = *reply.add_made();
    made.set_object_class(kServiceClass);
    made.set_id(service);
    Finish(reply, *found.session, call.mode(), SimCompletionOf(CTses_evtFindServiceDone, service, kServiceClass));
}

void ReleaseService(SimWorld& world, wire::Request& request, wire::Reply& reply) {
    wire::ReleaseService& call = *request.mutable_release_service();
    SimServer* server = world.ServerOfServiceHandle(call.service());
    const SimServiceHandle* held = server != nullptr ? server->FindServiceHandle(call.service()) : nullptr;
    // The request names no session, so the holder is reached through the handle: its server, its
    // entry there, then the session in that entry. A break anywhere in the chain is
    // CTerr_BadHandle.
    SimSession* holder = held != nullptr ? server->FindSession(held->session) : nullptr;
    if (holder == nullptr) return Refuse(reply, CTerr_BadHandle);
    // Asked before the handle is dropped; a refused release leaves the handle usable.
    if (!HasRoom(*holder, call.mode(), reply)) return;
    // The entry behind held is given up here, so the completion is built from the request's handle
    // and not from that entry.
    server->DropServiceHandle(call.service());
    Finish(reply, *holder, call.mode(), SimCompletionOf(CTses_evtReleaseServiceDone, call.service(), kServiceClass));
}

void SendMessage(SimWorld& world, wire::Request& request, wire::Reply& reply) {
    wire::SendMessage& call = *request.mutable_send_message();
    // The session in the message is the receiver; the request does not name the sender.
    const CTuint32 target = call.message().session_id();
    const Found found = FindSession(world, target, reply);
    if (found.session == nullptr) return;
    if (found.session->QueueFull() || !Fits(call.data())) return Refuse(reply, CTerr_LimitReached);
    SimEvent delivered = EventOf(call.message(), SimSet(std::move(*call.mutable_data())));
    // The outcome fields are set here, so the sender's values for them do not reach the receiver.
    // The event ID, qualifier, object and message type pass through as sent.
    delivered.status = CT_statusOK;
    delivered.error = 0;
    delivered.suberror = 0;
    delivered.tranID = SimNextTranID();
    // The sender gets this record in the reply; the receiver gets the message in its queue. They
    // share a transaction number but not an event ID.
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
        // A server without a handler completes the call with CTerr_NotSupported instead of
        // refusing it, so the caller still gets a record. The call has no mode of its own and is
        // answered at once.
        return Finish(reply, *found.session, CT_modeSync,
                      SimCompletionOf(VXaia_evtSendRequestDone, call.session(), kSessionClass, CTerr_NotSupported));
    }
    if (!Fits(call.entries())) return Refuse(reply, CTerr_LimitReached);
    // The entries are lent to the handler and handed back, so that a request
    // kept for reuse keeps its room.
    SimRequest sent{call.session(), Text(call.target()), call.request(), SimSet()};
    // Swapping costs no copy. Until the swap back below, the request's own entries are empty.
    sent.entries.Message().Swap(call.mutable_entries());
    SimSet answer;
    const SimRequestOutcome outcome = handler->HandleRequest(*found.server, sent, answer);
    // Handed back before the reply is filled, whether the handler reported success or an error,
    // and with the changes it made to the entries, if it made any.
    call.mutable_entries()->Swap(&sent.entries.Message());
    SimEvent done = SimCompletionOf(VXaia_evtSendRequestDone, call.session(), kSessionClass, outcome.error);
    // The handler gives the status itself, so it replaces the one that came with the completion
    // built from the error.
    done.status = outcome.status;
    done.suberror = outcome.suberror;
    Completed(reply, std::move(done), *found.session);
    *reply.mutable_data() = std::move(answer.Message());
}

// ---- Administration -----------------------------------------------------------

// The model's checks of a call, in the order the call makes them, with the
// library's refusal (Request.deferred) in its place among them.
class ModelChecks {
public:
    // Keeps a reference into the request. Handlers may move sets out of their call, but the
    // deferred part has to stay in place while the checks run.
    ModelChecks(const wire::Request& request, wire::Reply& answer) : deferred(request.deferred()), reply(answer) {}

    // The next check: false (and the call refused) when it fails, or when the
    // library's refusal comes before it.
    bool Step(bool passes, CTerror error) {
        // With a deferred error after 1, the first check is made as usual; if it passes, the
        // second Step refuses with the deferred error whatever its own result. With after 0, the
        // deferred error comes before the first check.
        if (refused || DeferredDue()) return false;
        if (!passes) return Refused(error);
        // Just the checks that passed are counted, and deferred.after is measured against this
        // number. Adding, removing or moving a Step in a handler therefore shifts the place of the
        // library's refusal.
        ++made;
        return true;
    }
    // After the model's checks: false when the library's refusal comes now.
    bool Done() {
        // An earlier failure has already filled the reply, and its error must stand.
        if (refused) return false;
        if (deferred.error() == 0) return true;
        // The value of after no longer matters: a deferred error that has not come up by now is
        // given here, even if it was set behind more checks than the handler has.
        return Refused(deferred.error());
    }

private:
    // The library's refusal comes before the next check: the call is refused.
    bool DeferredDue() {
        // An error of 0 means that the library has no refusal to add.
        if (deferred.error() == 0 || made < deferred.after()) return false;
        Refused(deferred.error());
        return true;
    }
    bool Refused(CTerror error) {
        Refuse(reply, error);
        // From now on each Step answers false, so the first error stays in the reply.
        refused = true;
        return false;
    }

    const wire::Deferred& deferred;
    wire::Reply& reply;
    CTuint32 made = 0;
    bool refused = false;
};

// An administration call that passed its checks: its session, server and
// administration state.
struct AdminTarget {
    SimServer* server = nullptr;
    SimSession* session = nullptr;
    SimAdmin* admin = nullptr;
};

// The checks every administration call makes: its session, room for its
// transaction, then the library's refusal if any.
bool AdmitAdmin(SimWorld& world, const wire::Request& request, CTuint32 session, CTuint32 mode, wire::Reply& reply,
                AdminTarget& target) {
    // Two checks are made here, the session and then room. A deferred error with after 2 thus
    // comes up in Done, once both have passed.
    ModelChecks checks(request, reply);
    SimServer* server = world.ServerOfSession(session);
    SimSession* found = server != nullptr ? server->FindSession(session) : nullptr;
    if (!checks.Step(found != nullptr, CTerr_BadHandle)) return false;
    // The session may be used here because the Step above has already returned for a null one.
    const bool room = mode == CT_modeSync || (!found->QueueFull() && !found->TransactionsFull());
    // Done belongs to the admission, so the errors found later by an administration handler are
    // reported in its completion and no longer take part in the order of refusals.
    if (!checks.Step(room, CTerr_LimitReached) || !checks.Done()) return false;
    target = AdminTarget{server, found, &SimAdminOf(*server, kCTadmInitialRunLevel)};
    return true;
}

// Ends an admitted call with its completion; a call done without error is
// counted.
void FinishAdmin(wire::Reply& reply, const AdminTarget& target, CTuint32 mode, CTkey eventID, CTerror error,
                 CTuint32 suberror = 0, SimSet data = SimSet()) {
    // Counted before the completion is made. A refused call does not come here, and one that ends
    // in an error is passed over.
    if (error == 0) ++target.admin->callsCompleted;
    SimEvent done = SimCompletionOf(eventID, target.session->Handle(), kSessionClass, error);
    done.suberror = suberror;
    done.data = std::move(data);
    Finish(reply, *target.session, mode, std::move(done));
}

// The result of a query for the caller's set; a read-only set takes none
// (CTerr_WrongState).
CTerror PutResult(wire::Reply& reply, SimSet result, bool readOnly) {
    // Nothing to deliver is no fault, even for a read-only set.
    if (result.Empty()) return 0;
    // The result is dropped and the error goes into the completion. When it can be taken, it
    // travels in this reply in both modes and not in the queued event.
    if (readOnly) return CTerr_WrongState;
    *reply.mutable_result() = std::move(result.Message());
    return 0;
}

using ProfileId = std::pair<std::string, std::string>;

void StoreProfile(SimWorld& world, wire::Request& request, wire::Reply& reply, bool mustExist, CTkey eventID) {
    // Asking for the mutable form of another kind would switch the request to that kind and clear
    // the call in it, so mustExist has to match the request that came in.
    wire::StoreProfile& call = mustExist ? *request.mutable_update_profile() : *request.mutable_add_profile();
    AdminTarget target;
    if (!AdmitAdmin(world, request, call.session(), call.mode(), reply, target)) return;
    auto& profiles = target.admin->profiles;
    // The name and the class together make the key, so one name may have a profile in each of
    // several classes.
    const ProfileId id{call.name(), call.profile_class()};
    const auto found = profiles.find(id);
    CTerror error = 0;
    if (mustExist && found == profiles.end()) {
        error = CTadm_errNoProfile;
    } else if (!mustExist && found != profiles.end()) {
        error = CTadm_errProfileExists;
    } else if ((found == profiles.end() && profiles.size() >= kSimMaxProfiles) || !Fits(call.data())) {
        // The number of profiles matters only when one would be added, so a full store still takes
        // updates. The size of the data is tested for adding and updating alike.
        error = CTerr_LimitReached;
    } else {
        // The data replaces the old set as a whole; an update does not merge.
        profiles[id] = SimSet(std::move(*call.mutable_data()));
    }
    FinishAdmin(reply, target, call.mode(), eventID, error);
}

void AddProfile(SimWorld& world, wire::Request& request, wire::Reply& reply) {
    StoreProfile(world, request, reply, false, CTadm_evtAddProfileDone);
}

void UpdateProfile(SimWorld& world, wire::Request& request, wire::Reply& reply) {
    StoreProfile(world, request, reply, true, CTadm_evtUpdateProfileDone);
}

void RemoveProfile(SimWorld& world, wire::Request& request, wire::Reply& reply) {
    const wire::RemoveProfile& call = request.remove_profile();
    AdminTarget target;
    if (!AdmitAdmin(world, request, call.session(), call.mode(), reply, target)) return;
    // The number erased tells whether the profile was there, so no search is needed first.
    const bool removed = target.admin->profiles.erase({call.name(), call.profile_class()}) != 0;
    FinishAdmin(reply, target, call.mode(), CTadm_evtRemoveProfileDone, removed ? 0 : CTadm_errNoProfile);
}

void ImportProfile(SimWorld& world, wire::Request& request, wire::Reply& reply) {
    wire::ImportProfile& call = *request.mutable_import_profile();
    AdminTarget target;
    if (!AdmitAdmin(world, request, call.session(), call.mode(), reply, target)) return;
    auto& profiles = target.admin->profiles;
    const ProfileId id{call.name(), call.profile_class()};
    // A full store is reported before the error from reading the file. A profile that exists
    // already is replaced and needs no free place.
    if (profiles.count(id) == 0 && profiles.size() >= kSimMaxProfiles) {
        return FinishAdmin(reply, target, call.mode(), CTadm_evtImportProfileDone, CTerr_LimitReached);
    }
    // The library has read the file and sends its outcome along. An error there leaves the stored
    // profile as it was.
    CTerror error = call.read_error();
    if (error == 0 && !Fits(call.profile())) error = CTerr_LimitReached;
    if (error == 0) profiles[id] = SimSet(std::move(*call.mutable_profile()));
    // The number of the bad line goes out as the suberror.
    FinishAdmin(reply, target, call.mode(), CTadm_evtImportProfileDone, error, call.bad_line());
}

void ExportProfile(SimWorld& world, wire::Request& request, wire::Reply& reply) {
    const wire::ExportProfile& call = request.export_profile();
    AdminTarget target;
    if (!AdmitAdmin(world, request, call.session(), call.mode(), reply, target)) return;
    const auto found = target.admin->profiles.find({call.name(), call.profile_class()});
    if (found == target.admin->profiles.end()) {
        return FinishAdmin(reply, target, call.mode(), CTadm_evtExportProfileDone, CTadm_errNoProfile);
    }
    // The library writes the file, then completes the call.
    *reply.mutable_result() = found->second.Message();
    // A pending reply has no record and begins no transaction, and the call is not counted yet.
    // All of that follows with the CompleteAdminCall request.
    reply.set_pending(true);
    reply.set_status(CT_statusOK);
}

void CompleteAdminCall(SimWorld& world, wire::Request& request, wire::Reply& reply) {
    const wire::CompleteAdminCall& call = request.complete_admin_call();
    AdminTarget target;
    // Admitted anew, since the session may have closed or its queue may have filled since the
    // first half of the call.
    if (!AdmitAdmin(world, request, call.session(), call.mode(), reply, target)) return;
    // The event and the error come from the library, which knows how its part went. The first half
    // did not count the call, so a good ending is counted here, once.
    FinishAdmin(reply, target, call.mode(), call.event_id(), call.error());
}

void GetProfileInfo(SimWorld& world, wire::Request& request, wire::Reply& reply) {
    const wire::GetProfileInfo& call = request.get_profile_info();
    AdminTarget target;
    if (!AdmitAdmin(world, request, call.session(), call.mode(), reply, target)) return;
    const auto found = target.admin->profiles.find({call.name(), call.profile_class()});
    if (found == target.admin->profiles.end()) {
        return FinishAdmin(reply, target, call.mode(), CTadm_evtGetProfileInfoDone, CTadm_errNoProfile);
    }
    SimSet answer;
    answer.PutString(CTadm_keyProfileName, call.name());
    answer.PutString(CTadm_keyProfileClass, call.profile_class());
    // The count is given in each case; the data itself joins as a nested set when the caller asks
    // for it.
    answer.PutUInt(CTadm_keyEntryCount, found->second.Count());
    if (call.get_data() != 0) answer.PutSet(CTadm_keyProfileData, found->second);
    // A read-only set for the result fails the call even though the profile was found.
    const CTerror error = PutResult(reply, std::move(answer), call.result_read_only());
    FinishAdmin(reply, target, call.mode(), CTadm_evtGetProfileInfoDone, error);
}

void StoreService(SimWorld& world, wire::Request& request, wire::Reply& reply, bool mustExist, CTkey eventID) {
    // As in StoreProfile, the flag must match the kind of the request, or the call in it would be
    // cleared.
    wire::StoreService& call = mustExist ? *request.mutable_update_service() : *request.mutable_add_service();
    AdminTarget target;
    if (!AdmitAdmin(world, request, call.session(), call.mode(), reply, target)) return;
    auto& services = target.admin->services;
    const auto found = services.find(call.name());
    CTerror error = 0;
    if (mustExist && found == services.end()) {
        error = CTadm_errNoService;
    } else if (!mustExist && found != services.end()) {
        error = CTadm_errServiceExists;
    } else if ((!mustExist && services.size() >= kSimMaxAdminServices) || !Fits(call.info())) {
        // Here too the limit on the number holds for adding alone, and the size limit for both.
        error = CTerr_LimitReached;
    } else {
        // Only the info is replaced, so updating a running service leaves it running.
        services[call.name()].info = SimSet(std::move(*call.mutable_info()));
    }
    FinishAdmin(reply, target, call.mode(), eventID, error);
}

void AddService(SimWorld& world, wire::Request& request, wire::Reply& reply) {
    StoreService(world, request, reply, false, CTadm_evtAddServiceDone);
}

void UpdateService(SimWorld& world, wire::Request& request, wire::Reply& reply) {
    StoreService(world, request, reply, true, CTadm_evtUpdateServiceDone);
}

void RemoveService(SimWorld& world, wire::Request& request, wire::Reply& reply) {
    const wire::RemoveService& call = request.remove_service();
    AdminTarget target;
    if (!AdmitAdmin(world, request, call.session(), call.mode(), reply, target)) return;
    const auto found = target.admin->services.find(call.name());
    CTerror error = 0;
    if (found == target.admin->services.end()) {
        error = CTadm_errNoService;
    } else if (found->second.running) {
        // A running service has to be stopped first; its entry stays untouched.
        error = CTadm_errServiceRunning;
    } else {
        target.admin->services.erase(found);
    }
    FinishAdmin(reply, target, call.mode(), CTadm_evtRemoveServiceDone, error);
}

// One body serves the info and the state queries. They differ in whether the stored info joins the
// answer and in the event that ends the call.
void QueryService(SimWorld& world, const wire::Request& request, wire::Reply& reply, const wire::QueryService& call,
                  bool withInfo, CTkey eventID) {
    AdminTarget target;
    if (!AdmitAdmin(world, request, call.session(), call.mode(), reply, target)) return;
    const auto found = target.admin->services.find(call.name());
    // Stands unless the service is found, when the outcome of PutResult takes its place.
    CTerror error = CTadm_errNoService;
    if (found != target.admin->services.end()) {
        SimSet info;
        info.PutString(CTadm_keyServiceName, found->first);
        // The state is kept as a flag and turned into a symbol for the caller.
        info.PutSymbol(CTadm_keyServiceState, found->second.running ? CTadm_stateRunning : CTadm_stateStopped);
        if (withInfo) info.PutSet(CTadm_keyServiceInfo, found->second.info);
        error = PutResult(reply, std::move(info), call.result_read_only());
    }
    FinishAdmin(reply, target, call.mode(), eventID, error);
}

void GetServiceInfo(SimWorld& world, wire::Request& request, wire::Reply& reply) {
    QueryService(world, request, reply, request.get_service_info(), true, CTadm_evtGetServiceInfoDone);
}

void GetServiceState(SimWorld& world, wire::Request& request, wire::Reply& reply) {
    QueryService(world, request, reply, request.get_service_state(), false, CTadm_evtGetServiceStateDone);
}

// Starting and stopping are the same step with the wanted state as a parameter.
void SwitchService(SimWorld& world, const wire::Request& request, wire::Reply& reply, const wire::SwitchService& call,
                   bool start, CTkey eventID) {
    AdminTarget target;
    if (!AdmitAdmin(world, request, call.session(), call.mode(), reply, target)) return;
    const auto found = target.admin->services.find(call.name());
    CTerror error = 0;
    if (found == target.admin->services.end()) {
        error = CTadm_errNoService;
    } else if (found->second.running == start) {
        // Asking for the state that the service is already in is an error, not a call without
        // effect.
        error = start ? CTadm_errServiceRunning : CTadm_errServiceStopped;
    } else {
        // Running is no more than this flag in the model; RemoveService and the queries read it.
        found->second.running = start;
    }
    FinishAdmin(reply, target, call.mode(), eventID, error);
}

void StartService(SimWorld& world, wire::Request& request, wire::Reply& reply) {
    SwitchService(world, request, reply, request.start_service(), true, CTadm_evtStartServiceDone);
}

void StopService(SimWorld& world, wire::Request& request, wire::Reply& reply) {
    SwitchService(world, request, reply, request.stop_service(), false, CTadm_evtStopServiceDone);
}

void GetSPInfo(SimWorld& world, wire::Request& request, wire::Reply& reply) {
    const wire::GetSPInfo& call = request.get_sp_info();
    AdminTarget target;
    if (!AdmitAdmin(world, request, call.session(), call.mode(), reply, target)) return;
    // One provider is known, kCTadmServiceProvider, and any other name keeps this error.
    CTerror error = CTadm_errUnknownProvider;
    if (call.provider() == kCTadmServiceProvider) {
        SimSet answer;
        answer.PutString(CTadm_keySPName, kCTadmServiceProvider);
        answer.PutSymbol(CTadm_keySPState, CTadm_stateInService);
        error = PutResult(reply, std::move(answer), call.result_read_only());
    }
    FinishAdmin(reply, target, call.mode(), CTadm_evtGetSPInfoDone, error);
}

void DoAdmin(SimWorld& world, wire::Request& request, wire::Reply& reply) {
    wire::DoAdmin& call = *request.mutable_do_admin();
    AdminTarget target;
    if (!AdmitAdmin(world, request, call.session(), call.mode(), reply, target)) return;
    CTerror error = 0;
    // The provider is looked at before the command, so a wrong provider hides an unknown command.
    if (call.provider() != kCTadmServiceProvider) {
        error = CTadm_errUnknownProvider;
    } else if (call.command() == CTadm_cmdEcho) {
        // The input is moved straight into the result. An empty input therefore succeeds even with
        // a read-only set, because PutResult then has nothing to deliver.
        error = Fits(call.input()) ? PutResult(reply, SimSet(std::move(*call.mutable_input())), call.result_read_only())
                                   : CTerr_LimitReached;
    } else if (call.command() == CTadm_cmdListServices || call.command() == CTadm_cmdStatistics) {
        SimSet answer;
        if (call.command() == CTadm_cmdListServices) {
            std::vector<std::string> names;
            for (const auto& entry : target.admin->services) names.push_back(entry.first);
            // With no services the array is empty but its entry is still put. The result is then
            // not empty for PutResult, and a read-only set is refused it.
            answer.PutStringArray(CTadm_keyServiceName, names);
        } else {
            answer.PutUInt(CTadm_keyProfileCount, static_cast<CTuint32>(target.admin->profiles.size()));
            answer.PutUInt(CTadm_keyServiceCount, static_cast<CTuint32>(target.admin->services.size()));
        }
        error = PutResult(reply, std::move(answer), call.result_read_only());
    } else {
        error = CTadm_errUnknownCommand;
    }
    FinishAdmin(reply, target, call.mode(), CTadm_evtDoAdminDone, error);
}

void SetTargetServerLevel(SimWorld& world, wire::Request& request, wire::Reply& reply) {
    const wire::SetTargetServerLevel& call = request.set_target_server_level();
    AdminTarget target;
    if (!AdmitAdmin(world, request, call.session(), call.mode(), reply, target)) return;
    CTerror error = CTadm_errBadLevel;
    // Both bounds are allowed levels. A level outside them leaves the present one as it was.
    if (call.level() >= kCTadmMinRunLevel && call.level() <= kCTadmMaxRunLevel) {
        target.admin->runLevel = call.level();
        error = 0;
    }
    FinishAdmin(reply, target, call.mode(), CTadm_evtSetTargetServerLevelDone, error);
}

void GetServerLevel(SimWorld& world, wire::Request& request, wire::Reply& reply) {
    const wire::GetServerLevel& call = request.get_server_level();
    AdminTarget target;
    if (!AdmitAdmin(world, request, call.session(), call.mode(), reply, target)) return;
    // The level also comes in the completion's data, for an asynchronous caller.
    SimSet data;
    data.PutInt(CTadm_keyRunLevel, target.admin->runLevel);
    // Set directly in the reply, which lets a synchronous caller read the level without searching
    // the data.
    reply.set_level(target.admin->runLevel);
    FinishAdmin(reply, target, call.mode(), CTadm_evtGetServerLevelDone, 0, 0, std::move(data));
}

void GetCounterInfo(SimWorld& world, wire::Request& request, wire::Reply& reply) {
    const wire::GetCounterInfo& call = request.get_counter_info();
    AdminTarget target;
    if (!AdmitAdmin(world, request, call.session(), call.mode(), reply, target)) return;
    SimSet answer;
    // These are the two managers that GetCounterValues accepts; a new one needs a place in both.
    answer.PutUIntArray(CTadm_keyCounterManagers, {CTadm_cmgrServer, CTadm_cmgrAdmin});
    FinishAdmin(reply, target, call.mode(), CTadm_evtGetCounterInfoDone,
                PutResult(reply, std::move(answer), call.result_read_only()));
}

// A counter without a case reads 0, so a new counter has to be added here as well as to its
// manager's list.
CTuint32 CounterOf(const SimServer& server, const SimAdmin& admin, CTkey counter) {
    switch (counter) {
        case CTadm_ctrSessionsOpened:
            return server.counts.sessionsOpened;
        case CTadm_ctrSessionsOpen:
            // Taken from the present number of sessions, so unlike the count of sessions opened it
            // can fall.
            return static_cast<CTuint32>(server.SessionCount());
        case CTadm_ctrEventsPosted:
            return server.counts.eventsPosted;
        case CTadm_ctrCommandsCompleted:
            return server.counts.transactionsCompleted;
        case CTadm_ctrGroupsCreated:
            return server.counts.groupsCreated;
        case CTadm_ctrCallsOffered:
            return server.counts.callsOffered;
        case CTadm_ctrAdminCalls:
            return admin.callsCompleted;
        // The profile and service counts use the same keys as the statistics of DoAdmin, and give
        // the same numbers.
        case CTadm_keyProfileCount:
            return static_cast<CTuint32>(admin.profiles.size());
        case CTadm_keyServiceCount:
            return static_cast<CTuint32>(admin.services.size());
        default:
            return 0;
    }
}

// The order here is the order of the values in the answer.
constexpr CTkey kServerCounters[] = {CTadm_ctrSessionsOpened,    CTadm_ctrSessionsOpen,  CTadm_ctrEventsPosted,
                                     CTadm_ctrCommandsCompleted, CTadm_ctrGroupsCreated, CTadm_ctrCallsOffered};
constexpr CTkey kAdminCounters[] = {CTadm_ctrAdminCalls, CTadm_keyProfileCount, CTadm_keyServiceCount};

void GetCounterValues(SimWorld& world, wire::Request& request, wire::Reply& reply) {
    const wire::GetCounterValues& call = request.get_counter_values();
    AdminTarget target;
    if (!AdmitAdmin(world, request, call.session(), call.mode(), reply, target)) return;
    SimSet answer;
    CTerror error = 0;
    // A manager named twice puts its values again in place, so the answer does not grow. No
    // managers at all give an empty answer, which succeeds.
    for (const CTuint32 manager : call.managers()) {
        if (manager == CTadm_cmgrServer) {
            for (const CTkey counter : kServerCounters) answer.PutUInt(counter, CounterOf(*target.server, *target.admin, counter));
        } else if (manager == CTadm_cmgrAdmin) {
            // This call is counted too, before it completes.
            for (const CTkey counter : kAdminCounters) {
                const CTuint32 value = CounterOf(*target.server, *target.admin, counter);
                // FinishAdmin raises the count after the answer is built. With 4 calls completed
                // before, the answer says 5, and callsCompleted is 5 once this call has ended.
                answer.PutUInt(counter, counter == CTadm_ctrAdminCalls ? value + 1 : value);
            }
        } else {
            // One unknown manager fails the call, and the values gathered so far are not
            // delivered.
            error = CTadm_errUnknownManager;
            break;
        }
    }
    if (error == 0) error = PutResult(reply, std::move(answer), call.result_read_only());
    FinishAdmin(reply, target, call.mode(), CTadm_evtGetCounterValuesDone, error);
}

// ---- Containers -----------------------------------------------------------------

constexpr CTuint32 kContainerClass = CTkvs_valtypContainer;
// Open objects have handles, so their completions name the handle together with this class.
constexpr CTuint32 kObjectClass = CTkvs_valtypDataObject;

// A container call that passed its session's checks: the session and the
// store of its server.
struct StoreTarget {
    SimSession* session = nullptr;
    SimContainerStore* store = nullptr;
};

// The session and room for the transaction.
bool AdmitStore(SimWorld& world, ModelChecks& checks, CTuint32 session, CTuint32 mode, StoreTarget& target) {
    SimServer* server = world.ServerOfSession(session);
    target.session = server != nullptr ? server->FindSession(session) : nullptr;
    if (!checks.Step(target.session != nullptr, CTerr_BadHandle)) return false;
    // Reached only with a session found, and so with a server to take the store of.
    target.store = &SimContainersOf(*server);
    const bool room = mode == CT_modeSync || (!target.session->QueueFull() && !target.session->TransactionsFull());
    return checks.Step(room, CTerr_LimitReached);
}

// An open data object's call: the object, the session that opened it, its
// store.
struct ObjectTarget {
    SimSession* session = nullptr;
    SimContainerStore* store = nullptr;
    SimOpenObject* object = nullptr;
};

// The open object and room for the transaction. An object whose session has
// closed is closed here and refused like one never opened.
bool AdmitObject(SimWorld& world, ModelChecks& checks, CTuint32 id, CTuint32 mode, ObjectTarget& target) {
    const SimOpenObjectAt at = SimFindOpenObject(world, id);
    target.session = at.object != nullptr ? at.server->FindSession(at.object->session) : nullptr;
    // Closing erases the entry that at.object points to. That does no harm, as the session is null
    // and the next Step returns before the object is passed on.
    if (target.session == nullptr && at.object != nullptr) at.store->Close(id);
    if (!checks.Step(target.session != nullptr, CTerr_BadHandle)) return false;
    // The store and the object are filled in once the session is known to be there. Callers use
    // them only after this function has answered true.
    target.store = at.store;
    target.object = at.object;
    const bool room = mode == CT_modeSync || (!target.session->QueueFull() && !target.session->TransactionsFull());
    return checks.Step(room, CTerr_LimitReached);
}

// A container is known by its name and has no handle, so its completions carry object number 0.
SimEvent ContainerDone(CTkey eventID) { return SimCompletionOf(eventID, 0, kContainerClass); }

// A completion with the bytes moved and the position after.
SimEvent WithAmounts(SimEvent event, CTuint32 amount, CTuint32 position) {
    // The amounts go into the event's data, so they reach an asynchronous caller along with the
    // completion.
    event.data.PutUInt(CTcont_keyAmount, amount);
    event.data.PutUInt(CTcont_keyPosition, position);
    return event;
}

// The parameter set of a container or an object; null when it is missing.
SimSet* ParametersOf(SimContainerStore& store, const wire::ContainerName& name) {
    SimContainer* container = store.Find(name.container());
    if (container == nullptr) return nullptr;
    // An empty object name means the container itself.
    if (name.object().empty()) return &container->parameters;
    const auto found = container->objects.find(name.object());
    return found == container->objects.end() ? nullptr : &found->second.parameters;
}

void CreateContainer(SimWorld& world, wire::Request& request, wire::Reply& reply) {
    const wire::CreateContainer& call = request.create_container();
    ModelChecks checks(request, reply);
    StoreTarget target;
    if (!AdmitStore(world, checks, call.session(), call.mode(), target)) return;
    // Without fail_if_exists an existing container passes. Create then keeps it with its objects,
    // and the call succeeds.
    if (!checks.Step(!call.fail_if_exists() || !target.store->Has(call.container()), CTcont_errExists)) return;
    // Done stands before the change: a refusal of the library that is due last must leave the
    // store untouched.
    if (!checks.Done()) return;
    target.store->Create(call.container());
    Finish(reply, *target.session, call.mode(), ContainerDone(CTcont_evtCreateDone));
}

void DestroyContainer(SimWorld& world, wire::Request& request, wire::Reply& reply) {
    const wire::DestroyContainer& call = request.destroy_container();
    ModelChecks checks(request, reply);
    StoreTarget target;
    if (!AdmitStore(world, checks, call.session(), call.mode(), target)) return;
    if (!checks.Step(target.store->Has(call.container()), CTcont_errNotFound)) return;
    // Open objects find their data by name, so destroying the container under them would leave
    // their handles without data.
    if (!checks.Step(!target.store->InUse(call.container()), CTcont_errInUse) || !checks.Done()) return;
    target.store->Destroy(call.container());
    Finish(reply, *target.session, call.mode(), ContainerDone(CTcont_evtDestroyDone));
}

void GetObjectList(SimWorld& world, wire::Request& request, wire::Reply& reply) {
    const wire::GetObjectList& call = request.get_object_list();
    ModelChecks checks(request, reply);
    StoreTarget target;
    if (!AdmitStore(world, checks, call.session(), call.mode(), target)) return;
    const SimContainer* listed = target.store->Find(call.container());
    if (!checks.Step(listed != nullptr, CTcont_errNotFound) || !checks.Done()) return;
    std::vector<std::string> names;
    // The names are copied into the completion, so the list shows the container as it is now, even
    // if the completion is taken later.
    for (const auto& entry : listed->objects) names.push_back(entry.first);
    SimEvent done = ContainerDone(CTcont_evtGetObjectListDone);
    done.data.PutStringArray(CTcont_keyObjectList, names);
    Finish(reply, *target.session, call.mode(), std::move(done));
}

void SeekObject(SimWorld& world, wire::Request& request, wire::Reply& reply) {
    const wire::SeekObject& call = request.seek_object();
    ModelChecks checks(request, reply);
    ObjectTarget target;
    if (!AdmitObject(world, checks, call.object(), call.mode(), target)) return;
    // Looked up by name anew, and null if the object is no longer there.
    const SimDataObject* data = target.store->ObjectOf(*target.object);
    if (!checks.Step(data != nullptr, CTcont_errNotFound)) return;
    const bool known = call.origin() == CTcont_seekStart || call.origin() == CTcont_seekCurrent ||
                       call.origin() == CTcont_seekEnd;
    if (!checks.Step(known, CTerr_BadArgument)) return;
    // Signed and wide, so that a seek to before the start shows as a negative position instead of
    // wrapping.
    long long base = 0;
    if (call.origin() == CTcont_seekCurrent) base = static_cast<long long>(target.object->position);
    if (call.origin() == CTcont_seekEnd) base = static_cast<long long>(data->data.size());
    const long long position = base + call.offset();
    // The end itself is a valid position. In an object of 10 bytes, an offset of -4 from the end
    // gives 6, while +1 gives 11 and is refused with the old position kept.
    const bool within = position >= 0 && position <= static_cast<long long>(data->data.size());
    if (!checks.Step(within, CTcont_errBadPosition) || !checks.Done()) return;
    target.object->position = static_cast<std::size_t>(position);
    // A seek moves no bytes, so the amount is 0 and the new position is what the caller learns.
    Finish(reply, *target.session, call.mode(),
           WithAmounts(SimCompletionOf(CTcont_evtSeekDone, call.object(), kObjectClass), 0,
                       static_cast<CTuint32>(position)));
}

void SetContainerParameters(SimWorld& world, wire::Request& request, wire::Reply& reply) {
    wire::SetContainerParameters& call = *request.mutable_set_container_parameters();
    ModelChecks checks(request, reply);
    StoreTarget target;
    if (!AdmitStore(world, checks, call.session(), call.mode(), target)) return;
    // Points at the stored set itself, so the merge below changes the store directly.
    SimSet* stored = ParametersOf(*target.store, call.name());
    if (!checks.Step(stored != nullptr, CTcont_errNotFound)) return;
    // Here a set that is too large is refused, while SetSessionParameters reports it in a
    // completion.
    if (!checks.Step(Fits(call.parameters()), CTerr_LimitReached) || !checks.Done()) return;
    // Listed keys are replaced or added, and the other parameters stay.
    stored->Merge(SimSet(std::move(*call.mutable_parameters())));
    Finish(reply, *target.session, call.mode(), ContainerDone(CTcont_evtSetParametersDone));
}

void GetContainerParameters(SimWorld& world, wire::Request& request, wire::Reply& reply) {
    const wire::GetContainerParameters& call = request.get_container_parameters();
    ModelChecks checks(request, reply);
    StoreTarget target;
    if (!AdmitStore(world, checks, call.session(), call.mode(), target)) return;
    const SimSet* stored = ParametersOf(*target.store, call.name());
    if (!checks.Step(stored != nullptr, CTcont_errNotFound)) return;
    // Only the keys listed, in the order listed: each must be there.
    SimSet answer;
    bool present = true;
    for (const CTkey key : call.keys()) {
        const SimSet::Entry* entry = stored->Find(key);
        // The loop goes on after a missing key and the check below settles it. Nothing put into
        // the answer so far is sent in that case.
        present = present && entry != nullptr;
        if (entry != nullptr) answer.PutEntry(*entry);
    }
    if (!checks.Step(present, CTerr_KeyNotFound) || !checks.Done()) return;
    // The library puts them into the caller's set, then completes the call.
    *reply.mutable_result() = call.keys().empty() ? stored->Message() : std::move(answer.Message());
    // The first half of the call ends here without a completion; CompleteCall delivers it. The
    // values are a copy, so later changes to the store do not reach them.
    reply.set_pending(true);
    reply.set_status(CT_statusOK);
}

void CompleteCall(SimWorld& world, wire::Request& request, wire::Reply& reply) {
    const wire::CompleteCall& call = request.complete_call();
    ModelChecks checks(request, reply);
    StoreTarget target;
    // The session and its room are checked again, as both may have changed since the first half.
    if (!AdmitStore(world, checks, call.session(), call.mode(), target) || !checks.Done()) return;
    // The event, object, class and error are taken from the request as they stand, so this one
    // handler can end different kinds of calls.
    Finish(reply, *target.session, call.mode(),
           SimCompletionOf(call.event_id(), call.object_id(), call.object_class(), call.error()));
}

void OpenObject(SimWorld& world, wire::Request& request, wire::Reply& reply) {
    const wire::OpenObject& call = request.open_object();
    ModelChecks checks(request, reply);
    StoreTarget target;
    if (!AdmitStore(world, checks, call.session(), call.mode(), target)) return;
    SimContainer* container = target.store->Find(call.name().container());
    if (!checks.Step(container != nullptr, CTcont_errNotFound)) return;
    // Reading needs an object that exists. The other access modes pass here and create a missing
    // object below.
    const bool readable = call.access() != CTcont_accessRead || container->objects.count(call.name().object()) != 0;
    if (!checks.Step(readable, CTcont_errNotFound)) return;
    // The model's own limit and the library's lack of a handle count as one check and give one
    // error.
    if (!checks.Step(!target.store->OpenFull() && !call.no_handle_left(), CTerr_LimitReached)) return;
    const CTuint32 id = SimNextObjectID();
    // Two different causes follow here: a 0 means that no number was left, while Done brings up
    // the library's own refusal. Nothing has been opened at this point.
    if (!checks.Step(id != 0, CTerr_LimitReached) || !checks.Done()) return;
    // Creates an empty object if there is none. For reading, the check above has made sure that it
    // exists.
    SimDataObject& data = container->objects[call.name().object()];
    // Opening to write empties the object at once, before anything is written, and for other
    // handles open on it too.
    if (call.access() == CTcont_accessWrite) data.data.clear();
    SimOpenObject opened;
    opened.session = call.session();
    // The names are stored rather than a pointer, and InUse compares exactly these.
    opened.container = call.name().container();
    opened.object = call.name().object();
    opened.access = call.access();
    // Appending to an object of 10 bytes starts at 10; the other modes start at 0.
    opened.position = call.access() == CTcont_accessAppend ? data.data.size() : 0;
    target.store->Open(id, std::move(opened));
    // The handle is reported in the reply itself, even when the completion is queued.
    wire::ObjectRef& made = *reply.add_made();
    made.set_object_class(kObjectClass);
    made.set_id(id);
    Finish(reply, *target.session, call.mode(), SimCompletionOf(CTcont_evtOpenObjectDone, id, kObjectClass));
}

void CloseObject(SimWorld& world, wire::Request& request, wire::Reply& reply) {
    const wire::CloseObject& call = request.close_object();
    ModelChecks checks(request, reply);
    ObjectTarget target;
    if (!AdmitObject(world, checks, call.object(), call.mode(), target) || !checks.Done()) return;
    // Ends the handle and its position; the data object stays in its container. target.object must
    // not be used after this.
    target.store->Close(call.object());
    Finish(reply, *target.session, call.mode(), SimCompletionOf(CTcont_evtCloseObjectDone, call.object(), kObjectClass));
}

void RenameContainer(SimWorld& world, wire::Request& request, wire::Reply& reply) {
    const wire::RenameContainer& call = request.rename_container();
    ModelChecks checks(request, reply);
    StoreTarget target;
    if (!AdmitStore(world, checks, call.session(), call.mode(), target)) return;
    const wire::ContainerName& source = call.from();
    const wire::ContainerName& to = call.to();
    SimContainerStore& store = *target.store;
    SimContainer* container = store.Find(source.container());
    if (!checks.Step(container != nullptr, CTcont_errNotFound)) return;
    // An empty object name in the source means that the whole container is renamed. Otherwise one
    // object changes its name within its container, and the container name in to() is not looked
    // at.
    const bool whole = source.object().empty();
    if (whole) {
        if (!checks.Step(!store.InUse(source.container()), CTcont_errInUse)) return;
        // Renaming a container to its own name is allowed and changes nothing.
        if (!checks.Step(source.container() == to.container() || !store.Has(to.container()), CTcont_errExists)) {
            return;
        }
    } else {
        if (!checks.Step(container->objects.count(source.object()) != 0, CTcont_errNotFound)) return;
        // Only handles on this very object stand in the way; others in the same container may stay
        // open.
        if (!checks.Step(!store.InUse(source.container(), source.object()), CTcont_errInUse)) return;
        if (!checks.Step(source.object() == to.object() || container->objects.count(to.object()) == 0,
                         CTcont_errExists)) {
            return;
        }
    }
    // Both ways of renaming meet here, so the library's last refusal comes before either changes
    // the store.
    if (!checks.Done()) return;
    if (whole) {
        store.Rename(source.container(), to.container());
    } else if (source.object() != to.object()) {
        // Moves the object under its new key without copying its bytes. The checks above have
        // shown that the old name exists and the new one is free, so neither step can lose the
        // object.
        auto node = container->objects.extract(source.object());
        node.key() = to.object();
        container->objects.insert(std::move(node));
    }
    Finish(reply, *target.session, call.mode(), ContainerDone(CTcont_evtRenameDone));
}

void ReadContents(SimWorld& world, wire::Request& request, wire::Reply& reply) {
    const wire::ReadContents& call = request.read_contents();
    ModelChecks checks(request, reply);
    ObjectTarget target;
    if (!AdmitObject(world, checks, call.object(), call.mode(), target)) return;
    // A handle opened to write or append cannot read, whatever the object holds.
    if (!checks.Step(target.object->access == CTcont_accessRead, CTcont_errAccess)) return;
    const SimDataObject* data = target.store->ObjectOf(*target.object);
    if (!checks.Step(data != nullptr, CTcont_errNotFound) || !checks.Done()) return;
    // Another handle may have emptied the object since the position was set. A position of 8 in
    // data now 5 bytes long becomes 5, and substr is not asked to start past the end.
    const std::size_t position = std::min(target.object->position, data->data.size());
    // Of 10 bytes, a read of 8 from position 7 moves 3 and leaves the position at 10. A further
    // read moves 0, which is how the caller sees the end.
    const std::size_t moved = std::min<std::size_t>(call.amount(), data->data.size() - position);
    // The bytes travel in this reply in both modes, while the completion carries just the amounts.
    reply.set_contents(data->data.substr(position, moved));
    target.object->position = position + moved;
    Finish(reply, *target.session, call.mode(),
           WithAmounts(SimCompletionOf(CTcont_evtReadContentsDone, call.object(), kObjectClass),
                       static_cast<CTuint32>(moved), static_cast<CTuint32>(target.object->position)));
}

void WriteContents(SimWorld& world, wire::Request& request, wire::Reply& reply) {
    const wire::WriteContents& call = request.write_contents();
    ModelChecks checks(request, reply);
    ObjectTarget target;
    if (!AdmitObject(world, checks, call.object(), call.mode(), target)) return;
    // Both writing and appending pass; they differ in where OpenObject set the position.
    if (!checks.Step(target.object->access != CTcont_accessRead, CTcont_errAccess)) return;
    SimDataObject* data = target.store->ObjectOf(*target.object);
    if (!checks.Step(data != nullptr, CTcont_errNotFound)) return;
    const std::string& bytes = call.contents();
    // If the object has become shorter than the position, writing goes on at its present end, so
    // no gap arises.
    const std::size_t position = std::min(target.object->position, data->data.size());
    // The limit is on where the write would end, so overwriting near the end of a full object is
    // still allowed. A write that does not fit is refused whole, not cut short.
    if (!checks.Step(position + bytes.size() <= kSimMaxObjectSize, CTerr_LimitReached) || !checks.Done()) return;
    // Overwrites what is there and grows past the end. Writing "XYZ" at 4 into "abcdef" replaces
    // min(3, 2) = 2 bytes and gives "abcdXYZ", with the position then at 7.
    data->data.replace(position, std::min(bytes.size(), data->data.size() - position), bytes);
    target.object->position = position + bytes.size();
    Finish(reply, *target.session, call.mode(),
           WithAmounts(SimCompletionOf(CTcont_evtWriteContentsDone, call.object(), kObjectClass),
                       static_cast<CTuint32>(bytes.size()), static_cast<CTuint32>(target.object->position)));
}

void CopyContainer(SimWorld& world, wire::Request& request, wire::Reply& reply) {
    const wire::CopyContainer& call = request.copy_container();
    ModelChecks checks(request, reply);
    StoreTarget target;
    if (!AdmitStore(world, checks, call.session(), call.mode(), target)) return;
    SimContainerStore& store = *target.store;
    if (!checks.Step(store.Has(call.source()), CTcont_errNotFound)) return;
    // A container counts as existing for a copy onto itself, whatever fail_if_exists says.
    if (!checks.Step(call.source() != call.target(), CTcont_errExists)) return;
    const bool taken = store.Has(call.target());
    if (!checks.Step(!taken || !call.fail_if_exists(), CTcont_errExists)) return;
    // The copy replaces the target whole, so open objects in it would lose their data. Open
    // objects in the source do not matter, as it is only read.
    if (!checks.Step(!taken || !store.InUse(call.target()), CTcont_errInUse)) return;
    if (!checks.Step(store.Copy(call.source(), call.target()) == 0, CTerr_LimitReached) || !checks.Done()) return;
    Finish(reply, *target.session, call.mode(), ContainerDone(CTcont_evtCopyDone));
}

// ---- The table --------------------------------------------------------------

using Handler = void (*)(SimWorld& world, wire::Request& request, wire::Reply& reply);

struct Kind {
    Case call;
    Handler handler;
};

// The order is free, since each handler is placed by the number of its kind. A new kind of request
// needs a line here, or it is answered CTerr_NotSupported.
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
    {wire::Request::kAddProfile, AddProfile},
    {wire::Request::kUpdateProfile, UpdateProfile},
    {wire::Request::kRemoveProfile, RemoveProfile},
    {wire::Request::kImportProfile, ImportProfile},
    {wire::Request::kExportProfile, ExportProfile},
    {wire::Request::kGetProfileInfo, GetProfileInfo},
    {wire::Request::kAddService, AddService},
    {wire::Request::kUpdateService, UpdateService},
    {wire::Request::kRemoveService, RemoveService},
    {wire::Request::kGetServiceInfo, GetServiceInfo},
    {wire::Request::kGetServiceState, GetServiceState},
    {wire::Request::kStartService, StartService},
    {wire::Request::kStopService, StopService},
    {wire::Request::kGetSpInfo, GetSPInfo},
    {wire::Request::kDoAdmin, DoAdmin},
    {wire::Request::kSetTargetServerLevel, SetTargetServerLevel},
    {wire::Request::kGetServerLevel, GetServerLevel},
    {wire::Request::kGetCounterInfo, GetCounterInfo},
    {wire::Request::kGetCounterValues, GetCounterValues},
    {wire::Request::kCompleteAdminCall, CompleteAdminCall},
    {wire::Request::kCreateContainer, CreateContainer},
    {wire::Request::kDestroyContainer, DestroyContainer},
    {wire::Request::kGetObjectList, GetObjectList},
    {wire::Request::kSeekObject, SeekObject},
    {wire::Request::kSetContainerParameters, SetContainerParameters},
    {wire::Request::kGetContainerParameters, GetContainerParameters},
    {wire::Request::kOpenObject, OpenObject},
    {wire::Request::kCloseObject, CloseObject},
    {wire::Request::kRenameContainer, RenameContainer},
    {wire::Request::kReadContents, ReadContents},
    {wire::Request::kWriteContents, WriteContents},
    {wire::Request::kCopyContainer, CopyContainer},
    {wire::Request::kCompleteCall, CompleteCall},
};

// The handlers by the number of their kind, built once from the table.
struct Handlers {
    Handlers() {
        for (const Kind& kind : kKinds) {
            const auto index = static_cast<std::size_t>(kind.call);
            // A kind numbered 64 or above gets no slot, and SimDispatch answers it
            // CTerr_NotSupported; the size of the array has to keep pace with the numbers of the
            // kinds.
            if (index < byCase.size()) byCase[index] = kind.handler;
        }
    }
    // Empty slots are null, which is how SimDispatch knows a number without a handler.
    std::array<Handler, 64> byCase{};
};

}  // namespace

void SimDispatch(SimWorld& world, kalder::sim::v1::Request& request, kalder::sim::v1::Reply& reply) {
    // Built at the first request and not changed afterwards.
    static const Handlers handlers;
    // Handlers set just the fields they need, so a reply used again would otherwise keep old ones,
    // such as the none flag of an earlier TakeEvent.
    reply.Clear();
    const auto index = static_cast<std::size_t>(request.call_case());
    // A request with no call set has the number 0, finds no handler and is refused like an unknown
    // kind.
    const Handler handler = index < handlers.byCase.size() ? handlers.byCase[index] : nullptr;
    if (handler == nullptr) return Refuse(reply, CTerr_NotSupported);
    // The request is passed to be changed: many handlers move sets out of it, so its contents
    // should not be relied on afterwards. SendRequest is the one that hands its entries back.
    handler(world, request, reply);
}

// Ends a call for code that holds a session and a reply of its own. Finish does not look for room,
// so in CT_modeAsync the caller has to make sure of the queue and the transactions first, as
// HasRoom does here.
void SimFinish(kalder::sim::v1::Reply& reply, SimSession& session, CTuint32 mode, SimEvent completion) {
    Finish(reply, session, mode, std::move(completion));
}
