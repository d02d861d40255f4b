// NT_RegKey and the registry store under it, each test over a registry tree of
// its own in a fresh temporary folder.
#include "bounded_child.h"
#include "platform/host/registry_store.h"
#include "startup/registry.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include <sys/stat.h>

namespace {

namespace fs = std::filesystem;

// Filler for buffers and numbers before a call: a failed call must leave it in place, and bytes
// beyond a stated size must still hold it afterwards.
constexpr char kUntouched = 'Z';
constexpr unsigned long kUntouchedNumber = 777;

class RegistryTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The text is copied because the setenv below may invalidate the pointer that getenv
        // returned.
        if (const char* old = std::getenv(kRegRootVariable)) savedRoot = std::make_unique<std::string>(old);
        // mkdtemp replaces the X characters in place, so it needs a writable string; the finished
        // name is then taken over as root.
        std::string folder = (fs::temp_directory_path() / "kalder-registry-XXXXXX").string();
        ASSERT_NE(::mkdtemp(folder.data()), nullptr);
        root = folder;
        ::setenv(kRegRootVariable, root.c_str(), 1);
    }

    void TearDown() override {
        // The error_code overload keeps a failed removal from throwing, which would skip putting
        // the environment back.
        std::error_code ignored;
        fs::remove_all(root, ignored);
        if (savedRoot) {
            ::setenv(kRegRootVariable, savedRoot->c_str(), 1);
        } else {
            ::unsetenv(kRegRootVariable);
        }
    }

    fs::path Machine() const { return root / "HKEY_LOCAL_MACHINE"; }
    fs::path TestFolder() const { return Machine() / "Test"; }

    // HKEY_LOCAL_MACHINE\Test, created empty and opened with the given access.
    std::unique_ptr<NT_RegKey> TestKey(unsigned long access = KEY_ALL_ACCESS) {
        // Folders that exist already are left as they are, and the folder must be there first
        // because opening a key does not create it.
        fs::create_directories(TestFolder());
        return std::make_unique<NT_RegKey>(RegLocalMachine(), "Test", access);
    }

    static void WriteFile(const fs::path& path, const std::string& data) {
        fs::create_directories(path.parent_path());
        // The stream is a temporary, so it is flushed and closed at the end of this statement and
        // the next read sees the whole file. Binary mode keeps the bytes as given.
        std::ofstream(path, std::ios::binary) << data;
    }

    // A missing file reads as an empty string, just like an empty one; tests that care about the
    // difference also compare the folder's entries.
    static std::string ReadFile(const fs::path& path) {
        std::ifstream in(path, std::ios::binary);
        std::ostringstream data;
        data << in.rdbuf();
        return data.str();
    }

    // The names in a folder, sorted; none for a missing folder.
    static std::vector<std::string> Entries(const fs::path& folder) {
        std::vector<std::string> names;
        std::error_code missing;
        // With an error_code a missing folder gives an empty range instead of an exception.
        // Directory order is unspecified, hence the sort afterwards.
        for (const auto& entry : fs::directory_iterator(folder, missing)) {
            names.push_back(entry.path().filename().string());
        }
        std::sort(names.begin(), names.end());
        return names;
    }

    fs::path root;
    // Null when the variable was not set before the test. That is kept apart from an empty value,
    // so that TearDown can unset it again rather than set it to "".
    std::unique_ptr<std::string> savedRoot;
};

TEST_F(RegistryTest, ReadsTheSymbolTablePathTheProgramLooksFor) {
    WriteFile(Machine() / "SOFTWARE" / "Zentravo" / "NXLS Client" / "Environment" / "SymbolTablePath.sz",
              "/opt/kalder/data/NXLSsym.tbl");
    // The buffer starts with a default that differs from the stored path, so the comparison below
    // proves that the value was really copied.
    char path[1000] = "NXLSsym.tbl";

    // Backslashes in the key path separate the nested folders created above, and query access is
    // enough for reading.
    NT_RegKey key(RegLocalMachine(), "SOFTWARE\\Zentravo\\NXLS Client\\Environment", KEY_QUERY_VALUE);
    ASSERT_EQ(key.IsValid(), 1);
    ASSERT_EQ(key.GetValue("SymbolTablePath", path, sizeof path), 1);
    EXPECT_STREQ(path, "/opt/kalder/data/NXLSsym.tbl");
}

// Callers can fill the buffer with a default and ignore the result, which works as long as a
// failed read writes nothing, not even a terminator. The key itself exists here; the value alone
// is missing.
TEST_F(RegistryTest, AMissingValueLeavesTheDefaultInTheBuffer) {
    fs::create_directories(Machine() / "SOFTWARE" / "Zentravo" / "NXLS Client" / "Environment");
    char path[1000] = "NXLSsym.tbl";

    NT_RegKey key(RegLocalMachine(), "SOFTWARE\\Zentravo\\NXLS Client\\Environment", KEY_QUERY_VALUE);
    ASSERT_EQ(key.IsValid(), 1);
    EXPECT_EQ(key.GetValue("SymbolTablePath", path, sizeof path), 0);
    EXPECT_STREQ(path, "NXLSsym.tbl");
}

// Every way of ending up with a wrapper that is not valid.
TEST_F(RegistryTest, AnInvalidKeyFailsEveryOperationAndTouchesNothing) {
    // An existing value gives the read and delete calls below something they could wrongly reach,
    // and the listing taken here shows whether they did.
    WriteFile(TestFolder() / "Mode.dword", "3");
    const std::vector<std::string> before = Entries(TestFolder());
    struct Case {
        const char* what;
        std::function<std::unique_ptr<NT_RegKey>()> make;
    };
    const std::vector<Case> cases = {
        {"missing key", [] { return std::make_unique<NT_RegKey>(RegLocalMachine(), "Test\\Missing", KEY_ALL_ACCESS); }},
        {"missing path",
         [] { return std::make_unique<NT_RegKey>(RegLocalMachine(), "SOFTWARE\\Zentravo", KEY_ALL_ACCESS); }},
        {"path naming a value file",
         [] { return std::make_unique<NT_RegKey>(RegLocalMachine(), "Test\\Mode.dword", KEY_ALL_ACCESS); }},
        {"no parent handle", [] { return std::make_unique<NT_RegKey>(nullptr, "Test", KEY_ALL_ACCESS); }},
        {"no handle", [] { return std::make_unique<NT_RegKey>(nullptr); }},
        {"invalid parent wrapper",
         [] {
             // The parent wrapper is gone when the lambda returns, so the child's invalid state
             // must not depend on the parent still being alive.
             const NT_RegKey parent(RegLocalMachine(), "Missing", KEY_ALL_ACCESS);
             return std::make_unique<NT_RegKey>(parent, "Test", KEY_ALL_ACCESS);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Counted before the wrapper is made and compared after it is destroyed, so neither a
        // failed open nor the destructor of an invalid wrapper may change the number of open
        // handles.
        const std::size_t handles = RegOpenHandleCount();
        std::unique_ptr<NT_RegKey> key = c.make();
        EXPECT_EQ(key->IsValid(), 0);

        char text[8] = "default";
        unsigned long number = kUntouchedNumber;
        unsigned long count = kUntouchedNumber;
        EXPECT_EQ(key->GetValue("Mode", text, sizeof text), 0);
        EXPECT_EQ(key->GetValue("Mode", &number), 0);
        EXPECT_EQ(key->SetValue("Mode", "x"), 0);
        EXPECT_EQ(key->SetValue("Mode", 5UL), 0);
        EXPECT_EQ(key->DelValue("Mode"), 0);
        EXPECT_EQ(key->DeleteSubKey("Test"), 0);
        EXPECT_EQ(key->CreateSubKey("New", KEY_ALL_ACCESS), nullptr);
        EXPECT_EQ(key->GetNumberOfSubKeys(count), 0);
        EXPECT_EQ(key->GetSubKeyName(0, text, sizeof text), 0);
        EXPECT_STREQ(text, "default");
        EXPECT_EQ(number, kUntouchedNumber);
        EXPECT_EQ(count, kUntouchedNumber);

        key.reset();
        EXPECT_EQ(RegOpenHandleCount(), handles);
        // Catches keys that a failed call might have left beside Test, such as New or Missing.
        EXPECT_EQ(Entries(Machine()), std::vector<std::string>{"Test"});
        EXPECT_EQ(Entries(TestFolder()), before);
    }
}

TEST_F(RegistryTest, NothingIsCreatedWhenTheRootFolderIsMissing) {
    const fs::path missing = root / "not-there";
    ::setenv(kRegRootVariable, missing.c_str(), 1);
    NT_RegKey machine(RegLocalMachine());
    // The local-machine handle counts as valid without a folder behind it. Creating a key fails
    // even so, because the root folder itself is not made on demand, unlike the HKEY_LOCAL_MACHINE
    // folder below it.
    ASSERT_EQ(machine.IsValid(), 1);

    EXPECT_EQ(machine.CreateSubKey("SOFTWARE", KEY_ALL_ACCESS), nullptr);
    EXPECT_FALSE(fs::exists(missing));
}

TEST_F(RegistryTest, StringValuesRoundTripAndAreStoredExactly) {
    const struct {
        const char* name;
        const char* text;
    } cases[] = {
        {"SymbolTablePath", "C:\\Kalder\\NXLSsym.tbl"},
        {"Empty", ""},
        {"Name with blanks", "two words"},
        {"Lines", "one\ntwo\n"},
        {".leading-dot", "x"},
    };
    std::unique_ptr<NT_RegKey> key = TestKey();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        char buffer[64];
        ASSERT_EQ(key->SetValue(c.name, c.text), 1);
        ASSERT_EQ(key->GetValue(c.name, buffer, sizeof buffer), 1);
        EXPECT_STREQ(buffer, c.text);
        // The file holds the bare text: no terminator, no added newline, and no change to
        // backslashes or line ends.
        EXPECT_EQ(ReadFile(TestFolder() / (std::string(c.name) + ".sz")), c.text);
    }
    // Only the value files are left: no temporary file stays behind.
    EXPECT_EQ(Entries(TestFolder()), (std::vector<std::string>{".leading-dot.sz", "Empty.sz", "Lines.sz",
                                                               "Name with blanks.sz", "SymbolTablePath.sz"}));
}

TEST_F(RegistryTest, NumberValuesRoundTripAndAreStoredInDecimal) {
    const struct {
        unsigned long value;
        const char* file;
    } cases[] = {{0UL, "0"}, {1UL, "1"}, {65536UL, "65536"}, {4294967295UL, "4294967295"}};
    // The same name is written four times, so later numbers replace earlier ones and a single file
    // remains. The last case is the largest number that 32 bits hold.
    std::unique_ptr<NT_RegKey> key = TestKey();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        unsigned long read = kUntouchedNumber;
        ASSERT_EQ(key->SetValue("Count", c.value), 1);
        ASSERT_EQ(key->GetValue("Count", &read), 1);
        EXPECT_EQ(read, c.value);
        EXPECT_EQ(ReadFile(TestFolder() / "Count.dword"), c.file);
    }
    EXPECT_EQ(Entries(TestFolder()), std::vector<std::string>{"Count.dword"});
}

TEST_F(RegistryTest, NumbersWiderThan32BitsAreRefused) {
    if constexpr (sizeof(unsigned long) > 4) {
        std::unique_ptr<NT_RegKey> key = TestKey();
        // 4294967296 is one more than 32 bits hold. It is refused outright rather than stored as
        // its low 32 bits, which would be 0, and no file appears.
        EXPECT_EQ(key->SetValue("Count", 4294967296UL), 0);
        EXPECT_TRUE(Entries(TestFolder()).empty());
    } else {
        GTEST_SKIP() << "unsigned long holds only 32 bits here";
    }
}

TEST_F(RegistryTest, AValueIsReadOnlyAsItsOwnType) {
    std::unique_ptr<NT_RegKey> key = TestKey();
    ASSERT_EQ(key->SetValue("Text", "12"), 1);
    ASSERT_EQ(key->SetValue("Number", 12UL), 1);

    unsigned long number = kUntouchedNumber;
    char text[16] = "default";
    // The text is "12", which would parse as a number, yet the read fails: the type a value was
    // stored with decides, not its content.
    EXPECT_EQ(key->GetValue("Text", &number), 0);
    EXPECT_EQ(number, kUntouchedNumber);
    EXPECT_EQ(key->GetValue("Number", text, sizeof text), 0);
    EXPECT_STREQ(text, "default");

    // Setting a name in the other type replaces the value.
    ASSERT_EQ(key->SetValue("Number", "now text"), 1);
    EXPECT_EQ(key->GetValue("Number", &number), 0);
    EXPECT_EQ(key->GetValue("Number", text, sizeof text), 1);
    EXPECT_STREQ(text, "now text");
    // Number.dword has to go when Number.sz is written; otherwise one name would hold two values
    // and the numeric read above would still succeed.
    EXPECT_EQ(Entries(TestFolder()), (std::vector<std::string>{"Number.sz", "Text.sz"}));
}

// Accepted are decimal digits up to 4294967295, leading zeros included, with at most one newline
// behind them. Signs, blanks, hexadecimal and an empty file are refused. The long run of zeros
// before a 1 is refused too, although its value would fit, while "007" reads as 7.
TEST_F(RegistryTest, HandWrittenNumberFilesAreReadStrictly) {
    const struct {
        const char* file;
        int ok;
        unsigned long value;
    } cases[] = {
        {"42", 1, 42},         {"42\n", 1, 42},   {"007", 1, 7},        {"4294967295", 1, 4294967295UL},
        {"4294967296", 0, 0},  {"-1", 0, 0},      {"+1", 0, 0},         {"", 0, 0},
        {"1 2", 0, 0},         {"0x10", 0, 0},    {"42\n\n", 0, 0},     {"00000000000000001", 0, 0},
    };
    std::unique_ptr<NT_RegKey> key = TestKey(KEY_QUERY_VALUE);
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string("file holds \"") + c.file + "\"");
        // The file is replaced behind the open key, so a read has to go to the file again and may
        // not answer from an earlier one.
        WriteFile(TestFolder() / "Value.dword", c.file);
        unsigned long read = kUntouchedNumber;
        EXPECT_EQ(key->GetValue("Value", &read), c.ok);
        EXPECT_EQ(read, c.ok ? c.value : kUntouchedNumber);
    }
}

TEST_F(RegistryTest, TextIsCutToTheBufferAndAlwaysTerminated) {
    const std::string text = "abcdefgh";
    std::unique_ptr<NT_RegKey> key = TestKey();
    ASSERT_EQ(key->SetValue("Text", text.c_str()), 1);
    constexpr std::size_t kGuard = 8;

    // The sizes lie around the 9 bytes that the eight letters and their terminator need: size 5
    // gives "abcd", size 8 gives "abcdefg", and 9 and 10 give the whole text. A cut read still
    // returns 1.
    for (const unsigned long size : {1UL, 2UL, 5UL, 8UL, 9UL, 10UL}) {
        SCOPED_TRACE("buffer of " + std::to_string(size));
        // The extra bytes lie beyond the size passed to GetValue, so an overrun shows up as a
        // changed filler byte instead of damaging other memory.
        std::vector<char> buffer(size + kGuard, kUntouched);
        ASSERT_EQ(key->GetValue("Text", buffer.data(), size), 1);
        const std::size_t length = std::min<std::size_t>(text.size(), size - 1);
        EXPECT_EQ(std::string(buffer.data()), text.substr(0, length));
        EXPECT_EQ(buffer[length], '\0');
        for (std::size_t i = size; i < buffer.size(); ++i) EXPECT_EQ(buffer[i], kUntouched) << "byte " << i;
    }

    char none[1] = {kUntouched};
    // With size 0 there is no room even for the terminator, so this read fails instead of
    // returning an empty text.
    EXPECT_EQ(key->GetValue("Text", none, 0), 0);
    EXPECT_EQ(none[0], kUntouched);
}

TEST_F(RegistryTest, StringValuesAreBounded) {
    const std::string longest(kRegMaxStringBytes, 'a');
    const std::string tooLong(kRegMaxStringBytes + 1, 'a');
    std::unique_ptr<NT_RegKey> key = TestKey();
    // One byte more than the longest value, for the terminator, so the round trip below is not
    // cut.
    std::vector<char> buffer(kRegMaxStringBytes + 1, kUntouched);

    EXPECT_EQ(key->SetValue("TooLong", tooLong.c_str()), 0);
    EXPECT_FALSE(fs::exists(TestFolder() / "TooLong.sz"));
    ASSERT_EQ(key->SetValue("Longest", longest.c_str()), 1);
    ASSERT_EQ(key->GetValue("Longest", buffer.data(), static_cast<unsigned long>(buffer.size())), 1);
    EXPECT_EQ(std::string(buffer.data()), longest);

    // A file longer than the bound, put there by hand, is refused rather than cut.
    WriteFile(TestFolder() / "Huge.sz", tooLong);
    // The buffer still holds the longest value from the read before; the filler is put back so
    // that a write by the refused read would show.
    buffer[0] = kUntouched;
    EXPECT_EQ(key->GetValue("Huge", buffer.data(), static_cast<unsigned long>(buffer.size())), 0);
    EXPECT_EQ(buffer[0], kUntouched);
}

// A value file that is not a regular file is refused without a read (and
// without waiting for a FIFO's writer); the reason is handed back, and the
// default in the buffer stays. A value that is not there has no reason.
TEST_F(RegistryTest, AValueFileThatIsNotARegularFileIsRefusedWithItsReason) {
    std::unique_ptr<NT_RegKey> key = TestKey();
    ASSERT_EQ(::mkfifo((TestFolder() / "Fifo.sz").c_str(), 0600), 0);
    ASSERT_EQ(::mkfifo((TestFolder() / "FifoNumber.dword").c_str(), 0600), 0);
    fs::create_symlink("/dev/zero", TestFolder() / "Zero.sz");
    fs::create_directory(TestFolder() / "Folder.sz");
    WriteFile(TestFolder() / "Huge.sz", std::string(kRegMaxStringBytes + 1, 'a'));
    struct Case {
        const char* name;
        std::string answer;
    };
    // An answer is the return value, the buffer and the reason, joined by blanks. Three filler
    // letters mean the buffer was not touched, and the last case ends in a blank because its
    // reason is empty.
    const Case cases[] = {
        {"Fifo", "0 ZZZ not a regular file"},
        {"Zero", "0 ZZZ not a regular file"},
        {"Folder", "0 ZZZ not a regular file"},
        {"Huge", "0 ZZZ larger than " + std::to_string(kRegMaxStringBytes) + " bytes"},
        {"Missing", "0 ZZZ "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Opening a FIFO for reading normally blocks until a writer comes, and /dev/zero has no
        // end, so a read that slipped past the check might not return. The outcome comes back as
        // one string, which the test then compares.
        const std::string answer = InBoundedChild([&] {
            char buffer[4] = {kUntouched, kUntouched, kUntouched, '\0'};
            std::string problem;
            const int got = key->GetValue(c.name, buffer, sizeof buffer, &problem);
            return std::to_string(got) + " " + buffer + " " + problem;
        });
        EXPECT_EQ(answer, c.answer);
    }
    const std::string number = InBoundedChild([&] {
        unsigned long value = kUntouchedNumber;
        const int got = key->GetValue("FifoNumber", &value);
        return std::to_string(got) + " " + std::to_string(value);
    });
    EXPECT_EQ(number, "0 " + std::to_string(kUntouchedNumber));
}

TEST_F(RegistryTest, RefusedNamesAreRefusedByEveryOperationAndCreateNothing) {
    const std::string tooLongKey(kRegMaxKeyNameLength + 1, 'k');
    const std::string tooLongValue(kRegMaxValueNameLength + 1, 'v');
    // The names cover the empty one, the two dot entries, a slash in different places, and one
    // character more than a key name may have. "..\x" is a key path whose first part is refused.
    // The overlong key name also goes through the value calls below, so a value name of that
    // length must be refused as well.
    const std::vector<std::string> names = {"", ".", "..", "a/b", "/a", "a/", "..\\x", tooLongKey};
    std::unique_ptr<NT_RegKey> key = TestKey();
    for (const std::string& name : names) {
        SCOPED_TRACE("name \"" + name.substr(0, 20) + "\"");
        char text[8] = "default";
        unsigned long number = kUntouchedNumber;
        // The wrapper is a temporary and is destroyed at the end of the statement, so no handle
        // stays open between names.
        EXPECT_EQ(NT_RegKey(*key, name.c_str(), KEY_ALL_ACCESS).IsValid(), 0);
        EXPECT_EQ(key->CreateSubKey(name.c_str(), KEY_ALL_ACCESS), nullptr);
        EXPECT_EQ(key->DeleteSubKey(name.c_str()), 0);
        if (name == "..\\x") continue;  // a backslash is an ordinary character in a value name
        EXPECT_EQ(key->SetValue(name.c_str(), "x"), 0);
        EXPECT_EQ(key->SetValue(name.c_str(), 1UL), 0);
        EXPECT_EQ(key->GetValue(name.c_str(), text, sizeof text), 0);
        EXPECT_EQ(key->GetValue(name.c_str(), &number), 0);
        EXPECT_EQ(key->DelValue(name.c_str()), 0);
        EXPECT_STREQ(text, "default");
        EXPECT_EQ(number, kUntouchedNumber);
    }
    EXPECT_EQ(key->SetValue(tooLongValue.c_str(), "x"), 0);
    // Null for the name or for the text is reported as a failure and stores nothing.
    EXPECT_EQ(key->SetValue(nullptr, "x"), 0);
    EXPECT_EQ(key->SetValue("Text", nullptr), 0);
    EXPECT_TRUE(Entries(TestFolder()).empty());
    EXPECT_EQ(Entries(Machine()), std::vector<std::string>{"Test"});
}

TEST_F(RegistryTest, AKeyPathWithARefusedComponentCreatesNoPartOfIt) {
    // The whole path has to be checked before the first folder is made. In "a\b/c" the part "a" is
    // a fine name, but creating it before "b/c" is refused would leave half a path behind. Empty
    // parts, from a leading, trailing or doubled backslash, are refused too.
    const char* paths[] = {"a\\..", "a\\", "\\a", "a\\\\b", "a\\.\\b", "a\\b/c", "a\\b\\.."};
    std::unique_ptr<NT_RegKey> key = TestKey();
    for (const char* path : paths) {
        SCOPED_TRACE(path);
        EXPECT_EQ(key->CreateSubKey(path, KEY_ALL_ACCESS), nullptr);
        EXPECT_EQ(NT_RegKey(*key, path, KEY_ALL_ACCESS).IsValid(), 0);
        EXPECT_TRUE(Entries(TestFolder()).empty());
    }
}

TEST_F(RegistryTest, CreateSubKeyMakesEveryKeyOnAPathAndOpensExistingOnes) {
    NT_RegKey machine(RegLocalMachine());
    // The local-machine folder appears with its first key.
    NT_RegKey inner(machine.CreateSubKey("Outer\\Inner", KEY_ALL_ACCESS));
    ASSERT_EQ(inner.IsValid(), 1);
    EXPECT_TRUE(fs::is_directory(Machine() / "Outer" / "Inner"));
    ASSERT_EQ(inner.SetValue("Mode", 2UL), 1);

    // Creating a path that exists opens it and keeps its values, so the number stored through the
    // first handle can be read through the second.
    NT_RegKey again(machine.CreateSubKey("Outer\\Inner", KEY_QUERY_VALUE));
    unsigned long mode = kUntouchedNumber;
    ASSERT_EQ(again.GetValue("Mode", &mode), 1);
    EXPECT_EQ(mode, 2UL);
}

TEST_F(RegistryTest, SubKeysAreListedInSortedOrder) {
    std::unique_ptr<NT_RegKey> key = TestKey();
    for (const char* name : {"gamma", "alpha", "beta", "Beta"}) {
        // CreateSubKey hands out a raw handle that the caller must close. The check covers the
        // creation too, since closing a null handle returns 0.
        ASSERT_EQ(RegCloseKey(key->CreateSubKey(name, KEY_ALL_ACCESS)), 1) << name;
    }
    ASSERT_EQ(key->SetValue("NotAKey", "x"), 1);  // values are not sub-keys

    unsigned long count = 0;
    ASSERT_EQ(key->GetNumberOfSubKeys(count), 1);
    EXPECT_EQ(count, 4UL);
    // The order goes by character code, so the capital in "Beta" puts it before "alpha". "Beta"
    // and "beta" are two keys, which needs a file system that tells case apart.
    const char* sorted[] = {"Beta", "alpha", "beta", "gamma"};
    for (unsigned long i = 0; i < 4; ++i) {
        char name[16] = "";
        ASSERT_EQ(key->GetSubKeyName(i, name, sizeof name), 1);
        EXPECT_STREQ(name, sorted[i]);
    }
    char name[16] = "default";
    // Indexes run from 0 to the count less one, so 4 is the first one past the end; it fails and
    // leaves the buffer alone.
    EXPECT_EQ(key->GetSubKeyName(4, name, sizeof name), 0);
    EXPECT_STREQ(name, "default");
}

TEST_F(RegistryTest, ASubKeyNameThatDoesNotFitFailsWithinTheBuffer) {
    std::unique_ptr<NT_RegKey> key = TestKey();
    ASSERT_EQ(RegCloseKey(key->CreateSubKey("gamma", KEY_ALL_ACCESS)), 1);
    // Six bytes hold "gamma" and its terminator; the four behind them are guard bytes.
    char name[6 + 4];

    std::memset(name, kUntouched, sizeof name);
    // Five bytes would hold the letters but not the terminator. Unlike a text value, a key name is
    // not cut to fit: the call fails and writes nothing.
    EXPECT_EQ(key->GetSubKeyName(0, name, 5), 0);
    for (const char c : name) EXPECT_EQ(c, kUntouched);

    EXPECT_EQ(key->GetSubKeyName(0, name, 6), 1);
    EXPECT_STREQ(name, "gamma");
    for (std::size_t i = 6; i < sizeof name; ++i) EXPECT_EQ(name[i], kUntouched);
}

TEST_F(RegistryTest, DeleteSubKeyRemovesAKeyWithItsValuesButNotOneWithSubKeys) {
    std::unique_ptr<NT_RegKey> key = TestKey();
    {
        // The block closes the handle to Leaf before the key is deleted further down.
        NT_RegKey leaf(key->CreateSubKey("Leaf", KEY_ALL_ACCESS));
        ASSERT_EQ(leaf.SetValue("Text", "x"), 1);
        ASSERT_EQ(leaf.SetValue("Number", 1UL), 1);
    }
    ASSERT_EQ(RegCloseKey(key->CreateSubKey("Parent\\Child", KEY_ALL_ACCESS)), 1);
    // The file is neither a .sz nor a .dword value, so deleting this key must fail and leave the
    // file where it is.
    WriteFile(TestFolder() / "Foreign" / "notes.txt", "not a value");

    EXPECT_EQ(key->DeleteSubKey("Leaf"), 1);
    EXPECT_EQ(key->DeleteSubKey("Leaf"), 0);
    EXPECT_EQ(key->DeleteSubKey("Parent"), 0);
    EXPECT_EQ(key->DeleteSubKey("Foreign"), 0);
    EXPECT_EQ(Entries(TestFolder()), (std::vector<std::string>{"Foreign", "Parent"}));
    EXPECT_EQ(Entries(TestFolder() / "Foreign"), std::vector<std::string>{"notes.txt"});

    // Parent can go once its sub-key has been deleted, so a tree is removed from the leaves
    // upwards.
    EXPECT_EQ(key->DeleteSubKey("Parent\\Child"), 1);
    EXPECT_EQ(key->DeleteSubKey("Parent"), 1);
    unsigned long count = 0;
    ASSERT_EQ(key->GetNumberOfSubKeys(count), 1);
    // The key left is Foreign, which counts as a sub-key although it holds no value.
    EXPECT_EQ(count, 1UL);
}

TEST_F(RegistryTest, DelValueDeletesOnceAndOnlyTheNamedValue) {
    std::unique_ptr<NT_RegKey> key = TestKey();
    ASSERT_EQ(key->SetValue("Gone", "x"), 1);
    ASSERT_EQ(key->SetValue("Kept", 1UL), 1);

    // The call takes no type, just the name; a second call for the same name returns 0 because
    // nothing is left to delete.
    EXPECT_EQ(key->DelValue("Gone"), 1);
    EXPECT_EQ(key->DelValue("Gone"), 0);
    EXPECT_EQ(Entries(TestFolder()), std::vector<std::string>{"Kept.dword"});
}

TEST_F(RegistryTest, WritingNeedsSetValueAccess) {
    const struct {
        unsigned long access;
        // Serves twice: as the result expected from the three writing calls, and to choose the
        // folder listing expected afterwards.
        int writes;
    } cases[] = {{KEY_QUERY_VALUE, 0}, {KEY_READ, 0}, {KEY_SET_VALUE, 1}, {KEY_WRITE, 1}, {KEY_ALL_ACCESS, 1}};
    for (const auto& c : cases) {
        SCOPED_TRACE("access " + std::to_string(c.access));
        // Written again for each case, because the cases with write access delete it and the loop
        // removes the whole folder at its end.
        WriteFile(TestFolder() / "Existing.sz", "old");
        NT_RegKey key(RegLocalMachine(), "Test", c.access);
        ASSERT_EQ(key.IsValid(), 1);
        EXPECT_EQ(key.SetValue("Text", "new"), c.writes);
        EXPECT_EQ(key.SetValue("Number", 1UL), c.writes);
        EXPECT_EQ(key.DelValue("Existing"), c.writes);
        // With access, Existing.sz is gone and the two new files are there; without it, the folder
        // is exactly as it was.
        const std::vector<std::string> expected =
            c.writes ? std::vector<std::string>{"Number.dword", "Text.sz"} : std::vector<std::string>{"Existing.sz"};
        EXPECT_EQ(Entries(TestFolder()), expected);
        fs::remove_all(TestFolder());
    }
}

TEST_F(RegistryTest, AWrapperOfACreatedHandleClosesIt) {
    NT_RegKey machine(RegLocalMachine());
    const std::size_t before = RegOpenHandleCount();
    RegistryKey created = machine.CreateSubKey("Created", KEY_ALL_ACCESS);
    ASSERT_NE(created, nullptr);
    EXPECT_EQ(RegOpenHandleCount(), before + 1);
    {
        // From here the wrapper owns the handle and closes it at the end of the block. The raw
        // variable must not be used or closed after that, and the count below shows that one close
        // was enough.
        NT_RegKey owner(created);
        EXPECT_EQ(owner.IsValid(), 1);
        EXPECT_EQ(owner.SetValue("Text", "x"), 1);
    }
    EXPECT_EQ(RegOpenHandleCount(), before);
    EXPECT_EQ(ReadFile(Machine() / "Created" / "Text.sz"), "x");
}

TEST_F(RegistryTest, AWrapperOpensRelativeToAValidParentWrapper) {
    WriteFile(Machine() / "SOFTWARE" / "Zentravo" / "Level.dword", "9");
    const NT_RegKey software(RegLocalMachine(), "SOFTWARE", KEY_READ);
    ASSERT_EQ(software.IsValid(), 1);

    // The path is taken from the parent's key, not from the local-machine root, so "Zentravo" here
    // means the folder below SOFTWARE. The child asks for its own access, and a const parent is
    // enough.
    NT_RegKey vendor(software, "Zentravo", KEY_QUERY_VALUE);
    ASSERT_EQ(vendor.IsValid(), 1);
    unsigned long level = 0;
    ASSERT_EQ(vendor.GetValue("Level", &level), 1);
    EXPECT_EQ(level, 9UL);
    EXPECT_EQ(NT_RegKey(software, "Missing", KEY_QUERY_VALUE).IsValid(), 0);
}

TEST_F(RegistryTest, ClosingTheLocalMachineRootKeepsItUsable) {
    fs::create_directories(TestFolder());
    // The local-machine handle is shared by its users, so closing it reports success but has no
    // effect, and the open below still works. Closing null returns 0.
    EXPECT_EQ(RegCloseKey(RegLocalMachine()), 1);
    EXPECT_EQ(RegCloseKey(nullptr), 0);
    EXPECT_EQ(NT_RegKey(RegLocalMachine(), "Test", KEY_READ).IsValid(), 1);
}

TEST_F(RegistryTest, TheRootFolderComesFromTheEnvironmentOrTheDefault) {
    const struct {
        const char* variable;  // null: not set
        std::string root;
    } cases[] = {
        {nullptr, RegistryDefaultRoot()},
        {"", RegistryDefaultRoot()},
        {"/srv/registry", "/srv/registry"},
    };
    // The variable changes between rounds within one process, so the root has to be looked up on
    // each call. The fixture depends on this as well, since each test sets another folder. An
    // empty variable counts as unset.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.variable ? c.variable : "(unset)");
        if (c.variable) {
            ::setenv(kRegRootVariable, c.variable, 1);
        } else {
            ::unsetenv(kRegRootVariable);
        }
        EXPECT_EQ(RegistryRootFolder(), c.root);
        EXPECT_EQ(RegLocalMachineFolder(), c.root + "/HKEY_LOCAL_MACHINE");
    }
}

}  // namespace
