// The administration side of a simulated server: the profiles of its
// configuration manager, the services it runs, its run level and the tally
// of administration calls. The state of each server lives here, beside the
// server, found by the server's address; the client library does the
// checking and the work (admin.cpp of the library), the model only holds.
#pragma once

#include "ct_types.h"
#include "platform/mediasim/data_sets.h"
#include "platform/mediasim/server.h"

#include <cstddef>
#include <map>
#include <string>
#include <utility>

// The most profiles and services of one server, and their longest names.
inline constexpr std::size_t kSimMaxProfiles = 1024;
inline constexpr std::size_t kSimMaxAdminServices = 1024;
inline constexpr std::size_t kSimMaxAdminNameLength = 255;

struct SimAdminService {
    SimSet info;  // its configuration
    bool running = false;
};

struct SimAdmin {
    // By name and class, compared exactly.
    std::map<std::pair<std::string, std::string>, SimSet> profiles;
    std::map<std::string, SimAdminService> services;
    CTint32 runLevel = 0;
    // Administration calls that completed without error.
    CTuint32 callsCompleted = 0;
};

// The administration state of the server, made (at the initial run level)
// when first asked for.
SimAdmin& SimAdminOf(const SimServer& server, CTint32 initialRunLevel);
