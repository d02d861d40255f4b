// The handlers of the requests, one per kind, and the table that the
// dispatcher looks them up in.

#include "platform/mediasim/dispatcher.h"

#include "ct_adm.h"
#include "ct_errors.h"
#include "ct_events.h"
#include "ct_kvs.h"
#include "platform/mediasim/admin.h"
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

// ---- Administration -----------------------------------------------------------

// The model's checks of a call, in the order the call makes them, with the
// library's refusal (Request.deferred) in its place among them.
class ModelChecks {
public:
    ModelChecks(const wire::Request& request, wire::Reply& answer) : deferred(request.deferred()), reply(answer) {}

    // The next check: false (and the call refused) when it fails, or when the
    // library's refusal comes before it.
    bool Step(bool passes, CTerror error) {
        if (refused || DeferredDue()) return false;
        if (!passes) return Refused(error);
        ++made;
        return true;
    }
    // After the model's checks: false when the library's refusal comes now.
    bool Done() {
        if (refused) return false;
        if (deferred.error() == 0) return true;
        return Refused(deferred.error());
    }

private:
    // The library's refusal comes before the next check: the call is refused.
    bool DeferredDue() {
        if (deferred.error() == 0 || made < deferred.after()) return false;
        Refused(deferred.error());
        return true;
    }
    bool Refused(CTerror error) {
        Refuse(reply, error);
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
    ModelChecks checks(request, reply);
    SimServer* server = world.ServerOfSession(session);
    SimSession* found = server != nullptr ? server->FindSession(session) : nullptr;
    if (!checks.Step(found != nullptr, CTerr_BadHandle)) return false;
    const bool room = mode == CT_modeSync || (!found->QueueFull() && !found->TransactionsFull());
    if (!checks.Step(room, CTerr_LimitReached) || !checks.Done()) return false;
    target = AdminTarget{server, found, &SimAdminOf(*server, kCTadmInitialRunLevel)};
    return true;
}

// Ends an admitted call with its completion; a call done without error is
// counted.
void FinishAdmin(wire::Reply& reply, const AdminTarget& target, CTuint32 mode, CTkey eventID, CTerror error,
                 CTuint32 suberror = 0, SimSet data = SimSet()) {
    if (error == 0) ++target.admin->callsCompleted;
    SimEvent done = SimCompletionOf(eventID, target.session->Handle(), kSessionClass, error);
    done.suberror = suberror;
    done.data = std::move(data);
    Finish(reply, *target.session, mode, std::move(done));
}

// The result of a query for the caller's set; a read-only set takes none
// (CTerr_WrongState).
CTerror PutResult(wire::Reply& reply, SimSet result, bool readOnly) {
    if (result.Empty()) return 0;
    if (readOnly) return CTerr_WrongState;
    *reply.mutable_result() = std::move(result.Message());
    return 0;
}

using ProfileId = std::pair<std::string, std::string>;

void StoreProfile(SimWorld& world, wire::Request& request, wire::Reply& reply, bool mustExist, CTkey eventID) {
    wire::StoreProfile& call = mustExist ? *request.mutable_update_profile() : *request.mutable_add_profile();
    AdminTarget target;
    if (!AdmitAdmin(world, request, call.session(), call.mode(), reply, target)) return;
    auto& profiles = target.admin->profiles;
    const ProfileId id{call.name(), call.profile_class()};
    const auto found = profiles.find(id);
    CTerror error = 0;
    if (mustExist && found == profiles.end()) {
        error = CTadm_errNoProfile;
    } else if (!mustExist && found != profiles.end()) {
        error = CTadm_errProfileExists;
    } else if ((found == profiles.end() && profiles.size() >= kSimMaxProfiles) || !Fits(call.data())) {
        error = CTerr_LimitReached;
    } else {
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
    const bool removed = target.admin->profiles.erase({call.name(), call.profile_class()}) != 0;
    FinishAdmin(reply, target, call.mode(), CTadm_evtRemoveProfileDone, removed ? 0 : CTadm_errNoProfile);
}

void ImportProfile(SimWorld& world, wire::Request& request, wire::Reply& reply) {
    wire::ImportProfile& call = *request.mutable_import_profile();
    AdminTarget target;
    if (!AdmitAdmin(world, request, call.session(), call.mode(), reply, target)) return;
    auto& profiles = target.admin->profiles;
    const ProfileId id{call.name(), call.profile_class()};
    if (profiles.count(id) == 0 && profiles.size() >= kSimMaxProfiles) {
        return FinishAdmin(reply, target, call.mode(), CTadm_evtImportProfileDone, CTerr_LimitReached);
    }
    CTerror error = call.read_error();
    if (error == 0 && !Fits(call.profile())) error = CTerr_LimitReached;
    if (error == 0) profiles[id] = SimSet(std::move(*call.mutable_profile()));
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
    reply.set_pending(true);
    reply.set_status(CT_statusOK);
}

void CompleteAdminCall(SimWorld& world, wire::Request& request, wire::Reply& reply) {
    const wire::CompleteAdminCall& call = request.complete_admin_call();
    AdminTarget target;
    if (!AdmitAdmin(world, request, call.session(), call.mode(), reply, target)) return;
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
    answer.PutUInt(CTadm_keyEntryCount, found->second.Count());
    if (call.get_data() != 0) answer.PutSet(CTadm_keyProfileData, found->second);
    const CTerror error = PutResult(reply, std::move(answer), call.result_read_only());
    FinishAdmin(reply, target, call.mode(), CTadm_evtGetProfileInfoDone, error);
}

void StoreService(SimWorld& world, wire::Request& request, wire::Reply& reply, bool mustExist, CTkey eventID) {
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
        error = CTerr_LimitReached;
    } else {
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
        error = CTadm_errServiceRunning;
    } else {
        target.admin->services.erase(found);
    }
    FinishAdmin(reply, target, call.mode(), CTadm_evtRemoveServiceDone, error);
}

void QueryService(SimWorld& world, const wire::Request& request, wire::Reply& reply, const wire::QueryService& call,
                  bool withInfo, CTkey eventID) {
    AdminTarget target;
    if (!AdmitAdmin(world, request, call.session(), call.mode(), reply, target)) return;
    const auto found = target.admin->services.find(call.name());
    CTerror error = CTadm_errNoService;
    if (found != target.admin->services.end()) {
        SimSet info;
        info.PutString(CTadm_keyServiceName, found->first);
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

void SwitchService(SimWorld& world, const wire::Request& request, wire::Reply& reply, const wire::SwitchService& call,
                   bool start, CTkey eventID) {
    AdminTarget target;
    if (!AdmitAdmin(world, request, call.session(), call.mode(), reply, target)) return;
    const auto found = target.admin->services.find(call.name());
    CTerror error = 0;
    if (found == target.admin->services.end()) {
        error = CTadm_errNoService;
    } else if (found->second.running == start) {
        error = start ? CTadm_errServiceRunning : CTadm_errServiceStopped;
    } else {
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
    if (call.provider() != kCTadmServiceProvider) {
        error = CTadm_errUnknownProvider;
    } else if (call.command() == CTadm_cmdEcho) {
        error = Fits(call.input()) ? PutResult(reply, SimSet(std::move(*call.mutable_input())), call.result_read_only())
                                   : CTerr_LimitReached;
    } else if (call.command() == CTadm_cmdListServices || call.command() == CTadm_cmdStatistics) {
        SimSet answer;
        if (call.command() == CTadm_cmdListServices) {
            std::vector<std::string> names;
            for (const auto& entry : target.admin->services) names.push_back(entry.first);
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
    reply.set_level(target.admin->runLevel);
    FinishAdmin(reply, target, call.mode(), CTadm_evtGetServerLevelDone, 0, 0, std::move(data));
}

void GetCounterInfo(SimWorld& world, wire::Request& request, wire::Reply& reply) {
    const wire::GetCounterInfo& call = request.get_counter_info();
    AdminTarget target;
    if (!AdmitAdmin(world, request, call.session(), call.mode(), reply, target)) return;
    SimSet answer;
    answer.PutUIntArray(CTadm_keyCounterManagers, {CTadm_cmgrServer, CTadm_cmgrAdmin});
    FinishAdmin(reply, target, call.mode(), CTadm_evtGetCounterInfoDone,
                PutResult(reply, std::move(answer), call.result_read_only()));
}

CTuint32 CounterOf(const SimServer& server, const SimAdmin& admin, CTkey counter) {
    switch (counter) {
        case CTadm_ctrSessionsOpened:
            return server.counts.sessionsOpened;
        case CTadm_ctrSessionsOpen:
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
        case CTadm_keyProfileCount:
            return static_cast<CTuint32>(admin.profiles.size());
        case CTadm_keyServiceCount:
            return static_cast<CTuint32>(admin.services.size());
        default:
            return 0;
    }
}

constexpr CTkey kServerCounters[] = {CTadm_ctrSessionsOpened,    CTadm_ctrSessionsOpen,  CTadm_ctrEventsPosted,
                                     CTadm_ctrCommandsCompleted, CTadm_ctrGroupsCreated, CTadm_ctrCallsOffered};
constexpr CTkey kAdminCounters[] = {CTadm_ctrAdminCalls, CTadm_keyProfileCount, CTadm_keyServiceCount};

void GetCounterValues(SimWorld& world, wire::Request& request, wire::Reply& reply) {
    const wire::GetCounterValues& call = request.get_counter_values();
    AdminTarget target;
    if (!AdmitAdmin(world, request, call.session(), call.mode(), reply, target)) return;
    SimSet answer;
    CTerror error = 0;
    for (const CTuint32 manager : call.managers()) {
        if (manager == CTadm_cmgrServer) {
            for (const CTkey counter : kServerCounters) answer.PutUInt(counter, CounterOf(*target.server, *target.admin, counter));
        } else if (manager == CTadm_cmgrAdmin) {
            // This call is counted too, before it completes.
            for (const CTkey counter : kAdminCounters) {
                const CTuint32 value = CounterOf(*target.server, *target.admin, counter);
                answer.PutUInt(counter, counter == CTadm_ctrAdminCalls ? value + 1 : value);
            }
        } else {
            error = CTadm_errUnknownManager;
            break;
        }
    }
    if (error == 0) error = PutResult(reply, std::move(answer), call.result_read_only());
    FinishAdmin(reply, target, call.mode(), CTadm_evtGetCounterValuesDone, error);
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
