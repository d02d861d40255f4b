// Where the registry's root is without KALDER_REGISTRY_ROOT: the configured
// default taken beside the running program; and the atomic file writer that
// the registry's values (and the JUnit report) are written with.
#include "platform/host/atomic_file.h"
#include "platform/host/host.h"
#include "platform/host/registry_store.h"
#include "temp_folder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace {

namespace fs = std::filesystem;

// The program's file name is dropped from modulePath, root is joined to the folder left over, and
// the ".." parts are folded. From /usr/local/lib/kalder/bin three steps up give /usr/local; from
// "/" a step up stays at "/". An absolute root ignores the program's path, and with an empty path
// a relative root comes back unchanged.
TEST(RegistryDefaultRoot, ARelativeRootIsTakenFromTheProgramsFolder) {
    const struct {
        const char* modulePath;
        const char* root;
        const char* expected;
    } cases[] = {
        {"/opt/kalder/bin/kalder", "../etc/kalder/registry", "/opt/kalder/etc/kalder/registry"},
        {"/tmp/x/bin/kalder", "../etc/kalder/registry", "/tmp/x/etc/kalder/registry"},
        {"/usr/local/lib/kalder/bin/kalder", "../../../etc/kalder/registry", "/usr/local/etc/kalder/registry"},
        {"/srv/kalder", "conf/registry", "/srv/conf/registry"},
        {"/kalder", "../etc/kalder/registry", "/etc/kalder/registry"},
        {"/opt/kalder/bin/kalder", "/etc/kalder/registry", "/etc/kalder/registry"},
        {"", "/etc/kalder/registry", "/etc/kalder/registry"},
        {"", "../etc/kalder/registry", "../etc/kalder/registry"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.modulePath) + " + " + c.root);
        EXPECT_EQ(RegistryRootBeside(c.modulePath, c.root), c.expected);
    }
}

TEST(RegistryDefaultRoot, TheRunningProgramsDefaultIsTheConfiguredRootBesideIt) {
    const fs::path root(kRegDefaultRoot);
    // The same rule worked out with std::filesystem; lexically_normal folds ".." as text, so the
    // folder need not exist.
    const fs::path expected =
        root.is_absolute() ? root : (fs::path(HostModulePath()).parent_path() / root).lexically_normal();
    EXPECT_EQ(RegistryDefaultRoot(), expected.string());
    EXPECT_TRUE(fs::path(RegistryDefaultRoot()).is_absolute());
}

TEST(AtomicFile, ReplacesTheFileWholeAndLeavesNoTemporaryFile) {
    TempFolder folder;
    // The relative names land in the temporary folder. bare.txt is written twice, so that empty
    // data has to replace "first"; the length 9 keeps the text behind the embedded NUL.
    const struct {
        std::string path;
        std::string data;
    } cases[] = {
        {"bare.txt", "first"},
        {"bare.txt", ""},
        {(folder.Path() / "full.txt").string(), std::string("with\0nul\n", 9)},
        {"./dotted.txt", "x"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        ASSERT_TRUE(HostWriteFileAtomically(c.path, c.data));
        EXPECT_EQ(TempFolder::Read(c.path), c.data);
    }
    for (const auto& entry : fs::directory_iterator(folder.Path())) {
        // rfind with position 0 matches at the start alone, so a result of 0 would mean a name
        // with the temporary prefix.
        EXPECT_NE(entry.path().filename().string().rfind(kHostTempFilePrefix, 0), 0u) << entry.path();
    }
}

TEST(AtomicFile, AFailedWriteLeavesTheOldFileAndNoTemporaryFile) {
    TempFolder folder;
    TempFolder::Write("kept.txt", "old");
    // A folder in the file's place cannot be renamed over.
    fs::create_directory("taken");
    // The first path has no folder to write into, the second is itself a folder.
    const char* failing[] = {"missing/folder/file.txt", "taken"};
    for (const char* path : failing) {
        SCOPED_TRACE(path);
        EXPECT_FALSE(HostWriteFileAtomically(path, "new"));
    }
    EXPECT_EQ(TempFolder::Read("kept.txt"), "old");
    EXPECT_TRUE(fs::is_directory("taken"));
    int entries = 0;
    for ([[maybe_unused]] const auto& entry : fs::directory_iterator(folder.Path())) ++entries;
    // The two are kept.txt and taken; a leftover temporary file or a newly made "missing" folder
    // would raise the count.
    EXPECT_EQ(entries, 2);
}

}  // namespace
