// The embedded link: the server model built into the process. Every call
// first moves the servers' clocks to the present tick, so that work that fell
// due is done before the request is answered; a wait sleeps on the host's
// clock until the model's next due work or the deadline, in short slices.

#include "platform/link/sim_link.h"

#include "platform/host/host.h"
#include "platform/host/host_clock.h"
#include "platform/mediasim/dispatcher.h"
#include "platform/mediasim/world.h"

#include <algorithm>
#include <cstddef>

namespace {

// The longest sleep of a wait between two looks.
constexpr std::uint32_t kWaitSliceMs = 10;
// The longest server name.
constexpr std::size_t kMaxServerNameLength = kSimMaxServerNameLength;

class EmbeddedLink : public SimLink {
public:
    explicit EmbeddedLink(SimWorld& model) : world(model) {}

    void Call(kalder::sim::v1::Request& request, kalder::sim::v1::Reply& reply) override {
        world.SettleAll();
        SimDispatch(world, request, reply);
    }

    void WaitForNews(std::uint32_t, std::uint32_t deadline) override {
        const std::uint32_t now = HostTickCount();
        const std::uint32_t left = HostTickReached(deadline, now) ? 0 : HostTicksBetween(now, deadline);
        std::uint32_t nap = std::min(kWaitSliceMs, left);
        std::uint32_t due = 0;
        if (world.NextDue(due)) nap = std::min(nap, due);
        HostSleep(std::max<std::uint32_t>(nap, 1));
    }

private:
    SimWorld& world;
};

bool IsBoundedName(const char* name) {
    std::size_t length = 0;
    while (length <= kMaxServerNameLength && name[length] != '\0') ++length;
    return length <= kMaxServerNameLength;
}

}  // namespace

SimLink* SimLinkForServer(const char* name) {
    static EmbeddedLink* embedded = new EmbeddedLink(SimWorld::Get());
    if (name == nullptr || !IsBoundedName(name)) return nullptr;
    return SimWorld::Get().FindServer(name) != nullptr ? embedded : nullptr;
}
