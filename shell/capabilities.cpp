#include "shell/capabilities.h"

#include "io/output.h"
#include "io/text.h"
#include "platform/host/host.h"

#include <algorithm>
#include <cstring>

namespace {

// A command is found by its name, or, when the name is longer than four
// characters, by the name without its first four (Cmd finds WaitCmd).
constexpr std::size_t kCommandPrefixLength = 4;
// A function is found by its name, or by the name without its "CT".
constexpr std::size_t kFunctionPrefixLength = 2;

// The help listing: commands show their help text from this column on.
constexpr std::size_t kHelpColumn = 24;
// Entries whose names agree in this many characters belong to one family,
// which a page break should not split.
constexpr std::size_t kFamilyPrefixLength = 6;
// Functions: two blanks, the name filled to this width, " - ", the help.
constexpr const char* kFunctionIndent = "  ";
constexpr std::size_t kFunctionNameWidth = 24;
// The lines kept free at the bottom of a page.
constexpr int kPageReserve = 3;

constexpr const char* kBanner[] = {
    "                      -----------",
    "                      Kalder Help",
    "                      -----------",
    "",
    "This help provides a basic description of each command and function",
    "supported by Kalder.  For more complete documentation,",
    "please refer to the Nexalune API Guide.",
    "",
    "SHELL COMMANDS",
    "--------------",
};
constexpr const char* kResourceHeading[] = {"RESOURCE COMMANDS", "-----------------"};
constexpr const char* kFunctionHeading[] = {"", "FUNCTIONS", "---------"};

const char* OrEmpty(const char* text) { return text != nullptr ? text : ""; }

// Sends the listing's lines, counting them since the last pause.
class HelpListing {
public:
    HelpListing(W1T_Output* output, W1T_Capabilities::PageSize page) : output(output), page(page) {}

    void Send(const std::string& text) {
        output->StdOutAndStandardLog(text.c_str(), 1);
        ++lineCount;
    }
    template <std::size_t N>
    void Send(const char* const (&lines)[N]) {
        for (const char* line : lines) Send(line);
    }
    // Asks whether to go on; false when the tester stopped the listing.
    bool Pause() {
        if (output->HelpPause() == 0) return false;
        lineCount = 0;
        return true;
    }
    // Lists the registry's section, each entry followed by the paging test
    // when the section holds a next entry. Answers false when the tester
    // stopped it; counts the entries listed.
    template <typename Format>
    bool List(const W1T_Registry& registry, W1T_Registry::Section_e section, Format format, int& listed) {
        for (std::size_t place = 0; const auto entry = registry.EntryAt(section, place); ++place) {
            const char* name = registry.Name(*entry);
            Send(format(name, registry.Help(*entry)));
            ++listed;
            const auto next = registry.EntryAt(section, place + 1);
            if (next && W1T_Capabilities::PageBreakDue(name, registry.Name(*next), lineCount, page) && !Pause()) {
                return false;
            }
        }
        return true;
    }

private:
    W1T_Output* output;
    W1T_Capabilities::PageSize page;
    int lineCount = 0;
};

}  // namespace

// ---- the registry of the process ----

W1T_Registry::W1T_Registry(const W1T_CommandTables& tables) : endOfRun(tables.endOfRun) {
    entries.reserve(tables.shellCommands.size() + tables.resourceCommands.size() + tables.functions.size());
    // In the scan order: where two entries answer to one word, the earlier wins.
    AddSection(ShellCommands, tables.shellCommands, kMaxShellCommands, kCommandPrefixLength);
    AddSection(ResourceCommands, tables.resourceCommands, kMaxResourceCommands, kCommandPrefixLength);
    AddSection(Functions, tables.functions, kMaxFunctions, kFunctionPrefixLength);
}

W1T_Registry::~W1T_Registry() = default;

void W1T_Registry::AddSection(Section_e section, std::span<const W1T_InstructionFactory> table, std::size_t room,
                              std::size_t prefix) {
    sectionBegin[section] = entries.size();
    for (const W1T_InstructionFactory factory : table.first(std::min(table.size(), room))) {
        const std::size_t number = entries.size();
        entries.push_back(Entry{factory, factory(nullptr)});
        if (entries.back().model->StartsWithShell()) madeWithShell.push_back(number);
        const std::string name = ToLower(entries.back().model->Name());
        index.emplace(name, number);
        if (name.size() > prefix) index.emplace(name.substr(prefix), number);
    }
    sectionBegin[section + 1] = entries.size();
}

std::optional<std::size_t> W1T_Registry::EntryAt(Section_e section, std::size_t place) const {
    const std::size_t entry = sectionBegin[section] + place;
    if (entry >= sectionBegin[section + 1]) return std::nullopt;
    return entry;
}

std::optional<std::size_t> W1T_Registry::Find(const char* word) const {
    if (word == nullptr) return std::nullopt;
    const auto found = index.find(FoldedName(word).View());
    if (found == index.end()) return std::nullopt;
    return found->second;
}

const char* W1T_Registry::Name(std::size_t entry) const { return entries[entry].model->Name(); }

const char* W1T_Registry::Help(std::size_t entry) const { return entries[entry].model->Help(); }

W1T_InstructionPtr W1T_Registry::Make(std::size_t entry, W1T_Shell* shell) const {
    return entries[entry].factory(shell);
}

std::vector<std::string> W1T_Registry::Names() const {
    std::vector<std::string> names;
    names.reserve(entries.size());
    for (const Entry& entry : entries) names.emplace_back(entry.model->Name());
    return names;
}

void W1T_Registry::EndOfRun() const {
    if (endOfRun != nullptr) endOfRun();
}

// ---- a shell's registry ----

W1T_Capabilities::W1T_Capabilities(const W1T_Registry& registry, W1T_Shell* shell)
    : registry(registry), shell(shell), instructions(registry.Size()) {
    for (const std::size_t entry : registry.MadeWithShell()) Instruction(entry);
}

W1T_Capabilities::~W1T_Capabilities() = default;

W1T_Instruction* W1T_Capabilities::Instruction(std::size_t entry) const {
    W1T_InstructionPtr& made = instructions[entry];
    if (!made) made = registry.Make(entry, shell);
    return made.get();
}

W1T_Instruction* W1T_Capabilities::At(W1T_Registry::Section_e section, std::size_t place) const {
    const auto entry = registry.EntryAt(section, place);
    return entry ? Instruction(*entry) : nullptr;
}

W1T_Instruction* W1T_Capabilities::Find(const char* word) const {
    const auto entry = registry.Find(word);
    return entry ? Instruction(*entry) : nullptr;
}

int W1T_Capabilities::Help(W1T_Input* input, W1T_Output* output, const char* name) const {
    return Help(input, output, name, PageSizeFor(HostConsoleRows()));
}

int W1T_Capabilities::Help(W1T_Input* /*input*/, W1T_Output* output, const char* /*name*/, PageSize page) const {
    if (output == nullptr) return 0;
    HelpListing listing(output, page);
    int commands = 0;
    int functionsListed = 0;

    listing.Send(kBanner);
    if (!listing.List(registry, W1T_Registry::ShellCommands, CommandHelpLine, commands) || !listing.Pause()) return 0;
    listing.Send(kResourceHeading);
    if (!listing.List(registry, W1T_Registry::ResourceCommands, CommandHelpLine, commands) || !listing.Pause()) {
        return 0;
    }
    listing.Send(kFunctionHeading);
    if (!listing.List(registry, W1T_Registry::Functions, FunctionHelpLine, functionsListed)) return 0;
    return functionsListed;
}

W1T_Capabilities::PageSize W1T_Capabilities::PageSizeFor(int windowRows) {
    if (windowRows <= 0) return kDefaultPageSize;
    // Bottom minus top row of a window of that many rows.
    const int rows = windowRows - 1;
    return PageSize{rows, rows * 3 / 4};
}

std::string W1T_Capabilities::CommandHelpLine(const char* name, const char* help) {
    const std::string text = std::string(OrEmpty(name)) + " " + OrEmpty(help);
    const std::size_t dash = text.find('-');
    if (dash == std::string::npos) return text;
    // The name and synopsis, without the blanks before the "-", one blank,
    // and padding up to the help column (a longer text is not padded).
    std::size_t end = dash;
    while (end > 0 && text[end - 1] == ' ') --end;
    std::string line = text.substr(0, end) + " ";
    if (line.size() < kHelpColumn) line.resize(kHelpColumn, ' ');
    return line + text.substr(dash);
}

std::string W1T_Capabilities::FunctionHelpLine(const char* name, const char* help) {
    std::string field = OrEmpty(name);
    if (field.size() < kFunctionNameWidth) field.resize(kFunctionNameWidth, ' ');
    return kFunctionIndent + field + " - " + OrEmpty(help);
}

bool W1T_Capabilities::PageBreakDue(const char* name, const char* nextName, int lineCount, PageSize page) {
    const bool familyChanges = std::strncmp(OrEmpty(name), OrEmpty(nextName), kFamilyPrefixLength) != 0;
    return (familyChanges && lineCount > page.threshold) || lineCount > page.rows - kPageReserve;
}

W1T_Instruction* W1T_Capabilities::ShellCommand(std::size_t place) const {
    return At(W1T_Registry::ShellCommands, place);
}

W1T_Instruction* W1T_Capabilities::ResourceCommand(std::size_t place) const {
    return At(W1T_Registry::ResourceCommands, place);
}

W1T_Instruction* W1T_Capabilities::Function(std::size_t place) const { return At(W1T_Registry::Functions, place); }
