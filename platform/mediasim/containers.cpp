/*
 * Keeps the containers of each simulated server in memory, together with the data objects that are
 * open on it. An open object records the names of its container and object rather than pointers,
 * and ObjectOf looks the bytes up again from those names at each use. Renaming, destroying or
 * replacing a container therefore has to be preceded by InUse, or open handles would lose their
 * data. A handle alone is enough to find its server, by a search through the stores of the world.
 */
#include "platform/mediasim/containers.h"

#include "ct_errors.h"
#include "platform/mediasim/server.h"
#include "platform/mediasim/world.h"

#include <memory>
#include <utility>


SimContainer* SimContainerStore::Find(const std::string& name) {
    const auto found = containers.find(name);
    return found == containers.end() ? nullptr : &found->second;
}

SimContainer& SimContainerStore::Create(const std::string& name) { return containers[name]; }

void SimContainerStore::Rename(const std::string& from, const std::string& to) {
    // The node is taken out and put back under its new key, so nothing is copied. Were the new
    // name taken, insert would fail and the moved container would be lost.
    auto node = containers.extract(from);
    if (node.empty()) return;
    node.key() = to;
    containers.insert(std::move(node));
}

CTerror SimContainerStore::Copy(const std::string& source, const std::string& target) {
    const SimContainer* from = Find(source);
    // A missing source also answers 0 and leaves the target alone, so the caller looks for the
    // source first.
    if (from == nullptr) return 0;
    // Built in full before the target is touched, so the source is still whole while it is read.
    SimContainer copy;
    copy.parameters = from->parameters;
    for (const auto& [name, object] : from->objects) {
        SimDataObject& to = copy.objects[name];
        to.data = object.data;
        to.parameters = object.parameters;
    }
    containers[target] = std::move(copy);
    return 0;
}

// Walks the open objects, of which there may be kSimMaxOpenObjects.
bool SimContainerStore::InUse(const std::string& container) const {
    for (const auto& [handle, object] : open) {
        if (object.container == container) return true;
    }
    return false;
}

bool SimContainerStore::InUse(const std::string& container, const std::string& object) const {
    for (const auto& [handle, opened] : open) {
        if (opened.container == container && opened.object == object) return true;
    }
    return false;
}

SimOpenObject* SimContainerStore::FindOpen(CTuint32 handle) {
    const auto found = open.find(handle);
    return found == open.end() ? nullptr : &found->second;
}

SimDataObject* SimContainerStore::ObjectOf(const SimOpenObject& object) {
    SimContainer* container = Find(object.container);
    if (container == nullptr) return nullptr;
    const auto found = container->objects.find(object.object);
    return found == container->objects.end() ? nullptr : &found->second;
}

SimContainerStore& SimContainersOf(const SimServer& server) {
    // The servers live as long as the process, so their addresses name them.
    static std::map<const SimServer*, std::unique_ptr<SimContainerStore>> stores;
    std::unique_ptr<SimContainerStore>& store = stores[&server];
    if (!store) store = std::make_unique<SimContainerStore>();
    return *store;
}

// Searches server by server and stops at the first store that has the handle.
SimOpenObjectAt SimFindOpenObject(SimWorld& world, CTuint32 handle) {
    SimOpenObjectAt at;
    for (std::size_t i = 0; i < world.ServerCount(); ++i) {
        SimServer& server = world.ServerAt(i);
        SimContainerStore& store = SimContainersOf(server);
        if (SimOpenObject* object = store.FindOpen(handle)) {
            at.server = &server;
            at.store = &store;
            at.object = object;
            return at;
        }
    }
    return at;
}
