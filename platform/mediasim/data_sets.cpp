// The lent set functions and the owner of one set.

#include "platform/mediasim/data_sets.h"

namespace {
SimSetAccess installed;
}  // namespace

void SetSimSetAccess(const SimSetAccess& access) { installed = access; }

const SimSetAccess& GetSimSetAccess() { return installed; }

SimSet& SimSet::operator=(SimSet&& other) noexcept {
    if (this != &other) {
        Reset();
        handle = other.Release();
    }
    return *this;
}

SimSet SimSet::Create() {
    CTkvs_ct created = 0;
    CTerror error = 0;
    if (installed.Create == nullptr || installed.Create(&created, &error) != CT_statusOK) return SimSet();
    return SimSet(created);
}

CTuint32 SimSet::Count() const {
    CTuint32 count = 0;
    CTerror error = 0;
    if (handle == 0 || installed.NumElements == nullptr ||
        installed.NumElements(handle, &count, &error) != CT_statusOK) {
        return 0;
    }
    return count;
}

CTkvs_ct SimSet::Release() {
    const CTkvs_ct released = handle;
    handle = 0;
    return released;
}

void SimSet::Reset() {
    if (handle == 0) return;
    CTerror error = 0;
    if (installed.Destroy != nullptr) installed.Destroy(handle, &error);
    handle = 0;
}
