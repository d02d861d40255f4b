// Connections and conferences of one simulated server. A connection joins
// two ends, each a group of the server's board or a conference of the
// server, with a kind (attach, bridge, loopback), the most data flow it
// allows and its present flow. A conference belongs to the session that
// created it and holds at most its number of parties (connections joining
// it). The model keeps what the library hands it: the library validates
// handles and symbols first, and releases the handles the model answers.
//
// How they behave where the interface leaves it open:
// - Two ends are joined by one connection at most; an end is never joined
//   to itself.
// - A conference of a closing session is dropped with its connections; the
//   library finds such handles gone and ends them.
// - A connection whose group is gone (destroyed, its board replaced) is
//   dropped by Prune, which the library runs before looking.
#pragma once

#include "ct_types.h"
#include "platform/mediasim/server.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

class SimWorld;

// The longest conference configuration, in characters.
inline constexpr std::size_t kSimMaxConferenceSpecLength = 1023;
// The most parties of a conference.
inline constexpr CTint32 kSimMaxConferenceParties = 64;
// The most connections of one server, and the most conferences.
inline constexpr std::size_t kSimMaxConnections = 4096;
inline constexpr std::size_t kSimMaxConferences = 1024;

// Whether the symbol is one of the four data flows, and whether a flow lies
// within a most (uses no direction the most lacks).
bool SimIsDataFlow(CTkey flow);
bool SimFlowWithin(CTkey flow, CTkey most);

struct SimConnection {
    CTconn_ct handle = 0;
    CTkey kind = 0;
    CTuint32 first = 0;  // a group or conference handle
    CTuint32 second = 0;
    CTkey maxFlow = 0;
    CTkey flow = 0;

    bool Joins(CTuint32 end) const { return first == end || second == end; }
};

struct SimConference {
    CTconf_ct handle = 0;
    CTses_ct owner = 0;
    std::string configuration;
    CTint32 maxParties = 0;
    CTuint32 act = 0;
};

class SimConnections {
public:
    explicit SimConnections(SimServer& owner);
    virtual ~SimConnections();
    SimConnections(const SimConnections&) = delete;
    SimConnections& operator=(const SimConnections&) = delete;

    // Conferences: Add answers 0, CTerr_BadArgument (a handle in use) or
    // CTerr_LimitReached; Remove answers the handles of the connections it
    // took down with it.
    CTerror AddConference(SimConference conference);
    SimConference* FindConference(CTconf_ct handle);
    std::vector<CTconn_ct> RemoveConference(CTconf_ct handle);
    std::size_t ConferenceCount() const { return conferences.size(); }

    // The connections joining the end, in the order made.
    std::vector<SimConnection*> Of(CTuint32 end);
    std::size_t Parties(CTconf_ct conference) const;
    bool Joined(CTuint32 a, CTuint32 b) const;
    // A new connection: 0, CTconn_errSameObject, CTconn_errAlreadyJoined,
    // CTconf_errFull (for a conference end), CTerr_BadArgument (a handle in
    // use), CTerr_LimitReached. Nothing changes when refused.
    CTerror Connect(const SimConnection& connection);
    // Takes down every connection of the end; answers their handles.
    std::vector<CTconn_ct> DisconnectAll(CTuint32 end);
    // Drops the connections with a group end for which live answers false;
    // answers their handles.
    std::vector<CTconn_ct> Prune(const std::function<bool(CTuint32)>& isLiveGroup);
    std::size_t ConnectionCount() const { return connections.size(); }

private:
    void SessionClosed(CTses_ct session);

    SimServer& server;
    std::vector<SimConnection> connections;  // in the order made
    std::map<CTconf_ct, SimConference> conferences;
    std::uint64_t listener = 0;
};

// The server's connections and conferences, made at first use and kept for
// the life of the process (as the servers are).
SimConnections& SimConnectionsOf(SimServer& server);

// A conference found among the servers of the world; both null when none has it.
struct SimConferenceAt {
    SimServer* server = nullptr;
    SimConference* conference = nullptr;
};
SimConferenceAt SimFindConference(SimWorld& world, CTconf_ct handle);
