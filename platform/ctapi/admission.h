// The admission of a client call that reaches the server model: the one path
// every such call takes before its operation. Entering the model settles due
// work; a null record then fails the call with CT_statusFail and nothing
// else; after that each check runs in the order the call lists them, and the
// first that fails decides the refusal (CT_statusFail, its error and
// sub-error 0 in the record, nothing changed). A check after a refusal is not
// made, so a check may rely on what the checks before it located.
//
// Handles are located here, once, with one rule for a stale handle: a live
// handle whose object the model no longer holds (its session closed, its
// board replaced), or whose owning session has closed, is ended and refused
// as CTerr_BadHandle, like a handle never issued.
#pragma once

#include "ct_types.h"
#include "platform/link/kalder_sim.pb.h"
#include "session_model.h"

#include <cstddef>

class SimBoard;
class SimContainerStore;
struct SimConference;
struct SimConfiguration;
struct SimGroup;
struct SimOpenObject;

// A live group, its board and its owner; all null when the handle names none.
struct LocatedGroup {
    SimServer* server = nullptr;
    SimBoard* board = nullptr;
    SimGroup* group = nullptr;
    SimSession* owner = nullptr;
};
LocatedGroup LocateGroup(SimWorld& world, CTgrp_ct handle);

// A live conference and its owner.
struct LocatedConference {
    SimServer* server = nullptr;
    SimConference* conference = nullptr;
    SimSession* owner = nullptr;
};
LocatedConference LocateConference(SimWorld& world, CTconf_ct handle);

// An open data object, its store and the session that opened it.
struct LocatedObject {
    SimServer* server = nullptr;
    SimContainerStore* store = nullptr;
    SimOpenObject* object = nullptr;
    SimSession* session = nullptr;
};
LocatedObject LocateObject(SimWorld& world, CTuint32 handle);

// How a call reaches the server: by entering the model in the process, or
// through the link of its session with requests and replies (sim_link.h),
// which then makes the model's own checks.
enum CallReach_e { ReachModel, ReachLink };

class CallAdmission {
public:
    // Checks the record; a call that reaches the model enters it first.
    explicit CallAdmission(CTtranInfo* tran, CallReach_e reach = ReachModel);

    // The model, for a call that reaches it.
    SimWorld& World() const { return *world; }
    // The call's record; only while no refusal has been decided by the
    // record check (the record is not null then).
    CTtranInfo& Record() const { return *tran; }

    // The objects named: CTerr_BadHandle when not live. The session that the
    // call completes to becomes the session named, or the owner of the
    // group, conference or data object.
    CallAdmission& Session(CTses_ct handle);
    CallAdmission& Group(CTgrp_ct handle);
    CallAdmission& Conference(CTconf_ct handle);
    CallAdmission& Object(CTuint32 handle);
    // A service handle: the session that found it completes the call.
    CallAdmission& Service(CTsrv_ct handle);
    // For a call through the link: a live handle of the library of the
    // class (CTerr_BadHandle); the server checks that its object is there,
    // one of its checks.
    CallAdmission& Live(CTuint32 handle, CTvaltyp objectClass);
    // For a call through the link: the server makes a check of its own at
    // this place of the order (room on the session's queue, say). A check of
    // the library's that fails after one of the server's is not refused
    // here: the server makes its checks up to there first (Defer).
    CallAdmission& ServerCheck();

    // A live set (CTerr_BadHandle); a set the call writes into, which must
    // also not be the read-only CT_kvsEmpty (CTerr_WrongState).
    CallAdmission& Set(CTkvs_ct kvs);
    CallAdmission& ResultSet(CTkvs_ct kvs);
    // The record's eventData as a set, and as a set the call writes into.
    CallAdmission& RecordSet();
    CallAdmission& RecordResultSet();

    // A text of at most max characters, not null (CTerr_BadArgument).
    CallAdmission& Text(const char* text, std::size_t max);
    // An argument the call checked itself (CTerr_BadArgument when false).
    CallAdmission& Argument(bool valid);
    CallAdmission& Mode(CTmode mode);
    // Room for the transaction and its completion on the completing
    // session's queue in CT_modeAsync (CTerr_LimitReached); with a stop
    // first, room for one more event.
    CallAdmission& Room(CTmode mode);
    CallAdmission& RoomAfterStop(CTmode mode, bool stopping);
    // A check of the call's own: the error it answers (0 passes).
    CallAdmission& Check(CTerror error);
    // A check made only when the ones before passed (it may use what they
    // located): refused with the error when it answers false.
    template <typename Passes>
    CallAdmission& When(Passes passes, CTerror error) {
        if (error_ == 0 && !passes()) error_ = error;
        return *this;
    }
    // Likewise, a check that answers its own error (0 passes).
    template <typename Checked>
    CallAdmission& Then(Checked checked) {
        if (error_ == 0) error_ = checked();
        return *this;
    }

    // A configuration text for a group on the board of the server located:
    // its reading's error, CTerr_NotSupported for a server without a board.
    CallAdmission& Configuration(const char* text, SimConfiguration& parsed);

    // The group's own checks: not handed off (CTgrp_errHandedOff), holding
    // the resource (CTgrp_errNotInGroup).
    CallAdmission& NotHandedOff();
    CallAdmission& Holds(CTuint32 resource);

    bool Admitted() const { return error_ == 0; }
    // A call through the link that is refused before any check of the
    // server's: the library refuses it itself.
    bool RefusedHere() const { return error_ != 0 && serverChecks == 0; }
    // Puts a refusal of the library's that comes after checks of the
    // server's into the request, for the server to make in its place.
    void Defer(kalder::sim::v1::Request& request) const;
    // The refused call's status, its error in the record.
    CTstatus Refusal() const;

    // What the checks located.
    const LocatedSession& SessionFound() const { return session; }
    const LocatedGroup& GroupFound() const { return group; }
    const LocatedConference& ConferenceFound() const { return conference; }
    const LocatedObject& ObjectFound() const { return object; }
    // The session the call completes to.
    SimSession& Completing() const { return *completing; }
    SimServer& Server() const { return *server; }

private:
    // The object named was located (its completing session and server), or
    // the handle named none (CTerr_BadHandle).
    CallAdmission& Named(SimSession* completingSession, SimServer* itsServer);

    SimWorld* world;
    CTtranInfo* tran;
    CTerror error_ = 0;
    // The server's checks counted before the refusal (or so far).
    CTuint32 serverChecks = 0;
    bool noRecord = false;
    LocatedSession session;
    LocatedGroup group;
    LocatedConference conference;
    LocatedObject object;
    SimSession* completing = nullptr;
    SimServer* server = nullptr;
};
