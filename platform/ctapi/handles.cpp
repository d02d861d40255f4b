// The handle registry: one counter and the classes of the live handles.

#include "handles.h"

#include "ct_kvs.h"

#include <limits>
#include <unordered_map>

namespace {

constexpr CTuint32 kLastHandle = std::numeric_limits<CTuint32>::max();

struct HandleRegistry {
    // The next number to issue; kLastHandle + 1 wraps to 0, so exhaustion is
    // kept in its own flag.
    CTuint32 next = kEmptySetHandle + 1;
    bool exhausted = false;
    std::unordered_map<CTuint32, CTvaltyp> live{{kEmptySetHandle, CTkvs_valtypKVSet}};
};

// Built on first use and never destroyed, so that objects released during the
// process's end still find it.
HandleRegistry& Registry() {
    static HandleRegistry* registry = new HandleRegistry();
    return *registry;
}

}  // namespace

CTuint32 IssueHandle(CTvaltyp objectClass) {
    HandleRegistry& registry = Registry();
    if (objectClass == kNoHandleClass || registry.exhausted) return 0;
    const CTuint32 handle = registry.next;
    if (handle == kLastHandle) {
        registry.exhausted = true;
    } else {
        ++registry.next;
    }
    registry.live.emplace(handle, objectClass);
    return handle;
}

bool HandlesLeft() { return !Registry().exhausted; }

bool ReleaseHandle(CTuint32 handle) {
    if (handle == kEmptySetHandle) return false;
    return Registry().live.erase(handle) == 1;
}

bool IsLiveHandle(CTuint32 handle, CTvaltyp objectClass) {
    return objectClass != kNoHandleClass && HandleClass(handle) == objectClass;
}

CTvaltyp HandleClass(CTuint32 handle) {
    const HandleRegistry& registry = Registry();
    const auto found = registry.live.find(handle);
    return found == registry.live.end() ? kNoHandleClass : found->second;
}

std::size_t LiveHandleCount() { return Registry().live.size(); }
