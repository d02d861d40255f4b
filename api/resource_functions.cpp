/*
 * Runs the commands that play, record, fax and exchange signals on a group. Each binds its
 * numbered arguments, stops with CT_statusFail if CanExecute refuses, and otherwise makes one main
 * client call and returns its status. Two templates cover the commands that share a signature; the
 * others are written out, mostly because the client wants a list where the shell offers a single
 * name. Results come back through the CTtranInfo variable, and only signal retrieval goes on to
 * read its event data, turning it into text for a string variable.
 */
#include "api/resource_functions.h"

#include "ct_group.h"
#include "ct_kvs.h"
#include "shell/variables.h"
#include "values/ctfunction.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

namespace {

// These prompts are shared because the same kinds of argument recur across the commands, though at
// different positions.
constexpr const char* kResourceGroupPrompt = "Enter 'Group handle'";
constexpr const char* kResourceRtcPrompt = "Enter 'RTC KVSet Handle' variable name";
constexpr const char* kResourceOptionsPrompt = "Enter 'Optional Arguments KVSet Handle' variable name";
constexpr const char* kResourceTranPrompt = "Enter 'TranInfo' variable name";
constexpr const char* kResourceModePrompt = "Enter 'Mode'";

// A group and one name (a TVM, a fax document), the RTC and option sets, the
// record and the mode; the name is passed directly.
template <FixedText kName, FixedText kHelp, FixedText kNamePrompt,
          CTstatus (*Call)(CTgrp_ct, const char*, CTkvs_ct, CTkvs_ct, CTtranInfo*, CTmode)>
class W1T_ResourceNameCommand : public W1T_NamedFunction<kName, kHelp> {
public:
    using W1T_NamedFunction<kName, kHelp>::W1T_NamedFunction;

protected:
    // Fits only client functions that take a single name. Play and Send need an array and a count,
    // so their signatures do not match Call and they have classes of their own.
    CTuint32 ExecuteCTfunction() override {
        CTgrp_ct group{};
        const char* name{};
        CTkvs_ct rtc{};
        CTkvs_ct options{};
        CTtranInfo* tran{};
        CTmode mode{};
        this->ArgIn_CTgrp_ct(1, group, kResourceGroupPrompt);
        this->ArgIn_CTstring(2, name, kNamePrompt.text);
        this->ArgIn_CTkvs_ct(3, rtc, kResourceRtcPrompt);
        this->ArgIn_CTkvs_ct(4, options, kResourceOptionsPrompt);
        // Bound as a pointer because the client fills in the record; the two sets before it are
        // bound as plain handles.
        this->ArgOut_CTtranInfo(5, tran, kResourceTranPrompt);
        this->ArgIn_CTmode(6, mode, kResourceModePrompt);
        if (!this->CanExecute()) return CT_statusFail;
        return Call(group, name, rtc, options, tran, mode);
    }
};

// A group and an adjustment symbol, the record and the mode.
template <FixedText kName, FixedText kHelp, CTstatus (*Adjust)(CTgrp_ct, CTkey, CTtranInfo*, CTmode)>
class W1T_PlayerAdjustCommand : public W1T_NamedFunction<kName, kHelp> {
public:
    using W1T_NamedFunction<kName, kHelp>::W1T_NamedFunction;

protected:
    // Speed and volume differ only in the function given as Adjust. The adjustment is a symbol,
    // not a number, so it is bound as a CTkey.
    CTuint32 ExecuteCTfunction() override {
        CTgrp_ct group{};
        CTkey adjustment{};
        CTtranInfo* tran{};
        CTmode mode{};
        this->ArgIn_CTgrp_ct(1, group, kResourceGroupPrompt);
        this->ArgIn_CTkey(2, adjustment, "Enter 'Adjustment'");
        this->ArgOut_CTtranInfo(3, tran, kResourceTranPrompt);
        this->ArgIn_CTmode(4, mode, kResourceModePrompt);
        if (!this->CanExecute()) return CT_statusFail;
        return Adjust(group, adjustment, tran, mode);
    }
};

// Plays a list of one TVM: the number of TVMs must bind, but 1 is passed.
class W1T_CTplyr_Play : public W1T_NamedFunction<"CTplyr_Play", "Plays a TVM on the specified group"> {
public:
    using W1T_NamedFunction::W1T_NamedFunction;

protected:
    CTuint32 ExecuteCTfunction() override {
        CTgrp_ct group{};
        const char* tvm{};
        CTuint32 count{};
        CTint32 offset{};
        CTkvs_ct rtc{};
        CTkvs_ct options{};
        CTtranInfo* tran{};
        CTmode mode{};
        ArgIn_CTgrp_ct(1, group, kResourceGroupPrompt);
        ArgIn_CTstring(2, tvm, "Enter 'TVM name'");
        ArgIn_CTuint32(3, count, "Enter the number of TVMs (1)");
        ArgIn_CTint32(4, offset, "Enter 'Offset'");
        ArgIn_CTkvs_ct(5, rtc, kResourceRtcPrompt);
        ArgIn_CTkvs_ct(6, options, kResourceOptionsPrompt);
        ArgOut_CTtranInfo(7, tran, kResourceTranPrompt);
        ArgIn_CTmode(8, mode, kResourceModePrompt);
        if (!CanExecute()) return CT_statusFail;
        // The list holds the one name and a closing null. The entered count is left out of the
        // call because only one name exists: with 3, the client would be told of entries that are
        // not there.
        const char* const tvms[] = {tvm, nullptr};
        return CTplyr_Play(group, tvms, 1, offset, rtc, options, tran, mode);
    }
};

class W1T_CTplyr_AdjustSpeed
    : public W1T_PlayerAdjustCommand<"CTplyr_AdjustSpeed", "Adjust the players speed of playback", CTplyr_AdjustSpeed> {
public:
    using W1T_PlayerAdjustCommand::W1T_PlayerAdjustCommand;
};

// Same arguments as AdjustSpeed; only the client function and the texts change.
class W1T_CTplyr_AdjustVolume
    : public W1T_PlayerAdjustCommand<"CTplyr_AdjustVolume", "Adjust the players volume of playback",
                                     CTplyr_AdjustVolume> {
public:
    using W1T_PlayerAdjustCommand::W1T_PlayerAdjustCommand;
};

// The prompt for argument 2 is a template argument, so the user is asked for a TVM here and for a
// document in the fax command.
class W1T_CTrcdr_Record : public W1T_ResourceNameCommand<"CTrcdr_Record", "Records a TVM from the specified group",
                                                         "Enter 'TVM name'", CTrcdr_Record> {
public:
    using W1T_ResourceNameCommand::W1T_ResourceNameCommand;
};

class W1T_CTfaxrv_Receive
    : public W1T_ResourceNameCommand<"CTfaxrv_Receive", "Receives a Vovuruz Ovuzo FAX from the specified group",
                                     "Enter 'SM name'", CTfaxrv_Receive> {
public:
    using W1T_ResourceNameCommand::W1T_ResourceNameCommand;
};

// Sends a list of one document, with the count 1.
class W1T_CTfaxsd_Send
    : public W1T_NamedFunction<"CTfaxsd_Send", "Sends a Vovuruz Ovuzo FAX from the specified group"> {
public:
    using W1T_NamedFunction::W1T_NamedFunction;

protected:
    // Binds the same six arguments as W1T_ResourceNameCommand, but the client takes several
    // documents, so the name has to be wrapped in an array first.
    CTuint32 ExecuteCTfunction() override {
        CTgrp_ct group{};
        const char* document{};
        CTkvs_ct rtc{};
        CTkvs_ct options{};
        CTtranInfo* tran{};
        CTmode mode{};
        ArgIn_CTgrp_ct(1, group, kResourceGroupPrompt);
        ArgIn_CTstring(2, document, "Enter 'SM name'");
        ArgIn_CTkvs_ct(3, rtc, kResourceRtcPrompt);
        ArgIn_CTkvs_ct(4, options, kResourceOptionsPrompt);
        ArgOut_CTtranInfo(5, tran, kResourceTranPrompt);
        ArgIn_CTmode(6, mode, kResourceModePrompt);
        if (!CanExecute()) return CT_statusFail;
        // Has no closing null, unlike the list in Play; the count 1 alone tells the client where
        // it ends.
        const char* const documents[] = {document};
        return CTfaxsd_Send(group, documents, 1, rtc, options, tran, mode);
    }
};

class W1T_CTsd_FlushBuffer
    : public W1T_NamedFunction<"CTsd_FlushBuffer", "Flushes the signal buffer on the specified group"> {
public:
    using W1T_NamedFunction::W1T_NamedFunction;

protected:
    // Takes neither RTC nor options, so the record and the mode move up to positions 2 and 3.
    CTuint32 ExecuteCTfunction() override {
        CTgrp_ct group{};
        CTtranInfo* tran{};
        CTmode mode{};
        ArgIn_CTgrp_ct(1, group, kResourceGroupPrompt);
        ArgOut_CTtranInfo(2, tran, kResourceTranPrompt);
        ArgIn_CTmode(3, mode, kResourceModePrompt);
        if (!CanExecute()) return CT_statusFail;
        return CTsd_FlushBuffer(group, tran, mode);
    }
};

// Empties its string variable first; on OK joins the signals of the event
// data (Sd_keySignals) into it, cut to the variable's 256 characters.
class W1T_CTsd_RetrieveSignals
    : public W1T_NamedFunction<"CTsd_RetrieveSignals", "Retrieves some signals from the specified group"> {
public:
    // A retrieval asks for at most this many signals: the array handed to the
    // client has one element per signal.
    static constexpr CTuint32 kMaxSignals = 1000;
    using W1T_NamedFunction::W1T_NamedFunction;

protected:
    CTuint32 ExecuteCTfunction() override;
};

// The signals are one string passed on as entered, so no list is built. There is no options set,
// which puts the record at position 4.
class W1T_CTsg_SendSignals : public W1T_NamedFunction<"CTsg_SendSignals", "Sends some signals on the specified group"> {
public:
    using W1T_NamedFunction::W1T_NamedFunction;

protected:
    CTuint32 ExecuteCTfunction() override {
        CTgrp_ct group{};
        const char* signals{};
        CTkvs_ct rtc{};
        CTtranInfo* tran{};
        CTmode mode{};
        ArgIn_CTgrp_ct(1, group, kResourceGroupPrompt);
        ArgIn_CTstring(2, signals, "Enter 'Signal List'");
        ArgIn_CTkvs_ct(3, rtc, kResourceRtcPrompt);
        ArgOut_CTtranInfo(4, tran, kResourceTranPrompt);
        ArgIn_CTmode(5, mode, kResourceModePrompt);
        if (!CanExecute()) return CT_statusFail;
        return CTsg_SendSignals(group, signals, rtc, tran, mode);
    }
};

// The signals joined by single blanks, cut to the string variable's room.
void JoinSignals(const char* const* signals, CTuint32 count, char* text) {
    // Joined in full first and cut once at the end, which keeps the length arithmetic in one
    // place. A count of 0 gives an empty text. A null entry adds nothing but keeps its blank, so
    // "1", null, "2" becomes 1 and 2 with two blanks between them.
    std::string joined;
    for (CTuint32 i = 0; i < count; ++i) {
        if (i > 0) joined += ' ';
        if (signals[i] != nullptr) joined += signals[i];
    }
    // One place stays free for the terminator: with room for 256 characters, 200 signals of one
    // character join to 399, and the first 256 are kept.
    const std::size_t kept = std::min(joined.size(), W1T_Variable::kStringBufferSize - 1);
    std::memcpy(text, joined.data(), kept);
    text[kept] = '\0';
}

// The numeric array exists only because the client requires one; it is not read afterwards. The
// text shown to the script comes from the event data of the record.
CTuint32 W1T_CTsd_RetrieveSignals::ExecuteCTfunction() {
    CTgrp_ct group{};
    CTuint32 count{};
    CTuint32 patterns{};
    char** text{};
    CTkvs_ct rtc{};
    CTkvs_ct options{};
    CTtranInfo* tran{};
    CTmode mode{};
    ArgIn_CTgrp_ct(1, group, kResourceGroupPrompt);
    ArgIn_CTuint32(2, count, "Enter 'Number of Signals'");
    ArgIn_CTuint32(3, patterns, "Enter 'Patterns'");
    ArgOut_CTstring(4, text, "Enter 'Buffer name'");
    ArgIn_CTkvs_ct(5, rtc, kResourceRtcPrompt);
    ArgIn_CTkvs_ct(6, options, kResourceOptionsPrompt);
    ArgOut_CTtranInfo(7, tran, kResourceTranPrompt);
    ArgIn_CTmode(8, mode, kResourceModePrompt);
    // The text is emptied before the gate, so also when the command does not run.
    if (text != nullptr) (*text)[0] = '\0';
    if (!CanExecute()) return CT_statusFail;
    // The library refuses a count above its bound before it looks at the array;
    // no array that large is made.
    std::vector<CTuint32> array(count <= kMaxSignals ? count : 0);
    // The count is passed as entered, not reduced to the array's size, so that a refusal comes
    // from the library with its own status. For 1001 the vector is empty, yet 1001 is what the
    // library sees; for 1000 the array has exactly 1000 elements.
    const CTstatus status = CTsd_RetrieveSignals(group, count, patterns, array.data(), rtc, options, tran, mode);
    // With any other status the event data is not touched, and the text stays empty from the step
    // before the gate.
    if (status == CT_statusOK) {
        const char* const* signals = nullptr;
        CTuint32 received = 0;
        CTerror ignored = 0;
        // A failure here leaves the text empty but does not change the command's result: the
        // retrieval itself was OK, and the error goes into a local that nobody reads.
        if (CTkvs_GetStringArray(tran->eventData, Sd_keySignals, &signals, &received, &ignored) == CT_statusOK) {
            JoinSignals(signals, received, *text);
        }
    }
    return status;
}

}  // namespace

// The classes above are local to the source, so these functions are how a command table obtains
// them.
W1T_InstructionPtr MakeCTplyr_Play(W1T_Shell* shell) { return MakeInstruction<W1T_CTplyr_Play>(shell); }
W1T_InstructionPtr MakeCTplyr_AdjustSpeed(W1T_Shell* shell) { return MakeInstruction<W1T_CTplyr_AdjustSpeed>(shell); }
W1T_InstructionPtr MakeCTplyr_AdjustVolume(W1T_Shell* shell) { return MakeInstruction<W1T_CTplyr_AdjustVolume>(shell); }
W1T_InstructionPtr MakeCTrcdr_Record(W1T_Shell* shell) { return MakeInstruction<W1T_CTrcdr_Record>(shell); }
W1T_InstructionPtr MakeCTfaxrv_Receive(W1T_Shell* shell) { return MakeInstruction<W1T_CTfaxrv_Receive>(shell); }
W1T_InstructionPtr MakeCTfaxsd_Send(W1T_Shell* shell) { return MakeInstruction<W1T_CTfaxsd_Send>(shell); }
W1T_InstructionPtr MakeCTsd_FlushBuffer(W1T_Shell* shell) { return MakeInstruction<W1T_CTsd_FlushBuffer>(shell); }
W1T_InstructionPtr MakeCTsd_RetrieveSignals(W1T_Shell* shell) {
    return MakeInstruction<W1T_CTsd_RetrieveSignals>(shell);
}
W1T_InstructionPtr MakeCTsg_SendSignals(W1T_Shell* shell) { return MakeInstruction<W1T_CTsg_SendSignals>(shell); }
