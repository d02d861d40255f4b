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
#include "admission.h"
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
    event.data.PutUInt(CTcont_keyAmount, amount);
    event.data.PutUInt(CTcont_keyPosition, position);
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

// The store of the server the call reaches.
SimContainerStore& StoreOf(const CallAdmission& admit) { return SimContainersOf(admit.Server()); }

}  // namespace

CTstatus CTcont_Create(const char* name, CTses_ct session, CTuint32 flags, CTkvs_ct options, CTtranInfo* tran,
                       CTmode mode) {
    const ClientCallGuard call("CTcont_Create", name, session, flags, options, Out(tran), mode);
    CallAdmission admit(tran);
    std::string container;
    admit.Session(session).Mode(mode).Room(mode).Set(options).Then([&] { return ParseContainerName(name, container); });
    admit.When([&] { return (flags & CTcont_flagFailIfExists) == 0 || !StoreOf(admit).Has(container); },
               CTcont_errExists);
    if (!admit.Admitted()) return admit.Refusal();
    StoreOf(admit).Create(container);
    return FinishCall(admit.Completing(), mode, *tran, ContainerDone(CTcont_evtCreateDone));
}

CTstatus CTcont_Destroy(const char* name, CTses_ct session, CTuint32 flags, CTkvs_ct options, CTtranInfo* tran,
                        CTmode mode) {
    const ClientCallGuard call("CTcont_Destroy", name, session, flags, options, Out(tran), mode);
    CallAdmission admit(tran);
    std::string container;
    admit.Session(session).Mode(mode).Room(mode).Set(options).Then([&] { return ParseContainerName(name, container); });
    admit.When([&] { return StoreOf(admit).Has(container); }, CTcont_errNotFound);
    admit.When([&] { return !StoreOf(admit).InUse(container); }, CTcont_errInUse);
    if (!admit.Admitted()) return admit.Refusal();
    StoreOf(admit).Destroy(container);
    return FinishCall(admit.Completing(), mode, *tran, ContainerDone(CTcont_evtDestroyDone));
}

CTstatus CTcont_GetObjectList(const char* container, CTses_ct session, CTtranInfo* tran, CTmode mode) {
    const ClientCallGuard call("CTcont_GetObjectList", container, session, Out(tran), mode);
    CallAdmission admit(tran);
    std::string name;
    const SimContainer* listed = nullptr;
    admit.Session(session).Mode(mode).Room(mode).Then([&] { return ParseContainerName(container, name); });
    admit.When([&] { return (listed = StoreOf(admit).Find(name)) != nullptr; }, CTcont_errNotFound);
    if (!admit.Admitted()) return admit.Refusal();
    std::vector<std::string> names;
    for (const auto& entry : listed->objects) names.push_back(entry.first);
    SimEvent done = ContainerDone(CTcont_evtGetObjectListDone);
    done.data.PutStringArray(CTcont_keyObjectList, names);
    return FinishCall(admit.Completing(), mode, *tran, std::move(done));
}

CTstatus CTcont_Seek(CTuint32 object, CTint32 offset, CTuint32 origin, CTtranInfo* tran, CTmode mode) {
    const ClientCallGuard call("CTcont_Seek", object, offset, origin, Out(tran), mode);
    CallAdmission admit(tran);
    admit.Object(object).Mode(mode).Room(mode);
    const LocatedObject& found = admit.ObjectFound();
    const SimDataObject* data = nullptr;
    admit.When([&] { return (data = found.store->ObjectOf(*found.object)) != nullptr; }, CTcont_errNotFound);
    if (!admit.Admitted()) return admit.Refusal();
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
    CallAdmission admit(tran);
    ParsedName parsed;
    SimSet* stored = nullptr;
    admit.Session(session).Mode(mode).Room(mode).Set(parameters).Then([&] { return ParseName(name, parsed); });
    admit.When([&] { return (stored = ParametersOf(StoreOf(admit), parsed)) != nullptr; }, CTcont_errNotFound);
    if (!admit.Admitted()) return admit.Refusal();
    SimSet given;
    const CTerror error = CopyEventData(parameters, given);
    if (error != 0) return RefuseCall(tran, error);
    stored->Merge(given);
    return FinishCall(admit.Completing(), mode, *tran, ContainerDone(CTcont_evtSetParametersDone));
}

CTstatus CTcont_GetParameters(const char* name, CTses_ct session, const CTkey* keys, CTuint32 count,
                              CTkvs_ct parameters, CTtranInfo* tran, CTmode mode) {
    const ClientCallGuard call("CTcont_GetParameters", name, session,
                               List(keys, keys == nullptr || count > kMaxQueryKeys ? 0 : count), count, parameters,
                               Out(tran), mode);
    CallAdmission admit(tran);
    ParsedName parsed;
    const SimSet* stored = nullptr;
    admit.Session(session).Mode(mode).Room(mode).ResultSet(parameters);
    admit.Argument(count <= kMaxQueryKeys && (count == 0 || keys != nullptr)).Then([&] { return ParseName(name, parsed); });
    admit.When([&] { return (stored = ParametersOf(StoreOf(admit), parsed)) != nullptr; }, CTcont_errNotFound);
    if (!admit.Admitted()) return admit.Refusal();
    SimSet answer = *stored;
    CTerror error = 0;
    if (count != 0) {
        // Only the keys listed, in the order listed: each must be there.
        SimSet chosen;
        for (CTuint32 i = 0; error == 0 && i < count; ++i) {
            const SimSet::Entry* entry = answer.Find(keys[i]);
            if (entry == nullptr) error = CTerr_KeyNotFound;
            else chosen.PutEntry(*entry);
        }
        if (error == 0) answer = std::move(chosen);
    }
    if (error == 0 && CTkvs_Clear(parameters, &error) != CT_statusOK && error == 0) error = CTerr_WrongState;
    if (error == 0) error = PutEventData(parameters, answer);
    if (error != 0) return RefuseCall(tran, error);
    return FinishCall(admit.Completing(), mode, *tran, ContainerDone(CTcont_evtGetParametersDone));
}

CTstatus CTcont_OpenObject(const char* name, CTses_ct session, CTkey access, CTuint32 flags, CTkvs_ct options,
                           CTuint32* object, CTtranInfo* tran, CTmode mode) {
    const ClientCallGuard call("CTcont_OpenObject", name, session, access, flags, options, Out(object), Out(tran),
                               mode);
    CallAdmission admit(tran);
    ParsedName parsed;
    SimContainer* container = nullptr;
    CTuint32 handle = 0;
    admit.Session(session).Mode(mode).Room(mode).Set(options).Argument(object != nullptr);
    admit.Argument(access == CTcont_accessRead || access == CTcont_accessWrite || access == CTcont_accessAppend);
    admit.Then([&] { return ParseName(name, parsed); }).When([&] { return !parsed.object.empty(); }, CTcont_errBadName);
    admit.When([&] { return (container = StoreOf(admit).Find(parsed.container)) != nullptr; }, CTcont_errNotFound);
    admit.When([&] { return access != CTcont_accessRead || container->objects.count(parsed.object) != 0; },
               CTcont_errNotFound);
    admit.When([&] { return !StoreOf(admit).OpenFull(); }, CTerr_LimitReached);
    admit.When([&] { return (handle = IssueHandle(kObjectClass)) != 0; }, CTerr_LimitReached);
    if (!admit.Admitted()) return admit.Refusal();
    const LocatedSession& found = admit.SessionFound();
    SimContainerStore& store = StoreOf(admit);

    SimDataObject& data = container->objects[parsed.object];
    if (access == CTcont_accessWrite) data.data.clear();
    SimOpenObject opened;
    opened.session = session;
    opened.container = parsed.container;
    opened.object = parsed.object;
    opened.access = access;
    opened.position = access == CTcont_accessAppend ? data.data.size() : 0;
    store.Open(handle, std::move(opened));
    *object = handle;
    return FinishCall(*found.session, mode, *tran, CompletionOf(CTcont_evtOpenObjectDone, handle, kObjectClass));
}

CTstatus CTcont_CloseObject(CTuint32 object, CTuint32 flags, CTtranInfo* tran, CTmode mode) {
    const ClientCallGuard call("CTcont_CloseObject", object, flags, Out(tran), mode);
    CallAdmission admit(tran);
    admit.Object(object).Mode(mode).Room(mode);
    if (!admit.Admitted()) return admit.Refusal();
    const LocatedObject& found = admit.ObjectFound();
    found.store->Close(object);
    ReleaseHandle(object);
    return FinishCall(*found.session, mode, *tran, CompletionOf(CTcont_evtCloseObjectDone, object, kObjectClass));
}

CTstatus CTcont_Rename(const char* from, const char* to, CTses_ct session, CTtranInfo* tran, CTmode mode) {
    const ClientCallGuard call("CTcont_Rename", from, to, session, Out(tran), mode);
    CallAdmission admit(tran);
    ParsedName source;
    ParsedName target;
    SimContainer* container = nullptr;
    admit.Session(session).Mode(mode).Room(mode).Then([&] { return ParseName(from, source); });
    admit.Then([&] { return ParseName(to, target); });
    // A container becomes another container; an object stays in its own.
    admit.When(
        [&] {
            return source.object.empty() == target.object.empty() &&
                   (source.object.empty() || source.container == target.container);
        },
        CTcont_errBadName);
    admit.When([&] { return (container = StoreOf(admit).Find(source.container)) != nullptr; }, CTcont_errNotFound);
    const bool whole = source.object.empty();
    if (whole) {
        admit.When([&] { return !StoreOf(admit).InUse(source.container); }, CTcont_errInUse);
        admit.When([&] { return source.container == target.container || !StoreOf(admit).Has(target.container); },
                   CTcont_errExists);
    } else {
        admit.When([&] { return container->objects.count(source.object) != 0; }, CTcont_errNotFound);
        admit.When([&] { return !StoreOf(admit).InUse(source.container, source.object); }, CTcont_errInUse);
        admit.When([&] { return source.object == target.object || container->objects.count(target.object) == 0; },
                   CTcont_errExists);
    }
    if (!admit.Admitted()) return admit.Refusal();
    if (whole) {
        StoreOf(admit).Rename(source.container, target.container);
    } else if (source.object != target.object) {
        auto node = container->objects.extract(source.object);
        node.key() = target.object;
        container->objects.insert(std::move(node));
    }
    return FinishCall(admit.Completing(), mode, *tran, ContainerDone(CTcont_evtRenameDone));
}

CTstatus CTcont_ReadContents(CTuint32 object, CTuint32 amount, char* buffer, CTtranInfo* tran, CTmode mode) {
    const ClientCallGuard call("CTcont_ReadContents", object, amount, Out(buffer), Out(tran), mode);
    CallAdmission admit(tran);
    admit.Object(object).Mode(mode).Room(mode).Argument(buffer != nullptr);
    const LocatedObject& found = admit.ObjectFound();
    const SimDataObject* data = nullptr;
    admit.When([&] { return found.object->access == CTcont_accessRead; }, CTcont_errAccess);
    admit.When([&] { return (data = found.store->ObjectOf(*found.object)) != nullptr; }, CTcont_errNotFound);
    if (!admit.Admitted()) return admit.Refusal();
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
    CallAdmission admit(tran);
    admit.Object(object).Mode(mode).Room(mode).Set(mediaInfo).Argument(buffer != nullptr);
    const LocatedObject& found = admit.ObjectFound();
    SimDataObject* data = nullptr;
    const std::size_t moved = buffer == nullptr ? 0 : WrittenLength(buffer, amount);
    admit.When([&] { return found.object->access != CTcont_accessRead; }, CTcont_errAccess);
    admit.When([&] { return (data = found.store->ObjectOf(*found.object)) != nullptr; }, CTcont_errNotFound);
    admit.When([&] { return std::min(found.object->position, data->data.size()) + moved <= kSimMaxObjectSize; },
               CTerr_LimitReached);
    if (!admit.Admitted()) return admit.Refusal();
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
    CallAdmission admit(tran);
    std::string from;
    std::string to;
    admit.Session(session).Mode(mode).Room(mode).Set(options).Then([&] { return ParseContainerName(source, from); });
    admit.Then([&] { return ParseContainerName(target, to); });
    admit.When([&] { return StoreOf(admit).Has(from); }, CTcont_errNotFound).When([&] { return from != to; },
                                                                                 CTcont_errExists);
    admit.When([&] { return !StoreOf(admit).Has(to) || (flags & CTcont_flagFailIfExists) == 0; }, CTcont_errExists);
    admit.When([&] { return !StoreOf(admit).Has(to) || !StoreOf(admit).InUse(to); }, CTcont_errInUse);
    admit.Then([&] { return StoreOf(admit).Copy(from, to); });
    if (!admit.Admitted()) return admit.Refusal();
    return FinishCall(admit.Completing(), mode, *tran, ContainerDone(CTcont_evtCopyDone));
}
