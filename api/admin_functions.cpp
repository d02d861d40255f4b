/*
 * Turns shell commands into calls of the client library's CTadm_ functions. A factory at the end
 * builds one command object for a shell; the base from values/ctfunction.h supplies the argument
 * binders and the gate, and the classes here add only an ExecuteCTfunction. That method starts
 * from zeroed locals, binds its positions from 1 upward, asks CanExecute and then returns the
 * library's status, or CT_statusFail when the gate refuses. Commands with the same argument list
 * share a class template that takes the library function as a template argument. The command
 * classes declare no fields, so nothing is carried from one run to the next through them here.
 */
#include "api/admin_functions.h"

#include "ct_adm.h"
#include "values/ctfunction.h"

namespace {

// Prompt texts used by several commands. Editing one rewords the question in each command that
// uses it, while the texts written out in the methods stay as they are.
constexpr const char* kAdminSessionPrompt = "Session handle";
// The transaction record is asked for in two wordings: this one by the service, provider,
// run-level and counter commands, the next one by the commands that store, remove, import or
// export a profile. Both go to the same binder, so only the text differs.
constexpr const char* kAdminTranInfoPrompt = "Transaction Info";
constexpr const char* kAdminTranEventPrompt = "Transaction Event";
// The mode is the last position of every command here, so its number follows the length of the
// argument list: 4 for starting a service, 7 for CTadm_DoAdmin.
constexpr const char* kAdminModePrompt = "Mode";

// A profile and its data: the set the variable already holds (an existing
// set variable only), the record and the mode.
template <FixedText kName, FixedText kHelp,
          CTstatus (*Call)(CTses_ct, const char*, const char*, CTkvs_ct, CTtranInfo*, CTmode)>
class W1T_AdminProfileStoreCommand : public W1T_NamedFunction<kName, kHelp> {
public:
    using W1T_NamedFunction<kName, kHelp>::W1T_NamedFunction;

protected:
    // The this-> prefix is required in the templates: the base depends on template parameters, so
    // a plain ArgIn_CTses_ct would not be looked up in it and would not compile. The commands
    // further down with a concrete base call the binders without it.
    CTuint32 ExecuteCTfunction() override {
        CTses_ct session{};
        const char* name{};
        const char* profileClass{};
        // Points at the handle inside the variable instead of holding a handle, and is null until
        // position 4 is bound.
        CTkvs_ct* data{};
        CTtranInfo* tran{};
        CTmode mode{};
        this->ArgIn_CTses_ct(1, session, kAdminSessionPrompt);
        this->ArgIn_CTstring(2, name, "Profile Name");
        this->ArgIn_CTstring(3, profileClass, "Profile Class");
        this->ArgOut_CTkvs_ct(4, data, "Data KVSet");
        this->ArgOut_CTtranInfo(5, tran, kAdminTranEventPrompt);
        this->ArgIn_CTmode(6, mode, kAdminModePrompt);
        // Has to stay between the bindings and the call: data starts as null and is dereferenced
        // in the call, and a refusal must return before that happens.
        if (!this->CanExecute()) return CT_statusFail;
        // The set's handle goes by value, so the library works on the set the variable names and
        // cannot make the variable name another one. The record goes as a pointer.
        return Call(session, name, profileClass, *data, tran, mode);
    }
};

// A file and a profile's name and class, the record and the mode.
template <FixedText kName, FixedText kHelp, FixedText kFilePrompt, FixedText kNamePrompt, FixedText kClassPrompt,
          CTstatus (*Call)(CTses_ct, const char*, const char*, const char*, CTtranInfo*, CTmode)>
class W1T_AdminProfileFileCommand : public W1T_NamedFunction<kName, kHelp> {
public:
    using W1T_NamedFunction<kName, kHelp>::W1T_NamedFunction;

protected:
    // The positions follow Call's parameter order: session, file, name, class. The last three are
    // all const char*, so exchanging two of them still compiles and would hand the profile name
    // over as the file name.
    CTuint32 ExecuteCTfunction() override {
        CTses_ct session{};
        const char* file{};
        const char* name{};
        const char* profileClass{};
        CTtranInfo* tran{};
        CTmode mode{};
        this->ArgIn_CTses_ct(1, session, kAdminSessionPrompt);
        // The prompts are template arguments because the file is the source for one command and
        // the target for the other. FixedText lets a literal be part of the type, and its text
        // member is what the binder takes.
        this->ArgIn_CTstring(2, file, kFilePrompt.text);
        this->ArgIn_CTstring(3, name, kNamePrompt.text);
        this->ArgIn_CTstring(4, profileClass, kClassPrompt.text);
        this->ArgOut_CTtranInfo(5, tran, kAdminTranEventPrompt);
        this->ArgIn_CTmode(6, mode, kAdminModePrompt);
        if (!this->CanExecute()) return CT_statusFail;
        return Call(session, file, name, profileClass, tran, mode);
    }
};

// A name (a service's or a service provider's) and a set, the record and the
// mode.
template <FixedText kName, FixedText kHelp, FixedText kNamePrompt, FixedText kSetPrompt,
          CTstatus (*Call)(CTses_ct, const char*, CTkvs_ct, CTtranInfo*, CTmode)>
class W1T_AdminNamedSetCommand : public W1T_NamedFunction<kName, kHelp> {
public:
    using W1T_NamedFunction<kName, kHelp>::W1T_NamedFunction;

protected:
    // Serves both the commands that send a set and those that ask for information. In either case
    // the library gets the handle by value, so an answer can reach the user only inside the set
    // that position 3 names.
    CTuint32 ExecuteCTfunction() override {
        CTses_ct session{};
        const char* name{};
        // A handle held locally, unlike the pointer used by the profile store commands; the call
        // below therefore needs no dereference.
        CTkvs_ct set{};
        CTtranInfo* tran{};
        CTmode mode{};
        this->ArgIn_CTses_ct(1, session, kAdminSessionPrompt);
        this->ArgIn_CTstring(2, name, kNamePrompt.text);
        this->ArgIn_CTkvs_ct(3, set, kSetPrompt.text);
        this->ArgOut_CTtranInfo(4, tran, kAdminTranInfoPrompt);
        this->ArgIn_CTmode(5, mode, kAdminModePrompt);
        if (!this->CanExecute()) return CT_statusFail;
        return Call(session, name, set, tran, mode);
    }
};

// A service's name, the record and the mode.
template <FixedText kName, FixedText kHelp, CTstatus (*Call)(CTses_ct, const char*, CTtranInfo*, CTmode)>
class W1T_AdminServiceCommand : public W1T_NamedFunction<kName, kHelp> {
public:
    using W1T_NamedFunction<kName, kHelp>::W1T_NamedFunction;

protected:
    // The shortest form that reaches the library: session at 1, name at 2, record at 3, mode at 4.
    // A command with one more argument needs a method of its own, because the later positions
    // shift.
    CTuint32 ExecuteCTfunction() override {
        CTses_ct session{};
        const char* name{};
        CTtranInfo* tran{};
        CTmode mode{};
        this->ArgIn_CTses_ct(1, session, kAdminSessionPrompt);
        this->ArgIn_CTstring(2, name, "Service Name");
        this->ArgOut_CTtranInfo(3, tran, kAdminTranInfoPrompt);
        this->ArgIn_CTmode(4, mode, kAdminModePrompt);
        if (!this->CanExecute()) return CT_statusFail;
        // Call is fixed at compile time, so there is no pointer to test at run time. A library
        // function with another parameter list is rejected by the compiler at the class that names
        // it.
        return Call(session, name, tran, mode);
    }
};

// A service-provider command the client library has no function for: binds
// its positions, asks the gate and reports failure whatever it answers.
template <FixedText kName, FixedText kHelp>
class W1T_AdminProviderCommand : public W1T_NamedFunction<kName, kHelp> {
public:
    using W1T_NamedFunction<kName, kHelp>::W1T_NamedFunction;

protected:
    // Binds the same four positions as the service commands, so the user gives the same kind of
    // argument line, but none of the bound values is read afterwards.
    CTuint32 ExecuteCTfunction() override {
        CTses_ct session{};
        const char* provider{};
        CTtranInfo* tran{};
        CTmode mode{};
        this->ArgIn_CTses_ct(1, session, kAdminSessionPrompt);
        this->ArgIn_CTstring(2, provider, "SP Name");
        this->ArgOut_CTtranInfo(3, tran, kAdminTranInfoPrompt);
        this->ArgIn_CTmode(4, mode, kAdminModePrompt);
        // Both answers lead to the same return, so the result is dropped and the cast to void
        // marks it as unused. Removing the call would also remove whatever the gate does when it
        // is asked.
        static_cast<void>(this->CanExecute());
        return CT_statusFail;
    }
};

// The quoted name is the command's text and the unquoted one is the library function that runs.
// The compiler does not compare the two, so a copied class needs both changed.
class W1T_CTadm_AddProfile
    : public W1T_AdminProfileStoreCommand<"CTadm_AddProfile", "Add a Profile into Config Manager", CTadm_AddProfile> {
public:
    using W1T_AdminProfileStoreCommand::W1T_AdminProfileStoreCommand;
};

// Takes the same six positions as adding a profile, including the data set at 4. A change in the
// store template alters both commands.
class W1T_CTadm_UpdateProfile
    : public W1T_AdminProfileStoreCommand<"CTadm_UpdateProfile", "Update a Profile in Config Manager",
                                          CTadm_UpdateProfile> {
public:
    using W1T_AdminProfileStoreCommand::W1T_AdminProfileStoreCommand;
};

// Has no data set and so cannot use the store template: without it the record moves from position
// 5 to 4 and the mode from 6 to 5.
class W1T_CTadm_RemoveProfile : public W1T_NamedFunction<"CTadm_RemoveProfile", "Remove a Profile in Config Manager"> {
public:
    using W1T_NamedFunction::W1T_NamedFunction;

protected:
    CTuint32 ExecuteCTfunction() override {
        CTses_ct session{};
        const char* name{};
        const char* profileClass{};
        CTtranInfo* tran{};
        CTmode mode{};
        ArgIn_CTses_ct(1, session, kAdminSessionPrompt);
        ArgIn_CTstring(2, name, "Profile Name");
        ArgIn_CTstring(3, profileClass, "Profile Class");
        ArgOut_CTtranInfo(4, tran, kAdminTranEventPrompt);
        ArgIn_CTmode(5, mode, kAdminModePrompt);
        if (!CanExecute()) return CT_statusFail;
        // Name and class are passed together, as in the store commands; both are const char*, so
        // their order is held only by the positions above.
        return CTadm_RemoveProfile(session, name, profileClass, tran, mode);
    }
};

// Here the file is the source and the profile the target. The three prompts are given in the order
// of positions 2, 3 and 4.
class W1T_CTadm_ImportProfile
    : public W1T_AdminProfileFileCommand<"CTadm_ImportProfile", "Read a Profile from disk into Config Manager",
                                         "Source File Name", "Target Profile Name", "Target Profile Class",
                                         CTadm_ImportProfile> {
public:
    using W1T_AdminProfileFileCommand::W1T_AdminProfileFileCommand;
};

// Swaps the words source and target in the prompts but not the positions: the file is still 2, the
// name 3 and the class 4, as for the import.
class W1T_CTadm_ExportProfile
    : public W1T_AdminProfileFileCommand<"CTadm_ExportProfile", "Export a Profile from Config Manager to disk",
                                         "Target File Name", "Source Profile Name", "Source Profile Class",
                                         CTadm_ExportProfile> {
public:
    using W1T_AdminProfileFileCommand::W1T_AdminProfileFileCommand;
};

// The client fills the set the "Profile Info" variable already holds.
class W1T_CTadm_GetProfileInfo : public W1T_NamedFunction<"CTadm_GetProfileInfo", "Get information on a Profile"> {
public:
    using W1T_NamedFunction::W1T_NamedFunction;

protected:
    CTuint32 ExecuteCTfunction() override {
        CTses_ct session{};
        const char* name{};
        const char* profileClass{};
        // Starts as zero and is handed on as bound; this method does not branch on it, so the set
        // at position 5 has to be given whichever way the flag is set.
        CTbool getData{};
        CTkvs_ct* info{};
        CTtranInfo* tran{};
        CTmode mode{};
        ArgIn_CTses_ct(1, session, kAdminSessionPrompt);
        ArgIn_CTstring(2, name, "Profile Name");
        ArgIn_CTstring(3, profileClass, "Profile Class");
        ArgIn_CTbool(4, getData, "GetData Flag");
        // Bound through the output binder, which yields the address of the variable's handle. The
        // flag at 4 pushes this set one place beyond where the store commands have theirs.
        ArgOut_CTkvs_ct(5, info, "Profile Info");
        // Written out with the same words as kAdminTranInfoPrompt, so an edit of that constant
        // does not reach this prompt.
        ArgOut_CTtranInfo(6, tran, "Transaction Info");
        ArgIn_CTmode(7, mode, kAdminModePrompt);
        // Guards the dereference of info in the call, which is null until position 5 has been
        // bound.
        if (!CanExecute()) return CT_statusFail;
        return CTadm_GetProfileInfo(session, name, profileClass, getData, *info, tran, mode);
    }
};

// The two texts after the help are the prompts for positions 2 and 3, in that order. Exchanging
// them compiles and would label both questions wrongly.
class W1T_CTadm_AddService : public W1T_AdminNamedSetCommand<"CTadm_AddService", "Add a Service into the VXserver",
                                                             "Service Name", "Service Info", CTadm_AddService> {
public:
    using W1T_AdminNamedSetCommand::W1T_AdminNamedSetCommand;
};

// Needs nothing but the name, so it uses the template without a set and its mode is at 4, where
// adding a service has it at 5.
class W1T_CTadm_RemoveService
    : public W1T_AdminServiceCommand<"CTadm_RemoveService", "Remove a Service from the VXserver", CTadm_RemoveService> {
public:
    using W1T_AdminServiceCommand::W1T_AdminServiceCommand;
};

// Asks the same questions as adding a service, although the set is here for the answer. No output
// position for a set is bound, so the user reads the result from the set given at 3.
class W1T_CTadm_GetServiceInfo : public W1T_AdminNamedSetCommand<"CTadm_GetServiceInfo", "Get information on a Service",
                                                                 "Service Name", "Service Info", CTadm_GetServiceInfo> {
public:
    using W1T_AdminNamedSetCommand::W1T_AdminNamedSetCommand;
};

// Has the same argument line as removing a service; only the command's name tells the two apart
// for the user. Unlike stopping, starting takes no type.
class W1T_CTadm_StartService
    : public W1T_AdminServiceCommand<"CTadm_StartService", "Start Service in CTserver", CTadm_StartService> {
public:
    using W1T_AdminServiceCommand::W1T_AdminServiceCommand;
};

// The stop type at position 3 keeps this command off the service template: the record moves from 3
// to 4 and the mode from 4 to 5.
class W1T_CTadm_StopService : public W1T_NamedFunction<"CTadm_StopService", "Stop Service in CTserver"> {
public:
    using W1T_NamedFunction::W1T_NamedFunction;

protected:
    CTuint32 ExecuteCTfunction() override {
        CTses_ct session{};
        const char* name{};
        // Passed to the library as bound. No range is checked here, so the status returned by the
        // call is the only verdict on an unsuitable type.
        CTkey stopType{};
        CTtranInfo* tran{};
        CTmode mode{};
        ArgIn_CTses_ct(1, session, kAdminSessionPrompt);
        ArgIn_CTstring(2, name, "Service Name");
        ArgIn_CTkey(3, stopType, "Stop Type");
        ArgOut_CTtranInfo(4, tran, kAdminTranInfoPrompt);
        ArgIn_CTmode(5, mode, kAdminModePrompt);
        if (!CanExecute()) return CT_statusFail;
        return CTadm_StopService(session, name, stopType, tran, mode);
    }
};

// Puts a provider in the template's name position. The template treats that position as a plain
// string, so only the prompt tells the user which kind of name is wanted.
class W1T_CTadm_GetSPInfo : public W1T_AdminNamedSetCommand<"CTadm_GetSPInfo", "Get Service Provider's Information",
                                                            "SP Name", "SP Information", CTadm_GetSPInfo> {
public:
    using W1T_AdminNamedSetCommand::W1T_AdminNamedSetCommand;
};

// No client function: the "SP State" variable is made (or retyped) a symbol
// variable and left as it was; the command reports failure.
class W1T_CTadm_GetSPState : public W1T_NamedFunction<"CTadm_GetSPState", "Get Service Provider's State"> {
public:
    using W1T_NamedFunction::W1T_NamedFunction;

protected:
    CTuint32 ExecuteCTfunction() override {
        CTses_ct session{};
        const char* provider{};
        // Bound for the effect on the variable alone; the pointer is neither read nor written in
        // this method.
        CTkey* state{};
        CTtranInfo* tran{};
        CTmode mode{};
        ArgIn_CTses_ct(1, session, kAdminSessionPrompt);
        ArgIn_CTstring(2, provider, "SP Name");
        ArgOut_CTkey(3, state, "SP State");
        ArgOut_CTtranInfo(4, tran, kAdminTranInfoPrompt);
        ArgIn_CTmode(5, mode, kAdminModePrompt);
        // The bindings above and this question are all the command does; the return below is the
        // same for either answer.
        static_cast<void>(CanExecute());
        return CT_statusFail;
    }
};

// Passes only a name and a help text, since the provider template has no parameter for a library
// function. The command ends in CT_statusFail on each run.
class W1T_CTadm_GoInService
    : public W1T_AdminProviderCommand<"CTadm_GoInService", "Put a Service Provider 'InService'"> {
public:
    using W1T_AdminProviderCommand::W1T_AdminProviderCommand;
};

// Differs from the in-service command in its name and help text only, and ends with the same
// status.
class W1T_CTadm_GoOutOfService
    : public W1T_AdminProviderCommand<"CTadm_GoOutOfService", "Put a Service Provider 'OutOfService'"> {
public:
    using W1T_AdminProviderCommand::W1T_AdminProviderCommand;
};

// No client function; its help text is the one of CTadm_GoOutOfService.
class W1T_CTadm_Diagnose : public W1T_NamedFunction<"CTadm_Diagnose", "Put a Service Provider 'OutOfService'"> {
public:
    using W1T_NamedFunction::W1T_NamedFunction;

protected:
    // Two more positions than the provider template, the level at 3 and the set at 4, move the
    // record from 3 to 5 and the mode from 4 to 6. That is why the method is written out here.
    CTuint32 ExecuteCTfunction() override {
        CTses_ct session{};
        const char* provider{};
        CTkey level{};
        CTkvs_ct info{};
        CTtranInfo* tran{};
        CTmode mode{};
        ArgIn_CTses_ct(1, session, kAdminSessionPrompt);
        ArgIn_CTstring(2, provider, "SP Name");
        ArgIn_CTkey(3, level, "Diagnostics Level");
        ArgIn_CTkvs_ct(4, info, "Diagnostics Info");
        ArgOut_CTtranInfo(5, tran, kAdminTranInfoPrompt);
        ArgIn_CTmode(6, mode, kAdminModePrompt);
        static_cast<void>(CanExecute());
        // Reached with the level and the set bound but unread: the status says nothing about the
        // provider's condition.
        return CT_statusFail;
    }
};

// The one command here with two sets. The command key chooses the action and is not interpreted
// here, so its meaning rests wholly with the library and the provider named at 2.
class W1T_CTadm_DoAdmin : public W1T_NamedFunction<"CTadm_DoAdmin", "Perform a generic administration command"> {
public:
    using W1T_NamedFunction::W1T_NamedFunction;

protected:
    CTuint32 ExecuteCTfunction() override {
        CTses_ct session{};
        const char* provider{};
        CTkey command{};
        CTkvs_ct input{};
        CTkvs_ct output{};
        CTtranInfo* tran{};
        CTmode mode{};
        ArgIn_CTses_ct(1, session, kAdminSessionPrompt);
        ArgIn_CTstring(2, provider, "Service Provider Name");
        ArgIn_CTkey(3, command, "Command");
        ArgIn_CTkvs_ct(4, input, "Input Info");
        // The output set is bound just like the input set, as a handle passed by value. The user
        // therefore has to name a set at 5 and look for the answer in it.
        ArgIn_CTkvs_ct(5, output, "Output Info");
        ArgOut_CTtranInfo(6, tran, kAdminTranInfoPrompt);
        ArgIn_CTmode(7, mode, kAdminModePrompt);
        if (!CanExecute()) return CT_statusFail;
        // Input comes before output and both have the same type, so exchanging them compiles and
        // would make the library read from the wrong set.
        return CTadm_DoAdmin(session, provider, command, input, output, tran, mode);
    }
};

class W1T_CTadm_SetTargetServerLevel
    : public W1T_NamedFunction<"CTadm_SetTargetServerLevel", "Changes the NXLS Servers running level"> {
public:
    using W1T_NamedFunction::W1T_NamedFunction;

protected:
    // The level is an input here and goes by value, whereas the command that reads the run level
    // binds a pointer at the same position 2.
    CTuint32 ExecuteCTfunction() override {
        CTses_ct session{};
        // Signed and not limited here: a negative level would go to the library unchanged.
        CTint32 level{};
        CTkey changeType{};
        CTtranInfo* tran{};
        CTmode mode{};
        ArgIn_CTses_ct(1, session, kAdminSessionPrompt);
        ArgIn_CTint32(2, level, "New level");
        ArgIn_CTkey(3, changeType, "Change Type");
        ArgOut_CTtranInfo(4, tran, kAdminTranInfoPrompt);
        ArgIn_CTmode(5, mode, kAdminModePrompt);
        if (!CanExecute()) return CT_statusFail;
        return CTadm_SetTargetServerLevel(session, level, changeType, tran, mode);
    }
};

// Covers no named object, so the set follows the session directly at 2 and the named-set template,
// which expects a string there, does not fit.
class W1T_CTadm_GetCounterInfo : public W1T_NamedFunction<"CTadm_GetCounterInfo", "Get KVSet of counter information"> {
public:
    using W1T_NamedFunction::W1T_NamedFunction;

protected:
    CTuint32 ExecuteCTfunction() override {
        CTses_ct session{};
        CTkvs_ct info{};
        CTtranInfo* tran{};
        CTmode mode{};
        ArgIn_CTses_ct(1, session, kAdminSessionPrompt);
        // An input binding although the help text promises information: the handle is passed by
        // value, and the set it names is the only place for the counters' description to arrive.
        ArgIn_CTkvs_ct(2, info, "Counter Info");
        ArgOut_CTtranInfo(3, tran, kAdminTranInfoPrompt);
        ArgIn_CTmode(4, mode, kAdminModePrompt);
        if (!CanExecute()) return CT_statusFail;
        return CTadm_GetCounterInfo(session, info, tran, mode);
    }
};

// Passes a list of the one counter manager bound at 2 and the count 1; the
// "Number of Managers" is bound and prompted for, then not passed.
class W1T_CTadm_GetCounterValues
    : public W1T_NamedFunction<"CTadm_GetCounterValues", "Get the counter values on the specified counter managers"> {
public:
    using W1T_NamedFunction::W1T_NamedFunction;

protected:
    // Binds the manager at 2 as a single key, so one run covers one manager; several managers take
    // several runs of the command.
    CTuint32 ExecuteCTfunction() override {
        CTses_ct session{};
        CTkey manager{};
        CTint32 managers{};
        CTkvs_ct values{};
        CTtranInfo* tran{};
        CTmode mode{};
        ArgIn_CTses_ct(1, session, kAdminSessionPrompt);
        ArgIn_CTkey(2, manager, "Counter Manager");
        ArgIn_CTint32(3, managers, "Number of Managers");
        ArgIn_CTkvs_ct(4, values, "Counter Values");
        ArgOut_CTtranInfo(5, tran, kAdminTranInfoPrompt);
        ArgIn_CTmode(6, mode, kAdminModePrompt);
        if (!CanExecute()) return CT_statusFail;
        // The library function takes an array of keys and a length, so the single key is wrapped
        // in a one-element array. The array lives in this method's frame and ends with it.
        const CTkey list[] = {manager};
        // The length has to agree with the array above: a larger number would let the library read
        // past its only element.
        return CTadm_GetCounterValues(session, list, 1, values, tran, mode);
    }
};

class W1T_CTadm_GetServerLevel
    : public W1T_NamedFunction<"CTadm_GetServerLevel", "Get the current run level of the NXLS Server"> {
public:
    using W1T_NamedFunction::W1T_NamedFunction;

protected:
    CTuint32 ExecuteCTfunction() override {
        CTses_ct session{};
        // The address of the variable's integer, null until position 2 is bound, and passed on as
        // a pointer so that the library can store the level in the variable.
        CTint32* level{};
        CTtranInfo* tran{};
        CTmode mode{};
        ArgIn_CTses_ct(1, session, kAdminSessionPrompt);
        ArgOut_CTint32(2, level, "Run level variable");
        ArgOut_CTtranInfo(3, tran, kAdminTranInfoPrompt);
        ArgIn_CTmode(4, mode, kAdminModePrompt);
        if (!CanExecute()) return CT_statusFail;
        // Unlike the profile sets, level is not dereferenced here, because the library function
        // itself takes the pointer. The return value is the status; the run level comes back
        // through the variable.
        return CTadm_GetServerLevel(session, level, tran, mode);
    }
};

// The state arrives in a set, not in a single key or number, which is why the named-set template
// fits and position 3 asks for a set.
class W1T_CTadm_GetServiceState
    : public W1T_AdminNamedSetCommand<"CTadm_GetServiceState", "Get the state of the specified NXLS service",
                                      "Service Name", "Service State", CTadm_GetServiceState> {
public:
    using W1T_AdminNamedSetCommand::W1T_AdminNamedSetCommand;
};

// Has the same prompts and positions as adding a service, so an argument line for one also suits
// the other; the library function decides whether the service is added or changed.
class W1T_CTadm_UpdateService
    : public W1T_AdminNamedSetCommand<"CTadm_UpdateService", "Updates a services configuration", "Service Name",
                                      "Service Info", CTadm_UpdateService> {
public:
    using W1T_AdminNamedSetCommand::W1T_AdminNamedSetCommand;
};

}  // namespace

// The command classes sit in an unnamed namespace, so code elsewhere can create them only through
// these factories. Each passes the shell on to MakeInstruction without testing it. A new command
// needs its class, a factory here and a declaration in the header.
W1T_InstructionPtr MakeCTadm_AddProfile(W1T_Shell* shell) { return MakeInstruction<W1T_CTadm_AddProfile>(shell); }
W1T_InstructionPtr MakeCTadm_UpdateProfile(W1T_Shell* shell) { return MakeInstruction<W1T_CTadm_UpdateProfile>(shell); }
W1T_InstructionPtr MakeCTadm_RemoveProfile(W1T_Shell* shell) { return MakeInstruction<W1T_CTadm_RemoveProfile>(shell); }
W1T_InstructionPtr MakeCTadm_ImportProfile(W1T_Shell* shell) { return MakeInstruction<W1T_CTadm_ImportProfile>(shell); }
W1T_InstructionPtr MakeCTadm_ExportProfile(W1T_Shell* shell) { return MakeInstruction<W1T_CTadm_ExportProfile>(shell); }
W1T_InstructionPtr MakeCTadm_GetProfileInfo(W1T_Shell* shell) {
    return MakeInstruction<W1T_CTadm_GetProfileInfo>(shell);
}
W1T_InstructionPtr MakeCTadm_AddService(W1T_Shell* shell) { return MakeInstruction<W1T_CTadm_AddService>(shell); }
W1T_InstructionPtr MakeCTadm_RemoveService(W1T_Shell* shell) { return MakeInstruction<W1T_CTadm_RemoveService>(shell); }
W1T_InstructionPtr MakeCTadm_GetServiceInfo(W1T_Shell* shell) {
    return MakeInstruction<W1T_CTadm_GetServiceInfo>(shell);
}
W1T_InstructionPtr MakeCTadm_StartService(W1T_Shell* shell) { return MakeInstruction<W1T_CTadm_StartService>(shell); }
W1T_InstructionPtr MakeCTadm_StopService(W1T_Shell* shell) { return MakeInstruction<W1T_CTadm_StopService>(shell); }
W1T_InstructionPtr MakeCTadm_GetSPInfo(W1T_Shell* shell) { return MakeInstruction<W1T_CTadm_GetSPInfo>(shell); }
W1T_InstructionPtr MakeCTadm_GetSPState(W1T_Shell* shell) { return MakeInstruction<W1T_CTadm_GetSPState>(shell); }
W1T_InstructionPtr MakeCTadm_GoInService(W1T_Shell* shell) { return MakeInstruction<W1T_CTadm_GoInService>(shell); }
W1T_InstructionPtr MakeCTadm_GoOutOfService(W1T_Shell* shell) {
    return MakeInstruction<W1T_CTadm_GoOutOfService>(shell);
}
W1T_InstructionPtr MakeCTadm_Diagnose(W1T_Shell* shell) { return MakeInstruction<W1T_CTadm_Diagnose>(shell); }
W1T_InstructionPtr MakeCTadm_DoAdmin(W1T_Shell* shell) { return MakeInstruction<W1T_CTadm_DoAdmin>(shell); }
W1T_InstructionPtr MakeCTadm_SetTargetServerLevel(W1T_Shell* shell) {
    return MakeInstruction<W1T_CTadm_SetTargetServerLevel>(shell);
}
W1T_InstructionPtr MakeCTadm_GetCounterInfo(W1T_Shell* shell) {
    return MakeInstruction<W1T_CTadm_GetCounterInfo>(shell);
}
W1T_InstructionPtr MakeCTadm_GetCounterValues(W1T_Shell* shell) {
    return MakeInstruction<W1T_CTadm_GetCounterValues>(shell);
}
W1T_InstructionPtr MakeCTadm_GetServerLevel(W1T_Shell* shell) {
    return MakeInstruction<W1T_CTadm_GetServerLevel>(shell);
}
W1T_InstructionPtr MakeCTadm_GetServiceState(W1T_Shell* shell) {
    return MakeInstruction<W1T_CTadm_GetServiceState>(shell);
}
W1T_InstructionPtr MakeCTadm_UpdateService(W1T_Shell* shell) { return MakeInstruction<W1T_CTadm_UpdateService>(shell); }
