// Connections and conferences of a simulated server (connections.h).

#include "platform/mediasim/connections.h"

#include "ct_conn.h"
#include "ct_errors.h"
#include "platform/mediasim/world.h"

#include <algorithm>
#include <memory>
#include <utility>

namespace {

// The directions of a flow: bit 0 first to second, bit 1 second to first.
unsigned Directions(CTkey flow) {
    // None and an unknown symbol both give 0 here, so this number alone cannot tell a real flow
    // from a wrong one.
    switch (flow) {
        case CTconn_flowDuplex:
            return 3;
        case CTconn_flowOneToTwo:
            return 1;
        case CTconn_flowTwoToOne:
            return 2;
        default:
            return 0;
    }
}

}  // namespace

// The symbol for no flow counts as a data flow too, which is why it is tested apart from the three
// that have a direction.
bool SimIsDataFlow(CTkey flow) {
    return flow == CTconn_flowDuplex || flow == CTconn_flowOneToTwo || flow == CTconn_flowTwoToOne ||
           flow == CTconn_flowNone;
}

bool SimFlowWithin(CTkey flow, CTkey most) {
    // Both symbols are checked first: an unknown one has no direction bits and would otherwise fit
    // within anything.
    if (!SimIsDataFlow(flow) || !SimIsDataFlow(most)) return false;
    // Duplex within one-to-two gives 3 & ~1 = 2, so it does not fit; one-to-two within duplex
    // gives 1 & ~3 = 0 and does.
    return (Directions(flow) & ~Directions(most)) == 0;
}

SimConnections::SimConnections(SimServer& owner) : server(owner) {
    // The listener holds the address of this object, so the destructor has to take it off the
    // server before the object goes.
    listener = server.AddCloseListener([this](CTses_ct session) { SessionClosed(session); });
}

SimConnections::~SimConnections() { server.RemoveCloseListener(listener); }

CTerror SimConnections::AddConference(SimConference conference) {
    if (conference.handle == 0 || conferences.count(conference.handle) != 0) return CTerr_BadArgument;
    if (conferences.size() >= kSimMaxConferences) return CTerr_LimitReached;
    // Copied out, because the conference is moved in the same call that needs its handle as the
    // key.
    const CTconf_ct handle = conference.handle;
    conferences.emplace(handle, std::move(conference));
    return 0;
}

SimConference* SimConnections::FindConference(CTconf_ct handle) {
    const auto found = conferences.find(handle);
    return found == conferences.end() ? nullptr : &found->second;
}

std::vector<CTconn_ct> SimConnections::RemoveConference(CTconf_ct handle) {
    // An unknown handle answers an empty list and takes down no connection.
    if (conferences.erase(handle) == 0) return {};
    return DisconnectAll(handle);
}

// The pointers lead into the vector, so they hold only until a connection is next made or dropped.
std::vector<SimConnection*> SimConnections::Of(CTuint32 end) {
    std::vector<SimConnection*> joined;
    for (SimConnection& connection : connections) {
        if (connection.Joins(end)) joined.push_back(&connection);
    }
    return joined;
}

std::size_t SimConnections::Parties(CTconf_ct conference) const {
    return static_cast<std::size_t>(std::count_if(connections.begin(), connections.end(),
                                                  [&](const SimConnection& c) { return c.Joins(conference); }));
}

bool SimConnections::Joined(CTuint32 a, CTuint32 b) const {
    return std::any_of(connections.begin(), connections.end(), [&](const SimConnection& c) {
        return (c.first == a && c.second == b) || (c.first == b && c.second == a);
    });
}

// The first check that fails gives the answer: joining a pair again at a full conference is
// CTconn_errAlreadyJoined, not CTconf_errFull.
CTerror SimConnections::Connect(const SimConnection& connection) {
    if (connection.first == connection.second) return CTconn_errSameObject;
    if (Joined(connection.first, connection.second)) return CTconn_errAlreadyJoined;
    for (const CTuint32 end : {connection.first, connection.second}) {
        const SimConference* conference = FindConference(end);
        // With maxParties 2 and two connections present, 2 >= 2 refuses the third. A group end is
        // not found as a conference and has no such bound.
        if (conference != nullptr && Parties(end) >= static_cast<std::size_t>(conference->maxParties)) {
            return CTconf_errFull;
        }
    }
    const bool inUse = std::any_of(connections.begin(), connections.end(),
                                   [&](const SimConnection& c) { return c.handle == connection.handle; });
    if (connection.handle == 0 || inUse) return CTerr_BadArgument;
    if (connections.size() >= kSimMaxConnections) return CTerr_LimitReached;
    connections.push_back(connection);
    return 0;
}

std::vector<CTconn_ct> SimConnections::DisconnectAll(CTuint32 end) {
    std::vector<CTconn_ct> released;
    std::erase_if(connections, [&](const SimConnection& c) {
        if (!c.Joins(end)) return false;
        // Noted here, while the connection is still there to be read.
        released.push_back(c.handle);
        return true;
    });
    return released;
}

std::vector<CTconn_ct> SimConnections::Prune(const std::function<bool(CTuint32)>& isLiveGroup) {
    std::vector<CTconn_ct> released;
    std::erase_if(connections, [&](const SimConnection& c) {
        for (const CTuint32 end : {c.first, c.second}) {
            if (conferences.count(end) == 0 && !isLiveGroup(end)) {
                released.push_back(c.handle);
                // Leaving at the first dead end notes the handle once, even when both ends are
                // gone.
                return true;
            }
        }
        return false;
    });
    return released;
}

void SimConnections::SessionClosed(CTses_ct session) {
    // Gathered first, since RemoveConference erases from the map that the loop walks.
    std::vector<CTconf_ct> closing;
    for (const auto& [handle, conference] : conferences) {
        if (conference.owner == session) closing.push_back(handle);
    }
    for (const CTconf_ct handle : closing) RemoveConference(handle);
}

SimConnections& SimConnectionsOf(SimServer& server) {
    // Kept for ever, as the world's servers are, so that no listener outlives its server.
    static auto* stores = new std::map<SimServer*, std::unique_ptr<SimConnections>>();
    std::unique_ptr<SimConnections>& store = (*stores)[&server];
    if (!store) store = std::make_unique<SimConnections>(server);
    return *store;
}

// The search asks SimConnectionsOf for each server it visits, so it also makes the store of a
// server that had none.
SimConferenceAt SimFindConference(SimWorld& world, CTconf_ct handle) {
    for (std::size_t i = 0; i < world.ServerCount(); ++i) {
        SimServer& server = world.ServerAt(i);
        SimConference* conference = SimConnectionsOf(server).FindConference(handle);
        if (conference != nullptr) return {&server, conference};
    }
    return {};
}
