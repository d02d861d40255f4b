// The symbol-table manager: which sessions have their table loaded, and the
// conversions through the symbol-table service's table. A session's table
// goes with the session: its handle is never issued again, so a destroyed
// session's entry can never be mistaken for a later session.

#include "ct_errors.h"
#include "ct_kvs.h"
#include "ct_sym.h"
#include "handles.h"
#include "journal.h"
#include "admission.h"
#include "session_model.h"
#include "vx_symbols.h"

#include <cstring>
#include <set>

namespace {

constexpr CTuint32 kSessionClass = CTkvs_valtypSession;
// The longest name looked up: the table's names are never longer.
constexpr std::size_t kMaxName = CTkvs_maxStringLength;

std::set<CTses_ct>& LoadedSessions() {
    static std::set<CTses_ct> loaded;
    return loaded;
}

bool IsLoaded(CTses_ct session) { return LoadedSessions().count(session) != 0; }

// A call that answers at once: CT_statusOK (error 0) or CT_statusFail.
CTstatus Answer(CTerror* error, CTerror code) {
    *error = code;
    return code == 0 ? CT_statusOK : CT_statusFail;
}

// The checks the three immediate calls share: 0 or the error.
CTerror CheckLoadedSession(CTses_ct session) {
    if (!IsLiveHandle(session, kSessionClass)) return CTerr_BadHandle;
    if (!IsLoaded(session)) return CTsym_errNotLoaded;
    if (pNXLSSymbolTable == nullptr) return CTsym_errNoTable;
    return 0;
}

}  // namespace

CTstatus CTsym_LoadTable(CTses_ct session, CTtranInfo* tran, CTmode mode) {
    const ClientCallGuard call("CTsym_LoadTable", session, Out(tran), mode);
    CallAdmission admit(tran, ReachLink);
    admit.Live(session, kSessionClass).Mode(mode).ServerCheck();
    if (admit.RefusedHere()) return admit.Refusal();

    // The table is the library's: the server only completes the call, after
    // its checks of the session and room.
    CTerror error = 0;
    if (pNXLSSymbolTable == nullptr) {
        error = CTsym_errNoTable;
    } else if (IsLoaded(session)) {
        error = CTsym_errAlreadyLoaded;
    }
    kalder::sim::v1::Request request;
    kalder::sim::v1::CompleteCall& complete = *request.mutable_complete_call();
    complete.set_session(session);
    complete.set_mode(mode);
    complete.set_event_id(CTsym_evtLoadTableDone);
    complete.set_object_id(session);
    complete.set_object_class(kSessionClass);
    complete.set_error(error);
    admit.Defer(request);
    const kalder::sim::v1::Reply reply = AskServer(session, request);
    if (!reply.refused() && error == 0) {
        // Entries of sessions that have ended go first, so the set stays
        // as large as the sessions that are open.
        std::erase_if(LoadedSessions(), [](CTses_ct loaded) { return !IsLiveHandle(loaded, kSessionClass); });
        LoadedSessions().insert(session);
    }
    return AnswerCall(reply, *tran);
}

CTstatus CTsym_UnloadTable(CTses_ct session, CTerror* error) {
    const ClientCallGuard call("CTsym_UnloadTable", session, Out(error));
    if (error == nullptr) return CT_statusFail;
    if (!IsLiveHandle(session, kSessionClass)) return Answer(error, CTerr_BadHandle);
    if (LoadedSessions().erase(session) == 0) return Answer(error, CTsym_errNotLoaded);
    return Answer(error, 0);
}

CTstatus CTsym_NameToSymbol(CTses_ct session, const char* name, CTkey* symbol, CTerror* error) {
    const ClientCallGuard call("CTsym_NameToSymbol", session, name, Out(symbol), Out(error));
    if (error == nullptr) return CT_statusFail;
    if (const CTerror refused = CheckLoadedSession(session); refused != 0) return Answer(error, refused);
    if (symbol == nullptr || !IsValidText(name, kMaxName)) return Answer(error, CTerr_BadArgument);
    CTkey found = 0;
    if (pNXLSSymbolTable->NameToSymbol(name, &found).status != 1) return Answer(error, CTsym_errUnknownName);
    *symbol = found;
    return Answer(error, 0);
}

CTstatus CTsym_SymbolToName(CTses_ct session, CTkey symbol, char* name, CTint32 length, CTerror* error) {
    const ClientCallGuard call("CTsym_SymbolToName", session, symbol, Out(name), length, Out(error));
    if (error == nullptr) return CT_statusFail;
    if (const CTerror refused = CheckLoadedSession(session); refused != 0) return Answer(error, refused);
    if (name == nullptr || length <= 0) return Answer(error, CTerr_BadArgument);
    const char* text = nullptr;
    if (pNXLSSymbolTable->SymbolToName(symbol, &text).status != 1 || text == nullptr) {
        return Answer(error, CTsym_errUnknownSymbol);
    }
    const std::size_t room = static_cast<std::size_t>(length);
    const std::size_t size = std::strlen(text);
    if (size >= room) return Answer(error, CTerr_BufferTooSmall);
    std::memcpy(name, text, size + 1);
    return Answer(error, 0);
}
