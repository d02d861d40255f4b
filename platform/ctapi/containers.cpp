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
#include "kvs_message.h"
#include "admission.h"
#include "session_model.h"

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

namespace {

constexpr CTuint32 kSessionClass = CTkvs_valtypSession;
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

// The bytes a write takes from the buffer: at most amount and
// CTcont_maxWrite, never past the text's terminator.
std::size_t WrittenLength(const char* buffer, CTuint32 amount) {
    std::size_t length = 0;
    while (length < amount && length < CTcont_maxWrite && buffer[length] != '\0') ++length;
    return length;
}

namespace wire = kalder::sim::v1;

// The name as the server takes it.
wire::ContainerName NameOf(const ParsedName& parsed) {
    wire::ContainerName name;
    name.set_container(parsed.container);
    name.set_object(parsed.object);
    return name;
}

// The admission of a call naming a session: the session (the server's
// check that it is there), the mode, room for the transaction (the
// server's); the call adds its own.
CallAdmission& AdmitSession(CallAdmission& admit, CTses_ct session, CTmode mode) {
    return admit.Live(session, kSessionClass).Mode(mode).ServerCheck();
}

// Likewise for a call naming an open data object.
CallAdmission& AdmitObject(CallAdmission& admit, CTuint32 object, CTmode mode) {
    return admit.Live(object, kObjectClass).Mode(mode).ServerCheck();
}

// The request through the link of the session; its deferred refusal, if any.
wire::Reply Ask(const CallAdmission& admit, CTses_ct session, wire::Request& request) {
    admit.Defer(request);
    return AskServer(session, request);
}

// The session that opened a data object, to reach its server (0 for none).
CTses_ct SessionOf(CTuint32 object) {
    const MappedObject* mapped = FindObject(object);
    return mapped != nullptr ? mapped->session : 0;
}

// A request about an open data object: its server's number for it.
CTuint32 NumberOf(CTuint32 object) {
    const MappedObject* mapped = FindObject(object);
    return mapped != nullptr ? mapped->id : 0;
}

// Ends a call on an open data object: a handle whose object is gone (its
// session closed) ends with the refusal, the one rule for a stale handle.
CTstatus AnswerObjectCall(const wire::Reply& reply, CTuint32 object, CTtranInfo& tran) {
    const CTstatus status = AnswerCall(reply, tran);
    if (reply.refused() && reply.error() == CTerr_BadHandle) ForgetObject(object);
    return status;
}

}  // namespace

CTstatus CTcont_Create(const char* name, CTses_ct session, CTuint32 flags, CTkvs_ct options, CTtranInfo* tran,
                       CTmode mode) {
    const ClientCallGuard call("CTcont_Create", name, session, flags, options, Out(tran), mode);
    CallAdmission admit(tran, ReachLink);
    std::string container;
    AdmitSession(admit, session, mode).Set(options).Then([&] { return ParseContainerName(name, container); });
    if (admit.RefusedHere()) return admit.Refusal();
    wire::Request request;
    wire::CreateContainer& create = *request.mutable_create_container();
    create.set_session(session);
    create.set_mode(mode);
    create.set_container(container);
    create.set_fail_if_exists((flags & CTcont_flagFailIfExists) != 0);
    return AnswerCall(Ask(admit, session, request), *tran);
}

CTstatus CTcont_Destroy(const char* name, CTses_ct session, CTuint32 flags, CTkvs_ct options, CTtranInfo* tran,
                        CTmode mode) {
    const ClientCallGuard call("CTcont_Destroy", name, session, flags, options, Out(tran), mode);
    CallAdmission admit(tran, ReachLink);
    std::string container;
    AdmitSession(admit, session, mode).Set(options).Then([&] { return ParseContainerName(name, container); });
    if (admit.RefusedHere()) return admit.Refusal();
    wire::Request request;
    wire::DestroyContainer& destroy = *request.mutable_destroy_container();
    destroy.set_session(session);
    destroy.set_mode(mode);
    destroy.set_container(container);
    return AnswerCall(Ask(admit, session, request), *tran);
}

CTstatus CTcont_GetObjectList(const char* container, CTses_ct session, CTtranInfo* tran, CTmode mode) {
    const ClientCallGuard call("CTcont_GetObjectList", container, session, Out(tran), mode);
    CallAdmission admit(tran, ReachLink);
    std::string name;
    AdmitSession(admit, session, mode).Then([&] { return ParseContainerName(container, name); });
    if (admit.RefusedHere()) return admit.Refusal();
    wire::Request request;
    wire::GetObjectList& list = *request.mutable_get_object_list();
    list.set_session(session);
    list.set_mode(mode);
    list.set_container(name);
    return AnswerCall(Ask(admit, session, request), *tran);
}

CTstatus CTcont_Seek(CTuint32 object, CTint32 offset, CTuint32 origin, CTtranInfo* tran, CTmode mode) {
    const ClientCallGuard call("CTcont_Seek", object, offset, origin, Out(tran), mode);
    CallAdmission admit(tran, ReachLink);
    AdmitObject(admit, object, mode);
    if (admit.RefusedHere()) return admit.Refusal();
    wire::Request request;
    wire::SeekObject& seek = *request.mutable_seek_object();
    seek.set_object(NumberOf(object));
    seek.set_mode(mode);
    seek.set_offset(offset);
    seek.set_origin(origin);
    return AnswerObjectCall(Ask(admit, SessionOf(object), request), object, *tran);
}

CTstatus CTcont_SetParameters(const char* name, CTkvs_ct parameters, CTses_ct session, CTtranInfo* tran,
                              CTmode mode) {
    const ClientCallGuard call("CTcont_SetParameters", name, parameters, session, Out(tran), mode);
    CallAdmission admit(tran, ReachLink);
    ParsedName parsed;
    AdmitSession(admit, session, mode).Set(parameters).Then([&] { return ParseName(name, parsed); });
    if (admit.RefusedHere()) return admit.Refusal();
    wire::Request request;
    wire::SetContainerParameters& set = *request.mutable_set_container_parameters();
    set.set_session(session);
    set.set_mode(mode);
    if (admit.Admitted()) {
        *set.mutable_name() = NameOf(parsed);
        KvsToMessage(parameters, *set.mutable_parameters());
    }
    return AnswerCall(Ask(admit, session, request), *tran);
}

CTstatus CTcont_GetParameters(const char* name, CTses_ct session, const CTkey* keys, CTuint32 count,
                              CTkvs_ct parameters, CTtranInfo* tran, CTmode mode) {
    const ClientCallGuard call("CTcont_GetParameters", name, session,
                               List(keys, keys == nullptr || count > kMaxQueryKeys ? 0 : count), count, parameters,
                               Out(tran), mode);
    CallAdmission admit(tran, ReachLink);
    ParsedName parsed;
    AdmitSession(admit, session, mode).ResultSet(parameters);
    admit.Argument(count <= kMaxQueryKeys && (count == 0 || keys != nullptr)).Then([&] { return ParseName(name, parsed); });
    if (admit.RefusedHere()) return admit.Refusal();
    wire::Request request;
    wire::GetContainerParameters& get = *request.mutable_get_container_parameters();
    get.set_session(session);
    get.set_mode(mode);
    if (admit.Admitted()) {
        *get.mutable_name() = NameOf(parsed);
        if (count != 0) get.mutable_keys()->Add(keys, keys + count);
    }
    const wire::Reply found = Ask(admit, session, request);
    if (!found.pending()) return AnswerCall(found, *tran);
    // The parameters into the caller's set first; a failure refuses the call.
    CTerror error = 0;
    if (CTkvs_Clear(parameters, &error) != CT_statusOK && error == 0) error = CTerr_WrongState;
    if (error == 0) error = PutEventData(parameters, found.result());
    if (error != 0) return RefuseCall(tran, error);
    wire::Request complete;
    wire::CompleteCall& done = *complete.mutable_complete_call();
    done.set_session(session);
    done.set_mode(mode);
    done.set_event_id(CTcont_evtGetParametersDone);
    done.set_object_class(kContainerClass);
    return AnswerCall(AskServer(session, complete), *tran);
}

CTstatus CTcont_OpenObject(const char* name, CTses_ct session, CTkey access, CTuint32 flags, CTkvs_ct options,
                           CTuint32* object, CTtranInfo* tran, CTmode mode) {
    const ClientCallGuard call("CTcont_OpenObject", name, session, access, flags, options, Out(object), Out(tran),
                               mode);
    CallAdmission admit(tran, ReachLink);
    ParsedName parsed;
    AdmitSession(admit, session, mode).Set(options).Argument(object != nullptr);
    admit.Argument(access == CTcont_accessRead || access == CTcont_accessWrite || access == CTcont_accessAppend);
    admit.Then([&] { return ParseName(name, parsed); }).When([&] { return !parsed.object.empty(); }, CTcont_errBadName);
    if (admit.RefusedHere()) return admit.Refusal();
    wire::Request request;
    wire::OpenObject& open = *request.mutable_open_object();
    open.set_session(session);
    open.set_mode(mode);
    *open.mutable_name() = NameOf(parsed);
    open.set_access(access);
    open.set_no_handle_left(!HandlesLeft());
    const wire::Reply reply = Ask(admit, session, request);
    // The object opened gets a handle of the library.
    for (const wire::ObjectRef& made : reply.made()) *object = MapObject(kObjectClass, made.id(), session);
    return AnswerCall(reply, *tran);
}

CTstatus CTcont_CloseObject(CTuint32 object, CTuint32 flags, CTtranInfo* tran, CTmode mode) {
    const ClientCallGuard call("CTcont_CloseObject", object, flags, Out(tran), mode);
    CallAdmission admit(tran, ReachLink);
    AdmitObject(admit, object, mode);
    if (admit.RefusedHere()) return admit.Refusal();
    wire::Request request;
    wire::CloseObject& close = *request.mutable_close_object();
    close.set_object(NumberOf(object));
    close.set_mode(mode);
    const wire::Reply reply = Ask(admit, SessionOf(object), request);
    const CTstatus status = AnswerObjectCall(reply, object, *tran);
    if (!reply.refused()) ForgetObject(object, mode == CT_modeAsync);
    return status;
}

CTstatus CTcont_Rename(const char* from, const char* to, CTses_ct session, CTtranInfo* tran, CTmode mode) {
    const ClientCallGuard call("CTcont_Rename", from, to, session, Out(tran), mode);
    CallAdmission admit(tran, ReachLink);
    ParsedName source;
    ParsedName target;
    AdmitSession(admit, session, mode).Then([&] { return ParseName(from, source); });
    admit.Then([&] { return ParseName(to, target); });
    // A container becomes another container; an object stays in its own.
    admit.When(
        [&] {
            return source.object.empty() == target.object.empty() &&
                   (source.object.empty() || source.container == target.container);
        },
        CTcont_errBadName);
    if (admit.RefusedHere()) return admit.Refusal();
    wire::Request request;
    wire::RenameContainer& rename = *request.mutable_rename_container();
    rename.set_session(session);
    rename.set_mode(mode);
    *rename.mutable_from() = NameOf(source);
    *rename.mutable_to() = NameOf(target);
    return AnswerCall(Ask(admit, session, request), *tran);
}

CTstatus CTcont_ReadContents(CTuint32 object, CTuint32 amount, char* buffer, CTtranInfo* tran, CTmode mode) {
    const ClientCallGuard call("CTcont_ReadContents", object, amount, Out(buffer), Out(tran), mode);
    CallAdmission admit(tran, ReachLink);
    AdmitObject(admit, object, mode).Argument(buffer != nullptr);
    if (admit.RefusedHere()) return admit.Refusal();
    wire::Request request;
    wire::ReadContents& read = *request.mutable_read_contents();
    read.set_object(NumberOf(object));
    read.set_mode(mode);
    read.set_amount(amount);
    const wire::Reply reply = Ask(admit, SessionOf(object), request);
    if (!reply.refused()) {
        const std::string& contents = reply.contents();
        std::memcpy(buffer, contents.data(), contents.size());
        buffer[contents.size()] = '\0';
    }
    return AnswerObjectCall(reply, object, *tran);
}

CTstatus CTcont_WriteContents(CTuint32 object, CTuint32 amount, const char* buffer, CTkvs_ct mediaInfo,
                              CTtranInfo* tran, CTmode mode) {
    // The journal shows the buffer as far as the call may read it.
    const std::string shown = buffer == nullptr ? std::string() : std::string(buffer, WrittenLength(buffer, ~0u));
    const ClientCallGuard call("CTcont_WriteContents", object, amount, buffer == nullptr ? nullptr : shown.c_str(),
                               mediaInfo, Out(tran), mode);
    CallAdmission admit(tran, ReachLink);
    AdmitObject(admit, object, mode).Set(mediaInfo).Argument(buffer != nullptr);
    if (admit.RefusedHere()) return admit.Refusal();
    wire::Request request;
    wire::WriteContents& write = *request.mutable_write_contents();
    write.set_object(NumberOf(object));
    write.set_mode(mode);
    if (admit.Admitted()) write.set_contents(std::string(buffer, WrittenLength(buffer, amount)));
    return AnswerObjectCall(Ask(admit, SessionOf(object), request), object, *tran);
}

CTstatus CTcont_Copy(const char* source, const char* target, CTuint32 flags, CTkvs_ct options, CTses_ct session,
                     CTtranInfo* tran, CTmode mode) {
    const ClientCallGuard call("CTcont_Copy", source, target, flags, options, session, Out(tran), mode);
    CallAdmission admit(tran, ReachLink);
    std::string from;
    std::string to;
    AdmitSession(admit, session, mode).Set(options).Then([&] { return ParseContainerName(source, from); });
    admit.Then([&] { return ParseContainerName(target, to); });
    if (admit.RefusedHere()) return admit.Refusal();
    wire::Request request;
    wire::CopyContainer& copy = *request.mutable_copy_container();
    copy.set_session(session);
    copy.set_mode(mode);
    copy.set_source(from);
    copy.set_target(to);
    copy.set_fail_if_exists((flags & CTcont_flagFailIfExists) != 0);
    return AnswerCall(Ask(admit, session, request), *tran);
}
