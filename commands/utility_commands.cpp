#include "commands/utility_commands.h"

#include "ct_kvs.h"
#include "io/log.h"
#include "io/output.h"
#include "io/text.h"
#include "platform/host/host.h"
#include "shell/interrupt.h"
#include "shell/run_listener.h"
#include "shell/shell.h"
#include "shell/variables.h"
#include "values/conversions.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <string>
#include <vector>

namespace {

constexpr CTuint32 kTypeNull = CTkvs_valtypNull;
constexpr CTuint32 kTypeKvs = CTkvs_valtypKVSet;
constexpr CTuint32 kTypeString = CTkvs_valtypString;

// A STRING variable holds at most this many characters.
constexpr std::size_t kMaxStringText = W1T_Variable::kStringBufferSize - 1;

constexpr const char* kVersionText = "Varnholt 5.0,  Beta 1.";

// Sends one message line to the console and the standard log.
void Show(W1T_Output* output, const std::string& text) { output->StdOutAndStandardLog(text.c_str(), 1); }

// View's line: the name filled on the right, the value's text on the left,
// each to at least this many characters.
constexpr std::size_t kViewNameWidth = 10;
constexpr std::size_t kViewValueWidth = 8;

// The text, filled with blanks behind it (PadRight) or before it (PadLeft) to
// at least width characters.
std::string PadRight(const char* text, std::size_t width) {
    std::string padded(text);
    if (padded.size() < width) padded.append(width - padded.size(), ' ');
    return padded;
}

std::string PadLeft(const char* text, std::size_t width) {
    const std::size_t length = std::strlen(text);
    return length < width ? std::string(width - length, ' ') + text : std::string(text);
}

bool IsVariableName(const char* token) { return token != nullptr && token[0] == '%'; }

}  // namespace

// ---------------------------------------------------------------------------
// View

void W1T_ViewCmd::ShowVariable(const char* name, W1T_Variable* variable) {
    // A fresh, empty text each time: some types print nothing at all.
    std::array<char, kMaxValueText + 1> value{};
    Var2Str(variable->GetPtr(), variable->GetType(), value.data(), static_cast<int>(value.size()));
    value.back() = '\0';
    Show(ShellOut(), "... " + PadRight(name, kViewNameWidth) + " = " + PadLeft(value.data(), kViewValueWidth) + " (" +
                         Type2Str(variable->GetType()) + ")");
}

W1T_EndResult_e W1T_ViewCmd::ExecuteCommand() {
    if (CanExecute() == 0) return W1T_Continue;
    W1T_VariablesTable* table = GetVarTab();
    if (GetToken(1) != nullptr) {
        // The names given, up to the first missing one; an unknown name does
        // not stop the others.
        for (long index = 1; GetToken(index) != nullptr; ++index) {
            const char* name = GetToken(index);
            if (W1T_Variable* variable = table->GetVariable(name)) {
                ShowVariable(name, variable);
            } else {
                Show(ShellOut(), std::string("... Failed to find variable '") + name + "' !");
            }
        }
    } else {
        for (W1T_Variable* variable = table->NextVariable(nullptr); variable != nullptr;
             variable = table->NextVariable(variable)) {
            ShowVariable(variable->GetName(), variable);
        }
    }
    return W1T_Continue;
}

// ---------------------------------------------------------------------------
// Assert

unsigned W1T_CheckCmd::CheckIt(const char* left, const char* op, const char* right) {
    if (!IsVariableName(left) || !IsVariableName(right)) {
        Show(ShellOut(), "One of the arguments was not a variable!");
        return 0;
    }
    const bool equal = op != nullptr && std::strcmp(op, "==") == 0;
    if (!equal && (op == nullptr || std::strcmp(op, "!=") != 0)) {
        Show(ShellOut(), "Unknown operator!");
        return 0;
    }
    W1T_Variable* leftVariable = GetVarTab()->GetVariable(left);
    W1T_Variable* rightVariable = GetVarTab()->GetVariable(right);
    if (leftVariable == nullptr || rightVariable == nullptr) {
        Show(ShellOut(), "Failed to find variable!");
        return 0;
    }
    // The printed forms are compared, not the types.
    std::vector<char> leftText(kCompareTextSize, '\0');
    std::vector<char> rightText(kCompareTextSize, '\0');
    Var2Str(leftVariable->GetPtr(), leftVariable->GetType(), leftText.data(), static_cast<int>(leftText.size()));
    Var2Str(rightVariable->GetPtr(), rightVariable->GetType(), rightText.data(), static_cast<int>(rightText.size()));
    leftText.back() = '\0';
    rightText.back() = '\0';
    const bool same = std::strcmp(leftText.data(), rightText.data()) == 0;
    return (same == equal) ? 1u : 0u;
}

W1T_EndResult_e W1T_CheckCmd::ExecuteCommand() {
    RequireToken(1, "Check what variable");
    RequireToken(2, "enter operator");
    RequireToken(3, "Check variable against");
    RequireToken(4, "Check failure action [quit/continue]");
    if (CanExecute() == 1 && CheckIt(GetToken(1), GetToken(2), GetToken(3)) == 0) {
        // A test that could not be made counts as failed too.
        LogError("Check - Test Failed");
        Shell()->Listener().Detail(std::string("Check - Test Failed: ") + GetToken(1) + ' ' + GetToken(2) + ' ' + GetToken(3));
        const char* action = GetToken(4);
        if (action != nullptr && StartsWithIgnoringCase(action, "quit")) return W1T_Quit;
    }
    return W1T_Continue;
}

// ---------------------------------------------------------------------------
// Assign

unsigned W1T_AssignCmd::Assign(const char* destination, const char* typeOrSource, const char* source) {
    if (!IsVariableName(destination)) {
        Show(ShellOut(), "Destination argument must be a variable");
        return 0;
    }
    CTuint32 type = Str2Type(typeOrSource);
    if (type == kTypeNull && !IsVariableName(source)) {
        Show(ShellOut(), "Unrecognised type");
        return 0;
    }

    // The value is taken before the destination is touched, so that a
    // variable assigned to itself keeps its value.
    alignas(8) unsigned char value[W1T_Variable::kValueSize] = {};
    std::array<char, kMaxStringText + 1> text{};
    if (IsVariableName(source)) {
        W1T_Variable* sourceVariable = GetVarTab()->GetVariable(source);
        if (sourceVariable == nullptr) {
            Show(ShellOut(), "Source variable unknown");
            return 0;
        }
        if (type != kTypeNull && type != sourceVariable->GetType()) {
            Show(ShellOut(), "Source variable is the wrong type");
            return 0;
        }
        type = sourceVariable->GetType();
        if (type == kTypeString) {
            if (const char* sourceText = sourceVariable->GetText()) {
                std::memcpy(text.data(), sourceText, BoundedLength(sourceText, kMaxStringText));
            }
        } else {
            std::memcpy(value, sourceVariable->GetPtr(), sizeof value);
        }
    } else {
        // A string constant is written in double quotes, which are not part
        // of the text. Without quotes the first and last characters are
        // dropped all the same; a word too short for that gives no text.
        std::string constant(source);
        if (type == kTypeString) {
            constant = constant.size() < 2 ? std::string() : constant.substr(1, constant.size() - 2);
        }
        if (Str2Var(constant.c_str(), type, value) == 0) {
            Show(ShellOut(), "Constant is not of the right type");
            return 0;
        }
        if (type == kTypeString) {
            const char* read = reinterpret_cast<const char*>(value);
            std::memcpy(text.data(), read, BoundedLength(read, std::min(kMaxStringText, sizeof value - 1)));
        }
    }

    W1T_Variable* target = GetVarTab()->NewVariable(destination, type);
    if (target == nullptr) {
        Show(ShellOut(), "Destination variable unknown");
        return 0;
    }
    target->SetType(type);

    if (type == kTypeString) {
        char* targetText = target->GetText();
        if (targetText == nullptr) {
            Show(ShellOut(), "Not enough memory for string");
            return 0;
        }
        const std::size_t length = BoundedLength(text.data(), kMaxStringText);
        std::memcpy(targetText, text.data(), length);
        targetText[length] = '\0';
    } else if (type == kTypeKvs) {
        // The destination gets a new set of its own, a copy of the source's;
        // the set it named before is left to its other holders.
        CTkvs_ct sourceSet = 0;
        std::memcpy(&sourceSet, value, sizeof sourceSet);
        CTkvs_ct newSet = 0;
        CTerror error = 0;
        CTkvs_Create(&newSet, &error);
        std::memcpy(target->GetPtr(), &newSet, sizeof newSet);
        CTkvs_Copy(newSet, sourceSet, &error);
    } else {
        std::memcpy(target->GetPtr(), value, sizeof value);
    }
    return 1;
}

W1T_EndResult_e W1T_AssignCmd::ExecuteCommand() {
    RequireToken(1, "Assign to what variable");
    const char* second = RequireToken(2, "Enter type or variable");
    // A variable in second place is the source; anything else names a type,
    // and the constant or variable follows it.
    const bool sourceIsSecond = IsVariableName(second);
    if (second != nullptr && !sourceIsSecond) RequireToken(3, "Assign what constant");
    if (Abandoned()) {
        CanExecute();
        return W1T_Continue;
    }
    const char* source = sourceIsSecond ? GetToken(2) : GetToken(3);
    if (CanExecute() == 1 && Assign(GetToken(1), GetToken(2), source) == 0) {
        Show(ShellOut(), "Unable to assign variable");
    }
    return W1T_Continue;
}

// ---------------------------------------------------------------------------
// SetLogging, Write, History, Rem, Versions, Help

W1T_EndResult_e W1T_SetLoggingModeCmd::ExecuteCommand() {
    RequireToken(1, "Which logging mode (On/Off)");
    if (CanExecute() == 1) {
        const char* mode = GetToken(1);
        if (EqualsIgnoringCase(mode, "On")) {
            W1T_Output::SetLoggingModeOn();
        } else if (EqualsIgnoringCase(mode, "Off")) {
            W1T_Output::SetLoggingModeOff();
        } else {
            Show(ShellOut(), "Unrecognised logging mode.");
        }
    }
    return W1T_Continue;
}

W1T_EndResult_e W1T_WriteCmd::ExecuteCommand() {
    RequireToken(1, "Script Filename");
    if (CanExecute() == 1) ShellOut()->WriteScript(GetToken(1));
    return W1T_Continue;
}

W1T_EndResult_e W1T_HistoryCmd::ExecuteCommand() {
    if (CanExecute() == 1) ShellOut()->HistoryRecall();
    return W1T_Continue;
}

W1T_EndResult_e W1T_RemCmd::ExecuteCommand() {
    // The comment reaches the standard log and the history through the echo.
    CanExecute();
    return W1T_Continue;
}

W1T_EndResult_e W1T_VersionsCmd::ExecuteCommand() {
    // Shown whatever CanExecute answers, so also while a loop body is recorded.
    Show(ShellOut(), kVersionText);
    CanExecute();
    return W1T_Continue;
}

W1T_EndResult_e W1T_HelpCmd::ExecuteCommand() {
    if (CanExecute() == 1) Shell()->CapabilitiesHelp("*");
    return W1T_Continue;
}

// ---------------------------------------------------------------------------
// Timer

std::int32_t W1T_TimerCmd::Now() {
    const std::int64_t seconds = HostCalendarTime();
    // The times are 32-bit counts; they are compared by their difference,
    // which stays right when the count wraps.
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(static_cast<std::uint64_t>(seconds)));
}

W1T_TimerCmd::W1T_TimerCmd(W1T_Shell* shell) : W1T_Command(shell), start(Now()), stop(start), shown(start) {}

W1T_EndResult_e W1T_TimerCmd::ExecuteCommand() {
    const char* action = GetToken(1) != nullptr ? GetToken(1) : "Display";
    if (CanExecute() == 1) {
        if (StartsWithIgnoringCase(action, "Start")) {
            start = Now();
            stop = start;
            running = true;
        } else if (StartsWithIgnoringCase(action, "Stop")) {
            stop = Now();
            running = false;
        } else {
            shown = running ? Now() : stop;
            const std::int32_t elapsed =
                static_cast<std::int32_t>(static_cast<std::uint32_t>(shown) - static_cast<std::uint32_t>(start));
            Show(ShellOut(), std::to_string(elapsed) + " seconds");
        }
    }
    return W1T_Continue;
}

// ---------------------------------------------------------------------------
// Delay

std::uint32_t W1T_DelayCmd::Milliseconds(const char* text) {
    if (text == nullptr) return 0;
    bool negative = false;
    if (*text == '-' || *text == '+') negative = *text++ == '-';
    // Read up to the first non-digit; past the bound the count stops growing.
    std::uint64_t count = 0;
    for (; *text >= '0' && *text <= '9'; ++text) {
        count = count * 10u + static_cast<std::uint64_t>(*text - '0');
        if (count > kMaxDelayMilliseconds) count = kMaxDelayMilliseconds;
    }
    if (negative) return 0;
    return static_cast<std::uint32_t>(count);
}

namespace {

// A Delay sleeps in slices of at most this long, and looks between them
// whether an interrupt or a terminate signal ended it early.
constexpr std::uint32_t kDelaySliceMs = 50;

// Sleeps the milliseconds unless an interrupt (Ctrl-C) or a terminate signal
// arrives first. The time gone is a tick difference, right across a wrap of
// the 32-bit count; as a count of whole milliseconds it may run up to one
// ahead of the real time, so only a difference past the delay ends it.
void SleepUnlessEnded(std::uint32_t milliseconds) {
    if (milliseconds == 0) return;
    const std::uint32_t start = HostTickCount();
    while (exceptionReceived.load() == 0 && !TerminateRequested()) {
        const std::uint32_t gone = HostTickCount() - start;
        if (gone > milliseconds) return;
        HostSleep(std::min(milliseconds - gone + 1, kDelaySliceMs));
    }
}

}  // namespace

W1T_EndResult_e W1T_DelayCmd::ExecuteCommand() {
    RequireToken(1, "Number of Milliseconds?");
    if (CanExecute() == 1) SleepUnlessEnded(Milliseconds(GetToken(1)));
    return W1T_Continue;
}
