/*
 * Runs the commands that connect groups and manage conferences, passing bound arguments to the
 * CTconn_ and CTconf_ functions of the client library. The three joins share one template; the
 * other commands bind their own lists. In each, the positions are bound first, CanExecute decides,
 * and the library's status is returned, or CT_statusFail when the gate refuses. A conference
 * handle is produced by the create command into a variable, which the configure and destroy
 * commands then take as input.
 */
#include "api/connection_functions.h"

#include "ct_conn.h"
#include "values/ctfunction.h"

namespace {

// A join of two groups: the groups, the most and the first data flow, the
// record and the mode. The framework lets a conference variable stand for
// either group by the command's name; its handle is passed in the group's place.
template <FixedText kName, FixedText kHelp, CTstatus (*Join)(CTgrp_ct, CTgrp_ct, CTkey, CTkey, CTtranInfo*, CTmode)>
class W1T_ConnectionJoinCommand : public W1T_NamedFunction<kName, kHelp> {
public:
    using W1T_NamedFunction<kName, kHelp>::W1T_NamedFunction;

protected:
    // The order of the groups and of the flows has to match the library's parameters: both groups
    // share one type and both flows another, so an exchange within a pair compiles silently.
    CTuint32 ExecuteCTfunction() override {
        CTgrp_ct group1{};
        CTgrp_ct group2{};
        // The most and the first flow are separate keys and are not compared here; an initial flow
        // beyond the maximum would go to the library as entered.
        CTkey maxFlow{};
        CTkey initialFlow{};
        CTtranInfo* tran{};
        CTmode mode{};
        this->ArgIn_CTgrp_ct(1, group1, "Enter Group 1");
        this->ArgIn_CTgrp_ct(2, group2, "Enter Group 2");
        this->ArgIn_CTkey(3, maxFlow, "Max Data Flow");
        this->ArgIn_CTkey(4, initialFlow, "Initial Data Flow");
        this->ArgOut_CTtranInfo(5, tran, "Transaction Event");
        this->ArgIn_CTmode(6, mode, "Mode");
        // Nothing is joined unless the gate agrees; a refusal returns before Join is reached.
        if (!this->CanExecute()) return CT_statusFail;
        return Join(group1, group2, maxFlow, initialFlow, tran, mode);
    }
};

// The quoted name is more than a label: the framework goes by it when it lets a conference stand
// for a group, so altering the text can change which variables are accepted.
class W1T_CTconn_Attach
    : public W1T_ConnectionJoinCommand<"CTconn_Attach", "Create an attach connection between group1 and group2",
                                       CTconn_Attach> {
public:
    using W1T_ConnectionJoinCommand::W1T_ConnectionJoinCommand;
};

// Same six positions as the attach command; the kind of connection depends only on the library
// function given here.
class W1T_CTconn_Bridge
    : public W1T_ConnectionJoinCommand<"CTconn_Bridge", "Create a bridge connection between group1 and group2",
                                       CTconn_Bridge> {
public:
    using W1T_ConnectionJoinCommand::W1T_ConnectionJoinCommand;
};

// Also asks for two groups, since the template binds both for each join, and passes them on
// without comparing them.
class W1T_CTconn_Loopback
    : public W1T_ConnectionJoinCommand<"CTconn_Loopback", "Create a loopback connection between group1 and group2",
                                       CTconn_Loopback> {
public:
    using W1T_ConnectionJoinCommand::W1T_ConnectionJoinCommand;
};

class W1T_CTconn_Destroy : public W1T_NamedFunction<"CTconn_Destroy", "Destroy a group's connections"> {
public:
    using W1T_NamedFunction::W1T_NamedFunction;

protected:
    // Names one group and no partner, so the command cannot single out one of several connections
    // by its arguments.
    CTuint32 ExecuteCTfunction() override {
        CTgrp_ct group{};
        CTtranInfo* tran{};
        CTmode mode{};
        ArgIn_CTgrp_ct(1, group, "Enter Group");
        ArgOut_CTtranInfo(2, tran, "Transaction Event");
        ArgIn_CTmode(3, mode, "Mode");
        if (!CanExecute()) return CT_statusFail;
        return CTconn_Destroy(group, tran, mode);
    }
};

// Its help text is the attach command's, as the system has always shown it.
class W1T_CTconn_SetDataFlow
    : public W1T_NamedFunction<"CTconn_SetDataFlow", "Create an attach connection between group1 and group2"> {
public:
    using W1T_NamedFunction::W1T_NamedFunction;

protected:
    // Changes the flow with one key at 2, where a join takes two. The group is named alone, as in
    // the destroy command.
    CTuint32 ExecuteCTfunction() override {
        CTgrp_ct group{};
        CTkey flow{};
        CTtranInfo* tran{};
        CTmode mode{};
        ArgIn_CTgrp_ct(1, group, "Enter Group");
        ArgIn_CTkey(2, flow, "Data Flow");
        ArgOut_CTtranInfo(3, tran, "Transaction Event");
        ArgIn_CTmode(4, mode, "Mode");
        if (!CanExecute()) return CT_statusFail;
        return CTconn_SetDataFlow(group, flow, tran, mode);
    }
};

class W1T_CTconf_Create : public W1T_NamedFunction<"CTconf_Create", "Create a Conference object"> {
public:
    using W1T_NamedFunction::W1T_NamedFunction;

protected:
    // The one command here whose first position is an output: the conference variable comes before
    // the session, in line with the library's parameter order.
    CTuint32 ExecuteCTfunction() override {
        // Points at the variable's handle so that the library can store the new conference there;
        // null until position 1 is bound.
        CTconf_ct* conference{};
        CTses_ct session{};
        const char* configuration{};
        CTint32 parties{};
        CTuint32 act{};
        CTint32 timeout{};
        CTkvs_ct options{};
        CTtranInfo* tran{};
        CTmode mode{};
        ArgOut_CTconf_ct(1, conference, "Conference handle output variable");
        ArgIn_CTses_ct(2, session, "Session handle");
        ArgIn_CTstring(3, configuration, "Configuration Specification");
        ArgIn_CTint32(4, parties, "Maximum number of full conference parties");
        ArgIn_CTuint32(5, act, "Application Context Token");
        ArgIn_CTint32(6, timeout, "Time out (in milliseconds)");
        ArgIn_CTkvs_ct(7, options, "Optional Arguments");
        ArgOut_CTtranInfo(8, tran, "Transaction event handle variable");
        ArgIn_CTmode(9, mode, "Mode");
        if (!CanExecute()) return CT_statusFail;
        // The pointer is passed as it is, without a dereference. The new handle comes back through
        // it, and the return value carries only the status.
        return CTconf_Create(conference, session, configuration, parties, act, timeout, options, tran, mode);
    }
};

class W1T_CTconf_Destroy : public W1T_NamedFunction<"CTconf_Destroy", "Destroy the specified Conference"> {
public:
    using W1T_NamedFunction::W1T_NamedFunction;

protected:
    // Takes the handle by value, so the variable itself is not cleared here and still holds the
    // old handle after the command.
    CTuint32 ExecuteCTfunction() override {
        CTconf_ct conference{};
        CTkvs_ct options{};
        CTtranInfo* tran{};
        CTmode mode{};
        ArgIn_CTconf_ct(1, conference, "Conference handle");
        ArgIn_CTkvs_ct(2, options, "Optional arguments");
        ArgOut_CTtranInfo(3, tran, "Transaction event");
        ArgIn_CTmode(4, mode, "Mode");
        if (!CanExecute()) return CT_statusFail;
        return CTconf_Destroy(conference, options, tran, mode);
    }
};

class W1T_CTconf_Configure : public W1T_NamedFunction<"CTconf_Configure", "Configure a Conference object"> {
public:
    using W1T_NamedFunction::W1T_NamedFunction;

protected:
    // Takes the same settings as the create command, but with no session each one sits one
    // position lower: configuration 2 instead of 3, parties 3 instead of 4, and so on to the mode
    // at 8 instead of 9.
    CTuint32 ExecuteCTfunction() override {
        CTconf_ct conference{};
        const char* configuration{};
        // Signed and passed unchecked, so zero or a negative number of parties is left for the
        // library to judge.
        CTint32 parties{};
        CTuint32 act{};
        CTint32 timeout{};
        CTkvs_ct options{};
        CTtranInfo* tran{};
        CTmode mode{};
        ArgIn_CTconf_ct(1, conference, "Conference handle");
        ArgIn_CTstring(2, configuration, "Configuration Specification");
        ArgIn_CTint32(3, parties, "Maximum number of full conference parties");
        ArgIn_CTuint32(4, act, "Application Context Token");
        ArgIn_CTint32(5, timeout, "Time out (in milliseconds)");
        ArgIn_CTkvs_ct(6, options, "Optional Arguments");
        ArgOut_CTtranInfo(7, tran, "Transaction event handle variable");
        ArgIn_CTmode(8, mode, "Mode");
        if (!CanExecute()) return CT_statusFail;
        return CTconf_Configure(conference, configuration, parties, act, timeout, options, tran, mode);
    }
};

}  // namespace

// Each factory ties one public name to one class hidden in the unnamed namespace, and hands the
// shell to MakeInstruction as received.
W1T_InstructionPtr MakeCTconn_Attach(W1T_Shell* shell) { return MakeInstruction<W1T_CTconn_Attach>(shell); }
W1T_InstructionPtr MakeCTconn_Bridge(W1T_Shell* shell) { return MakeInstruction<W1T_CTconn_Bridge>(shell); }
W1T_InstructionPtr MakeCTconn_Loopback(W1T_Shell* shell) { return MakeInstruction<W1T_CTconn_Loopback>(shell); }
W1T_InstructionPtr MakeCTconn_Destroy(W1T_Shell* shell) { return MakeInstruction<W1T_CTconn_Destroy>(shell); }
W1T_InstructionPtr MakeCTconn_SetDataFlow(W1T_Shell* shell) { return MakeInstruction<W1T_CTconn_SetDataFlow>(shell); }
W1T_InstructionPtr MakeCTconf_Create(W1T_Shell* shell) { return MakeInstruction<W1T_CTconf_Create>(shell); }
W1T_InstructionPtr MakeCTconf_Destroy(W1T_Shell* shell) { return MakeInstruction<W1T_CTconf_Destroy>(shell); }
W1T_InstructionPtr MakeCTconf_Configure(W1T_Shell* shell) { return MakeInstruction<W1T_CTconf_Configure>(shell); }
