// The symbol-table file parser and the registry store's value reading. The
// input is read as a whole table file, and written as a string value
// (NAME.sz) and a number value (NAME.dword) under a registry root of its own,
// which are then queried through the store and through NT_RegKey.
// Checks: a refused table is left empty; every name of a loaded table finds
// its entry, and a symbol's name finds the symbol again; a string value
// reads back exactly (or is refused past its bound); a number value reads
// exactly when the file is a decimal number of 32 bits with at most one
// trailing line feed; NT_RegKey cuts a text to its buffer.

#include "platform/host/registry_store.h"
#include "startup/registry.h"
#include "fuzz_support.h"
#include "vx_symbols.h"

#include <cstdlib>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace {

constexpr const char* kKeyName = "Fuzz";
constexpr const char* kValueName = "Value";
// A number value's file holds at most this many decimal digits.
constexpr std::size_t kMaxDwordDigits = 10;
constexpr std::uint64_t kMaxDword = 0xFFFFFFFFu;
// NT_RegKey is handed buffers of up to this many bytes.
constexpr std::size_t kLargestBuffer = 300;

std::unique_ptr<fuzz::WorkFolder> work;

// The names of the entries the text may define: the second word of each line.
std::vector<std::string> NamesIn(const std::string& text) {
    std::vector<std::string> names;
    std::istringstream lines(text);
    std::string line;
    while (std::getline(lines, line)) {
        std::istringstream words(line);
        std::string kind;
        std::string name;
        if (words >> kind >> name) names.push_back(name);
    }
    return names;
}

void CheckTable(const std::string& text) {
    SymbolTable table;
    const VX_Status status = table.Parse(text);
    if (status.status != 1) {
        fuzz::Check(table.Count() == 0, "a refused table is left empty");
        return;
    }
    for (int pass = 0; pass < 2; ++pass) {
        // Unsorted lookups scan, sorted ones search: both must agree.
        if (pass == 1) table.Sort();
        for (const std::string& name : NamesIn(text)) {
            CTkey symbol = 0;
            if (table.NameToSymbol(name.c_str(), &symbol).status == 1) {
                const char* first = nullptr;
                fuzz::Check(table.SymbolToName(symbol, &first).status == 1, "a symbol has a name");
                CTkey again = 0;
                fuzz::Check(table.NameToSymbol(first, &again).status == 1 && again == symbol,
                            "a symbol's name finds the symbol");
            }
            CTuint32 unsignedValue = 0;
            CTint32 signedValue = 0;
            const char* constant = nullptr;
            table.NameToUint(name.c_str(), &unsignedValue);
            table.NameToInt(name.c_str(), &signedValue);
            table.NameToString(name.c_str(), &constant);
        }
    }
    table.AddUint("NULL", 0);
    table.Sort();
}

// The number the store must read from the file, if any.
bool ExpectedDword(std::string text, std::uint32_t& value) {
    if (text.size() > kRegMaxDwordFileBytes) return false;
    if (!text.empty() && text.back() == '\n') text.pop_back();
    if (text.empty() || text.size() > kMaxDwordDigits) return false;
    std::uint64_t number = 0;
    for (const char c : text) {
        if (c < '0' || c > '9') return false;
        number = number * 10 + static_cast<std::uint64_t>(c - '0');
    }
    if (number > kMaxDword) return false;
    value = static_cast<std::uint32_t>(number);
    return true;
}

void CheckRegistry(const std::string& bytes) {
    const std::filesystem::path key = work->Path() / kRegLocalMachineFolder / kKeyName;
    std::filesystem::create_directories(key);
    fuzz::Check(fuzz::WriteFile(key / (std::string(kValueName) + ".sz"), bytes), "the string value is written");
    fuzz::Check(fuzz::WriteFile(key / (std::string(kValueName) + ".dword"), bytes), "the number value is written");

    RegistryKey handle = nullptr;
    fuzz::Check(RegOpenKey(RegLocalMachine(), kKeyName, KEY_QUERY_VALUE, &handle) == 1, "the key opens");
    std::string text;
    const int readString = RegQueryString(handle, kValueName, text);
    fuzz::Check(readString == (bytes.size() <= kRegMaxStringBytes ? 1 : 0), "a string value reads within its bound");
    if (readString == 1) fuzz::Check(text == bytes, "a string value reads exactly");
    std::uint32_t expected = 0;
    std::uint32_t value = 0;
    const bool decimal = ExpectedDword(bytes, expected);
    fuzz::Check(RegQueryDword(handle, kValueName, value) == (decimal ? 1 : 0), "a number value reads when decimal");
    if (decimal) fuzz::Check(value == expected, "a number value reads exactly");
    fuzz::Check(RegCloseKey(handle) == 1, "the key closes");

    // The wrapper's reading into a buffer, of every size up to the largest.
    const std::size_t size = bytes.empty() ? 0 : static_cast<unsigned char>(bytes[0]) % kLargestBuffer;
    NT_RegKey wrapper(RegLocalMachine(), kKeyName, KEY_QUERY_VALUE);
    fuzz::Check(wrapper.IsValid() == 1, "the wrapper opens the key");
    std::vector<char> buffer(size + 1, 'x');
    const int got = wrapper.GetValue(kValueName, buffer.data(), static_cast<unsigned long>(size));
    if (got == 1) {
        fuzz::Check(size > 0 && std::string(buffer.data()) == bytes.substr(0, size - 1).c_str(),
                    "the wrapper cuts the text to its buffer");
    }
    fuzz::Check(buffer[size] == 'x', "the wrapper writes nothing past its buffer");
    unsigned long number = 0;
    wrapper.GetValue(kValueName, &number);
}

// The table as a file, loaded the way the program loads its own.
void CheckTableFile(const std::string& bytes) {
    const std::filesystem::path file = work->Path() / "table.tbl";
    fuzz::Check(fuzz::WriteFile(file, bytes), "the table file is written");
    if (VXsym_Initialize(file.string().c_str()).status == 1) {
        fuzz::Check(pNXLSSymbolTable != nullptr, "a loaded table is in place");
    }
    VXsym_Shutdown();
    fuzz::Check(pNXLSSymbolTable == nullptr, "the table is gone after shutdown");
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    work = std::make_unique<fuzz::WorkFolder>("kalder-fuzz-symbols");
    fuzz::Check(work->Valid(), "a work folder is made");
    ::setenv(kRegRootVariable, work->Path().string().c_str(), 1);
    std::atexit([] { work.reset(); });
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string bytes(fuzz::AsText(data, size));
    CheckTable(bytes);
    CheckTableFile(bytes);
    CheckRegistry(bytes);
    return 0;
}
