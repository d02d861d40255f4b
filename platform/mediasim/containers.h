// The container store of a simulated server: containers named by the
// server's clients, each holding named data objects (bytes) and a parameter
// set, the container's and each object's own; and the data objects opened
// through the server's sessions, each with its access mode and position.
// The model keeps itself whole; the client library checks names, handles
// and access before it calls in.
#pragma once

#include "ct_types.h"
#include "platform/mediasim/data_sets.h"

#include <cstddef>
#include <map>
#include <string>

class SimServer;
class SimWorld;

// The most data objects open at once on one server, and the most bytes one
// data object holds.
inline constexpr std::size_t kSimMaxOpenObjects = 1024;
inline constexpr std::size_t kSimMaxObjectSize = 1048576;

struct SimDataObject {
    std::string data;
    SimSet parameters;  // none until parameters are set
};

struct SimContainer {
    std::map<std::string, SimDataObject> objects;
    SimSet parameters;  // none until parameters are set
};

// An open data object: the session that opened it, where it lies, how it
// was opened (an access-mode symbol) and the position of the next read or
// write.
struct SimOpenObject {
    CTses_ct session = 0;
    std::string container;
    std::string object;
    CTkey access = 0;
    std::size_t position = 0;
};

class SimContainerStore {
public:
    SimContainer* Find(const std::string& name);
    bool Has(const std::string& name) const { return containers.count(name) != 0; }
    // A new empty container (an existing one of that name is kept).
    SimContainer& Create(const std::string& name);
    void Destroy(const std::string& name) { containers.erase(name); }
    // Moves the container to the new name (which must be free).
    void Rename(const std::string& from, const std::string& to);
    // Replaces the target with a deep copy of the source: objects, data and
    // parameters. 0, or the error of a set that could not be copied (the
    // target then stays as it was).
    CTerror Copy(const std::string& source, const std::string& target);
    // Whether an open data object lies in the container (or is that object).
    bool InUse(const std::string& container) const;
    bool InUse(const std::string& container, const std::string& object) const;

    // Open data objects, by the handle the library issued.
    bool OpenFull() const { return open.size() >= kSimMaxOpenObjects; }
    void Open(CTuint32 handle, SimOpenObject object) { open[handle] = std::move(object); }
    SimOpenObject* FindOpen(CTuint32 handle);
    void Close(CTuint32 handle) { open.erase(handle); }
    // The open object's data object, or null when it is gone.
    SimDataObject* ObjectOf(const SimOpenObject& object);

private:
    std::map<std::string, SimContainer> containers;
    std::map<CTuint32, SimOpenObject> open;
};

// The container store of the server (made at first use, kept while the
// process lives, as the servers are).
SimContainerStore& SimContainersOf(const SimServer& server);

// The server whose store holds the open data object, or null.
struct SimOpenObjectAt {
    SimServer* server = nullptr;
    SimContainerStore* store = nullptr;
    SimOpenObject* object = nullptr;
};
SimOpenObjectAt SimFindOpenObject(SimWorld& world, CTuint32 handle);
