/*
 * Runs the call-routing commands by binding shell arguments and passing them to the CTscr_
 * functions of the client library. The factories at the end create the commands; when one runs,
 * its ExecuteCTfunction binds numbered positions, asks CanExecute and returns the library's
 * status, or CT_statusFail without calling the library. Two commands begin from a session, while
 * the others act on a group handle. Answering and dropping share a template because their argument
 * lists are the same.
 */
#include "api/callrouting_functions.h"

#include "ct_scr.h"
#include "values/ctfunction.h"

namespace {

constexpr const char* kScrSessionPrompt = "Session handle";
// Used for the group acted on, at position 1. A transfer also needs a second group and gives that
// one its own prompt, so the user can tell them apart.
constexpr const char* kScrGroupPrompt = "Group Handle variable name";
// States the unit: the number goes to the library as typed, with no conversion here, so 5000 means
// five seconds.
constexpr const char* kScrTimeoutPrompt = "Timeout (in ms)";
constexpr const char* kScrOptionsPrompt = "Optional Arguments";
constexpr const char* kScrTranPrompt = "Transaction event";
constexpr const char* kScrModePrompt = "Mode";

// A group, a time-out, the options, the record and the mode.
template <FixedText kName, FixedText kHelp, CTstatus (*Call)(CTgrp_ct, CTint32, CTkvs_ct, CTtranInfo*, CTmode)>
class W1T_ScrGroupCallCommand : public W1T_NamedFunction<kName, kHelp> {
public:
    using W1T_NamedFunction<kName, kHelp>::W1T_NamedFunction;

protected:
    // Inside the template the binders need this->, because the base class depends on the template
    // parameters and is not searched for plain names.
    CTuint32 ExecuteCTfunction() override {
        CTgrp_ct group{};
        CTint32 timeout{};
        CTkvs_ct options{};
        CTtranInfo* tran{};
        CTmode mode{};
        this->ArgIn_CTgrp_ct(1, group, kScrGroupPrompt);
        this->ArgIn_CTint32(2, timeout, kScrTimeoutPrompt);
        this->ArgIn_CTkvs_ct(3, options, kScrOptionsPrompt);
        this->ArgOut_CTtranInfo(4, tran, kScrTranPrompt);
        this->ArgIn_CTmode(5, mode, kScrModePrompt);
        if (!this->CanExecute()) return CT_statusFail;
        // Group, time-out, options, record and mode are passed in binding order. The function is a
        // template argument, so one with a different parameter list fails to compile.
        return Call(group, timeout, options, tran, mode);
    }
};

class W1T_CTscr_MakeCall : public W1T_NamedFunction<"CTscr_MakeCall", "Make an outbound call from SCR"> {
public:
    using W1T_NamedFunction::W1T_NamedFunction;

protected:
    // Works from a session because no group is among its arguments. Destination, service ID and
    // configuration are three strings in a row at 2, 3 and 4; exchanging any two compiles, so the
    // order must match the library's.
    CTuint32 ExecuteCTfunction() override {
        CTses_ct session{};
        const char* destination{};
        const char* asi{};
        const char* configuration{};
        CTint32 timeout{};
        CTkvs_ct options{};
        CTtranInfo* tran{};
        CTmode mode{};
        ArgIn_CTses_ct(1, session, kScrSessionPrompt);
        ArgIn_CTstring(2, destination, "Destination address to call");
        ArgIn_CTstring(3, asi, "Application Service ID");
        ArgIn_CTstring(4, configuration, "Configuration");
        ArgIn_CTint32(5, timeout, kScrTimeoutPrompt);
        ArgIn_CTkvs_ct(6, options, kScrOptionsPrompt);
        ArgOut_CTtranInfo(7, tran, kScrTranPrompt);
        ArgIn_CTmode(8, mode, kScrModePrompt);
        // A refusal ends the command here, before any call is placed.
        if (!CanExecute()) return CT_statusFail;
        return CTscr_MakeCall(session, destination, asi, configuration, timeout, options, tran, mode);
    }
};

class W1T_CTscr_RequestGroup : public W1T_NamedFunction<"CTscr_RequestGroup", "Requests a group from the SCR"> {
public:
    using W1T_NamedFunction::W1T_NamedFunction;

protected:
    // Takes no time-out, unlike the other commands in this family, so the options come at 4,
    // straight after the ACT.
    CTuint32 ExecuteCTfunction() override {
        CTses_ct session{};
        const char* asi{};
        // Unsigned, unlike the time-outs, and therefore bound with the CTuint32 binder.
        CTuint32 act{};
        CTkvs_ct options{};
        CTtranInfo* tran{};
        CTmode mode{};
        ArgIn_CTses_ct(1, session, kScrSessionPrompt);
        ArgIn_CTstring(2, asi, "Application Service ID");
        ArgIn_CTuint32(3, act, "ACT");
        ArgIn_CTkvs_ct(4, options, kScrOptionsPrompt);
        ArgOut_CTtranInfo(5, tran, kScrTranPrompt);
        ArgIn_CTmode(6, mode, kScrModePrompt);
        if (!CanExecute()) return CT_statusFail;
        return CTscr_RequestGroup(session, asi, act, options, tran, mode);
    }
};

// Adds only the texts and the library function; positions and gate come from the template.
class W1T_CTscr_AnswerCall : public W1T_ScrGroupCallCommand<"CTscr_AnswerCall", "Answer a Call", CTscr_AnswerCall> {
public:
    using W1T_ScrGroupCallCommand::W1T_ScrGroupCallCommand;
};

// Takes a time-out and options just as answering does: group 1, time-out 2, options 3. A change to
// the template reaches both commands.
class W1T_CTscr_DropCall : public W1T_ScrGroupCallCommand<"CTscr_DropCall", "Drop a Call", CTscr_DropCall> {
public:
    using W1T_ScrGroupCallCommand::W1T_ScrGroupCallCommand;
};

class W1T_CTscr_MakeConsultationCall
    : public W1T_NamedFunction<"CTscr_MakeConsultationCall", "Make a Consultation Call"> {
public:
    using W1T_NamedFunction::W1T_NamedFunction;

protected:
    // The destination stands between the group and the time-out, which shifts the rest by one
    // against the shared template: time-out from 2 to 3, options from 3 to 4.
    CTuint32 ExecuteCTfunction() override {
        CTgrp_ct group{};
        const char* destination{};
        CTint32 timeout{};
        CTkvs_ct options{};
        CTtranInfo* tran{};
        CTmode mode{};
        ArgIn_CTgrp_ct(1, group, kScrGroupPrompt);
        ArgIn_CTstring(2, destination, "Destination Address");
        ArgIn_CTint32(3, timeout, kScrTimeoutPrompt);
        ArgIn_CTkvs_ct(4, options, kScrOptionsPrompt);
        ArgOut_CTtranInfo(5, tran, kScrTranPrompt);
        ArgIn_CTmode(6, mode, kScrModePrompt);
        if (!CanExecute()) return CT_statusFail;
        return CTscr_MakeConsultationCall(group, destination, timeout, options, tran, mode);
    }
};

class W1T_CTscr_SendMessage : public W1T_NamedFunction<"CTscr_SendMessage", "Send a message to SCR"> {
public:
    using W1T_NamedFunction::W1T_NamedFunction;

protected:
    // Has as many positions as the shared template and the same types, but the set comes before
    // the time-out. The payload is at 2 and the time-out at 3, so the template cannot be used.
    CTuint32 ExecuteCTfunction() override {
        CTgrp_ct group{};
        CTkvs_ct payload{};
        CTint32 timeout{};
        CTtranInfo* tran{};
        CTmode mode{};
        ArgIn_CTgrp_ct(1, group, kScrGroupPrompt);
        ArgIn_CTkvs_ct(2, payload, "Message payload");
        ArgIn_CTint32(3, timeout, kScrTimeoutPrompt);
        ArgOut_CTtranInfo(4, tran, kScrTranPrompt);
        ArgIn_CTmode(5, mode, kScrModePrompt);
        if (!CanExecute()) return CT_statusFail;
        return CTscr_SendMessage(group, payload, timeout, tran, mode);
    }
};

class W1T_CTscr_TransferCall : public W1T_NamedFunction<"CTscr_TransferCall", "Transfer a Call"> {
public:
    using W1T_NamedFunction::W1T_NamedFunction;

protected:
    // The group being transferred is at 1 and the one receiving it at 2. Both are CTgrp_ct, so the
    // compiler would not notice an exchange that reverses the transfer.
    CTuint32 ExecuteCTfunction() override {
        CTgrp_ct group{};
        CTgrp_ct destination{};
        CTint32 timeout{};
        CTkvs_ct options{};
        CTtranInfo* tran{};
        CTmode mode{};
        ArgIn_CTgrp_ct(1, group, kScrGroupPrompt);
        ArgIn_CTgrp_ct(2, destination, "Destination Group Handle");
        ArgIn_CTint32(3, timeout, kScrTimeoutPrompt);
        ArgIn_CTkvs_ct(4, options, kScrOptionsPrompt);
        ArgOut_CTtranInfo(5, tran, kScrTranPrompt);
        ArgIn_CTmode(6, mode, kScrModePrompt);
        if (!CanExecute()) return CT_statusFail;
        return CTscr_TransferCall(group, destination, timeout, options, tran, mode);
    }
};

}  // namespace

// These factories are the way to reach the classes above, which are private to the unnamed
// namespace. The shell is passed on unchanged.
W1T_InstructionPtr MakeCTscr_MakeCall(W1T_Shell* shell) { return MakeInstruction<W1T_CTscr_MakeCall>(shell); }
W1T_InstructionPtr MakeCTscr_RequestGroup(W1T_Shell* shell) { return MakeInstruction<W1T_CTscr_RequestGroup>(shell); }
W1T_InstructionPtr MakeCTscr_AnswerCall(W1T_Shell* shell) { return MakeInstruction<W1T_CTscr_AnswerCall>(shell); }
W1T_InstructionPtr MakeCTscr_DropCall(W1T_Shell* shell) { return MakeInstruction<W1T_CTscr_DropCall>(shell); }
W1T_InstructionPtr MakeCTscr_MakeConsultationCall(W1T_Shell* shell) {
    return MakeInstruction<W1T_CTscr_MakeConsultationCall>(shell);
}
W1T_InstructionPtr MakeCTscr_SendMessage(W1T_Shell* shell) { return MakeInstruction<W1T_CTscr_SendMessage>(shell); }
W1T_InstructionPtr MakeCTscr_TransferCall(W1T_Shell* shell) { return MakeInstruction<W1T_CTscr_TransferCall>(shell); }
