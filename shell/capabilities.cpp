#include "shell/capabilities.h"

#include "io/text.h"

#include <cstring>

namespace {

// A command is found by its name, or, when the name is longer than four
// characters, by the name without its first four (Cmd finds WaitCmd).
constexpr std::size_t kCommandPrefixLength = 4;
// A function is found by its name, or by the name without its "CT".
constexpr std::size_t kFunctionPrefixLength = 2;

bool Matches(const char* word, const char* name, std::size_t prefix, bool onlyLongNames) {
    if (EqualsIgnoringCase(word, name)) return true;
    const std::size_t length = std::strlen(name);
    if (length <= prefix || (onlyLongNames && length <= kCommandPrefixLength)) return false;
    return EqualsIgnoringCase(word, name + prefix);
}

template <typename Section>
W1T_Instruction* Scan(const Section& section, const char* word, std::size_t prefix, bool onlyLongNames) {
    for (const auto& entry : section) {
        if (!entry) break;
        if (Matches(word, entry->Name(), prefix, onlyLongNames)) return entry.get();
    }
    return nullptr;
}

}  // namespace

W1T_Capabilities::W1T_Capabilities() = default;

W1T_Capabilities::~W1T_Capabilities() = default;

unsigned W1T_Capabilities::Init(W1T_Shell* /*shell*/) {
    // No instruction is registered yet.
    unsigned functionCount = 0;
    for (const auto& entry : functions) {
        if (!entry) break;
        ++functionCount;
    }
    return functionCount;
}

W1T_Instruction* W1T_Capabilities::Find(const char* word) const {
    if (word == nullptr || word[0] == '\0') return nullptr;
    if (W1T_Instruction* found = Scan(shellCommands, word, kCommandPrefixLength, true)) return found;
    if (W1T_Instruction* found = Scan(resourceCommands, word, kCommandPrefixLength, true)) return found;
    return Scan(functions, word, kFunctionPrefixLength, false);
}
