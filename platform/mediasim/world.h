// The simulated servers embedded in the process, by name: "Default_Server"
// always, and the further servers that the environment variable
// KALDER_SIM_SERVERS names (names separated by commas; blanks around a name
// are ignored, empty names skipped, a name given twice kept once). The
// variable is read once, when the model is first used; no other name can be
// reached. Names are compared ignoring letter case. Each server answers
// requests with a board of its own (board.h).
#pragma once

#include "platform/mediasim/server.h"

#include <cstddef>
#include <memory>
#include <string>
#include <vector>

inline constexpr const char* kSimDefaultServerName = "Default_Server";
inline constexpr const char* kSimServersVariable = "KALDER_SIM_SERVERS";
// The longest server name; longer names in the variable are skipped.
inline constexpr std::size_t kSimMaxServerNameLength = 255;
// The most servers, the default one included; further names are skipped.
inline constexpr std::size_t kSimMaxServers = 64;

// The server names that a KALDER_SIM_SERVERS text gives, in order, without
// the default server (which is always there). A null text gives none.
std::vector<std::string> SimParseServerNames(const char* text);

class SimWorld {
public:
    // The model, built at first use and never destroyed, so that what the
    // library releases while the process ends still finds it.
    static SimWorld& Get();

    explicit SimWorld(const std::vector<std::string>& furtherServers);
    virtual ~SimWorld();
    SimWorld(const SimWorld&) = delete;
    SimWorld& operator=(const SimWorld&) = delete;

    std::size_t ServerCount() const { return servers.size(); }
    SimServer& ServerAt(std::size_t index) { return *servers[index]; }
    // The server of that name (ignoring case), or null.
    SimServer* FindServer(const char* name);
    // The server holding the session, or null.
    SimServer* ServerOfSession(CTses_ct session);
    // The server holding the service handle, or null.
    SimServer* ServerOfServiceHandle(CTsrv_ct service);

    // Moves every server's clock to the clock's present tick and runs the
    // work due by then.
    void SettleAll();
    // The milliseconds until the earliest work of any server falls due;
    // false when none is scheduled.
    bool NextDue(CTuint32& wait) const;

private:
    std::vector<std::unique_ptr<SimServer>> servers;
};
