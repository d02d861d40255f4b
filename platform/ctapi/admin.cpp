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

// A call that passed the common checks: the session and its server's
// administration state.
struct AdminTarget {
    SimSession* session = nullptr;
    SimServer* server = nullptr;
    SimAdmin* admin = nullptr;
};

// The checks every call makes first, after its record: a live session, the
// texts, a valid mode, room for the transaction. The call adds its own.
CallAdmission& AdmitSession(CallAdmission& admit, CTses_ct session, CTmode mode,
                            std::initializer_list<std::pair<const char*, std::size_t>> texts = {}) {
    admit.Session(session);
    for (const auto& [text, max] : texts) admit.Text(text, max);
    return admit.Mode(mode).Room(mode);
}

// The session and administration state of an admitted call.
AdminTarget TargetOf(const CallAdmission& admit) {
    AdminTarget target;
    target.session = &admit.Completing();
    target.server = &admit.Server();
    target.admin = &SimAdminOf(admit.Server(), kCTadmInitialRunLevel);
    return target;
}

// Ends an admitted call with its completion; a call done without error is
// counted.
CTstatus Finish(const AdminTarget& target, CTmode mode, CTtranInfo& tran, CTkey eventID, CTerror error,
                CTuint32 suberror = 0) {
    if (error == 0) ++target.admin->callsCompleted;
    SimEvent done = CompletionOf(eventID, target.session->Handle(), kSessionClass, error);
    done.suberror = suberror;
    return FinishCall(*target.session, mode, tran, std::move(done));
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

// A new set holding the source's entries, or an empty SimSet with the error.
SimSet CopyOf(CTkvs_ct source, CTerror& error) {
    SimSet copy;
    error = CopyEventData(source, copy);
    return copy;
}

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

// ---- Information sets -------------------------------------------------------

CTerror PutServiceInfo(CTkvs_ct destination, const std::string& name, const SimAdminService& service, bool withInfo) {
    SimSet info;
    info.PutString(CTadm_keyServiceName, name);
    info.PutSymbol(CTadm_keyServiceState, service.running ? CTadm_stateRunning : CTadm_stateStopped);
    if (withInfo) info.PutSet(CTadm_keyServiceInfo, service.info);
    return PutEventData(destination, info);
}

CTuint32 CounterOf(const SimServer& server, const SimAdmin& admin, CTkey counter) {
    switch (counter) {
        case CTadm_ctrSessionsOpened:
            return server.counts.sessionsOpened;
        case CTadm_ctrSessionsOpen:
            return static_cast<CTuint32>(server.SessionCount());
        case CTadm_ctrEventsPosted:
            return server.counts.eventsPosted;
        case CTadm_ctrCommandsCompleted:
            return server.counts.transactionsCompleted;
        case CTadm_ctrGroupsCreated:
            return server.counts.groupsCreated;
        case CTadm_ctrCallsOffered:
            return server.counts.callsOffered;
        case CTadm_ctrAdminCalls:
            return admin.callsCompleted;
        case CTadm_keyProfileCount:
            return static_cast<CTuint32>(admin.profiles.size());
        case CTadm_keyServiceCount:
            return static_cast<CTuint32>(admin.services.size());
        default:
            return 0;
    }
}

constexpr CTkey kServerCounters[] = {CTadm_ctrSessionsOpened,    CTadm_ctrSessionsOpen,  CTadm_ctrEventsPosted,
                                     CTadm_ctrCommandsCompleted, CTadm_ctrGroupsCreated, CTadm_ctrCallsOffered};
constexpr CTkey kAdminCounters[] = {CTadm_ctrAdminCalls, CTadm_keyProfileCount, CTadm_keyServiceCount};

// Shared by add and update: the profile's data copied in; must (or must not)
// exist already.
CTstatus StoreProfile(const char* function, CTkey eventID, bool mustExist, CTses_ct session, const char* name,
                      const char* profileClass, CTkvs_ct data, CTtranInfo* tran, CTmode mode) {
    const ClientCallGuard call(function, session, name, profileClass, data, Out(tran), mode);
    CallAdmission admit(tran);
    AdmitSession(admit, session, mode, {{name, kSimMaxAdminNameLength}, {profileClass, kSimMaxAdminNameLength}}).Set(data);
    if (!admit.Admitted()) return admit.Refusal();
    const AdminTarget target = TargetOf(admit);
    auto& profiles = target.admin->profiles;
    const auto id = std::make_pair(std::string(name), std::string(profileClass));
    const auto found = profiles.find(id);
    CTerror error = 0;
    if (mustExist && found == profiles.end()) {
        error = CTadm_errNoProfile;
    } else if (!mustExist && found != profiles.end()) {
        error = CTadm_errProfileExists;
    } else if (found == profiles.end() && profiles.size() >= kSimMaxProfiles) {
        error = CTerr_LimitReached;
    } else {
        SimSet copy = CopyOf(data, error);
        if (error == 0) profiles[id] = std::move(copy);
    }
    return Finish(target, mode, *tran, eventID, error);
}

}  // namespace

// ---- Profiles ---------------------------------------------------------------

CTstatus CTadm_AddProfile(CTses_ct session, const char* name, const char* profileClass, CTkvs_ct data, CTtranInfo* tran,
                          CTmode mode) {
    return StoreProfile("CTadm_AddProfile", CTadm_evtAddProfileDone, false, session, name, profileClass, data, tran,
                        mode);
}

CTstatus CTadm_UpdateProfile(CTses_ct session, const char* name, const char* profileClass, CTkvs_ct data,
                             CTtranInfo* tran, CTmode mode) {
    return StoreProfile("CTadm_UpdateProfile", CTadm_evtUpdateProfileDone, true, session, name, profileClass, data,
                        tran, mode);
}

CTstatus CTadm_RemoveProfile(CTses_ct session, const char* name, const char* profileClass, CTtranInfo* tran,
                             CTmode mode) {
    const ClientCallGuard call("CTadm_RemoveProfile", session, name, profileClass, Out(tran), mode);
    CallAdmission admit(tran);
    AdmitSession(admit, session, mode, {{name, kSimMaxAdminNameLength}, {profileClass, kSimMaxAdminNameLength}});
    if (!admit.Admitted()) return admit.Refusal();
    const AdminTarget target = TargetOf(admit);
    const bool removed = target.admin->profiles.erase({name, profileClass}) != 0;
    return Finish(target, mode, *tran, CTadm_evtRemoveProfileDone, removed ? 0 : CTadm_errNoProfile);
}

CTstatus CTadm_ImportProfile(CTses_ct session, const char* file, const char* name, const char* profileClass,
                             CTtranInfo* tran, CTmode mode) {
    const ClientCallGuard call("CTadm_ImportProfile", session, file, name, profileClass, Out(tran), mode);
    CallAdmission admit(tran);
    AdmitSession(admit, session, mode, {{file, kMaxFileNameLength}, {name, kSimMaxAdminNameLength}, {profileClass, kSimMaxAdminNameLength}});
    if (!admit.Admitted()) return admit.Refusal();
    const AdminTarget target = TargetOf(admit);
    auto& profiles = target.admin->profiles;
    const auto id = std::make_pair(std::string(name), std::string(profileClass));
    if (profiles.count(id) == 0 && profiles.size() >= kSimMaxProfiles) {
        return Finish(target, mode, *tran, CTadm_evtImportProfileDone, CTerr_LimitReached);
    }
    SimSet profile;
    CTuint32 badLine = 0;
    const CTerror error = ReadProfileFile(file, profile, badLine);
    if (error == 0) profiles[id] = std::move(profile);
    return Finish(target, mode, *tran, CTadm_evtImportProfileDone, error, badLine);
}

CTstatus CTadm_ExportProfile(CTses_ct session, const char* file, const char* name, const char* profileClass,
                             CTtranInfo* tran, CTmode mode) {
    const ClientCallGuard call("CTadm_ExportProfile", session, file, name, profileClass, Out(tran), mode);
    CallAdmission admit(tran);
    AdmitSession(admit, session, mode, {{file, kMaxFileNameLength}, {name, kSimMaxAdminNameLength}, {profileClass, kSimMaxAdminNameLength}});
    if (!admit.Admitted()) return admit.Refusal();
    const AdminTarget target = TargetOf(admit);
    const auto found = target.admin->profiles.find({name, profileClass});
    if (found == target.admin->profiles.end()) {
        return Finish(target, mode, *tran, CTadm_evtExportProfileDone, CTadm_errNoProfile);
    }
    std::string text;
    ClientSet profile;
    CTerror error = profile.Made() ? KvsPutMessage(profile.Handle(), found->second.Message()) : CTerr_LimitReached;
    if (error == 0) error = ProfileText(profile.Handle(), text);
    // Written whole or not at all: a failed export leaves the file as it was.
    if (error == 0 && !HostWriteFileAtomically(file, text)) error = CTadm_errCannotWriteFile;
    return Finish(target, mode, *tran, CTadm_evtExportProfileDone, error);
}

CTstatus CTadm_GetProfileInfo(CTses_ct session, const char* name, const char* profileClass, CTbool getData,
                              CTkvs_ct info, CTtranInfo* tran, CTmode mode) {
    const ClientCallGuard call("CTadm_GetProfileInfo", session, name, profileClass, getData, info, Out(tran), mode);
    CallAdmission admit(tran);
    AdmitSession(admit, session, mode, {{name, kSimMaxAdminNameLength}, {profileClass, kSimMaxAdminNameLength}}).Set(info);
    if (!admit.Admitted()) return admit.Refusal();
    const AdminTarget target = TargetOf(admit);
    const auto found = target.admin->profiles.find({name, profileClass});
    if (found == target.admin->profiles.end()) {
        return Finish(target, mode, *tran, CTadm_evtGetProfileInfoDone, CTadm_errNoProfile);
    }
    SimSet answer;
    answer.PutString(CTadm_keyProfileName, name);
    answer.PutString(CTadm_keyProfileClass, profileClass);
    answer.PutUInt(CTadm_keyEntryCount, found->second.Count());
    if (getData != 0) answer.PutSet(CTadm_keyProfileData, found->second);
    const CTerror error = PutEventData(info, answer);
    return Finish(target, mode, *tran, CTadm_evtGetProfileInfoDone, error);
}

// ---- Services ---------------------------------------------------------------

CTstatus CTadm_AddService(CTses_ct session, const char* name, CTkvs_ct info, CTtranInfo* tran, CTmode mode) {
    const ClientCallGuard call("CTadm_AddService", session, name, info, Out(tran), mode);
    CallAdmission admit(tran);
    AdmitSession(admit, session, mode, {{name, kSimMaxAdminNameLength}}).Set(info);
    if (!admit.Admitted()) return admit.Refusal();
    const AdminTarget target = TargetOf(admit);
    auto& services = target.admin->services;
    CTerror error = 0;
    if (services.count(name) != 0) {
        error = CTadm_errServiceExists;
    } else if (services.size() >= kSimMaxAdminServices) {
        error = CTerr_LimitReached;
    } else {
        SimSet copy = CopyOf(info, error);
        if (error == 0) services[name].info = std::move(copy);
    }
    return Finish(target, mode, *tran, CTadm_evtAddServiceDone, error);
}

CTstatus CTadm_UpdateService(CTses_ct session, const char* name, CTkvs_ct info, CTtranInfo* tran, CTmode mode) {
    const ClientCallGuard call("CTadm_UpdateService", session, name, info, Out(tran), mode);
    CallAdmission admit(tran);
    AdmitSession(admit, session, mode, {{name, kSimMaxAdminNameLength}}).Set(info);
    if (!admit.Admitted()) return admit.Refusal();
    const AdminTarget target = TargetOf(admit);
    const auto found = target.admin->services.find(name);
    CTerror error = 0;
    if (found == target.admin->services.end()) {
        error = CTadm_errNoService;
    } else {
        SimSet copy = CopyOf(info, error);
        if (error == 0) found->second.info = std::move(copy);
    }
    return Finish(target, mode, *tran, CTadm_evtUpdateServiceDone, error);
}

CTstatus CTadm_RemoveService(CTses_ct session, const char* name, CTtranInfo* tran, CTmode mode) {
    const ClientCallGuard call("CTadm_RemoveService", session, name, Out(tran), mode);
    CallAdmission admit(tran);
    AdmitSession(admit, session, mode, {{name, kSimMaxAdminNameLength}});
    if (!admit.Admitted()) return admit.Refusal();
    const AdminTarget target = TargetOf(admit);
    const auto found = target.admin->services.find(name);
    CTerror error = 0;
    if (found == target.admin->services.end()) {
        error = CTadm_errNoService;
    } else if (found->second.running) {
        error = CTadm_errServiceRunning;
    } else {
        target.admin->services.erase(found);
    }
    return Finish(target, mode, *tran, CTadm_evtRemoveServiceDone, error);
}

namespace {

// Shared by the two service queries: the name and state, and for the info
// the configuration, into the caller's set.
CTstatus QueryService(const char* function, CTkey eventID, bool withInfo, CTses_ct session, const char* name,
                      CTkvs_ct answer, CTtranInfo* tran, CTmode mode) {
    const ClientCallGuard call(function, session, name, answer, Out(tran), mode);
    CallAdmission admit(tran);
    AdmitSession(admit, session, mode, {{name, kSimMaxAdminNameLength}}).Set(answer);
    if (!admit.Admitted()) return admit.Refusal();
    const AdminTarget target = TargetOf(admit);
    const auto found = target.admin->services.find(name);
    const CTerror error = found == target.admin->services.end()
                              ? CTadm_errNoService
                              : PutServiceInfo(answer, found->first, found->second, withInfo);
    return Finish(target, mode, *tran, eventID, error);
}

// Shared by start and stop: the service must be in the other state.
CTstatus SwitchService(CTkey eventID, bool start, CTses_ct session, const char* name, CTkey stopType, CTtranInfo* tran,
                       CTmode mode) {
    CallAdmission admit(tran);
    AdmitSession(admit, session, mode, {{name, kSimMaxAdminNameLength}})
        .Argument(start || stopType == CTadm_stopNormal || stopType == CTadm_stopImmediate);
    if (!admit.Admitted()) return admit.Refusal();
    const AdminTarget target = TargetOf(admit);
    const auto found = target.admin->services.find(name);
    CTerror error = 0;
    if (found == target.admin->services.end()) {
        error = CTadm_errNoService;
    } else if (found->second.running == start) {
        error = start ? CTadm_errServiceRunning : CTadm_errServiceStopped;
    } else {
        found->second.running = start;
    }
    return Finish(target, mode, *tran, eventID, error);
}

}  // namespace

CTstatus CTadm_GetServiceInfo(CTses_ct session, const char* name, CTkvs_ct info, CTtranInfo* tran, CTmode mode) {
    return QueryService("CTadm_GetServiceInfo", CTadm_evtGetServiceInfoDone, true, session, name, info, tran, mode);
}

CTstatus CTadm_GetServiceState(CTses_ct session, const char* name, CTkvs_ct state, CTtranInfo* tran, CTmode mode) {
    return QueryService("CTadm_GetServiceState", CTadm_evtGetServiceStateDone, false, session, name, state, tran, mode);
}

CTstatus CTadm_StartService(CTses_ct session, const char* name, CTtranInfo* tran, CTmode mode) {
    const ClientCallGuard call("CTadm_StartService", session, name, Out(tran), mode);
    return SwitchService(CTadm_evtStartServiceDone, true, session, name, 0, tran, mode);
}

CTstatus CTadm_StopService(CTses_ct session, const char* name, CTkey stopType, CTtranInfo* tran, CTmode mode) {
    const ClientCallGuard call("CTadm_StopService", session, name, stopType, Out(tran), mode);
    return SwitchService(CTadm_evtStopServiceDone, false, session, name, stopType, tran, mode);
}

// ---- Service providers and the generic command ------------------------------

CTstatus CTadm_GetSPInfo(CTses_ct session, const char* provider, CTkvs_ct info, CTtranInfo* tran, CTmode mode) {
    const ClientCallGuard call("CTadm_GetSPInfo", session, provider, info, Out(tran), mode);
    CallAdmission admit(tran);
    AdmitSession(admit, session, mode, {{provider, kSimMaxAdminNameLength}}).Set(info);
    if (!admit.Admitted()) return admit.Refusal();
    const AdminTarget target = TargetOf(admit);
    CTerror error = CTadm_errUnknownProvider;
    if (std::string_view(provider) == kCTadmServiceProvider) {
        SimSet answer;
        answer.PutString(CTadm_keySPName, kCTadmServiceProvider);
        answer.PutSymbol(CTadm_keySPState, CTadm_stateInService);
        error = PutEventData(info, answer);
    }
    return Finish(target, mode, *tran, CTadm_evtGetSPInfoDone, error);
}

CTstatus CTadm_DoAdmin(CTses_ct session, const char* provider, CTkey command, CTkvs_ct input, CTkvs_ct output,
                       CTtranInfo* tran, CTmode mode) {
    const ClientCallGuard call("CTadm_DoAdmin", session, provider, command, input, output, Out(tran), mode);
    CallAdmission admit(tran);
    AdmitSession(admit, session, mode, {{provider, kSimMaxAdminNameLength}}).Set(input).Set(output);
    if (!admit.Admitted()) return admit.Refusal();
    const AdminTarget target = TargetOf(admit);
    CTerror error = 0;
    if (std::string_view(provider) != kCTadmServiceProvider) {
        error = CTadm_errUnknownProvider;
    } else if (command == CTadm_cmdEcho) {
        SimSet copy = CopyOf(input, error);
        if (error == 0) error = PutEventData(output, copy);
    } else if (command == CTadm_cmdListServices || command == CTadm_cmdStatistics) {
        SimSet answer;
        if (command == CTadm_cmdListServices) {
            std::vector<std::string> names;
            for (const auto& entry : target.admin->services) names.push_back(entry.first);
            answer.PutStringArray(CTadm_keyServiceName, names);
        } else {
            answer.PutUInt(CTadm_keyProfileCount, static_cast<CTuint32>(target.admin->profiles.size()));
            answer.PutUInt(CTadm_keyServiceCount, static_cast<CTuint32>(target.admin->services.size()));
        }
        error = PutEventData(output, answer);
    } else {
        error = CTadm_errUnknownCommand;
    }
    return Finish(target, mode, *tran, CTadm_evtDoAdminDone, error);
}

// ---- Run level --------------------------------------------------------------

CTstatus CTadm_SetTargetServerLevel(CTses_ct session, CTint32 level, CTkey changeType, CTtranInfo* tran, CTmode mode) {
    const ClientCallGuard call("CTadm_SetTargetServerLevel", session, level, changeType, Out(tran), mode);
    CallAdmission admit(tran);
    AdmitSession(admit, session, mode).Argument(changeType == CTadm_changeNow || changeType == CTadm_changeGraceful);
    if (!admit.Admitted()) return admit.Refusal();
    const AdminTarget target = TargetOf(admit);
    CTerror error = CTadm_errBadLevel;
    if (level >= kCTadmMinRunLevel && level <= kCTadmMaxRunLevel) {
        target.admin->runLevel = level;
        error = 0;
    }
    return Finish(target, mode, *tran, CTadm_evtSetTargetServerLevelDone, error);
}

CTstatus CTadm_GetServerLevel(CTses_ct session, CTint32* level, CTtranInfo* tran, CTmode mode) {
    const ClientCallGuard call("CTadm_GetServerLevel", session, Out(level), Out(tran), mode);
    CallAdmission admit(tran);
    AdmitSession(admit, session, mode).Argument(level != nullptr);
    if (!admit.Admitted()) return admit.Refusal();
    const AdminTarget target = TargetOf(admit);
    *level = target.admin->runLevel;
    // The level also comes in the completion's data, for an asynchronous caller.
    SimEvent done = CompletionOf(CTadm_evtGetServerLevelDone, session, kSessionClass);
    done.data.PutInt(CTadm_keyRunLevel, *level);
    ++target.admin->callsCompleted;
    return FinishCall(*target.session, mode, *tran, std::move(done));
}

// ---- Counters ---------------------------------------------------------------

CTstatus CTadm_GetCounterInfo(CTses_ct session, CTkvs_ct info, CTtranInfo* tran, CTmode mode) {
    const ClientCallGuard call("CTadm_GetCounterInfo", session, info, Out(tran), mode);
    CallAdmission admit(tran);
    AdmitSession(admit, session, mode).Set(info);
    if (!admit.Admitted()) return admit.Refusal();
    const AdminTarget target = TargetOf(admit);
    SimSet answer;
    answer.PutUIntArray(CTadm_keyCounterManagers, {CTadm_cmgrServer, CTadm_cmgrAdmin});
    const CTerror error = PutEventData(info, answer);
    return Finish(target, mode, *tran, CTadm_evtGetCounterInfoDone, error);
}

CTstatus CTadm_GetCounterValues(CTses_ct session, const CTkey* managers, CTuint32 count, CTkvs_ct values,
                                CTtranInfo* tran, CTmode mode) {
    const ClientCallGuard call("CTadm_GetCounterValues", session, List(managers, count), count, values, Out(tran),
                               mode);
    CallAdmission admit(tran);
    constexpr CTuint32 kMaxManagers = 2;
    AdmitSession(admit, session, mode).Set(values).Argument(count != 0 && count <= kMaxManagers && managers != nullptr);
    if (!admit.Admitted()) return admit.Refusal();
    const AdminTarget target = TargetOf(admit);
    SimSet answer;
    CTerror error = 0;
    for (CTuint32 n = 0; n < count && error == 0; ++n) {
        if (managers[n] == CTadm_cmgrServer) {
            for (const CTkey counter : kServerCounters) {
                answer.PutUInt(counter, CounterOf(*target.server, *target.admin, counter));
            }
        } else if (managers[n] == CTadm_cmgrAdmin) {
            // This call is counted too, before it completes.
            for (const CTkey counter : kAdminCounters) {
                const CTuint32 value = CounterOf(*target.server, *target.admin, counter);
                answer.PutUInt(counter, counter == CTadm_ctrAdminCalls ? value + 1 : value);
            }
        } else {
            error = CTadm_errUnknownManager;
        }
    }
    if (error == 0) error = PutEventData(values, answer);
    return Finish(target, mode, *tran, CTadm_evtGetCounterValuesDone, error);
}
