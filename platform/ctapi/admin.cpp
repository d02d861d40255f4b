// Administration calls: profiles, services, service providers, the generic
// administration command, the run level and the counters of a session's
// server. The checks come first, in the order of the session calls (record,
// handles, texts, mode, room); a call that passed them ends with FinishCall,
// its completion carrying the error of work that could not be done.
//
// Profile files. CTadm_ExportProfile writes, and CTadm_ImportProfile reads, a
// text file of lines ended by a line feed (a carriage return before it is
// dropped). The first line that is neither blank nor a comment (first
// non-blank character '#') is the header
//     KalderProfile 1
// then comes one line per entry of the profile's set,
//     <key> <type> <value>
// and last the line
//     end
// after which only blank and comment lines may follow. <key> is the symbol
// as 0x and eight hexadecimal digits (fewer digits are read too); <type> is
// one of bool, int, uint, status, symbol, error, string; <value> is 0 or 1
// for bool, a decimal number for int (a minus sign allowed), a decimal
// number or 0x and hexadecimal digits for uint and status (written in
// decimal), 0x and hexadecimal digits for symbol and error, and for string the
// rest of the line after the one blank, with \\ for a backslash, \n for a
// line feed, \r for a carriage return and \t for a tab (no other escape).
// Blank and comment lines may stand anywhere in the file. Fields are
// separated by one or more blanks. A key may appear only once. A
// line holds at most 4096 characters, a file at most 1048576 bytes and 1024
// entries. Export fails with CTadm_errUnsupportedValue for a set holding an
// entry of another type (an array, a range, a nested set, a handle). Import
// of a file that breaks any of these rules fails with CTadm_errBadProfileFile
// (the sub-error is the first bad line's number, 0 for the whole file) and
// changes nothing. Only a regular file is read or written: import of
// anything else (a FIFO, a device, a folder) fails with
// CTadm_errCannotReadFile, export to it with CTadm_errCannotWriteFile, and
// neither waits for a FIFO's other end. Export replaces the file whole
// (through a symbolic link, the file it names): when the file cannot be
// written in full (a full disk), it fails with CTadm_errCannotWriteFile and
// the file is left as it was.

#include "platform/mediasim/admin.h"
#include "ct_adm.h"
#include "ct_errors.h"
#include "ct_kvs.h"
#include "handles.h"
#include "journal.h"
#include "kvs_message.h"
#include "platform/host/atomic_file.h"
#include "platform/host/regular_file.h"
#include "platform/mediasim/data_sets.h"
#include "platform/mediasim/server.h"
#include "platform/mediasim/world.h"
#include "admission.h"
#include "session_model.h"

#include <algorithm>
#include <charconv>
#include <cstddef>
#include <initializer_list>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace {

constexpr CTuint32 kSessionClass = CTkvs_valtypSession;
constexpr std::size_t kMaxFileNameLength = 1023;
constexpr std::size_t kMaxProfileLineLength = 4096;
constexpr std::size_t kMaxProfileFileBytes = 1048576;
constexpr std::size_t kMaxProfileEntries = 1024;
constexpr std::string_view kProfileHeader = "KalderProfile 1";
constexpr std::string_view kProfileEnd = "end";

namespace wire = kalder::sim::v1;

// The checks every call makes first, after its record: a live session (the
// server's check that it is there), the texts, a valid mode, room for the
// transaction (the server's). The call adds its own.
CallAdmission& AdmitSession(CallAdmission& admit, CTses_ct session, CTmode mode,
                            std::initializer_list<std::pair<const char*, std::size_t>> texts = {}) {
    admit.Live(session, kSessionClass);
    for (const auto& [text, max] : texts) admit.Text(text, max);
    return admit.Mode(mode).ServerCheck();
}

// The session and mode every request of the family names.
template <typename Call>
Call& Named(Call& call, CTses_ct session, CTmode mode) {
    call.set_session(session);
    call.set_mode(mode);
    return call;
}

// Ends a call with the server's reply: the result's entries into the set
// that receives them, then the record. A synchronous call whose result does
// not fit that set fails with the error.
CTstatus AnswerAdmin(wire::Reply reply, CTtranInfo& tran, CTmode mode, CTkvs_ct result = 0) {
    if (!reply.refused() && reply.result().entries_size() != 0) {
        const CTerror error = PutEventData(result, reply.result());
        if (error != 0 && mode == CT_modeSync && reply.status() == CT_statusOK) {
            reply.set_status(CT_statusFail);
            reply.mutable_record()->set_status(CT_statusFail);
            reply.mutable_record()->set_error(error);
        }
    }
    return AnswerCall(reply, tran);
}

// The entries of a set the call has checked live.
wire::KvSet EntriesOf(CTkvs_ct kvs) {
    wire::KvSet entries;
    KvsToMessage(kvs, entries);
    return entries;
}

// A set of the library that the call owns while it works on a profile's
// file (read into it, or written from it); destroyed with it.
class ClientSet {
public:
    ClientSet() { CTkvs_Create(&handle, nullptr); }
    ~ClientSet() {
        if (handle != 0) CTkvs_Destroy(handle, nullptr);
    }
    ClientSet(const ClientSet&) = delete;
    ClientSet& operator=(const ClientSet&) = delete;
    CTkvs_ct Handle() const { return handle; }
    bool Made() const { return handle != 0; }

private:
    CTkvs_ct handle = 0;
};

// ---- Profile files ----------------------------------------------------------

std::string Hex(CTuint32 value) {
    char digits[16] = {};
    const auto end = std::to_chars(digits, digits + sizeof digits, value, 16).ptr;
    std::string text = "0x";
    for (std::size_t pad = static_cast<std::size_t>(end - digits); pad < 8; ++pad) text += '0';
    text.append(digits, end);
    for (char& c : text) {
        if (c >= 'a' && c <= 'f') c = static_cast<char>(c - 'a' + 'A');
    }
    return text;
}

std::string Escaped(const char* text) {
    std::string out;
    for (const char* p = text; *p != '\0'; ++p) {
        switch (*p) {
            case '\\':
                out += "\\\\";
                break;
            case '\n':
                out += "\\n";
                break;
            case '\r':
                out += "\\r";
                break;
            case '\t':
                out += "\\t";
                break;
            default:
                out += *p;
        }
    }
    return out;
}

// The file's text of the set, or the error of an entry it cannot hold.
CTerror ProfileText(CTkvs_ct set, std::string& text) {
    text = std::string(kProfileHeader) + "\n";
    CTkey key = Kvs_keyStart;
    CTvaltyp type = CTkvs_valtypNull;
    CTerror error = 0;
    for (;;) {
        if (CTkvs_GetNextKey(set, &key, &type, &error) != CT_statusOK) return error;
        if (key == Kvs_keyEnd) break;
        std::string line = Hex(key) + ' ';
        CTuint32 u = 0;
        CTint32 i = 0;
        CTkey symbol = 0;
        CTstatus status = CT_statusOK;
        const char* s = nullptr;
        CTstatus got = CT_statusFail;
        switch (type) {
            case CTkvs_valtypBool:
                got = CTkvs_GetBool(set, key, &u, &error);
                line += "bool " + std::to_string(u != 0 ? 1 : 0);
                break;
            case CTkvs_valtypInt:
                got = CTkvs_GetInt(set, key, &i, &error);
                line += "int " + std::to_string(i);
                break;
            case CTkvs_valtypUInt:
                got = CTkvs_GetUInt(set, key, &u, &error);
                line += "uint " + std::to_string(u);
                break;
            case CTkvs_valtypStatus:
                got = CTkvs_GetStatus(set, key, &status, &error);
                line += "status " + std::to_string(static_cast<CTuint32>(status));
                break;
            case CTkvs_valtypSymbol:
                got = CTkvs_GetSymbol(set, key, &symbol, &error);
                line += "symbol " + Hex(symbol);
                break;
            case CTkvs_valtypError:
                got = CTkvs_GetError(set, key, &symbol, &error);
                line += "error " + Hex(symbol);
                break;
            case CTkvs_valtypString:
                got = CTkvs_GetString(set, key, &s, &error);
                if (got == CT_statusOK) line += "string " + Escaped(s);
                break;
            default:
                return CTadm_errUnsupportedValue;
        }
        if (got != CT_statusOK) return error;
        if (line.size() > kMaxProfileLineLength) return CTadm_errUnsupportedValue;
        text += line + '\n';
    }
    text += std::string(kProfileEnd) + "\n";
    return 0;
}

bool ParseNumber(std::string_view field, CTuint32& value) {
    int base = 10;
    if (field.size() > 2 && field[0] == '0' && (field[1] == 'x' || field[1] == 'X')) {
        field.remove_prefix(2);
        base = 16;
    }
    if (field.empty() || field[0] == '-' || field[0] == '+') return false;
    const auto [end, ec] = std::from_chars(field.data(), field.data() + field.size(), value, base);
    return ec == std::errc() && end == field.data() + field.size();
}

bool ParseHex(std::string_view field, CTuint32& value) {
    return field.size() > 2 && field[0] == '0' && (field[1] == 'x' || field[1] == 'X') && ParseNumber(field, value);
}

bool Unescape(std::string_view field, std::string& out) {
    for (std::size_t n = 0; n < field.size(); ++n) {
        if (field[n] != '\\') {
            out += field[n];
            continue;
        }
        if (++n == field.size()) return false;
        switch (field[n]) {
            case '\\':
                out += '\\';
                break;
            case 'n':
                out += '\n';
                break;
            case 'r':
                out += '\r';
                break;
            case 't':
                out += '\t';
                break;
            default:
                return false;
        }
    }
    return true;
}

// The next field of the line (blanks skipped), or an empty view.
std::string_view NextField(std::string_view& rest) {
    while (!rest.empty() && rest.front() == ' ') rest.remove_prefix(1);
    const std::size_t length = std::min(rest.find(' '), rest.size());
    const std::string_view field = rest.substr(0, length);
    rest.remove_prefix(length);
    return field;
}

bool IsBlankOrComment(std::string_view line) {
    const std::size_t first = line.find_first_not_of(" \t");
    return first == std::string_view::npos || line[first] == '#';
}

// One entry line into the set; false when malformed.
bool ParseEntry(std::string_view line, CTkvs_ct set, std::set<CTkey>& seen) {
    std::string_view rest = line;
    CTuint32 key = 0;
    if (!ParseHex(NextField(rest), key) || key == Kvs_keyStart || key == Kvs_keyEnd) return false;
    if (!seen.insert(key).second) return false;
    const std::string_view type = NextField(rest);
    CTerror error = 0;
    CTuint32 u = 0;
    if (type == "string") {
        if (rest.empty() || rest.front() != ' ') return false;
        rest.remove_prefix(1);
        std::string text;
        return Unescape(rest, text) && text.find('\0') == std::string::npos &&
               CTkvs_PutString(set, key, text.c_str(), &error) == CT_statusOK;
    }
    const std::string_view value = NextField(rest);
    if (!NextField(rest).empty()) return false;
    if (type == "int") {
        CTint32 i = 0;
        const auto [end, ec] = std::from_chars(value.data(), value.data() + value.size(), i, 10);
        return !value.empty() && ec == std::errc() && end == value.data() + value.size() &&
               CTkvs_PutInt(set, key, i, &error) == CT_statusOK;
    }
    if (type == "bool") {
        return (value == "0" || value == "1") && CTkvs_PutBool(set, key, value == "1" ? 1 : 0, &error) == CT_statusOK;
    }
    if (type == "uint") return ParseNumber(value, u) && CTkvs_PutUInt(set, key, u, &error) == CT_statusOK;
    if (type == "status") {
        return ParseNumber(value, u) && CTkvs_PutStatus(set, key, static_cast<CTstatus>(u), &error) == CT_statusOK;
    }
    if (type == "symbol") return ParseHex(value, u) && CTkvs_PutSymbol(set, key, u, &error) == CT_statusOK;
    if (type == "error") return ParseHex(value, u) && CTkvs_PutError(set, key, u, &error) == CT_statusOK;
    return false;
}

// Reads the profile file into a new set; answers 0, or the error with the
// bad line in line (0 for the file as a whole).
CTerror ReadProfileFile(const char* file, SimSet& profile, CTuint32& badLine) {
    badLine = 0;
    std::string content;
    HostFileOutcome read;
    if (!HostReadRegularFile(file, kMaxProfileFileBytes, content, &read)) {
        return read.result == HostFile_TooLarge ? CTadm_errBadProfileFile : CTadm_errCannotReadFile;
    }

    ClientSet set;
    if (!set.Made()) return CTerr_LimitReached;
    std::set<CTkey> seen;
    enum { kHeader, kEntries, kAfterEnd } stage = kHeader;
    std::string_view rest = content;
    CTuint32 number = 0;
    while (!rest.empty()) {
        ++number;
        const std::size_t feed = rest.find('\n');
        std::string_view line = rest.substr(0, feed);
        rest.remove_prefix(feed == std::string_view::npos ? rest.size() : feed + 1);
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        badLine = number;
        if (line.size() > kMaxProfileLineLength || line.find('\0') != std::string_view::npos) {
            return CTadm_errBadProfileFile;
        }
        if (stage != kEntries && IsBlankOrComment(line)) continue;
        if (stage == kHeader) {
            if (line != kProfileHeader) return CTadm_errBadProfileFile;
            stage = kEntries;
        } else if (stage == kAfterEnd) {
            return CTadm_errBadProfileFile;
        } else if (line == kProfileEnd) {
            stage = kAfterEnd;
        } else if (IsBlankOrComment(line)) {
            continue;
        } else if (seen.size() >= kMaxProfileEntries || !ParseEntry(line, set.Handle(), seen)) {
            return CTadm_errBadProfileFile;
        }
    }
    badLine = 0;
    if (stage != kAfterEnd) return CTadm_errBadProfileFile;
    profile = SimSet();
    return KvsToMessage(set.Handle(), profile.Message());
}

// Shared by add and update.
CTstatus StoreProfile(const char* function, bool mustExist, CTses_ct session, const char* name,
                      const char* profileClass, CTkvs_ct data, CTtranInfo* tran, CTmode mode) {
    const ClientCallGuard call(function, session, name, profileClass, data, Out(tran), mode);
    CallAdmission admit(tran, ReachLink);
    AdmitSession(admit, session, mode, {{name, kSimMaxAdminNameLength}, {profileClass, kSimMaxAdminNameLength}}).Set(data);
    if (admit.RefusedHere()) return admit.Refusal();
    wire::Request request;
    wire::StoreProfile& store =
        Named(mustExist ? *request.mutable_update_profile() : *request.mutable_add_profile(), session, mode);
    if (admit.Admitted()) {
        store.set_name(name);
        store.set_profile_class(profileClass);
        *store.mutable_data() = EntriesOf(data);
    }
    admit.Defer(request);
    return AnswerAdmin(AskServer(session, request), *tran, mode);
}

}  // namespace

// ---- Profiles ---------------------------------------------------------------

CTstatus CTadm_AddProfile(CTses_ct session, const char* name, const char* profileClass, CTkvs_ct data, CTtranInfo* tran,
                          CTmode mode) {
    return StoreProfile("CTadm_AddProfile", false, session, name, profileClass, data, tran, mode);
}

CTstatus CTadm_UpdateProfile(CTses_ct session, const char* name, const char* profileClass, CTkvs_ct data,
                             CTtranInfo* tran, CTmode mode) {
    return StoreProfile("CTadm_UpdateProfile", true, session, name, profileClass, data, tran, mode);
}

CTstatus CTadm_RemoveProfile(CTses_ct session, const char* name, const char* profileClass, CTtranInfo* tran,
                             CTmode mode) {
    const ClientCallGuard call("CTadm_RemoveProfile", session, name, profileClass, Out(tran), mode);
    CallAdmission admit(tran, ReachLink);
    AdmitSession(admit, session, mode, {{name, kSimMaxAdminNameLength}, {profileClass, kSimMaxAdminNameLength}});
    if (admit.RefusedHere()) return admit.Refusal();
    wire::Request request;
    wire::RemoveProfile& remove = Named(*request.mutable_remove_profile(), session, mode);
    if (admit.Admitted()) {
        remove.set_name(name);
        remove.set_profile_class(profileClass);
    }
    admit.Defer(request);
    return AnswerAdmin(AskServer(session, request), *tran, mode);
}

CTstatus CTadm_ImportProfile(CTses_ct session, const char* file, const char* name, const char* profileClass,
                             CTtranInfo* tran, CTmode mode) {
    const ClientCallGuard call("CTadm_ImportProfile", session, file, name, profileClass, Out(tran), mode);
    CallAdmission admit(tran, ReachLink);
    AdmitSession(admit, session, mode,
                 {{file, kMaxFileNameLength}, {name, kSimMaxAdminNameLength}, {profileClass, kSimMaxAdminNameLength}});
    if (admit.RefusedHere()) return admit.Refusal();
    wire::Request request;
    wire::ImportProfile& import = Named(*request.mutable_import_profile(), session, mode);
    if (admit.Admitted()) {
        import.set_name(name);
        import.set_profile_class(profileClass);
        // The file is the caller's: read here, its entries or its fault
        // taken to the server.
        SimSet profile;
        CTuint32 badLine = 0;
        import.set_read_error(ReadProfileFile(file, profile, badLine));
        import.set_bad_line(badLine);
        *import.mutable_profile() = std::move(profile.Message());
    }
    admit.Defer(request);
    return AnswerAdmin(AskServer(session, request), *tran, mode);
}

CTstatus CTadm_ExportProfile(CTses_ct session, const char* file, const char* name, const char* profileClass,
                             CTtranInfo* tran, CTmode mode) {
    const ClientCallGuard call("CTadm_ExportProfile", session, file, name, profileClass, Out(tran), mode);
    CallAdmission admit(tran, ReachLink);
    AdmitSession(admit, session, mode,
                 {{file, kMaxFileNameLength}, {name, kSimMaxAdminNameLength}, {profileClass, kSimMaxAdminNameLength}});
    if (admit.RefusedHere()) return admit.Refusal();
    wire::Request request;
    wire::ExportProfile& exported = Named(*request.mutable_export_profile(), session, mode);
    if (admit.Admitted()) {
        exported.set_name(name);
        exported.set_profile_class(profileClass);
    }
    admit.Defer(request);
    const wire::Reply found = AskServer(session, request);
    if (!found.pending()) return AnswerAdmin(found, *tran, mode);
    // The server has the profile: the file is written here, and the call
    // completes with the writing's outcome.
    std::string text;
    ClientSet profile;
    CTerror error = profile.Made() ? KvsPutMessage(profile.Handle(), found.result()) : CTerr_LimitReached;
    if (error == 0) error = ProfileText(profile.Handle(), text);
    // Written whole or not at all: a failed export leaves the file as it was.
    if (error == 0 && !HostWriteFileAtomically(file, text)) error = CTadm_errCannotWriteFile;
    wire::Request complete;
    wire::CompleteAdminCall& done = Named(*complete.mutable_complete_admin_call(), session, mode);
    done.set_event_id(CTadm_evtExportProfileDone);
    done.set_error(error);
    return AnswerAdmin(AskServer(session, complete), *tran, mode);
}

CTstatus CTadm_GetProfileInfo(CTses_ct session, const char* name, const char* profileClass, CTbool getData,
                              CTkvs_ct info, CTtranInfo* tran, CTmode mode) {
    const ClientCallGuard call("CTadm_GetProfileInfo", session, name, profileClass, getData, info, Out(tran), mode);
    CallAdmission admit(tran, ReachLink);
    AdmitSession(admit, session, mode, {{name, kSimMaxAdminNameLength}, {profileClass, kSimMaxAdminNameLength}}).Set(info);
    if (admit.RefusedHere()) return admit.Refusal();
    wire::Request request;
    wire::GetProfileInfo& get = Named(*request.mutable_get_profile_info(), session, mode);
    if (admit.Admitted()) {
        get.set_name(name);
        get.set_profile_class(profileClass);
        get.set_get_data(getData != 0);
        get.set_result_read_only(info == CT_kvsEmpty);
    }
    admit.Defer(request);
    return AnswerAdmin(AskServer(session, request), *tran, mode, info);
}

// ---- Services ---------------------------------------------------------------

namespace {

// Shared by add and update.
CTstatus StoreService(const char* function, bool mustExist, CTses_ct session, const char* name, CTkvs_ct info,
                      CTtranInfo* tran, CTmode mode) {
    const ClientCallGuard call(function, session, name, info, Out(tran), mode);
    CallAdmission admit(tran, ReachLink);
    AdmitSession(admit, session, mode, {{name, kSimMaxAdminNameLength}}).Set(info);
    if (admit.RefusedHere()) return admit.Refusal();
    wire::Request request;
    wire::StoreService& store =
        Named(mustExist ? *request.mutable_update_service() : *request.mutable_add_service(), session, mode);
    if (admit.Admitted()) {
        store.set_name(name);
        *store.mutable_info() = EntriesOf(info);
    }
    admit.Defer(request);
    return AnswerAdmin(AskServer(session, request), *tran, mode);
}

// Shared by the two service queries.
CTstatus QueryService(const char* function, bool withInfo, CTses_ct session, const char* name, CTkvs_ct answer,
                      CTtranInfo* tran, CTmode mode) {
    const ClientCallGuard call(function, session, name, answer, Out(tran), mode);
    CallAdmission admit(tran, ReachLink);
    AdmitSession(admit, session, mode, {{name, kSimMaxAdminNameLength}}).Set(answer);
    if (admit.RefusedHere()) return admit.Refusal();
    wire::Request request;
    wire::QueryService& query =
        Named(withInfo ? *request.mutable_get_service_info() : *request.mutable_get_service_state(), session, mode);
    if (admit.Admitted()) {
        query.set_name(name);
        query.set_result_read_only(answer == CT_kvsEmpty);
    }
    admit.Defer(request);
    return AnswerAdmin(AskServer(session, request), *tran, mode, answer);
}

// Shared by start and stop.
CTstatus SwitchService(bool start, CTses_ct session, const char* name, CTkey stopType, CTtranInfo* tran, CTmode mode) {
    CallAdmission admit(tran, ReachLink);
    AdmitSession(admit, session, mode, {{name, kSimMaxAdminNameLength}})
        .Argument(start || stopType == CTadm_stopNormal || stopType == CTadm_stopImmediate);
    if (admit.RefusedHere()) return admit.Refusal();
    wire::Request request;
    wire::SwitchService& change =
        Named(start ? *request.mutable_start_service() : *request.mutable_stop_service(), session, mode);
    if (admit.Admitted()) change.set_name(name);
    admit.Defer(request);
    return AnswerAdmin(AskServer(session, request), *tran, mode);
}

}  // namespace

CTstatus CTadm_AddService(CTses_ct session, const char* name, CTkvs_ct info, CTtranInfo* tran, CTmode mode) {
    return StoreService("CTadm_AddService", false, session, name, info, tran, mode);
}

CTstatus CTadm_UpdateService(CTses_ct session, const char* name, CTkvs_ct info, CTtranInfo* tran, CTmode mode) {
    return StoreService("CTadm_UpdateService", true, session, name, info, tran, mode);
}

CTstatus CTadm_RemoveService(CTses_ct session, const char* name, CTtranInfo* tran, CTmode mode) {
    const ClientCallGuard call("CTadm_RemoveService", session, name, Out(tran), mode);
    CallAdmission admit(tran, ReachLink);
    AdmitSession(admit, session, mode, {{name, kSimMaxAdminNameLength}});
    if (admit.RefusedHere()) return admit.Refusal();
    wire::Request request;
    wire::RemoveService& remove = Named(*request.mutable_remove_service(), session, mode);
    if (admit.Admitted()) remove.set_name(name);
    admit.Defer(request);
    return AnswerAdmin(AskServer(session, request), *tran, mode);
}

CTstatus CTadm_GetServiceInfo(CTses_ct session, const char* name, CTkvs_ct info, CTtranInfo* tran, CTmode mode) {
    return QueryService("CTadm_GetServiceInfo", true, session, name, info, tran, mode);
}

CTstatus CTadm_GetServiceState(CTses_ct session, const char* name, CTkvs_ct state, CTtranInfo* tran, CTmode mode) {
    return QueryService("CTadm_GetServiceState", false, session, name, state, tran, mode);
}

CTstatus CTadm_StartService(CTses_ct session, const char* name, CTtranInfo* tran, CTmode mode) {
    const ClientCallGuard call("CTadm_StartService", session, name, Out(tran), mode);
    return SwitchService(true, session, name, 0, tran, mode);
}

CTstatus CTadm_StopService(CTses_ct session, const char* name, CTkey stopType, CTtranInfo* tran, CTmode mode) {
    const ClientCallGuard call("CTadm_StopService", session, name, stopType, Out(tran), mode);
    return SwitchService(false, session, name, stopType, tran, mode);
}

// ---- Service providers and the generic command ------------------------------

CTstatus CTadm_GetSPInfo(CTses_ct session, const char* provider, CTkvs_ct info, CTtranInfo* tran, CTmode mode) {
    const ClientCallGuard call("CTadm_GetSPInfo", session, provider, info, Out(tran), mode);
    CallAdmission admit(tran, ReachLink);
    AdmitSession(admit, session, mode, {{provider, kSimMaxAdminNameLength}}).Set(info);
    if (admit.RefusedHere()) return admit.Refusal();
    wire::Request request;
    wire::GetSPInfo& get = Named(*request.mutable_get_sp_info(), session, mode);
    if (admit.Admitted()) {
        get.set_provider(provider);
        get.set_result_read_only(info == CT_kvsEmpty);
    }
    admit.Defer(request);
    return AnswerAdmin(AskServer(session, request), *tran, mode, info);
}

CTstatus CTadm_DoAdmin(CTses_ct session, const char* provider, CTkey command, CTkvs_ct input, CTkvs_ct output,
                       CTtranInfo* tran, CTmode mode) {
    const ClientCallGuard call("CTadm_DoAdmin", session, provider, command, input, output, Out(tran), mode);
    CallAdmission admit(tran, ReachLink);
    AdmitSession(admit, session, mode, {{provider, kSimMaxAdminNameLength}}).Set(input).Set(output);
    if (admit.RefusedHere()) return admit.Refusal();
    wire::Request request;
    wire::DoAdmin& run = Named(*request.mutable_do_admin(), session, mode);
    if (admit.Admitted()) {
        run.set_provider(provider);
        run.set_command(command);
        *run.mutable_input() = EntriesOf(input);
        run.set_result_read_only(output == CT_kvsEmpty);
    }
    admit.Defer(request);
    return AnswerAdmin(AskServer(session, request), *tran, mode, output);
}

// ---- Run level --------------------------------------------------------------

CTstatus CTadm_SetTargetServerLevel(CTses_ct session, CTint32 level, CTkey changeType, CTtranInfo* tran, CTmode mode) {
    const ClientCallGuard call("CTadm_SetTargetServerLevel", session, level, changeType, Out(tran), mode);
    CallAdmission admit(tran, ReachLink);
    AdmitSession(admit, session, mode).Argument(changeType == CTadm_changeNow || changeType == CTadm_changeGraceful);
    if (admit.RefusedHere()) return admit.Refusal();
    wire::Request request;
    Named(*request.mutable_set_target_server_level(), session, mode).set_level(level);
    admit.Defer(request);
    return AnswerAdmin(AskServer(session, request), *tran, mode);
}

CTstatus CTadm_GetServerLevel(CTses_ct session, CTint32* level, CTtranInfo* tran, CTmode mode) {
    const ClientCallGuard call("CTadm_GetServerLevel", session, Out(level), Out(tran), mode);
    CallAdmission admit(tran, ReachLink);
    AdmitSession(admit, session, mode).Argument(level != nullptr);
    if (admit.RefusedHere()) return admit.Refusal();
    wire::Request request;
    Named(*request.mutable_get_server_level(), session, mode);
    admit.Defer(request);
    const wire::Reply reply = AskServer(session, request);
    if (!reply.refused()) *level = reply.level();
    return AnswerAdmin(reply, *tran, mode);
}

// ---- Counters ---------------------------------------------------------------

CTstatus CTadm_GetCounterInfo(CTses_ct session, CTkvs_ct info, CTtranInfo* tran, CTmode mode) {
    const ClientCallGuard call("CTadm_GetCounterInfo", session, info, Out(tran), mode);
    CallAdmission admit(tran, ReachLink);
    AdmitSession(admit, session, mode).Set(info);
    if (admit.RefusedHere()) return admit.Refusal();
    wire::Request request;
    Named(*request.mutable_get_counter_info(), session, mode).set_result_read_only(info == CT_kvsEmpty);
    admit.Defer(request);
    return AnswerAdmin(AskServer(session, request), *tran, mode, info);
}

CTstatus CTadm_GetCounterValues(CTses_ct session, const CTkey* managers, CTuint32 count, CTkvs_ct values,
                                CTtranInfo* tran, CTmode mode) {
    const ClientCallGuard call("CTadm_GetCounterValues", session, List(managers, count), count, values, Out(tran),
                               mode);
    constexpr CTuint32 kMaxManagers = 2;
    CallAdmission admit(tran, ReachLink);
    AdmitSession(admit, session, mode).Set(values).Argument(count != 0 && count <= kMaxManagers && managers != nullptr);
    if (admit.RefusedHere()) return admit.Refusal();
    wire::Request request;
    wire::GetCounterValues& get = Named(*request.mutable_get_counter_values(), session, mode);
    if (admit.Admitted()) {
        get.mutable_managers()->Add(managers, managers + count);
        get.set_result_read_only(values == CT_kvsEmpty);
    }
    admit.Defer(request);
    return AnswerAdmin(AskServer(session, request), *tran, mode, values);
}
