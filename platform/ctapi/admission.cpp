// Locating the objects a call names and the ordered checks of its admission.

#include "admission.h"

#include "ct_errors.h"
#include "ct_kvs.h"
#include "handles.h"
#include "platform/mediasim/board.h"
#include "platform/mediasim/connections.h"
#include "platform/mediasim/containers.h"
#include "platform/mediasim/groups.h"
#include "platform/mediasim/server.h"
#include "platform/mediasim/world.h"

namespace {

// The one rule for a stale handle: the session that owns the object found
// (null for none), or null with the handle ended when the object is gone or
// its owner has closed.
SimSession* OwnerOrEnd(CTuint32 handle, SimServer* server, const CTses_ct* owner) {
    // The server is used only when an owner was found, so an object found nowhere goes straight to
    // the release below without a lookup through its server.
    SimSession* session = owner != nullptr ? server->FindSession(*owner) : nullptr;
    if (session == nullptr) ReleaseHandle(handle);
    return session;
}

}  // namespace

LocatedGroup LocateGroup(SimWorld& world, CTgrp_ct handle) {
    // A handle that is not live, or is of another class, leaves before OwnerOrEnd. Looking it up
    // first would find no group and end a handle that may still be good as something else.
    if (!IsLiveHandle(handle, CTkvs_valtypGroup)) return {};
    const SimGroupAt at = SimFindGroup(world, handle);
    SimSession* owner = OwnerOrEnd(handle, at.server, at.group != nullptr ? &at.group->owner : nullptr);
    return owner != nullptr ? LocatedGroup{at.server, at.board, at.group, owner} : LocatedGroup{};
}

LocatedConference LocateConference(SimWorld& world, CTconf_ct handle) {
    if (!IsLiveHandle(handle, CTkvs_valtypConference)) return {};
    const SimConferenceAt at = SimFindConference(world, handle);
    SimSession* owner = OwnerOrEnd(handle, at.server, at.conference != nullptr ? &at.conference->owner : nullptr);
    return owner != nullptr ? LocatedConference{at.server, at.conference, owner} : LocatedConference{};
}

LocatedObject LocateObject(SimWorld& world, CTuint32 handle) {
    if (!IsLiveHandle(handle, CTkvs_valtypDataObject)) return {};
    const SimOpenObjectAt at = SimFindOpenObject(world, handle);
    SimSession* session = OwnerOrEnd(handle, at.server, at.object != nullptr ? &at.object->session : nullptr);
    // An object left open by a closed session is closed with its handle.
    if (session == nullptr && at.object != nullptr) at.store->Close(handle);
    return session != nullptr ? LocatedObject{at.server, at.store, at.object, session} : LocatedObject{};
}

// The model is entered only for ReachModel; otherwise world stays null, and the checks that look
// objects up through it (Session, Group, Conference, Object, Service) must not be used. Live works
// without it. A null record counts as the first error, so the checks after it are skipped and tran
// is not dereferenced.
CallAdmission::CallAdmission(CTtranInfo* record, CallReach_e reach)
    : world(reach == ReachModel ? &EnterServerModel() : nullptr), tran(record) {
    if (tran == nullptr) {
        noRecord = true;
        error_ = CTerr_BadArgument;
    }
}

CallAdmission& CallAdmission::Session(CTses_ct handle) {
    if (error_ != 0) return *this;
    session = LocateSession(*world, handle);
    return Named(session.session, session.server);
}

CallAdmission& CallAdmission::Group(CTgrp_ct handle) {
    if (error_ != 0) return *this;
    group = LocateGroup(*world, handle);
    return Named(group.owner, group.server);
}

CallAdmission& CallAdmission::Conference(CTconf_ct handle) {
    if (error_ != 0) return *this;
    conference = LocateConference(*world, handle);
    return Named(conference.owner, conference.server);
}

CallAdmission& CallAdmission::Object(CTuint32 handle) {
    if (error_ != 0) return *this;
    object = LocateObject(*world, handle);
    return Named(object.session, object.server);
}

CallAdmission& CallAdmission::Service(CTsrv_ct handle) {
    if (error_ != 0) return *this;
    SimServer* holder = IsLiveHandle(handle, CTkvs_valtypService) ? world->ServerOfServiceHandle(handle) : nullptr;
    const SimServiceHandle* held = holder != nullptr ? holder->FindServiceHandle(handle) : nullptr;
    SimSession* finder = held != nullptr ? holder->FindSession(held->session) : nullptr;
    // The class is tested again because finder is also null for a handle that failed the first
    // test, and such a handle must not be released here.
    if (finder == nullptr && IsLiveHandle(handle, CTkvs_valtypService)) ReleaseHandle(handle);
    return Named(finder, holder);
}

CallAdmission& CallAdmission::Live(CTuint32 handle, CTvaltyp objectClass) {
    if (error_ == 0 && !IsLiveHandle(handle, objectClass)) error_ = CTerr_BadHandle;
    return ServerCheck();
}

CallAdmission& CallAdmission::ServerCheck() {
    if (error_ == 0) ++serverChecks;
    return *this;
}

// Sends the first error along with the number of server checks that came before it. In the chain
// Live, Text, Mode, ServerCheck, Set, a dead session gives after 0, a bad text 1 and a bad set 2.
// With no error the request is left untouched.
void CallAdmission::Defer(kalder::sim::v1::Request& request) const {
    if (error_ == 0) return;
    request.mutable_deferred()->set_error(error_);
    request.mutable_deferred()->set_after(serverChecks);
}

// Overwrites error_ without testing it, so callers return early when an error already stands. When
// several objects are named, the last one supplies completing and server.
CallAdmission& CallAdmission::Named(SimSession* completingSession, SimServer* itsServer) {
    if (completingSession == nullptr) {
        error_ = CTerr_BadHandle;
        return *this;
    }
    completing = completingSession;
    server = itsServer;
    return *this;
}

// A handle check must have set server before this. A text that does not parse is reported ahead of
// a server without a board.
CallAdmission& CallAdmission::Configuration(const char* text, SimConfiguration& parsed) {
    Then([&] { return SimParseConfiguration(text, parsed); });
    return When([this] { return SimBoardOf(*server) != nullptr; }, CTerr_NotSupported);
}

CallAdmission& CallAdmission::Set(CTkvs_ct kvs) {
    if (error_ == 0 && !IsLiveSet(kvs)) error_ = CTerr_BadHandle;
    return *this;
}

// Liveness goes first, so a dead handle answers CTerr_BadHandle and only CT_kvsEmpty itself
// answers CTerr_WrongState.
CallAdmission& CallAdmission::ResultSet(CTkvs_ct kvs) {
    Set(kvs);
    if (error_ == 0 && kvs == CT_kvsEmpty) error_ = CTerr_WrongState;
    return *this;
}

// Testing error_ before reading tran->eventData is what keeps a null record from being
// dereferenced.
CallAdmission& CallAdmission::RecordSet() { return error_ == 0 ? Set(tran->eventData) : *this; }

CallAdmission& CallAdmission::RecordResultSet() { return error_ == 0 ? ResultSet(tran->eventData) : *this; }

CallAdmission& CallAdmission::Text(const char* text, std::size_t max) { return Argument(IsValidText(text, max)); }

// The condition is evaluated by the caller even after an earlier failure, so it must not depend on
// what earlier checks established; such tests go through When as lambdas.
CallAdmission& CallAdmission::Argument(bool valid) {
    if (error_ == 0 && !valid) error_ = CTerr_BadArgument;
    return *this;
}

CallAdmission& CallAdmission::Mode(CTmode mode) { return Argument(IsValidMode(mode)); }

// Reads completing, so an object must have been named first.
CallAdmission& CallAdmission::Room(CTmode mode) {
    if (error_ == 0 && !HasRoomFor(*completing, mode)) error_ = CTerr_LimitReached;
    return *this;
}

CallAdmission& CallAdmission::RoomAfterStop(CTmode mode, bool stopping) {
    Room(mode);
    // A stopping asynchronous call needs two free places: with a limit of N, a queue of N-2 passes
    // and one of N-1 is refused.
    if (error_ == 0 && stopping && mode == CT_modeAsync && completing->QueueLength() + 2 > kSimMaxQueuedEvents) {
        error_ = CTerr_LimitReached;
    }
    return *this;
}

CallAdmission& CallAdmission::Check(CTerror error) {
    if (error_ == 0) error_ = error;
    return *this;
}

CallAdmission& CallAdmission::NotHandedOff() {
    return When([this] { return group.group->handedTo == 0; }, CTgrp_errHandedOff);
}

CallAdmission& CallAdmission::Holds(CTuint32 resource) {
    return When([this, resource] { return group.group->Holds(resource); }, CTgrp_errNotInGroup);
}

// Without a record there is nowhere to put the error, so the caller gets only the bare status.
CTstatus CallAdmission::Refusal() const { return noRecord ? CT_statusFail : RefuseCall(tran, error_); }
