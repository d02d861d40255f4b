/*
 * Makes the group calls of the client library available as shell commands. Calls of the same shape
 * share a template: one for queries by a single key, one for calls that hand over a single set;
 * the remaining commands spell out their own ExecuteCTfunction. Either way the arguments are bound
 * by position, CanExecute is asked once, and only then does the client run, its status becoming
 * the command's result. A group handle enters the shell through the create or wait command, which
 * write it to a variable, and the other commands take it from there as argument 1.
 */
#include "api/group_functions.h"

#include "ct_group.h"
#include "values/ctfunction.h"

namespace {

// Prompts shared by the templates and most of the single commands. Ordinary pointers suffice
// because they are used inside function bodies; prompts that vary per template instance have to be
// FixedText, since a string literal cannot itself be a pointer template argument.
constexpr const char* kGroupPrompt = "'Group handle'";
constexpr const char* kGroupTranPrompt = "'Transaction Event handle'";
constexpr const char* kGroupModePrompt = "'Mode'";

// A query with one key: the group, the key, a count handed on as 0 or 1, the
// set that receives the results (an existing set variable, filled in place),
// the record and the mode. The key list ends with Kvs_keyEnd when kEndMarker.
template <FixedText kName, FixedText kHelp, FixedText kKeyPrompt, FixedText kCountPrompt, FixedText kResultPrompt,
          bool kEndMarker, CTstatus (*Query)(CTgrp_ct, const CTkey*, CTuint32, CTkvs_ct, CTtranInfo*, CTmode)>
class W1T_GroupQueryCommand : public W1T_NamedFunction<kName, kHelp> {
public:
    using W1T_NamedFunction<kName, kHelp>::W1T_NamedFunction;

protected:
    // Query is fixed at compile time, and its type spells out the whole parameter list. A client
    // function with another order or other types does not compile as an argument, so it needs a
    // class of its own, as CTgrp_Retrieve has.
    CTuint32 ExecuteCTfunction() override {
        CTgrp_ct group{};
        CTkey key{};
        CTuint32 count{};
        CTkvs_ct* result{};
        CTtranInfo* tran{};
        CTmode mode{};
        // The base class depends on the template parameters, so the compiler does not look into it
        // for unqualified names; without this-> these calls would not be found. The commands below
        // that derive from a concrete W1T_NamedFunction can leave it out.
        this->ArgIn_CTgrp_ct(1, group, kGroupPrompt);
        this->ArgIn_CTkey(2, key, kKeyPrompt.text);
        this->ArgIn_CTuint32(3, count, kCountPrompt.text);
        this->ArgOut_CTkvs_ct(4, result, kResultPrompt.text);
        this->ArgOut_CTtranInfo(5, tran, kGroupTranPrompt);
        this->ArgIn_CTmode(6, mode, kGroupModePrompt);
        // The result pointer starts null and is dereferenced in both branches below, so the check
        // has to come before either of them.
        if (!this->CanExecute()) return CT_statusFail;
        // Chosen per instance at compile time: CTgrp_GetGroupInfo and CTgrp_GetParameters take the
        // first branch, CTgrp_GetParameterNames and CTgrp_GetParameterRange the second. The call
        // is repeated because each array ends with its own block and has to exist while the client
        // reads it.
        if constexpr (kEndMarker) {
            // The marker is not counted: the array has two elements, but the count handed on is
            // still 0 or 1.
            const CTkey keys[] = {key, Kvs_keyEnd};
            return Query(group, keys, this->OneOrNone(count), *result, tran, mode);
        } else {
            // With no marker, the count alone tells the client where the list ends. An entered
            // count of 3 must not go on as 3, since there is just keys[0] to read; OneOrNone sees
            // to that.
            const CTkey keys[] = {key};
            return Query(group, keys, this->OneOrNone(count), *result, tran, mode);
        }
    }
};

// A group and one set, the record and the mode.
template <FixedText kName, FixedText kHelp, FixedText kSetPrompt,
          CTstatus (*Call)(CTgrp_ct, CTkvs_ct, CTtranInfo*, CTmode)>
class W1T_GroupSetCommand : public W1T_NamedFunction<kName, kHelp> {
public:
    using W1T_NamedFunction<kName, kHelp>::W1T_NamedFunction;

protected:
    // Serves the calls in which the set travels towards the client. It is bound by value and
    // passed without a dereference, so a call that gives back a set, such as CTgrp_GetRTC, cannot
    // use this template.
    CTuint32 ExecuteCTfunction() override {
        CTgrp_ct group{};
        CTkvs_ct set{};
        CTtranInfo* tran{};
        CTmode mode{};
        this->ArgIn_CTgrp_ct(1, group, kGroupPrompt);
        this->ArgIn_CTkvs_ct(2, set, kSetPrompt.text);
        this->ArgOut_CTtranInfo(3, tran, kGroupTranPrompt);
        this->ArgIn_CTmode(4, mode, kGroupModePrompt);
        if (!this->CanExecute()) return CT_statusFail;
        return Call(group, set, tran, mode);
    }
};

// Works on an existing group, so the handle is an input and no session is asked for, unlike in
// CTgrp_Create, where the handle is the result and the session is argument 2.
class W1T_CTgrp_Configure : public W1T_NamedFunction<"CTgrp_Configure", "Configure a Group"> {
public:
    using W1T_NamedFunction::W1T_NamedFunction;

protected:
    // The ACT is signed here and the time-out in seconds, both passed as given.
    CTuint32 ExecuteCTfunction() override {
        CTgrp_ct group{};
        const char* configuration{};
        CTint32 act{};
        CTint32 timeout{};
        CTkvs_ct options{};
        CTtranInfo* tran{};
        CTmode mode{};
        ArgIn_CTgrp_ct(1, group, kGroupPrompt);
        ArgIn_CTstring(2, configuration, "'Group Configuration'");
        ArgIn_CTint32(3, act, "'ACT'");
        ArgIn_CTint32(4, timeout, "'Time out' (in seconds)");
        ArgIn_CTkvs_ct(5, options, "'Optional Arguments'");
        ArgOut_CTtranInfo(6, tran, kGroupTranPrompt);
        ArgIn_CTmode(7, mode, kGroupModePrompt);
        if (!CanExecute()) return CT_statusFail;
        return CTgrp_Configure(group, configuration, act, timeout, options, tran, mode);
    }
};

class W1T_CTgrp_Create : public W1T_NamedFunction<"CTgrp_Create", "Create a new group"> {
public:
    using W1T_NamedFunction::W1T_NamedFunction;

protected:
    CTuint32 ExecuteCTfunction() override {
        // A pointer, because the handle is a result: the client writes it through this address. It
        // is passed on as it is, while the commands that use an existing group bind a plain
        // CTgrp_ct.
        CTgrp_ct* group{};
        CTses_ct session{};
        const char* configuration{};
        // Unsigned here but signed in CTgrp_Configure, so the ranges differ: 4294967295 fits this
        // variable, while the signed one ends at 2147483647.
        CTuint32 act{};
        CTint32 timeout{};
        CTkvs_ct options{};
        CTtranInfo* tran{};
        CTmode mode{};
        ArgOut_CTgrp_ct(1, group, "Enter 'Group handle' variable name");
        ArgIn_CTses_ct(2, session, "Enter 'Session handle' variable name");
        ArgIn_CTstring(3, configuration, "Enter 'Group Configuration' string");
        ArgIn_CTuint32(4, act, "Enter 'ACT'");
        ArgIn_CTint32(5, timeout, "Enter 'Time out' value (in ms)");
        ArgIn_CTkvs_ct(6, options, "Enter 'Optional Arguments' variable name");
        ArgOut_CTtranInfo(7, tran, kGroupTranPrompt);
        ArgIn_CTmode(8, mode, kGroupModePrompt);
        if (!CanExecute()) return CT_statusFail;
        return CTgrp_Create(group, session, configuration, act, timeout, options, tran, mode);
    }
};

// The template base supplies the whole body; just the texts and the client function are given
// here. Constructors are not inherited by themselves, so the using line has to stay for
// MakeInstruction to be able to build the class.
class W1T_CTgrp_Destroy
    : public W1T_GroupSetCommand<"CTgrp_Destroy", "Destroy a Group", "'Optional Arguments'", CTgrp_Destroy> {
public:
    using W1T_GroupSetCommand::W1T_GroupSetCommand;
};

// The argument true adds Kvs_keyEnd after the key. Name, help and prompts are template arguments
// too, so changing a text changes the type of the base class but nothing in its behaviour.
class W1T_CTgrp_GetGroupInfo
    : public W1T_GroupQueryCommand<"CTgrp_GetGroupInfo", "Get values from the group information", "'Key'",
                                   "'Key Count'", "'Group Info'", true, CTgrp_GetGroupInfo> {
public:
    using W1T_GroupQueryCommand::W1T_GroupQueryCommand;
};

// Reads one parameter per command, as the template carries a single key; several values need
// several commands or a variable filled step by step.
class W1T_CTgrp_GetParameters
    : public W1T_GroupQueryCommand<"CTgrp_GetParameters", "Get parameters of resources in the group", "'Key'",
                                   "'Key Count'", "'Outward Parameter handle'", true, CTgrp_GetParameters> {
public:
    using W1T_GroupQueryCommand::W1T_GroupQueryCommand;
};

// The argument false leaves the key list without an end marker. The entered key is the parameter
// asked about, and the answer goes into the set of argument 4.
class W1T_CTgrp_GetParameterNames
    : public W1T_GroupQueryCommand<"CTgrp_GetParameterNames", "queries the existence of Resource parameters in Group",
                                   "'Parameters'", "'Number of parameters'", "'Parameter Name returned'", false,
                                   CTgrp_GetParameterNames> {
public:
    using W1T_GroupQueryCommand::W1T_GroupQueryCommand;
};

// Differs from CTgrp_GetParameterNames in its texts and its client function; the key list is
// likewise without a marker and limited by the count.
class W1T_CTgrp_GetParameterRange
    : public W1T_GroupQueryCommand<"CTgrp_GetParameterRange", "Gets settings of parameters specific to the Group",
                                   "'Parameters'", "'number of parameters'", "'Parameter Range returned'", false,
                                   CTgrp_GetParameterRange> {
public:
    using W1T_GroupQueryCommand::W1T_GroupQueryCommand;
};

// The client fills the set the variable already holds.
class W1T_CTgrp_GetRTC : public W1T_NamedFunction<"CTgrp_GetRTC", "Get the current Group level RTC setting"> {
public:
    using W1T_NamedFunction::W1T_NamedFunction;

protected:
    // The set is a result, hence the output binding and the dereference in the call. CTgrp_SetRTC
    // has the same four positions but takes its set by value.
    CTuint32 ExecuteCTfunction() override {
        CTgrp_ct group{};
        CTkvs_ct* rtc{};
        CTtranInfo* tran{};
        CTmode mode{};
        ArgIn_CTgrp_ct(1, group, kGroupPrompt);
        ArgOut_CTkvs_ct(2, rtc, "'RTC'");
        ArgOut_CTtranInfo(3, tran, kGroupTranPrompt);
        ArgIn_CTmode(4, mode, kGroupModePrompt);
        if (!CanExecute()) return CT_statusFail;
        return CTgrp_GetRTC(group, *rtc, tran, mode);
    }
};

// The counterpart of CTgrp_GetGroupInfo with a different argument list: a whole set goes in at
// once here, while the query asks for one key and a count.
class W1T_CTgrp_PutGroupInfo : public W1T_GroupSetCommand<"CTgrp_PutGroupInfo", "Provide information to the group",
                                                          "'Group Info'", CTgrp_PutGroupInfo> {
public:
    using W1T_GroupSetCommand::W1T_GroupSetCommand;
};

class W1T_CTgrp_Retrieve : public W1T_NamedFunction<"CTgrp_Retrieve", "Retrieve a Group"> {
public:
    using W1T_NamedFunction::W1T_NamedFunction;

protected:
    CTuint32 ExecuteCTfunction() override {
        CTgrp_ct group{};
        // One key passed by value, not a list, so there is no array, no count and no end marker as
        // in the query template.
        CTkey cause{};
        CTint32 timeout{};
        CTkvs_ct* parameters{};
        CTtranInfo* tran{};
        CTmode mode{};
        ArgIn_CTgrp_ct(1, group, kGroupPrompt);
        ArgIn_CTkey(2, cause, "'Cause'");
        ArgIn_CTint32(3, timeout, "'timeout'");
        ArgOut_CTkvs_ct(4, parameters, "'Parameter returned'");
        ArgOut_CTtranInfo(5, tran, kGroupTranPrompt);
        ArgIn_CTmode(6, mode, kGroupModePrompt);
        if (!CanExecute()) return CT_statusFail;
        return CTgrp_Retrieve(group, cause, timeout, *parameters, tran, mode);
    }
};

// Has the shape of CTgrp_Retrieve except for argument 2, which is a text here and a key there. In
// both, the set of argument 4 receives what the client returns and so is bound as an output.
class W1T_CTgrp_Return : public W1T_NamedFunction<"CTgrp_Return", "Return a Group to a previous owner"> {
public:
    using W1T_NamedFunction::W1T_NamedFunction;

protected:
    CTuint32 ExecuteCTfunction() override {
        CTgrp_ct group{};
        const char* tag{};
        CTint32 timeout{};
        CTkvs_ct* parameters{};
        CTtranInfo* tran{};
        CTmode mode{};
        ArgIn_CTgrp_ct(1, group, kGroupPrompt);
        ArgIn_CTstring(2, tag, "'Tag'");
        ArgIn_CTint32(3, timeout, "'Timeout'");
        ArgOut_CTkvs_ct(4, parameters, "'Parameter returned'");
        ArgOut_CTtranInfo(5, tran, kGroupTranPrompt);
        ArgIn_CTmode(6, mode, kGroupModePrompt);
        if (!CanExecute()) return CT_statusFail;
        return CTgrp_Return(group, tag, timeout, *parameters, tran, mode);
    }
};

// The catch tags are one text, passed unchanged.
class W1T_CTgrp_HandOff : public W1T_NamedFunction<"CTgrp_HandOff", "Hand off a Group"> {
public:
    using W1T_NamedFunction::W1T_NamedFunction;

protected:
    CTuint32 ExecuteCTfunction() override {
        CTgrp_ct group{};
        const char* asi{};
        const char* tags{};
        CTint32 timeout{};
        CTkvs_ct options{};
        CTtranInfo* tran{};
        CTmode mode{};
        // The prompts of this command are written out in full and do not use the shared constants,
        // so a change to those constants does not show here.
        ArgIn_CTgrp_ct(1, group, "Group handle");
        ArgIn_CTstring(2, asi, "Application Service ID");
        ArgIn_CTstring(3, tags, "List of zero or more catch tags");
        ArgIn_CTint32(4, timeout, "timeout (in ms)");
        // An input passed by value. The retrieve, return and wait commands also take a set, but
        // theirs receives results and is dereferenced.
        ArgIn_CTkvs_ct(5, options, "Optional Arguments");
        ArgOut_CTtranInfo(6, tran, "Transaction event");
        ArgIn_CTmode(7, mode, "Mode");
        if (!CanExecute()) return CT_statusFail;
        return CTgrp_HandOff(group, asi, tags, timeout, options, tran, mode);
    }
};

// Takes the parameters as one set, so a single command can change several of them, whereas
// CTgrp_GetParameters asks by key.
class W1T_CTgrp_SetParameters
    : public W1T_GroupSetCommand<"CTgrp_SetParameters", "Set parameters of resources in the group",
                                 "'Inward Optional Arguments handle'", CTgrp_SetParameters> {
public:
    using W1T_GroupSetCommand::W1T_GroupSetCommand;
};

class W1T_CTgrp_SetRTC : public W1T_GroupSetCommand<"CTgrp_SetRTC", "Add RTC to a group", "'RTC'", CTgrp_SetRTC> {
public:
    using W1T_GroupSetCommand::W1T_GroupSetCommand;
};

// Has no set argument and therefore does not fit W1T_GroupSetCommand; the record and the mode move
// up to positions 2 and 3.
class W1T_CTgrp_Stop : public W1T_NamedFunction<"CTgrp_Stop", "Stop an operation on a group"> {
public:
    using W1T_NamedFunction::W1T_NamedFunction;

protected:
    CTuint32 ExecuteCTfunction() override {
        CTgrp_ct group{};
        CTtranInfo* tran{};
        CTmode mode{};
        ArgIn_CTgrp_ct(1, group, kGroupPrompt);
        ArgOut_CTtranInfo(2, tran, kGroupTranPrompt);
        ArgIn_CTmode(3, mode, kGroupModePrompt);
        if (!CanExecute()) return CT_statusFail;
        return CTgrp_Stop(group, tran, mode);
    }
};

// Takes no mode; the group and its ACT go straight into their variables.
class W1T_CTgrp_WaitGroup : public W1T_NamedFunction<"CTgrp_WaitGroup", "Waits for a group to be handed off"> {
public:
    using W1T_NamedFunction::W1T_NamedFunction;

protected:
    CTuint32 ExecuteCTfunction() override {
        CTses_ct session{};
        // Besides CTgrp_Create this is the one command that binds the group as an output. The
        // handle is argument 2 here, after the session, and argument 1 there.
        CTgrp_ct* group{};
        CTuint32* act{};
        CTint32 timeout{};
        CTkvs_ct* parameters{};
        CTtranInfo* tran{};
        ArgIn_CTses_ct(1, session, "'Session handle'");
        ArgOut_CTgrp_ct(2, group, kGroupPrompt);
        ArgOut_CTuint32(3, act, "'ACT'");
        ArgIn_CTint32(4, timeout, "'Timeout'");
        ArgOut_CTkvs_ct(5, parameters, "'Parameter returned'");
        ArgOut_CTtranInfo(6, tran, kGroupTranPrompt);
        if (!CanExecute()) return CT_statusFail;
        // Only parameters is dereferenced, since the client takes a set by value but wants
        // addresses for the group, the ACT and the record. The record is the last argument, as no
        // mode follows it.
        return CTgrp_WaitGroup(session, group, act, timeout, *parameters, tran);
    }
};

}  // namespace

// These functions have external linkage while the classes do not, so other code can create a group
// command only through them. The templates have no factory of their own: each command is built
// through its named class, which keeps the long template argument lists in one place.
W1T_InstructionPtr MakeCTgrp_Configure(W1T_Shell* shell) { return MakeInstruction<W1T_CTgrp_Configure>(shell); }
W1T_InstructionPtr MakeCTgrp_Create(W1T_Shell* shell) { return MakeInstruction<W1T_CTgrp_Create>(shell); }
W1T_InstructionPtr MakeCTgrp_Destroy(W1T_Shell* shell) { return MakeInstruction<W1T_CTgrp_Destroy>(shell); }
W1T_InstructionPtr MakeCTgrp_GetGroupInfo(W1T_Shell* shell) { return MakeInstruction<W1T_CTgrp_GetGroupInfo>(shell); }
W1T_InstructionPtr MakeCTgrp_GetParameters(W1T_Shell* shell) { return MakeInstruction<W1T_CTgrp_GetParameters>(shell); }
W1T_InstructionPtr MakeCTgrp_GetParameterNames(W1T_Shell* shell) {
    return MakeInstruction<W1T_CTgrp_GetParameterNames>(shell);
}
W1T_InstructionPtr MakeCTgrp_GetParameterRange(W1T_Shell* shell) {
    return MakeInstruction<W1T_CTgrp_GetParameterRange>(shell);
}
W1T_InstructionPtr MakeCTgrp_GetRTC(W1T_Shell* shell) { return MakeInstruction<W1T_CTgrp_GetRTC>(shell); }
W1T_InstructionPtr MakeCTgrp_PutGroupInfo(W1T_Shell* shell) { return MakeInstruction<W1T_CTgrp_PutGroupInfo>(shell); }
W1T_InstructionPtr MakeCTgrp_Retrieve(W1T_Shell* shell) { return MakeInstruction<W1T_CTgrp_Retrieve>(shell); }
W1T_InstructionPtr MakeCTgrp_Return(W1T_Shell* shell) { return MakeInstruction<W1T_CTgrp_Return>(shell); }
W1T_InstructionPtr MakeCTgrp_HandOff(W1T_Shell* shell) { return MakeInstruction<W1T_CTgrp_HandOff>(shell); }
W1T_InstructionPtr MakeCTgrp_SetParameters(W1T_Shell* shell) { return MakeInstruction<W1T_CTgrp_SetParameters>(shell); }
W1T_InstructionPtr MakeCTgrp_SetRTC(W1T_Shell* shell) { return MakeInstruction<W1T_CTgrp_SetRTC>(shell); }
W1T_InstructionPtr MakeCTgrp_Stop(W1T_Shell* shell) { return MakeInstruction<W1T_CTgrp_Stop>(shell); }
W1T_InstructionPtr MakeCTgrp_WaitGroup(W1T_Shell* shell) { return MakeInstruction<W1T_CTgrp_WaitGroup>(shell); }
