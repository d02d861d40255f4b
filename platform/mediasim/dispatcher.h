// The server model's side of the boundary: one dispatcher that takes a
// client's request (platform/link/kalder_sim.proto) to the handler of its
// kind, which decodes it, makes the model's own checks (the objects named are
// there, room on the session's queue, ...), applies it and encodes the reply.
// The client library has made the checks of the arguments first, in the
// order of the call; the model's come after them.
#pragma once

#include "ct_types.h"
#include "platform/link/kalder_sim.pb.h"

class SimSession;
class SimWorld;
struct SimEvent;

// Answers one request; its handler may take the request's data. A request of
// no kind the model knows is refused with CTerr_NotSupported.
void SimDispatch(SimWorld& world, kalder::sim::v1::Request& request, kalder::sim::v1::Reply& reply);

// Ends a call that passed its checks, as every handler ends one: in
// CT_modeSync the reply is the completion's record and data; in CT_modeAsync
// the started record, and the completion, under the transaction begun here,
// goes on the session's queue. The completion gets a new tranID.
void SimFinish(kalder::sim::v1::Reply& reply, SimSession& session, CTuint32 mode, SimEvent completion);
