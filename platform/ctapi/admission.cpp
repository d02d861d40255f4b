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

LocatedGroup LocateGroup(SimWorld& world, CTgrp_ct handle) {
    LocatedGroup found;
    if (!IsLiveHandle(handle, CTkvs_valtypGroup)) return found;
    const SimGroupAt at = SimFindGroup(world, handle);
    SimSession* owner = at.group != nullptr ? at.server->FindSession(at.group->owner) : nullptr;
    if (owner == nullptr) {
        ReleaseHandle(handle);
        return found;
    }
    found.server = at.server;
    found.board = at.board;
    found.group = at.group;
    found.owner = owner;
    return found;
}

LocatedConference LocateConference(SimWorld& world, CTconf_ct handle) {
    LocatedConference found;
    if (!IsLiveHandle(handle, CTkvs_valtypConference)) return found;
    const SimConferenceAt at = SimFindConference(world, handle);
    SimSession* owner = at.conference != nullptr ? at.server->FindSession(at.conference->owner) : nullptr;
    if (owner == nullptr) {
        ReleaseHandle(handle);
        return found;
    }
    found.server = at.server;
    found.conference = at.conference;
    found.owner = owner;
    return found;
}

LocatedObject LocateObject(SimWorld& world, CTuint32 handle) {
    LocatedObject found;
    if (!IsLiveHandle(handle, CTkvs_valtypDataObject)) return found;
    const SimOpenObjectAt at = SimFindOpenObject(world, handle);
    SimSession* session = at.object != nullptr ? at.server->FindSession(at.object->session) : nullptr;
    if (session == nullptr) {
        if (at.object != nullptr) at.store->Close(handle);
        ReleaseHandle(handle);
        return found;
    }
    found.server = at.server;
    found.store = at.store;
    found.object = at.object;
    found.session = session;
    return found;
}

CallAdmission::CallAdmission(CTtranInfo* record) : world(EnterServerModel()), tran(record) {
    if (tran == nullptr) {
        noRecord = true;
        error_ = CTerr_BadArgument;
    }
}

CallAdmission& CallAdmission::Session(CTses_ct handle) {
    if (error_ != 0) return *this;
    session = LocateSession(world, handle);
    if (session.session == nullptr) {
        error_ = CTerr_BadHandle;
        return *this;
    }
    completing = session.session;
    server = session.server;
    return *this;
}

CallAdmission& CallAdmission::Group(CTgrp_ct handle) {
    if (error_ != 0) return *this;
    group = LocateGroup(world, handle);
    if (group.group == nullptr) {
        error_ = CTerr_BadHandle;
        return *this;
    }
    completing = group.owner;
    server = group.server;
    return *this;
}

CallAdmission& CallAdmission::Conference(CTconf_ct handle) {
    if (error_ != 0) return *this;
    conference = LocateConference(world, handle);
    if (conference.conference == nullptr) {
        error_ = CTerr_BadHandle;
        return *this;
    }
    completing = conference.owner;
    server = conference.server;
    return *this;
}

CallAdmission& CallAdmission::Object(CTuint32 handle) {
    if (error_ != 0) return *this;
    object = LocateObject(world, handle);
    if (object.object == nullptr) {
        error_ = CTerr_BadHandle;
        return *this;
    }
    completing = object.session;
    server = object.server;
    return *this;
}

CallAdmission& CallAdmission::Service(CTsrv_ct handle) {
    if (error_ != 0) return *this;
    if (!IsLiveHandle(handle, CTkvs_valtypService)) {
        error_ = CTerr_BadHandle;
        return *this;
    }
    SimServer* holder = world.ServerOfServiceHandle(handle);
    const SimServiceHandle* held = holder != nullptr ? holder->FindServiceHandle(handle) : nullptr;
    SimSession* finder = held != nullptr ? holder->FindSession(held->session) : nullptr;
    if (finder == nullptr) {
        ReleaseHandle(handle);
        error_ = CTerr_BadHandle;
        return *this;
    }
    completing = finder;
    server = holder;
    return *this;
}

CallAdmission& CallAdmission::Set(CTkvs_ct kvs) {
    if (error_ == 0 && !IsLiveSet(kvs)) error_ = CTerr_BadHandle;
    return *this;
}

CallAdmission& CallAdmission::ResultSet(CTkvs_ct kvs) {
    Set(kvs);
    if (error_ == 0 && kvs == CT_kvsEmpty) error_ = CTerr_WrongState;
    return *this;
}

CallAdmission& CallAdmission::RecordSet() { return error_ == 0 ? Set(tran->eventData) : *this; }

CallAdmission& CallAdmission::RecordResultSet() { return error_ == 0 ? ResultSet(tran->eventData) : *this; }

CallAdmission& CallAdmission::Text(const char* text, std::size_t max) { return Argument(IsValidText(text, max)); }

CallAdmission& CallAdmission::Argument(bool valid) {
    if (error_ == 0 && !valid) error_ = CTerr_BadArgument;
    return *this;
}

CallAdmission& CallAdmission::Mode(CTmode mode) { return Argument(IsValidMode(mode)); }

CallAdmission& CallAdmission::Room(CTmode mode) {
    if (error_ == 0 && !HasRoomFor(*completing, mode)) error_ = CTerr_LimitReached;
    return *this;
}

CallAdmission& CallAdmission::RoomAfterStop(CTmode mode, bool stopping) {
    Room(mode);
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

CTstatus CallAdmission::Refusal() const { return noRecord ? CT_statusFail : RefuseCall(tran, error_); }
