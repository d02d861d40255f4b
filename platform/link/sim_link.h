// The link from the client library to a simulated server: the one way the
// library reaches the server model. A call is one request and its reply
// (kalder_sim.proto), plain data both ways; a wait asks the link to wait
// until news for the session may have come. The embedded link reaches the
// model built into the process; a link to a server in a process of its own
// carries the same messages.
#pragma once

#include "platform/link/kalder_sim.pb.h"

#include <cstdint>

class SimLink {
public:
    virtual ~SimLink() = default;

    // One request and its reply; the link may take the request's data.
    virtual void Call(kalder::sim::v1::Request& request, kalder::sim::v1::Reply& reply) = 0;
    // Returns once news for the session may have arrived, or at the latest
    // when the host's clock reaches the tick deadline (it may return sooner;
    // the caller looks again and waits again).
    virtual void WaitForNews(std::uint32_t session, std::uint32_t deadline) = 0;
};

// The link of the server of that name (compared ignoring letter case), or
// null when no server of that name can be reached. This is the one place
// where a server's name chooses its link.
SimLink* SimLinkForServer(const char* name);
