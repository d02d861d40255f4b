// The servers of the process and their lookups.

#include "platform/mediasim/world.h"

#include "platform/mediasim/board.h"
#include "platform/host/host.h"
#include "platform/host/host_clock.h"

#include <algorithm>
#include <cstdlib>

namespace {

// Plain-ASCII letter case folding, the same in every locale.
char Fold(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

bool EqualsIgnoringCase(const char* a, const char* b) {
    for (; *a != '\0' && *b != '\0'; ++a, ++b) {
        if (Fold(*a) != Fold(*b)) return false;
    }
    // At least one string has ended here, so they match only if both have: "main" against "main2"
    // compares the terminator with '2' and fails.
    return *a == *b;
}

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v'; }

bool Known(const std::vector<std::string>& names, const std::string& name) {
    // The default server is not in the list, yet the constructor creates it, so its name must
    // count as taken.
    if (EqualsIgnoringCase(name.c_str(), kSimDefaultServerName)) return true;
    return std::any_of(names.begin(), names.end(),
                       [&name](const std::string& known) { return EqualsIgnoringCase(known.c_str(), name.c_str()); });
}

}  // namespace

std::vector<std::string> SimParseServerNames(const char* text) {
    std::vector<std::string> names;
    if (text == nullptr) return names;
    const std::string all(text);
    std::size_t start = 0;
    // Ends by way of start = end + 1: in "a, b", of size 4, the last piece ends at 4 and start
    // becomes 5. Empty pieces, as after a trailing comma, are skipped below.
    while (start <= all.size()) {
        std::size_t end = all.find(',', start);
        if (end == std::string::npos) end = all.size();
        std::size_t first = start;
        std::size_t last = end;
        while (first < last && IsBlank(all[first])) ++first;
        while (last > first && IsBlank(all[last - 1])) --last;
        const std::string name = all.substr(first, last - first);
        // The 1 added leaves room for the default server. Names that are too long are dropped, not
        // cut, and the first spelling of a repeated name is kept.
        if (!name.empty() && name.size() <= kSimMaxServerNameLength && names.size() + 1 < kSimMaxServers &&
            !Known(names, name)) {
            names.push_back(name);
        }
        start = end + 1;
    }
    return names;
}

SimWorld& SimWorld::Get() {
    // Never deleted, so it outlives static destructors at exit. The variable is read once, at the
    // first call.
    static SimWorld* world = new SimWorld(SimParseServerNames(std::getenv(kSimServersVariable)));
    return *world;
}

SimWorld::SimWorld(const std::vector<std::string>& furtherServers) {
    servers.push_back(std::make_unique<SimServer>(kSimDefaultServerName));
    for (const std::string& name : furtherServers) {
        if (servers.size() >= kSimMaxServers) break;
        servers.push_back(std::make_unique<SimServer>(name));
    }
    // Boards go in once every server exists.
    for (const auto& server : servers) SimInstallBoard(*server);
}

SimWorld::~SimWorld() = default;

SimServer* SimWorld::FindServer(const char* name) {
    if (name == nullptr) return nullptr;
    for (const auto& server : servers) {
        if (EqualsIgnoringCase(server->Name().c_str(), name)) return server.get();
    }
    return nullptr;
}

SimServer* SimWorld::ServerOfSession(CTses_ct session) {
    // Asks each server in turn; the first that holds the handle wins.
    for (const auto& server : servers) {
        if (server->FindSession(session) != nullptr) return server.get();
    }
    return nullptr;
}

SimServer* SimWorld::ServerOfServiceHandle(CTsrv_ct service) {
    for (const auto& server : servers) {
        if (server->FindServiceHandle(service) != nullptr) return server.get();
    }
    return nullptr;
}

void SimWorld::SettleAll() {
    // Read once, so all servers advance to the same tick. Work that one server schedules on
    // another already advanced waits for the next call.
    const CTuint32 now = HostTickCount();
    for (const auto& server : servers) server->Advance(now);
}

bool SimWorld::NextDue(CTuint32& wait) const {
    const CTuint32 now = HostTickCount();
    bool any = false;
    for (const auto& server : servers) {
        CTuint32 left = 0;
        if (server->NextDue(now, left)) {
            // The first result replaces whatever the caller left in wait; later ones can only
            // lower it, as 30 then 12 gives 12. With nothing scheduled, wait is untouched.
            wait = any ? std::min(wait, left) : left;
            any = true;
        }
    }
    return any;
}
