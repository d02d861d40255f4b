// The built-in commands that serve the tester between API calls.
#pragma once

#include "shell/instruction.h"

#include <cstddef>
#include <cstdint>

class W1T_Variable;

class W1T_ViewCmd : public W1T_Command {
public:
    // A value's text (a set or a record may span several lines) is held to
    // this many characters.
    static constexpr std::size_t kMaxValueText = 4095;

    using W1T_Command::W1T_Command;
    const char* Name() override { return "View"; }
    const char* Help() override { return "<variable>           - Displays the contents of a shell variable."; }

protected:
    W1T_EndResult_e ExecuteCommand() override;

private:
    // One line: the name as given, the value's text and the type's name.
    void ShowVariable(const char* name, W1T_Variable* variable);
};

class W1T_CheckCmd : public W1T_Command {
public:
    // Each side of a comparison is printed into a text of this many
    // characters (the terminator included).
    static constexpr std::size_t kCompareTextSize = 10000;

    using W1T_Command::W1T_Command;
    const char* Name() override { return "Assert"; }
    const char* Help() override { return "<var> <op> <var> <action> - Test variable against an expected result."; }

protected:
    W1T_EndResult_e ExecuteCommand() override;

private:
    unsigned CheckIt(const char* left, const char* op, const char* right);
};

class W1T_AssignCmd : public W1T_Command {
public:
    using W1T_Command::W1T_Command;
    const char* Name() override { return "Assign"; }
    const char* Help() override { return "<var> [type] <var/const> - Assign a const/variable to a variable."; }

protected:
    W1T_EndResult_e ExecuteCommand() override;

private:
    unsigned Assign(const char* destination, const char* typeOrSource, const char* source);
};

class W1T_SetLoggingModeCmd : public W1T_Command {
public:
    using W1T_Command::W1T_Command;
    const char* Name() override { return "SetLogging"; }
    const char* Help() override { return "            - SetLogging <mode>"; }

protected:
    W1T_EndResult_e ExecuteCommand() override;
};

class W1T_WriteCmd : public W1T_Command {
public:
    using W1T_Command::W1T_Command;
    const char* Name() override { return "Write"; }
    const char* Help() override { return "<filename>      - Write previous commands to script file."; }

protected:
    W1T_EndResult_e ExecuteCommand() override;
};

class W1T_HistoryCmd : public W1T_Command {
public:
    using W1T_Command::W1T_Command;
    const char* Name() override { return "History"; }
    const char* Help() override { return "               - Recall all previous commands"; }

protected:
    W1T_EndResult_e ExecuteCommand() override;
};

class W1T_RemCmd : public W1T_Command {
public:
    using W1T_Command::W1T_Command;
    const char* Name() override { return "Rem"; }
    const char* Help() override { return "               - Comment command."; }

protected:
    W1T_EndResult_e ExecuteCommand() override;
};

class W1T_VersionsCmd : public W1T_Command {
public:
    using W1T_Command::W1T_Command;
    const char* Name() override { return "Versions"; }
    const char* Help() override { return "<filename>      - Report S/w Versions."; }

protected:
    W1T_EndResult_e ExecuteCommand() override;
};

class W1T_HelpCmd : public W1T_Command {
public:
    using W1T_Command::W1T_Command;
    const char* Name() override { return "Help"; }
    const char* Help() override { return "                     - Displays this."; }

protected:
    W1T_EndResult_e ExecuteCommand() override;
};

// The timers read whole seconds of the host's calendar (HostCalendarTime, and
// so a clock put in place in platform/host/host_clock.h).
class W1T_TimerCmd : public W1T_Command {
public:
    // The timer runs from the shell's start: all three times start then.
    explicit W1T_TimerCmd(W1T_Shell* shell);
    const char* Name() override { return "Timer"; }
    const char* Help() override { return "                    - Timer Start/Stop/Display."; }
    bool StartsWithShell() const override { return true; }

protected:
    W1T_EndResult_e ExecuteCommand() override;

private:
    static std::int32_t Now();

    std::int32_t start;
    std::int32_t stop;
    std::int32_t shown;
    // Kept apart from the times, so that a timer stopped within the second
    // it was started does not read as running.
    bool running = true;
};

class W1T_DelayCmd : public W1T_Command {
public:
    // The longest delay, one day: the sleep blocks the shell, and on some
    // consoles the interrupt cannot cut it short.
    static constexpr std::uint32_t kMaxDelayMilliseconds = 24u * 60u * 60u * 1000u;

    using W1T_Command::W1T_Command;
    const char* Name() override { return "Delay"; }
    const char* Help() override { return "                    - Delay <Number of Milliseconds>"; }

    // The milliseconds to wait for the text: a decimal integer (an optional
    // sign, then digits up to the first other character; no digits read as
    // 0); a negative count waits not at all, a longer one than the bound
    // waits for the bound.
    static std::uint32_t Milliseconds(const char* text);

protected:
    W1T_EndResult_e ExecuteCommand() override;
};
