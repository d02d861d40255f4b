// What the client calls that reach the server model share: entering the
// model, refusing a call, checking handles and arguments, and ending a call
// in either mode (session.cpp describes the rules). Private to the library.
#pragma once

#include <functional>
#include <optional>

#include "ct_types.h"
#include "platform/mediasim/data_sets.h"
#include "platform/mediasim/server.h"
#include "platform/mediasim/world.h"

#include <cstddef>

// The server model, with the library's set functions lent to it on first
// use and every server's clock advanced to the present tick (work that fell
// due is done). Every call that reaches the model enters it first.
SimWorld& EnterServerModel();

// A refused call: CT_statusFail, and the error (sub-error 0) into the
// record when there is one; the record's other fields stay.
CTstatus RefuseCall(CTtranInfo* tran, CTerror error);

bool IsValidMode(CTmode mode);
bool IsLiveSet(CTkvs_ct kvs);
// A text of at most max characters (not null).
bool IsValidText(const char* text, std::size_t max);

// A live session and its server; both null when the handle names none (not
// live, or of another kind).
struct LocatedSession {
    SimServer* server = nullptr;
    SimSession* session = nullptr;
};
LocatedSession LocateSession(SimWorld& world, CTses_ct handle);

// An asynchronous call needs room for its transaction and its completion.
bool HasRoomFor(const SimSession& session, CTmode mode);

// The objects the server numbers itself (service handles found, data
// objects opened): the library gives each a handle of its own and keeps the
// server's number with the session it belongs to.
struct MappedObject {
    CTuint32 id = 0;
    CTses_ct session = 0;
    CTuint32 handle = 0;
};
bool IsNumberedByServer(CTvaltyp objectClass);
// A new handle for the object the server numbered; 0 when none is left.
CTuint32 MapObject(CTvaltyp objectClass, CTuint32 id, CTses_ct session);
// The object of a live handle, or null.
const MappedObject* FindObject(CTuint32 handle);
// The handle of the object the server numbered, or 0. An object ended
// asynchronously is still named once more, by the completion of its end.
CTuint32 HandleOfObject(CTuint32 id);
// Ends the handle; completionToCome keeps its number for that completion.
void ForgetObject(CTuint32 handle, bool completionToCome = false);
// Completions still to come of the session's objects went with its queue.
void ForgetRetiredOf(CTses_ct session);
// Forgets the objects whose handles have ended without the library's
// knowing (a test driver that retired them to put the world back).
void ForgetEndedObjects();

// A request through the link of the session (sim_link.h), and its reply.
kalder::sim::v1::Reply AskServer(CTses_ct session, kalder::sim::v1::Request& request);
// The same into a reply the caller keeps.
void AskServer(CTses_ct session, kalder::sim::v1::Request& request, kalder::sim::v1::Reply& reply);
// Ends a call with the server's reply: a refusal writes its status and error
// into the record; otherwise the record is filled and, for a call that
// succeeded, the reply's data goes into the record's set (when it cannot,
// the call fails with that error, as a synchronous completion's would).
CTstatus AnswerCall(const kalder::sim::v1::Reply& reply, CTtranInfo& tran);

// The completion of a call about an object: CT_statusOK, or CT_statusFail
// with the error.
SimEvent CompletionOf(CTkey eventID, CTuint32 objectID, CTuint32 objectClass, CTerror error = 0);

// The event's fields into the record, with the session's handle and ACT;
// size and eventData stay.
void FillRecord(CTtranInfo& tran, const SimEvent& event, CTses_ct session, CTuint32 act);

// Puts the entries of the data (if it has any) into the caller's set,
// replacing entries of the same keys; answers 0 or the error
// (CTerr_WrongState for the read-only CT_kvsEmpty).
CTerror PutEventData(CTkvs_ct destination, const SimSet& data);
CTerror PutEventData(CTkvs_ct destination, const kalder::sim::v1::KvSet& data);
// Makes copy a new set holding the source's entries; answers 0 or the error.
CTerror CopyEventData(CTkvs_ct source, SimSet& copy);

// Ends a call that passed its checks: in CT_modeSync fills the record (the
// completion's data into its set) and answers the completion's status; in
// CT_modeAsync fills the started record, starts a transaction of the
// session, puts the completion on its queue and answers CT_statusStarted.
// The completion gets a new tranID here. The caller has checked HasRoomFor.
CTstatus FinishCall(SimSession& session, CTmode mode, CTtranInfo& tran, SimEvent completion);

// What a wait finds at one look: a status to answer, or nothing yet.
using WaitLook = std::function<std::optional<CTstatus>()>;
// Waits for the session as CTses_WaitEvent does: looks, then waits for news
// on the session's link until the time-out, and looks again, to the first
// tick past the time-out (0 or less looks once). At the time-out, or at once
// when a terminate signal has arrived, the record says so and the wait
// answers CTses_statusTimeout.
CTstatus WaitForSession(CTses_ct session, CTint32 timeoutMs, CTtranInfo& tran, const WaitLook& look);
