// The container calls of the stand-in client library: each checks its
// record, handles, names and arguments, then becomes an operation on the
// container store of the session's server (platform/mediasim/containers.h).
//
// How the calls behave where the interface leaves it open:
// - Refusals are those of the session calls: a null record fails with
//   CT_statusFail and nothing else; otherwise CT_statusFail with the error
//   and sub-error 0 in the record, the model unchanged: CTerr_BadHandle for
//   a session, set or data-object handle that names nothing live (an object
//   whose session has closed included), CTerr_BadArgument for a null
//   pointer, a mode other than SYNC and ASYNC, an unknown access mode or
//   seek origin, CTcont_errBadName for a name that is empty, longer than
//   CTcont_maxNameLength or of the wrong kind (a container's name holds no
//   "/", an object's exactly one, with text on both sides),
//   CTcont_errNotFound, CTcont_errExists, CTcont_errInUse for a container or
//   object with an open data object in it, CTcont_errAccess for a read of an
//   object opened to write or a write of one opened to read,
//   CTerr_WrongState for a result set that is the read-only CT_kvsEmpty,
//   CTerr_LimitReached when the queue, the open objects or an object's size
//   (kSimMaxObjectSize) have no room. Every refusal comes at once, in either
//   mode.
// - A call that passes is carried out at once and ends as the session calls
//   end: its completion (CTcont_evt...Done) goes into the record in
//   CT_modeSync, on the session's queue in CT_modeAsync; objectID is the
//   data object's handle (class CTkvs_valtypDataObject) for the object
//   calls, 0 (class CTkvs_valtypContainer) for the others.
// - The flags of CTcont_Destroy, CTcont_OpenObject and CTcont_CloseObject,
//   the options and the media information are checked as sets and not used.
// - Read and write move the object's position; a read past the end reads
//   what is left (0 bytes at the end). The event data tells the bytes moved
//   and the new position.

#include "ct_cont.h"
#include "ct_errors.h"
#include "ct_kvs.h"
#include "handles.h"
#include "journal.h"
#include "platform/mediasim/containers.h"
#include "platform/mediasim/server.h"
#include "platform/mediasim/world.h"
#include "session_model.h"

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

namespace {

constexpr CTuint32 kContainerClass = CTkvs_valtypContainer;
constexpr CTuint32 kObjectClass = CTkvs_valtypDataObject;
// The most keys of a parameter query.
constexpr CTuint32 kMaxQueryKeys = CTkvs_maxItems;

// A name of at most CTcont_maxNameLength characters, split at its "/".
struct ParsedName {
    std::string container;
    std::string object;  // empty for a container's name
};

// 0, or CTerr_BadArgument for a null name, CTcont_errBadName for a bad one.
CTerror ParseName(const char* text, ParsedName& parsed) {
    if (text == nullptr) return CTerr_BadArgument;
    if (!IsValidText(text, CTcont_maxNameLength) || *text == '\0') return CTcont_errBadName;
    const std::string name(text);
    const std::size_t slash = name.find('/');
    if (slash == std::string::npos) {
        parsed.container = name;
        parsed.object.clear();
        return 0;
    }
    if (slash == 0 || slash + 1 == name.size() || name.find('/', slash + 1) != std::string::npos) {
        return CTcont_errBadName;
    }
    parsed.container = name.substr(0, slash);
    parsed.object = name.substr(slash + 1);
    return 0;
}

// A container's name only.
CTerror ParseContainerName(const char* text, std::string& container) {
    ParsedName parsed;
    const CTerror error = ParseName(text, parsed);
    if (error != 0) return error;
    if (!parsed.object.empty()) return CTcont_errBadName;
    container = parsed.container;
    return 0;
}

// The session's server and its store; null when the session is not live.
struct LocatedStore {
    SimSession* session = nullptr;
    SimContainerStore* store = nullptr;
};

LocatedStore LocateStore(SimWorld& world, CTses_ct handle) {
    LocatedStore found;
    const LocatedSession located = LocateSession(world, handle);
    if (located.session == nullptr) return found;
    found.session = located.session;
    found.store = &SimContainersOf(*located.server);
    return found;
}

// An open data object and the session that opened it; all null when the
// handle names none. An object whose session has closed is ended here.
struct LocatedObject {
    SimSession* session = nullptr;
    SimContainerStore* store = nullptr;
    SimOpenObject* object = nullptr;
};

LocatedObject LocateObject(SimWorld& world, CTuint32 handle) {
    LocatedObject found;
    if (!IsLiveHandle(handle, kObjectClass)) return found;
    const SimOpenObjectAt at = SimFindOpenObject(world, handle);
    if (at.object == nullptr) return found;
    SimSession* session = at.server->FindSession(at.object->session);
    if (session == nullptr) {
        at.store->Close(handle);
        ReleaseHandle(handle);
        return found;
    }
    found.session = session;
    found.store = at.store;
    found.object = at.object;
    return found;
}

// The parameter set of a container or an object; null when it is missing.
SimSet* ParametersOf(SimContainerStore& store, const ParsedName& name) {
    SimContainer* container = store.Find(name.container);
    if (container == nullptr) return nullptr;
    if (name.object.empty()) return &container->parameters;
    const auto found = container->objects.find(name.object);
    return found == container->objects.end() ? nullptr : &found->second.parameters;
}

// A completion with data of unsigned entries.
SimEvent WithAmounts(SimEvent event, CTuint32 amount, CTuint32 position) {
    event.data = SimSet::Create();
    CTerror error = 0;
    if (!event.data.Empty()) {
        CTkvs_PutUInt(event.data.Handle(), CTcont_keyAmount, amount, &error);
        CTkvs_PutUInt(event.data.Handle(), CTcont_keyPosition, position, &error);
    }
    return event;
}

// The bytes a write takes from the buffer: at most amount and
// CTcont_maxWrite, never past the text's terminator.
std::size_t WrittenLength(const char* buffer, CTuint32 amount) {
    std::size_t length = 0;
    while (length < amount && length < CTcont_maxWrite && buffer[length] != '\0') ++length;
    return length;
}

// A container call's completion.
SimEvent ContainerDone(CTkey eventID) { return CompletionOf(eventID, 0, kContainerClass); }

// Checks shared by the calls naming a session: the record first (null: a
// plain fail), then the session, then the mode. Answers 0 or the error.
CTerror CheckSessionCall(SimWorld& world, CTses_ct session, CTmode mode, LocatedStore& found) {
    found = LocateStore(world, session);
    if (found.session == nullptr) return CTerr_BadHandle;
    if (!IsValidMode(mode)) return CTerr_BadArgument;
    if (!HasRoomFor(*found.session, mode)) return CTerr_LimitReached;
    return 0;
}

// Likewise for the calls naming an open data object.
CTerror CheckObjectCall(SimWorld& world, CTuint32 object, CTmode mode, LocatedObject& found) {
    found = LocateObject(world, object);
    if (found.object == nullptr) return CTerr_BadHandle;
    if (!IsValidMode(mode)) return CTerr_BadArgument;
    if (!HasRoomFor(*found.session, mode)) return CTerr_LimitReached;
    return 0;
}

}  // namespace

CTstatus CTcont_Create(const char* name, CTses_ct session, CTuint32 flags, CTkvs_ct options, CTtranInfo* tran,
                       CTmode mode) {
    const ClientCallGuard call("CTcont_Create", name, session, flags, options, Out(tran), mode);
    SimWorld& world = EnterServerModel();
    if (tran == nullptr) return CT_statusFail;
    LocatedStore found;
    CTerror error = CheckSessionCall(world, session, mode, found);
    if (error == 0 && !IsLiveSet(options)) error = CTerr_BadHandle;
    std::string container;
    if (error == 0) error = ParseContainerName(name, container);
    if (error == 0 && (flags & CTcont_flagFailIfExists) != 0 && found.store->Has(container)) error = CTcont_errExists;
    if (error != 0) return RefuseCall(tran, error);
    found.store->Create(container);
    return FinishCall(*found.session, mode, *tran, ContainerDone(CTcont_evtCreateDone));
}

CTstatus CTcont_Destroy(const char* name, CTses_ct session, CTuint32 flags, CTkvs_ct options, CTtranInfo* tran,
                        CTmode mode) {
    const ClientCallGuard call("CTcont_Destroy", name, session, flags, options, Out(tran), mode);
    SimWorld& world = EnterServerModel();
    if (tran == nullptr) return CT_statusFail;
    LocatedStore found;
    CTerror error = CheckSessionCall(world, session, mode, found);
    if (error == 0 && !IsLiveSet(options)) error = CTerr_BadHandle;
    std::string container;
    if (error == 0) error = ParseContainerName(name, container);
    if (error == 0 && !found.store->Has(container)) error = CTcont_errNotFound;
    if (error == 0 && found.store->InUse(container)) error = CTcont_errInUse;
    if (error != 0) return RefuseCall(tran, error);
    found.store->Destroy(container);
    return FinishCall(*found.session, mode, *tran, ContainerDone(CTcont_evtDestroyDone));
}

CTstatus CTcont_GetObjectList(const char* container, CTses_ct session, CTtranInfo* tran, CTmode mode) {
    const ClientCallGuard call("CTcont_GetObjectList", container, session, Out(tran), mode);
    SimWorld& world = EnterServerModel();
    if (tran == nullptr) return CT_statusFail;
    LocatedStore found;
    CTerror error = CheckSessionCall(world, session, mode, found);
    std::string name;
    if (error == 0) error = ParseContainerName(container, name);
    const SimContainer* listed = error == 0 ? found.store->Find(name) : nullptr;
    if (error == 0 && listed == nullptr) error = CTcont_errNotFound;
    if (error != 0) return RefuseCall(tran, error);
    std::vector<const char*> names;
    for (const auto& entry : listed->objects) names.push_back(entry.first.c_str());
    SimEvent done = ContainerDone(CTcont_evtGetObjectListDone);
    done.data = SimSet::Create();
    if (done.data.Empty() ||
        CTkvs_PutStringArray(done.data.Handle(), CTcont_keyObjectList, names.data(),
                             static_cast<CTuint32>(names.size()), &error) != CT_statusOK) {
        return RefuseCall(tran, error != 0 ? error : CTerr_LimitReached);
    }
    return FinishCall(*found.session, mode, *tran, std::move(done));
}

CTstatus CTcont_Seek(CTuint32 object, CTint32 offset, CTuint32 origin, CTtranInfo* tran, CTmode mode) {
    const ClientCallGuard call("CTcont_Seek", object, offset, origin, Out(tran), mode);
    SimWorld& world = EnterServerModel();
    if (tran == nullptr) return CT_statusFail;
    LocatedObject found;
    CTerror error = CheckObjectCall(world, object, mode, found);
    if (error != 0) return RefuseCall(tran, error);
    const SimDataObject* data = found.store->ObjectOf(*found.object);
    if (data == nullptr) return RefuseCall(tran, CTcont_errNotFound);
    long long base = 0;
    switch (origin) {
        case CTcont_seekStart: base = 0; break;
        case CTcont_seekCurrent: base = static_cast<long long>(found.object->position); break;
        case CTcont_seekEnd: base = static_cast<long long>(data->data.size()); break;
        default: return RefuseCall(tran, CTerr_BadArgument);
    }
    const long long target = base + offset;
    if (target < 0 || target > static_cast<long long>(data->data.size())) {
        return RefuseCall(tran, CTcont_errBadPosition);
    }
    found.object->position = static_cast<std::size_t>(target);
    return FinishCall(*found.session, mode, *tran,
                      WithAmounts(CompletionOf(CTcont_evtSeekDone, object, kObjectClass), 0,
                                  static_cast<CTuint32>(target)));
}

CTstatus CTcont_SetParameters(const char* name, CTkvs_ct parameters, CTses_ct session, CTtranInfo* tran,
                              CTmode mode) {
    const ClientCallGuard call("CTcont_SetParameters", name, parameters, session, Out(tran), mode);
    SimWorld& world = EnterServerModel();
    if (tran == nullptr) return CT_statusFail;
    LocatedStore found;
    CTerror error = CheckSessionCall(world, session, mode, found);
    if (error == 0 && !IsLiveSet(parameters)) error = CTerr_BadHandle;
    ParsedName parsed;
    if (error == 0) error = ParseName(name, parsed);
    SimSet* stored = error == 0 ? ParametersOf(*found.store, parsed) : nullptr;
    if (error == 0 && stored == nullptr) error = CTcont_errNotFound;
    // A copy of the present parameters with the new entries merged in, put
    // in place only when the whole merge succeeded.
    SimSet merged;
    if (error == 0) error = CopyEventData(stored->Empty() ? CT_kvsEmpty : stored->Handle(), merged);
    SimSet given;
    if (error == 0) error = CopyEventData(parameters, given);
    if (error == 0) error = PutEventData(merged.Handle(), given);
    if (error != 0) return RefuseCall(tran, error);
    *stored = std::move(merged);
    return FinishCall(*found.session, mode, *tran, ContainerDone(CTcont_evtSetParametersDone));
}

CTstatus CTcont_GetParameters(const char* name, CTses_ct session, const CTkey* keys, CTuint32 count,
                              CTkvs_ct parameters, CTtranInfo* tran, CTmode mode) {
    const ClientCallGuard call("CTcont_GetParameters", name, session,
                               List(keys, keys == nullptr || count > kMaxQueryKeys ? 0 : count), count, parameters,
                               Out(tran), mode);
    SimWorld& world = EnterServerModel();
    if (tran == nullptr) return CT_statusFail;
    LocatedStore found;
    CTerror error = CheckSessionCall(world, session, mode, found);
    if (error == 0 && !IsLiveSet(parameters)) error = CTerr_BadHandle;
    if (error == 0 && parameters == CT_kvsEmpty) error = CTerr_WrongState;
    if (error == 0 && (count > kMaxQueryKeys || (count != 0 && keys == nullptr))) error = CTerr_BadArgument;
    ParsedName parsed;
    if (error == 0) error = ParseName(name, parsed);
    const SimSet* stored = error == 0 ? ParametersOf(*found.store, parsed) : nullptr;
    if (error == 0 && stored == nullptr) error = CTcont_errNotFound;
    SimSet answer;
    if (error == 0) error = CopyEventData(stored->Empty() ? CT_kvsEmpty : stored->Handle(), answer);
    if (error == 0 && count != 0) {
        // Only the keys listed: each must be there.
        SimSet chosen = SimSet::Create();
        if (chosen.Empty()) error = CTerr_LimitReached;
        for (CTuint32 i = 0; error == 0 && i < count; ++i) {
            CTvaltyp type = 0;
            if (CTkvs_GetType(answer.Handle(), keys[i], &type, &error) != CT_statusOK) {
                error = CTerr_KeyNotFound;
                break;
            }
            SimSet one;
            error = CopyEventData(answer.Handle(), one);
            if (error != 0) break;
            // Keep only this key in the copy, then merge it in.
            std::vector<CTkey> others;
            CTkey key = Kvs_keyStart;
            CTvaltyp each = 0;
            while (CTkvs_GetNextKey(one.Handle(), &key, &each, &error) == CT_statusOK && key != Kvs_keyEnd) {
                if (key != keys[i]) others.push_back(key);
            }
            error = 0;
            if (!others.empty()) {
                CTkvs_Remove(one.Handle(), others.data(), static_cast<CTuint32>(others.size()), &error);
            }
            error = PutEventData(chosen.Handle(), one);
        }
        if (error == 0) answer = std::move(chosen);
    }
    if (error == 0 && CTkvs_Clear(parameters, &error) != CT_statusOK && error == 0) error = CTerr_WrongState;
    if (error == 0) error = PutEventData(parameters, answer);
    if (error != 0) return RefuseCall(tran, error);
    return FinishCall(*found.session, mode, *tran, ContainerDone(CTcont_evtGetParametersDone));
}

CTstatus CTcont_OpenObject(const char* name, CTses_ct session, CTkey access, CTuint32 flags, CTkvs_ct options,
                           CTuint32* object, CTtranInfo* tran, CTmode mode) {
    const ClientCallGuard call("CTcont_OpenObject", name, session, access, flags, options, Out(object), Out(tran),
                               mode);
    SimWorld& world = EnterServerModel();
    if (tran == nullptr) return CT_statusFail;
    LocatedStore found;
    CTerror error = CheckSessionCall(world, session, mode, found);
    if (error == 0 && !IsLiveSet(options)) error = CTerr_BadHandle;
    if (error == 0 && object == nullptr) error = CTerr_BadArgument;
    if (error == 0 && access != CTcont_accessRead && access != CTcont_accessWrite && access != CTcont_accessAppend) {
        error = CTerr_BadArgument;
    }
    ParsedName parsed;
    if (error == 0) error = ParseName(name, parsed);
    if (error == 0 && parsed.object.empty()) error = CTcont_errBadName;
    SimContainer* container = error == 0 ? found.store->Find(parsed.container) : nullptr;
    if (error == 0 && container == nullptr) error = CTcont_errNotFound;
    if (error == 0 && access == CTcont_accessRead && container->objects.count(parsed.object) == 0) {
        error = CTcont_errNotFound;
    }
    if (error == 0 && found.store->OpenFull()) error = CTerr_LimitReached;
    const CTuint32 handle = error == 0 ? IssueHandle(kObjectClass) : 0;
    if (error == 0 && handle == 0) error = CTerr_LimitReached;
    if (error != 0) return RefuseCall(tran, error);

    SimDataObject& data = container->objects[parsed.object];
    if (access == CTcont_accessWrite) data.data.clear();
    SimOpenObject opened;
    opened.session = session;
    opened.container = parsed.container;
    opened.object = parsed.object;
    opened.access = access;
    opened.position = access == CTcont_accessAppend ? data.data.size() : 0;
    found.store->Open(handle, std::move(opened));
    *object = handle;
    return FinishCall(*found.session, mode, *tran, CompletionOf(CTcont_evtOpenObjectDone, handle, kObjectClass));
}

CTstatus CTcont_CloseObject(CTuint32 object, CTuint32 flags, CTtranInfo* tran, CTmode mode) {
    const ClientCallGuard call("CTcont_CloseObject", object, flags, Out(tran), mode);
    SimWorld& world = EnterServerModel();
    if (tran == nullptr) return CT_statusFail;
    LocatedObject found;
    const CTerror error = CheckObjectCall(world, object, mode, found);
    if (error != 0) return RefuseCall(tran, error);
    found.store->Close(object);
    ReleaseHandle(object);
    return FinishCall(*found.session, mode, *tran, CompletionOf(CTcont_evtCloseObjectDone, object, kObjectClass));
}

CTstatus CTcont_Rename(const char* from, const char* to, CTses_ct session, CTtranInfo* tran, CTmode mode) {
    const ClientCallGuard call("CTcont_Rename", from, to, session, Out(tran), mode);
    SimWorld& world = EnterServerModel();
    if (tran == nullptr) return CT_statusFail;
    LocatedStore found;
    CTerror error = CheckSessionCall(world, session, mode, found);
    ParsedName source;
    ParsedName target;
    if (error == 0) error = ParseName(from, source);
    if (error == 0) error = ParseName(to, target);
    // A container becomes another container; an object stays in its own.
    if (error == 0 && (source.object.empty() != target.object.empty() ||
                       (!source.object.empty() && source.container != target.container))) {
        error = CTcont_errBadName;
    }
    SimContainer* container = error == 0 ? found.store->Find(source.container) : nullptr;
    if (error == 0 && container == nullptr) error = CTcont_errNotFound;
    if (error == 0 && source.object.empty()) {
        if (found.store->InUse(source.container)) error = CTcont_errInUse;
        else if (source.container != target.container && found.store->Has(target.container)) error = CTcont_errExists;
    } else if (error == 0) {
        if (container->objects.count(source.object) == 0) error = CTcont_errNotFound;
        else if (found.store->InUse(source.container, source.object)) error = CTcont_errInUse;
        else if (source.object != target.object && container->objects.count(target.object) != 0) error = CTcont_errExists;
    }
    if (error != 0) return RefuseCall(tran, error);
    if (source.object.empty()) {
        found.store->Rename(source.container, target.container);
    } else if (source.object != target.object) {
        auto node = container->objects.extract(source.object);
        node.key() = target.object;
        container->objects.insert(std::move(node));
    }
    return FinishCall(*found.session, mode, *tran, ContainerDone(CTcont_evtRenameDone));
}

CTstatus CTcont_ReadContents(CTuint32 object, CTuint32 amount, char* buffer, CTtranInfo* tran, CTmode mode) {
    const ClientCallGuard call("CTcont_ReadContents", object, amount, Out(buffer), Out(tran), mode);
    SimWorld& world = EnterServerModel();
    if (tran == nullptr) return CT_statusFail;
    LocatedObject found;
    CTerror error = CheckObjectCall(world, object, mode, found);
    if (error == 0 && buffer == nullptr) error = CTerr_BadArgument;
    if (error == 0 && found.object->access != CTcont_accessRead) error = CTcont_errAccess;
    const SimDataObject* data = error == 0 ? found.store->ObjectOf(*found.object) : nullptr;
    if (error == 0 && data == nullptr) error = CTcont_errNotFound;
    if (error != 0) return RefuseCall(tran, error);
    const std::size_t position = std::min(found.object->position, data->data.size());
    const std::size_t moved = std::min<std::size_t>(amount, data->data.size() - position);
    std::memcpy(buffer, data->data.data() + position, moved);
    buffer[moved] = '\0';
    found.object->position = position + moved;
    return FinishCall(*found.session, mode, *tran,
                      WithAmounts(CompletionOf(CTcont_evtReadContentsDone, object, kObjectClass),
                                  static_cast<CTuint32>(moved), static_cast<CTuint32>(found.object->position)));
}

CTstatus CTcont_WriteContents(CTuint32 object, CTuint32 amount, const char* buffer, CTkvs_ct mediaInfo,
                              CTtranInfo* tran, CTmode mode) {
    // The journal shows the buffer as far as the call may read it.
    const std::string shown = buffer == nullptr ? std::string() : std::string(buffer, WrittenLength(buffer, ~0u));
    const ClientCallGuard call("CTcont_WriteContents", object, amount, buffer == nullptr ? nullptr : shown.c_str(),
                               mediaInfo, Out(tran), mode);
    SimWorld& world = EnterServerModel();
    if (tran == nullptr) return CT_statusFail;
    LocatedObject found;
    CTerror error = CheckObjectCall(world, object, mode, found);
    if (error == 0 && !IsLiveSet(mediaInfo)) error = CTerr_BadHandle;
    if (error == 0 && buffer == nullptr) error = CTerr_BadArgument;
    if (error == 0 && found.object->access == CTcont_accessRead) error = CTcont_errAccess;
    SimDataObject* data = error == 0 ? found.store->ObjectOf(*found.object) : nullptr;
    if (error == 0 && data == nullptr) error = CTcont_errNotFound;
    const std::size_t moved = buffer == nullptr ? 0 : WrittenLength(buffer, amount);
    if (error == 0) {
        const std::size_t position = std::min(found.object->position, data->data.size());
        if (position + moved > kSimMaxObjectSize) error = CTerr_LimitReached;
    }
    if (error != 0) return RefuseCall(tran, error);
    const std::size_t position = std::min(found.object->position, data->data.size());
    data->data.replace(position, std::min(moved, data->data.size() - position), buffer, moved);
    found.object->position = position + moved;
    return FinishCall(*found.session, mode, *tran,
                      WithAmounts(CompletionOf(CTcont_evtWriteContentsDone, object, kObjectClass),
                                  static_cast<CTuint32>(moved), static_cast<CTuint32>(found.object->position)));
}

CTstatus CTcont_Copy(const char* source, const char* target, CTuint32 flags, CTkvs_ct options, CTses_ct session,
                     CTtranInfo* tran, CTmode mode) {
    const ClientCallGuard call("CTcont_Copy", source, target, flags, options, session, Out(tran), mode);
    SimWorld& world = EnterServerModel();
    if (tran == nullptr) return CT_statusFail;
    LocatedStore found;
    CTerror error = CheckSessionCall(world, session, mode, found);
    if (error == 0 && !IsLiveSet(options)) error = CTerr_BadHandle;
    std::string from;
    std::string to;
    if (error == 0) error = ParseContainerName(source, from);
    if (error == 0) error = ParseContainerName(target, to);
    if (error == 0 && !found.store->Has(from)) error = CTcont_errNotFound;
    if (error == 0 && from == to) error = CTcont_errExists;
    if (error == 0 && found.store->Has(to)) {
        if ((flags & CTcont_flagFailIfExists) != 0) error = CTcont_errExists;
        else if (found.store->InUse(to)) error = CTcont_errInUse;
    }
    if (error == 0) error = found.store->Copy(from, to);
    if (error != 0) return RefuseCall(tran, error);
    return FinishCall(*found.session, mode, *tran, ContainerDone(CTcont_evtCopyDone));
}
