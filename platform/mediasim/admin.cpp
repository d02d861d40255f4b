#include "platform/mediasim/admin.h"

#include <memory>

SimAdmin& SimAdminOf(const SimServer& server, CTint32 initialRunLevel) {
    // Servers live as long as the model that holds them, which is never
    // destroyed, so an address names one server for the whole process.
    static std::map<const SimServer*, std::unique_ptr<SimAdmin>> states;
    std::unique_ptr<SimAdmin>& state = states[&server];
    if (!state) {
        state = std::make_unique<SimAdmin>();
        state->runLevel = initialRunLevel;
    }
    return *state;
}
