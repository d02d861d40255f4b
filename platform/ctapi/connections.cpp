// The connection and conference calls of the stand-in client library: each
// checks its record, handles and arguments, then becomes an operation on the
// connections of the server model (platform/mediasim/connections.h).
//
// How the calls behave where the interface leaves it open:
// - Refusals are those of the session calls: a null record fails with
//   CT_statusFail and nothing else; otherwise CT_statusFail with the error
//   in the record and the model unchanged: CTerr_BadHandle for a handle that
//   names no live object of its kind, CTerr_BadArgument for a null pointer,
//   an over-long configuration, a party number outside 1 to
//   kSimMaxConferenceParties, ends on two servers, two conference ends, or a
//   mode other than SYNC and ASYNC; CTconn_errBadDataFlow for a symbol that
//   is not a data flow, CTconn_errFlowExceedsMax for a flow beyond the most;
//   CTerr_LimitReached when the owner's queue or transactions are full.
// - Each end of a join is a group or a conference (at most one conference);
//   the completion goes to the owner of the group end, objectID the new
//   connection (class 16), qualifier the kind of connection.
// - CTconn_Destroy and CTconn_SetDataFlow need a group with a connection
//   (CTconn_errNoConnection); SetDataFlow sets every connection of the group
//   or, when the flow exceeds one's most, none.
// - A conference is the creating session's; CTconf_Configure may not lower
//   the number of parties below those joined (CTconf_errTooManyParties);
//   CTconf_Destroy takes its connections down. Time-outs are not used: every
//   call completes at once.

#include "platform/mediasim/connections.h"
#include "ct_conn.h"
#include "ct_errors.h"
#include "ct_kvs.h"
#include "handles.h"
#include "journal.h"
#include "platform/mediasim/groups.h"
#include "platform/mediasim/server.h"
#include "platform/mediasim/world.h"
#include "admission.h"
#include "session_model.h"

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

namespace {

constexpr CTuint32 kGroupClass = CTkvs_valtypGroup;
constexpr CTuint32 kConnectionClass = CTkvs_valtypConnection;
constexpr CTuint32 kConferenceClass = CTkvs_valtypConference;

void Release(const std::vector<CTconn_ct>& handles) {
    for (const CTconn_ct handle : handles) ReleaseHandle(handle);
}

// A live group with its server and owner; all null when the handle names none.
SimConnections& ConnectionsOf(SimWorld& world, SimServer& server) {
    SimConnections& store = SimConnectionsOf(server);
    Release(store.Prune([&](CTuint32 end) { return LocateGroup(world, end).group != nullptr; }));
    return store;
}

// One end of a join: a group, or a conference in a group's place.
struct JoinEnd {
    SimServer* server = nullptr;
    SimSession* owner = nullptr;
    bool conference = false;
};

JoinEnd LocateEnd(SimWorld& world, CTuint32 handle) {
    const LocatedGroup group = LocateGroup(world, handle);
    if (group.group != nullptr) return {group.server, group.owner, false};
    const LocatedConference conference = LocateConference(world, handle);
    if (conference.conference != nullptr) return {conference.server, conference.owner, true};
    return {};
}

// The three joins share their checks and differ in kind and event.
CTstatus Join(CTkey kind, CTkey eventID, CTuint32 first, CTuint32 second, CTkey maxFlow, CTkey initialFlow,
              CTtranInfo* tran, CTmode mode) {
    CallAdmission admit(tran);
    JoinEnd one;
    JoinEnd two;
    admit.When(
        [&] {
            one = LocateEnd(admit.World(), first);
            two = LocateEnd(admit.World(), second);
            return one.server != nullptr && two.server != nullptr;
        },
        CTerr_BadHandle);
    admit.When([&] { return one.server == two.server && !(one.conference && two.conference); }, CTerr_BadArgument);
    admit.Check(SimIsDataFlow(maxFlow) && SimIsDataFlow(initialFlow) ? 0 : CTconn_errBadDataFlow);
    admit.Check(SimFlowWithin(initialFlow, maxFlow) ? 0 : CTconn_errFlowExceedsMax);
    admit.Mode(mode);
    admit.When([&] { return HasRoomFor(one.conference ? *two.owner : *one.owner, mode); }, CTerr_LimitReached);
    if (!admit.Admitted()) return admit.Refusal();
    SimWorld& world = admit.World();
    SimSession& owner = one.conference ? *two.owner : *one.owner;

    SimConnections& store = ConnectionsOf(world, *one.server);
    const CTconn_ct handle = IssueHandle(kConnectionClass);
    if (handle == 0) return RefuseCall(tran, CTerr_LimitReached);
    SimConnection connection;
    connection.handle = handle;
    connection.kind = kind;
    connection.first = first;
    connection.second = second;
    connection.maxFlow = maxFlow;
    connection.flow = initialFlow;
    const CTerror error = store.Connect(connection);
    if (error != 0) {
        ReleaseHandle(handle);
        return RefuseCall(tran, error);
    }
    SimEvent done = CompletionOf(eventID, handle, kConnectionClass);
    done.qualifier = kind;
    return FinishCall(owner, mode, *tran, std::move(done));
}

// A group's connections for destroy and set-data-flow: 0 or the refusal.
void AdmitGroupConnections(CallAdmission& admit, CTgrp_ct group, CTmode mode, std::vector<SimConnection*>& joined) {
    admit.Group(group).Mode(mode).Room(mode).When(
        [&] {
            joined = ConnectionsOf(admit.World(), admit.Server()).Of(group);
            return !joined.empty();
        },
        CTconn_errNoConnection);
}

bool IsValidConfiguration(const char* configuration) { return IsValidText(configuration, kSimMaxConferenceSpecLength); }

bool IsValidPartyNumber(CTint32 parties) { return parties >= 1 && parties <= kSimMaxConferenceParties; }

}  // namespace

CTstatus CTconn_Attach(CTgrp_ct group1, CTgrp_ct group2, CTkey maxFlow, CTkey initialFlow, CTtranInfo* tran,
                       CTmode mode) {
    const ClientCallGuard call("CTconn_Attach", group1, group2, maxFlow, initialFlow, Out(tran), mode);
    return Join(CTconn_kindAttach, CTconn_evtAttachDone, group1, group2, maxFlow, initialFlow, tran, mode);
}

CTstatus CTconn_Bridge(CTgrp_ct group1, CTgrp_ct group2, CTkey maxFlow, CTkey initialFlow, CTtranInfo* tran,
                       CTmode mode) {
    const ClientCallGuard call("CTconn_Bridge", group1, group2, maxFlow, initialFlow, Out(tran), mode);
    return Join(CTconn_kindBridge, CTconn_evtBridgeDone, group1, group2, maxFlow, initialFlow, tran, mode);
}

CTstatus CTconn_Loopback(CTgrp_ct group1, CTgrp_ct group2, CTkey maxFlow, CTkey initialFlow, CTtranInfo* tran,
                         CTmode mode) {
    const ClientCallGuard call("CTconn_Loopback", group1, group2, maxFlow, initialFlow, Out(tran), mode);
    return Join(CTconn_kindLoopback, CTconn_evtLoopbackDone, group1, group2, maxFlow, initialFlow, tran, mode);
}

CTstatus CTconn_Destroy(CTgrp_ct group, CTtranInfo* tran, CTmode mode) {
    const ClientCallGuard call("CTconn_Destroy", group, Out(tran), mode);
    CallAdmission admit(tran);
    std::vector<SimConnection*> joined;
    AdmitGroupConnections(admit, group, mode, joined);
    if (!admit.Admitted()) return admit.Refusal();
    const LocatedGroup& found = admit.GroupFound();
    Release(SimConnectionsOf(*found.server).DisconnectAll(group));
    return FinishCall(*found.owner, mode, *tran, CompletionOf(CTconn_evtDestroyDone, group, kGroupClass));
}

CTstatus CTconn_SetDataFlow(CTgrp_ct group, CTkey flow, CTtranInfo* tran, CTmode mode) {
    const ClientCallGuard call("CTconn_SetDataFlow", group, flow, Out(tran), mode);
    CallAdmission admit(tran);
    std::vector<SimConnection*> joined;
    admit.Check(SimIsDataFlow(flow) ? 0 : CTconn_errBadDataFlow);
    AdmitGroupConnections(admit, group, mode, joined);
    admit.When(
        [&] {
            return std::all_of(joined.begin(), joined.end(),
                               [flow](const SimConnection* connection) { return SimFlowWithin(flow, connection->maxFlow); });
        },
        CTconn_errFlowExceedsMax);
    if (!admit.Admitted()) return admit.Refusal();
    const LocatedGroup& found = admit.GroupFound();
    for (SimConnection* connection : joined) connection->flow = flow;
    return FinishCall(*found.owner, mode, *tran, CompletionOf(CTconn_evtSetDataFlowDone, group, kGroupClass));
}

CTstatus CTconf_Create(CTconf_ct* conference, CTses_ct session, const char* configuration, CTint32 maxParties,
                       CTuint32 act, CTint32 timeoutMs, CTkvs_ct options, CTtranInfo* tran, CTmode mode) {
    const ClientCallGuard call("CTconf_Create", Out(conference), session, configuration, maxParties, act, timeoutMs,
                               options, Out(tran), mode);
    CallAdmission admit(tran);
    admit.Session(session).Set(options).Argument(conference != nullptr).Argument(IsValidConfiguration(configuration));
    admit.Argument(IsValidPartyNumber(maxParties)).Mode(mode).Room(mode);
    if (!admit.Admitted()) return admit.Refusal();
    const LocatedSession& found = admit.SessionFound();
    const CTconf_ct handle = IssueHandle(kConferenceClass);
    if (handle == 0) return RefuseCall(tran, CTerr_LimitReached);
    SimConference made;
    made.handle = handle;
    made.owner = session;
    made.configuration = configuration;
    made.maxParties = maxParties;
    made.act = act;
    const CTerror error = SimConnectionsOf(*found.server).AddConference(std::move(made));
    if (error != 0) {
        ReleaseHandle(handle);
        return RefuseCall(tran, error);
    }
    *conference = handle;
    return FinishCall(*found.session, mode, *tran, CompletionOf(CTconf_evtCreateDone, handle, kConferenceClass));
}

CTstatus CTconf_Destroy(CTconf_ct conference, CTkvs_ct options, CTtranInfo* tran, CTmode mode) {
    const ClientCallGuard call("CTconf_Destroy", conference, options, Out(tran), mode);
    CallAdmission admit(tran);
    admit.Conference(conference).Set(options).Mode(mode).Room(mode);
    if (!admit.Admitted()) return admit.Refusal();
    const LocatedConference& found = admit.ConferenceFound();
    SimSession& owner = *found.owner;
    Release(SimConnectionsOf(*found.server).RemoveConference(conference));
    ReleaseHandle(conference);
    return FinishCall(owner, mode, *tran, CompletionOf(CTconf_evtDestroyDone, conference, kConferenceClass));
}

CTstatus CTconf_Configure(CTconf_ct conference, const char* configuration, CTint32 maxParties, CTuint32 act,
                          CTint32 timeoutMs, CTkvs_ct options, CTtranInfo* tran, CTmode mode) {
    const ClientCallGuard call("CTconf_Configure", conference, configuration, maxParties, act, timeoutMs, options,
                               Out(tran), mode);
    CallAdmission admit(tran);
    admit.Conference(conference).Set(options).Argument(IsValidConfiguration(configuration));
    admit.Argument(IsValidPartyNumber(maxParties)).Mode(mode).Room(mode);
    admit.When(
        [&] {
            const std::size_t joined = ConnectionsOf(admit.World(), admit.Server()).Parties(conference);
            return joined <= static_cast<std::size_t>(maxParties);
        },
        CTconf_errTooManyParties);
    if (!admit.Admitted()) return admit.Refusal();
    const LocatedConference& found = admit.ConferenceFound();
    found.conference->configuration = configuration;
    found.conference->maxParties = maxParties;
    found.conference->act = act;
    return FinishCall(*found.owner, mode, *tran, CompletionOf(CTconf_evtConfigureDone, conference, kConferenceClass));
}
