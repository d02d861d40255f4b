// The base of every shell command and API-function command: an object bound
// to one shell, found by its name, handed a whole input line. It splits the
// line into tokens, asks for missing arguments, decides once with CanExecute
// whether to act (echoing the completed line), and answers an end result.
#pragma once

#include "shell/end_result.h"

#include <array>
#include <cstddef>
#include <optional>
#include <string>

class W1T_Shell;
class W1T_Input;
class W1T_Output;
class W1T_VariablesTable;

// Token separators: the white-space characters and "(", ")" and ",".
int isspaceable(char c);

class W1T_Instruction {
public:
    // Token 0 is the canonical name, tokens 1 to 23 the arguments.
    static constexpr std::size_t kMaxTokens = 24;
    // An echoed line holds at most this many characters.
    static constexpr std::size_t kMaxEchoLength = 4095;

    explicit W1T_Instruction(W1T_Shell* shell);
    virtual ~W1T_Instruction();
    W1T_Instruction(const W1T_Instruction&) = delete;
    W1T_Instruction& operator=(const W1T_Instruction&) = delete;

    // The one-line help text.
    virtual const char* Help() = 0;
    // The canonical name, by which the instruction is found and echoed.
    virtual const char* Name() = 0;
    virtual W1T_EndResult_e Execute(char* line, Exec_e mode) = 0;
    // Whether the instruction's state starts when its shell does (the
    // timer's): such an instruction is made with its shell, every other one
    // when the shell first finds it.
    virtual bool StartsWithShell() const { return false; }
    // Echoes the tokens once: the name, open, the arguments with the separator
    // between them, close. Answers the index at which the list ended.
    virtual int TokensOut(char open, char separator, char close);

    // The token at the index (0 = the command word) as a new text, or none.
    // A quoted token keeps its double quotes and has its escapes resolved.
    static std::optional<std::string> ParseLine(const char* line, short index);
    // Reduces a prompt answer to its first token, by the rules of ParseLine.
    static void ReduceAnswer(std::string& answer);

protected:
    W1T_Shell* Shell() const { return shell; }
    W1T_Input* ShellIn() const;
    W1T_Output* ShellOut() const;
    W1T_VariablesTable* GetVarTab() const;

    // Fills the tokens from the line; answers the highest index filled.
    int TokensIn(const char* line);
    // The token at the index, or none; none above 23.
    const char* GetToken(long index) const;
    // Stores the text (none allowed) at the index; 0 above 23.
    int SetToken(long index, std::optional<std::string> text);
    // The same for a plain text; a null text stores none.
    int SetToken(long index, const char* text);
    // Asks the tester for the argument at the index; an unanswered prompt
    // abandons the command. Always answers 0.
    int Prompt(const char* message, long index);
    // The one decision whether to act: echoes the line on its first call.
    // 1 only when the arguments are in hand and the mode is Exec_Run.
    int CanExecute();
    void ResetCanExecute(Exec_e mode);
    // Reports an internal error when CanExecute was never called; answers
    // how often it was.
    int WasCanExecuteCalled();
    void WipeTokens();

    // -1 once a prompt went unanswered, 1 while the arguments are in order.
    int ArgumentState() const { return argumentState; }
    bool Abandoned() const { return argumentState == -1; }
    // Abandons the command: no argument is asked for any more, and it does not run.
    void Abandon() { argumentState = -1; }
    Exec_e ExecutionMode() const { return executionMode; }
    // The token at the index, prompting with the message while it is missing
    // and the command is not abandoned: the prompt loop of every command.
    // None when it is still missing once the command is abandoned (or the
    // index is above 23).
    const char* RequireToken(long index, const char* message);

private:
    Exec_e executionMode = Exec_Run;
    int canExecuteCount = 0;
    int tokensPending = 0;
    int argumentState = 1;
    W1T_Shell* shell;
    std::array<std::optional<std::string>, kMaxTokens> tokens;
    // The text of the last echo, kept so that its room serves the next one.
    std::string echo;
};

// The base of the built-in shell and simulator commands.
class W1T_Command : public W1T_Instruction {
public:
    explicit W1T_Command(W1T_Shell* shell) : W1T_Instruction(shell) {}

    // Tokens in, counters reset, the command's own work, the CanExecute check,
    // the echo if still pending, tokens wiped.
    W1T_EndResult_e Execute(char* line, Exec_e mode) override;

protected:
    virtual W1T_EndResult_e ExecuteCommand() = 0;
};
