/*
 * Runs one typed command that calls a library function: it turns the tokens of the line into typed
 * arguments, makes the call, records the resulting status and decides how the run goes on. The
 * ArgIn, ArgOut, ArgInOut and ArgCreate methods pick a type code and a direction. Bind then
 * resolves the token at that position to the address of a variable's value or of a parsed
 * constant, prompting until it succeeds or the command is abandoned. The variables bound so far
 * are remembered in held, which stops a later output argument from recreating one that is already
 * in use. Parsed constants stay in per-position slots, so their addresses remain usable after the
 * binding method returns.
 */
#include "values/ctfunction.h"

#include "ct_kvs.h"
#include "io/output.h"
#include "shell/shell.h"
#include "shell/variables.h"
#include "values/conversions.h"

#include <cstring>
#include <string>

namespace {

// The leading '%' makes it a variable name by the rule of IsVariableName, so a later command can
// take the last status as an argument of type STATUS.
constexpr const char* kReturnVariable = "%return";

// The only commands in which a conference may stand for a group.
bool TakesConferenceForGroup(const char* name) {
    // The comparison is exact, case included, so a renamed command loses the exception in
    // TypesAreCompatible.
    return std::strcmp(name, "CTconn_Attach") == 0 || std::strcmp(name, "CTconn_Bridge") == 0 ||
           std::strcmp(name, "CTconn_Loopback") == 0;
}

}  // namespace

W1T_CTfunction::W1T_CTfunction(W1T_Shell* shell) : W1T_Instruction(shell) {}

// The order matters: the tokens must be read before ExecuteCTfunction binds arguments from them,
// and printed before WipeTokens removes them.
W1T_EndResult_e W1T_CTfunction::Execute(char* line, Exec_e mode) {
    ResetCanExecute(mode);
    TokensIn(line);
    // Bindings belong to one command. Entries left from the previous line would make HeldElsewhere
    // report variables that this line does not use.
    held.fill(nullptr);
    const CTuint32 status = ExecuteCTfunction();
    WasCanExecuteCalled();
    // A later CanExecute echoes nothing more; it tells whether the command ran.
    if (CanExecute() == 1) {
        // The four bytes of the status go straight into the variable's value area. When no
        // variable comes back the status is not recorded, but the verdict below still receives it.
        if (W1T_Variable* result = GetVarTab()->NewVariable(kReturnVariable, CTkvs_valtypStatus)) {
            std::memcpy(result->GetPtr(), &status, sizeof status);
        }
    }
    TokensOut('(', ',', ')');
    WipeTokens();
    // This lies outside the CanExecute test, so the verdict is asked even when the command did not
    // run. Without an On command the run simply continues.
    if (W1T_StatusVerdict* on = OnCommand()) return on->Action(status);
    return W1T_Continue;
}

// The lookup result is kept after the first success. A missing command, or one that is no
// W1T_StatusVerdict, leaves the pointer null, so the next call searches again.
W1T_StatusVerdict* W1T_CTfunction::OnCommand() {
    if (onCommand == nullptr) onCommand = dynamic_cast<W1T_StatusVerdict*>(Shell()->CapabilitiesFind("On"));
    return onCommand;
}

// The caller's punctuation is ignored: these commands are printed as a parenthesised list with
// commas, whatever is asked for.
int W1T_CTfunction::TokensOut(char /*open*/, char /*separator*/, char /*close*/) {
    return W1T_Instruction::TokensOut('(', ',', ')');
}

// INT and UINT stand for each other because both are 32 bits wide and the value area is used as it
// is, without conversion. The group exception works one way only: a conference may fill a group
// position, but a group never fills a conference position.
int W1T_CTfunction::TypesAreCompatible(CTuint32 wanted, CTuint32 actual) {
    if (wanted == actual) return 1;
    if ((wanted == CTkvs_valtypInt && actual == CTkvs_valtypUInt) ||
        (wanted == CTkvs_valtypUInt && actual == CTkvs_valtypInt)) {
        return 1;
    }
    if (wanted == CTkvs_valtypGroup && actual == CTkvs_valtypConference && TakesConferenceForGroup(Name())) {
        return 1;
    }
    return 0;
}

void* W1T_CTfunction::Bind(BindKind kind, long position, CTuint32 type, const char* prompt) {
    // Positions beyond the last slot could not be recorded in held or given a constant slot, so
    // the command is given up rather than prompted for.
    if (position > kMaxPosition) {
        Abandon();
        return nullptr;
    }
    void* bound = nullptr;
    // A failed attempt prompts and then starts again from the token at the position, so a wrong
    // name, type or constant can be corrected without retyping the line.
    while (!Abandoned()) {
        bool found = false;
        switch (kind) {
            case BindKind::In:
                // The variable is tried first. For a token such as '%x' that fails there, GetConst
                // refuses as well, so a misspelt variable is never read as a constant.
                found = GetVar(position, W1T_MustExist, type, bound) == 1 || GetConst(position, type, bound) == 1;
                break;
            case BindKind::InOut:
                // Constants are not accepted here, because the function called writes its result
                // back through the address.
                found = GetVar(position, W1T_MustExist, type, bound) == 1;
                break;
            case BindKind::Out:
                found = GetVar(position, W1T_CreateOrReuse, type, bound) == 1;
                break;
        }
        if (found) return bound;
        Prompt(prompt, position);
    }
    // Null is returned instead of bound, since a failed GetConst may have left bound pointing at a
    // slot without a valid value.
    return nullptr;
}

void* W1T_CTfunction::Init4In(long position, CTuint32 type, const char* prompt) {
    return Bind(BindKind::In, position, type, prompt);
}

void* W1T_CTfunction::Init4InOut(long position, CTuint32 type, const char* prompt) {
    return Bind(BindKind::InOut, position, type, prompt);
}

void* W1T_CTfunction::Init4Out(long position, CTuint32 type, const char* prompt) {
    return Bind(BindKind::Out, position, type, prompt);
}

// Finds the variable the token names, creating it for outputs. A missing variable gives null
// silently, while one of the wrong type also prints an error; in both cases Bind prompts again.
W1T_Variable* W1T_CTfunction::GetVarObj(long position, W1T_Existance_e existance, CTuint32 type) {
    const char* token = GetToken(position);
    if (token == nullptr) return nullptr;
    W1T_Variable* variable = GetVarTab()->GetVariable(token);
    // When the same variable is already bound at another position, NewVariable is skipped and the
    // existing object is used, so both arguments share one value area. Its present type must then
    // fit: '%a' bound as INT at position 1 passes as a UINT output at position 2, but not as a
    // FLOAT.
    if (existance == W1T_CreateOrReuse && !HeldElsewhere(variable, position)) {
        variable = GetVarTab()->NewVariable(token, type);
    }
    if (variable != nullptr && TypesAreCompatible(type, variable->GetType()) == 0) {
        const std::string message = std::string("ERROR: Variable '") + variable->GetName() + "' at position " +
                                    std::to_string(position) + " has incompatible type.";
        ShellOut()->StdOutAndStandardLog(message.c_str(), 1);
        return nullptr;
    }
    return variable;
}

int W1T_CTfunction::GetVar(long position, W1T_Existance_e existance, CTuint32 type, void*& pointer) {
    if (IsVariableName(position) == 0) return 0;
    W1T_Variable* variable = GetVarObj(position, existance, type);
    if (variable == nullptr) return 0;
    pointer = variable->GetPtr();
    // Recorded only after success, so that HeldElsewhere sees just the variables whose addresses
    // have been handed out.
    if (position >= 0 && position <= kMaxPosition) held[static_cast<std::size_t>(position)] = variable;
    return 1;
}

// The position itself is left out of the search, so binding the same place again after a prompt
// does not count as a conflict.
bool W1T_CTfunction::HeldElsewhere(const W1T_Variable* variable, long position) const {
    if (variable == nullptr) return false;
    for (std::size_t place = 0; place < held.size(); ++place) {
        if (held[place] == variable && static_cast<long>(place) != position) return true;
    }
    return false;
}

// Parses the token into the slot of its position, so several constants in one command do not
// overwrite each other. The pointer is set before parsing, so callers must go by the result and
// not by the pointer.
int W1T_CTfunction::GetConst(long position, CTuint32 type, void*& pointer) {
    if (IsVariableName(position) == 1) {
        pointer = nullptr;
        return 0;
    }
    const char* token = GetToken(position);
    if (token == nullptr || position < 0 || position > kMaxPosition) return 0;
    // The slots are allocated at the first constant and reused by later commands, whose constants
    // overwrite the earlier ones.
    if (!constants) constants = std::make_unique<ConstantSlots>();
    ConstantSlot& slot = (*constants)[static_cast<std::size_t>(position)];
    pointer = slot.value;
    if (type != CTkvs_valtypString) return Str2Var(token, type, slot.value);

    // A string constant is written in double quotes, which are not part of
    // its text; the text is held to the slot's size.
    char* text = slot.text;
    // The slot's value holds the address of the text, the same layout a STRING variable has, so
    // callers treat both alike. Str2Var is avoided here because it would write the characters
    // themselves into the value area.
    std::memcpy(slot.value, &text, sizeof text);
    text[0] = '\0';
    const std::size_t length = std::strlen(token);
    // A token of two quotes gives an empty text, while a single quote is refused by the length
    // test. For "abc" with its quotes the length is 5 and 3 characters are kept.
    if (length < 2 || token[0] != '"' || token[length - 1] != '"') return 0;
    const std::size_t kept = std::min(length - 2, kMaxStringConstant);
    std::memcpy(text, token + 1, kept);
    text[kept] = '\0';
    return 1;
}

// An absent token counts as no variable; GetConst then refuses it too, which leads to a prompt.
int W1T_CTfunction::IsVariableName(long position) {
    const char* token = GetToken(position);
    return (token != nullptr && token[0] == '%') ? 1 : 0;
}

void W1T_CTfunction::ArgIn_CTint32(long position, CTint32& value, const char* prompt) {
    ArgIn(position, CTkvs_valtypInt, value, prompt);
}
void W1T_CTfunction::ArgOut_CTint32(long position, CTint32*& value, const char* prompt) {
    BindAddress(BindKind::Out, position, CTkvs_valtypInt, value, prompt);
}
void W1T_CTfunction::ArgInOut_CTint32(long position, CTint32*& value, const char* prompt) {
    BindAddress(BindKind::InOut, position, CTkvs_valtypInt, value, prompt);
}
void W1T_CTfunction::ArgIn_CTuint32(long position, CTuint32& value, const char* prompt) {
    ArgIn(position, CTkvs_valtypUInt, value, prompt);
}
void W1T_CTfunction::ArgOut_CTuint32(long position, CTuint32*& value, const char* prompt) {
    BindAddress(BindKind::Out, position, CTkvs_valtypUInt, value, prompt);
}
// The constant is read as a full INT and only its lowest byte is kept: 300 becomes 44 and -1 stays
// -1. When the command is abandoned, value is left untouched.
void W1T_CTfunction::ArgIn_CTint8(long position, signed char& value, const char* prompt) {
    CTint32 whole = 0;
    if (const void* bound = Init4In(position, CTkvs_valtypInt, prompt)) {
        std::memcpy(&whole, bound, sizeof whole);
        value = static_cast<signed char>(whole & 0xFF);
    }
}
void W1T_CTfunction::ArgOut_CTint8(long position, signed char*& value, const char* prompt) {
    BindAddress(BindKind::Out, position, CTkvs_valtypInt, value, prompt);
}
// Same narrowing as for the signed byte, but read as UINT: 300 gives 44, and -1 wraps to
// 4294967295 and gives 255.
void W1T_CTfunction::ArgIn_CTuint8(long position, unsigned char& value, const char* prompt) {
    CTuint32 whole = 0;
    if (const void* bound = Init4In(position, CTkvs_valtypUInt, prompt)) {
        std::memcpy(&whole, bound, sizeof whole);
        value = static_cast<unsigned char>(whole & 0xFFu);
    }
}
void W1T_CTfunction::ArgOut_CTuint8(long position, unsigned char*& value, const char* prompt) {
    BindAddress(BindKind::Out, position, CTkvs_valtypUInt, value, prompt);
}
void W1T_CTfunction::ArgIn_CTbool(long position, CTbool& value, const char* prompt) {
    ArgIn(position, CTkvs_valtypBool, value, prompt);
}
void W1T_CTfunction::ArgOut_CTbool(long position, CTbool*& value, const char* prompt) {
    BindAddress(BindKind::Out, position, CTkvs_valtypBool, value, prompt);
}
void W1T_CTfunction::ArgIn_CTses_ct(long position, CTses_ct& value, const char* prompt) {
    ArgIn(position, CTkvs_valtypSession, value, prompt);
}
void W1T_CTfunction::ArgOut_CTses_ct(long position, CTses_ct*& value, const char* prompt) {
    BindAddress(BindKind::Out, position, CTkvs_valtypSession, value, prompt);
}
// A constant is just a number or a symbol-table name, so its object class is not checked; only
// variables go through TypesAreCompatible.
void W1T_CTfunction::ArgIn_CTgrp_ct(long position, CTgrp_ct& value, const char* prompt) {
    ArgIn(position, CTkvs_valtypGroup, value, prompt);
}
void W1T_CTfunction::ArgOut_CTgrp_ct(long position, CTgrp_ct*& value, const char* prompt) {
    BindAddress(BindKind::Out, position, CTkvs_valtypGroup, value, prompt);
}
void W1T_CTfunction::ArgIn_CTconn_ct(long position, CTconn_ct& value, const char* prompt) {
    ArgIn(position, CTkvs_valtypConnection, value, prompt);
}
void W1T_CTfunction::ArgOut_CTconn_ct(long position, CTconn_ct*& value, const char* prompt) {
    BindAddress(BindKind::Out, position, CTkvs_valtypConnection, value, prompt);
}
void W1T_CTfunction::ArgIn_CTconf_ct(long position, CTconf_ct& value, const char* prompt) {
    ArgIn(position, CTkvs_valtypConference, value, prompt);
}
void W1T_CTfunction::ArgOut_CTconf_ct(long position, CTconf_ct*& value, const char* prompt) {
    BindAddress(BindKind::Out, position, CTkvs_valtypConference, value, prompt);
}
// As a constant, a key is a symbol-table name or '@' and a number, such as '@5' for key 5.
void W1T_CTfunction::ArgIn_CTkey(long position, CTkey& value, const char* prompt) {
    ArgIn(position, CTkvs_valtypSymbol, value, prompt);
}
void W1T_CTfunction::ArgOut_CTkey(long position, CTkey*& value, const char* prompt) {
    BindAddress(BindKind::Out, position, CTkvs_valtypSymbol, value, prompt);
}
// The float parser accepts any text, so a mistyped constant reads as 0.0 and causes no new prompt.
void W1T_CTfunction::ArgIn_CTfloat(long position, float& value, const char* prompt) {
    ArgIn(position, CTkvs_valtypFloat, value, prompt);
}
void W1T_CTfunction::ArgOut_CTfloat(long position, float*& value, const char* prompt) {
    BindAddress(BindKind::Out, position, CTkvs_valtypFloat, value, prompt);
}
void W1T_CTfunction::ArgIn_CTerror(long position, CTerror& value, const char* prompt) {
    ArgIn(position, CTkvs_valtypError, value, prompt);
}
void W1T_CTfunction::ArgOut_CTerror(long position, CTerror*& value, const char* prompt) {
    BindAddress(BindKind::Out, position, CTkvs_valtypError, value, prompt);
}
void W1T_CTfunction::ArgIn_CTstatus(long position, CTstatus& value, const char* prompt) {
    ArgIn(position, CTkvs_valtypStatus, value, prompt);
}
void W1T_CTfunction::ArgOut_CTstatus(long position, CTstatus*& value, const char* prompt) {
    BindAddress(BindKind::Out, position, CTkvs_valtypStatus, value, prompt);
}
void W1T_CTfunction::ArgIn_CTsrv_ct(long position, CTsrv_ct& value, const char* prompt) {
    ArgIn(position, CTkvs_valtypService, value, prompt);
}
void W1T_CTfunction::ArgOut_CTsrv_ct(long position, CTsrv_ct*& value, const char* prompt) {
    BindAddress(BindKind::Out, position, CTkvs_valtypService, value, prompt);
}
// The constant form is '[1->5]', which gives lower 1 and upper 5.
void W1T_CTfunction::ArgIn_CTirange(long position, CTirange& value, const char* prompt) {
    ArgIn(position, CTkvs_valtypIRange, value, prompt);
}
void W1T_CTfunction::ArgOut_CTirange(long position, CTirange*& value, const char* prompt) {
    BindAddress(BindKind::Out, position, CTkvs_valtypIRange, value, prompt);
}
void W1T_CTfunction::ArgIn_CTfrange(long position, CTfrange& value, const char* prompt) {
    ArgIn(position, CTkvs_valtypFRange, value, prompt);
}
void W1T_CTfunction::ArgOut_CTfrange(long position, CTfrange*& value, const char* prompt) {
    BindAddress(BindKind::Out, position, CTkvs_valtypFRange, value, prompt);
}
// Bound as InOut although it is only read, because a set has no text form that can be parsed: it
// must come from an existing variable.
void W1T_CTfunction::ArgIn_CTkvs_ct(long position, CTkvs_ct& value, const char* prompt) {
    if (const void* bound = Init4InOut(position, CTkvs_valtypKVSet, prompt)) std::memcpy(&value, bound, sizeof value);
}
// The variable must already exist, since the function works on the handle it holds;
// ArgCreate_CTkvs_ct is the form that makes a new variable.
void W1T_CTfunction::ArgOut_CTkvs_ct(long position, CTkvs_ct*& value, const char* prompt) {
    BindAddress(BindKind::InOut, position, CTkvs_valtypKVSet, value, prompt);
}
void W1T_CTfunction::ArgCreate_CTkvs_ct(long position, CTkvs_ct*& value, const char* prompt) {
    BindAddress(BindKind::Out, position, CTkvs_valtypKVSet, value, prompt);
}
void W1T_CTfunction::ArgIn_CTstring(long position, const char*& value, const char* prompt) {
    if (const void* bound = Init4In(position, CTkvs_valtypString, prompt)) std::memcpy(&value, bound, sizeof value);
}
void W1T_CTfunction::ArgOut_CTstring(long position, char**& value, const char* prompt) {
    BindAddress(BindKind::Out, position, CTkvs_valtypString, value, prompt);
}
// Constants are the mode words in either case, such as 'CT_modeAsync' or 'async'; numbers are
// refused.
void W1T_CTfunction::ArgIn_CTmode(long position, CTmode& value, const char* prompt) {
    ArgIn(position, W1T_typeMode, value, prompt);
}
// Constants are typed names such as 'CTint', which yields the code of INT; the number of a code is
// not accepted.
void W1T_CTfunction::ArgIn_CTvaltyp(long position, CTvaltyp& value, const char* prompt) {
    ArgIn(position, W1T_typeValtyp, value, prompt);
}
void W1T_CTfunction::ArgOut_CTvaltyp(long position, CTvaltyp*& value, const char* prompt) {
    BindAddress(BindKind::Out, position, W1T_typeValtyp, value, prompt);
}
void W1T_CTfunction::ArgOut_CTtranInfo(long position, CTtranInfo*& value, const char* prompt) {
    BindAddress(BindKind::InOut, position, W1T_typeTranInfo, value, prompt);
}
void W1T_CTfunction::ArgCreate_CTtranInfo(long position, CTtranInfo*& value, const char* prompt) {
    BindAddress(BindKind::Out, position, W1T_typeTranInfo, value, prompt);
}
// For a STRING the caller gets the address of the characters, taken out of the value area; for
// other types it gets the address of the value area itself.
void W1T_CTfunction::ArgIn_CTvoid(long position, CTuint32 type, void*& value, const char* prompt) {
    void* bound = Init4In(position, type, prompt);
    if (bound == nullptr) return;
    if (type == CTkvs_valtypString) {
        std::memcpy(&value, bound, sizeof value);
    } else {
        value = bound;
    }
}
// A STRING output hands over the text address stored in the variable, so the function writes into
// that text. ArgOut_CTstring differs in passing the address of the place that holds this pointer.
void W1T_CTfunction::ArgOut_CTvoid(long position, CTuint32 type, void*& value, const char* prompt) {
    void* bound = Init4Out(position, type, prompt);
    if (bound == nullptr) return;
    if (type == CTkvs_valtypString) {
        std::memcpy(&value, bound, sizeof value);
    } else {
        value = bound;
    }
}
