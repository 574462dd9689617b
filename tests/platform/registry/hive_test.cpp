// The hive file: made with its prefix on first use, refused cleanly when it is not a database or
// cannot be opened (and never overwritten), waited for while another connection holds it, and
// shared by processes writing at once without losing a value.
#include "tests/platform/registry/program.h"
#include "tests/platform/registry/registrytest.h"

#include <sqlite3.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <sys/stat.h>
#include <thread>
#include <sys/wait.h>
#include <unistd.h>

namespace tidewire::test {
namespace {

std::string fileBytes(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

void writeFile(const std::string& path, const std::string& bytes)
{
    std::ofstream(path, std::ios::binary) << bytes;
}

bool exists(const std::string& path)
{
    struct stat st {};
    return stat(path.c_str(), &st) == 0;
}

struct CorruptFile {
    const char* label;
    std::string bytes;
};

void PrintTo(const CorruptFile& file, std::ostream* out) { *out << file.label; }

class CorruptHive : public ::testing::TestWithParam<CorruptFile> {};

TEST_P(CorruptHive, IsRefusedWithItsNameAndLeftUntouched)
{
    TempPrefix prefix;
    const std::string hive = prefix.file("registry.db");
    writeFile(hive, GetParam().bytes);

    RegKey created;
    EXPECT_EQ(created.create(HKEY_LOCAL_MACHINE, "Software\\X"), ERROR_BADDB);
    EXPECT_NE(std::string(tidewireRegLastErrorText()).find(hive), std::string::npos)
        << tidewireRegLastErrorText();
    RegKey opened;
    EXPECT_EQ(opened.open(HKEY_LOCAL_MACHINE, "Software"), ERROR_BADDB);
    EXPECT_EQ(setValue(HKEY_CURRENT_USER, "v", REG_SZ, "x"), ERROR_BADDB);
    EXPECT_EQ(RegDeleteTreeA(HKEY_CURRENT_USER, nullptr), ERROR_BADDB);

    EXPECT_TRUE(fileBytes(hive) == GetParam().bytes) << "the file was changed";
    EXPECT_FALSE(exists(hive + "-wal"));
    EXPECT_FALSE(exists(hive + "-journal"));
}

std::string databaseHeaderThenGarbage()
{
    std::string bytes("SQLite format 3\0", 16);
    for (int i = 0; i < 8192; ++i)
        bytes += static_cast<char>(i * 7 + 3);
    return bytes;
}

INSTANTIATE_TEST_SUITE_P(
    Files, CorruptHive,
    ::testing::Values(CorruptFile{"Text", "[HKEY_LOCAL_MACHINE]\nthis is no database\n"},
                      CorruptFile{"Pattern", std::string(4096, '\xa5')},
                      CorruptFile{"DatabaseHeaderThenGarbage", databaseHeaderThenGarbage()}),
    [](const auto& info) { return std::string(info.param.label); });

TEST(HivePrefix, MissingPrefixFoldersAreMade)
{
    TempPrefix outer;
    const std::string nested = outer.file("a/b/c");
    ScopedEnv prefix("TIDEWIRE_PREFIX", nested);
    RegKey created;
    ASSERT_EQ(created.create(HKEY_LOCAL_MACHINE, "Software"), ERROR_SUCCESS);
    EXPECT_TRUE(exists(nested + "/registry.db"));
}

TEST(HivePrefix, PrefixThatCannotBeAFolderIsACleanError)
{
    TempPrefix outer;
    writeFile(outer.file("plainfile"), "not a folder");
    ScopedEnv prefix("TIDEWIRE_PREFIX", outer.file("plainfile/tidewire"));
    RegKey created;
    EXPECT_EQ(created.create(HKEY_LOCAL_MACHINE, "Software"), ERROR_CANTOPEN);
    EXPECT_NE(std::string(tidewireRegLastErrorText()).find("plainfile"), std::string::npos);
    EXPECT_EQ(fileBytes(outer.file("plainfile")), "not a folder");
}

TEST(HivePrefix, HiveThatIsAFolderIsACleanError)
{
    TempPrefix prefix;
    ASSERT_EQ(mkdir(prefix.file("registry.db").c_str(), 0700), 0);
    RegKey created;
    EXPECT_EQ(created.create(HKEY_LOCAL_MACHINE, "Software"), ERROR_CANTOPEN);
}

TEST(HivePrefix, UnwritablePrefixIsACleanError)
{
    TempPrefix prefix;
    // Root writes into any folder, so as root the attempt runs in a child as "nobody", who owns
    // the prefix but may not write into it.
    const bool asRoot = geteuid() == 0;
    const uid_t nobody = 65534;
    if (asRoot) {
        ASSERT_EQ(chown(prefix.path().c_str(), nobody, nobody), 0);
    }
    ASSERT_EQ(chmod(prefix.path().c_str(), 0500), 0);
    const auto attempt = [] {
        RegKey created;
        return created.create(HKEY_LOCAL_MACHINE, "Software");
    };
    if (!asRoot) {
        EXPECT_EQ(attempt(), ERROR_CANTOPEN);
    } else {
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            const bool dropped = setgid(nobody) == 0 && setuid(nobody) == 0;
            _exit(!dropped ? 2 : attempt() == ERROR_CANTOPEN ? 0 : 1);
        }
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFEXITED(status));
        EXPECT_EQ(WEXITSTATUS(status), 0) << "2: could not become nobody; 1: not ERROR_CANTOPEN";
    }
    EXPECT_FALSE(std::filesystem::exists(prefix.file("registry.db")));
    chmod(prefix.path().c_str(), 0700);
}

// Another process that opens the hive and runs lockSql in it, holding what that takes until this
// object is destroyed. The caller must hold no hive connection when it forks (SQLite's rule).
class LockingProcess {
public:
    LockingProcess(const std::string& path, const char* lockSql)
    {
        int ready[2], release[2];
        if (pipe(ready) != 0 || pipe(release) != 0)
            return;
        FileDescriptor readyRead(ready[0]), readyWrite(ready[1]), releaseRead(release[0]);
        m_release.reset(release[1]);
        m_pid = fork();
        if (m_pid == 0) {
            m_release.reset();
            sqlite3* db = nullptr;
            const bool locked = sqlite3_open(path.c_str(), &db) == SQLITE_OK &&
                                sqlite3_exec(db, lockSql, nullptr, nullptr, nullptr) == SQLITE_OK;
            const char status = locked ? 'L' : 'F';
            char byte = 0;
            if (write(readyWrite.get(), &status, 1) == 1)
                (void)!read(releaseRead.get(), &byte, 1);  // returns when the parent closes
            sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
            sqlite3_close(db);
            _exit(0);
        }
        readyWrite.reset();
        char status = 0;
        m_locked = m_pid > 0 && read(readyRead.get(), &status, 1) == 1 && status == 'L';
    }
    ~LockingProcess()
    {
        m_release.reset();
        if (m_pid > 0)
            waitpid(m_pid, nullptr, 0);
    }
    LockingProcess(const LockingProcess&) = delete;
    LockingProcess& operator=(const LockingProcess&) = delete;

    bool locked() const { return m_locked; }

private:
    pid_t m_pid = -1;
    FileDescriptor m_release;
    bool m_locked = false;
};

TEST_F(RegistryTest, WriteWhileAnotherProcessHoldsTheLockFailsAfterTheTimeout)
{
    ASSERT_EQ(setValue(key.get(), "before", REG_SZ, "kept"), ERROR_SUCCESS);
    key.reset();
    ScopedEnv busy("TIDEWIRE_REG_BUSY_MS", "200");
    {
        LockingProcess holder(prefix.file("registry.db"),
                              "BEGIN EXCLUSIVE; DELETE FROM vals WHERE 0;");
        ASSERT_TRUE(holder.locked());
        RegKey locked;
        ASSERT_EQ(locked.open(HKEY_LOCAL_MACHINE, "Software\\Test"), ERROR_SUCCESS);
        EXPECT_EQ(setValue(locked.get(), "during", REG_SZ, "x"), ERROR_BUSY);
        EXPECT_NE(std::string(tidewireRegLastErrorText()).find("registry.db"), std::string::npos);
        RegKey created;
        EXPECT_EQ(created.create(HKEY_LOCAL_MACHINE, "Software\\New"), ERROR_BUSY);
        EXPECT_EQ(RegDeleteTreeA(locked.get(), nullptr), ERROR_BUSY);
        // Readers go on while a writer holds the hive.
        EXPECT_EQ(readValue(locked.get(), "before").data, "kept");
    }
    RegKey after;
    ASSERT_EQ(after.open(HKEY_LOCAL_MACHINE, "Software\\Test"), ERROR_SUCCESS);
    EXPECT_EQ(setValue(after.get(), "after", REG_SZ, "x"), ERROR_SUCCESS);
    EXPECT_EQ(valueNames(after.get()), (std::vector<std::string>{"after", "before"}));
}

TEST_F(RegistryTest, HiveHeldExclusivelyByAnotherProcessFailsCleanlyForReadersToo)
{
    ASSERT_EQ(setValue(key.get(), "before", REG_SZ, "kept"), ERROR_SUCCESS);
    key.reset();
    ScopedEnv busy("TIDEWIRE_REG_BUSY_MS", "200");
    {
        LockingProcess holder(prefix.file("registry.db"),
                              "PRAGMA locking_mode = EXCLUSIVE; BEGIN EXCLUSIVE; "
                              "DELETE FROM vals WHERE 0;");
        ASSERT_TRUE(holder.locked());
        RegKey opened;
        EXPECT_EQ(opened.open(HKEY_LOCAL_MACHINE, "Software\\Test"), ERROR_BUSY);
        EXPECT_EQ(readValue(HKEY_LOCAL_MACHINE, "x").rc, ERROR_BUSY);
    }
    RegKey opened;
    ASSERT_EQ(opened.open(HKEY_LOCAL_MACHINE, "Software\\Test"), ERROR_SUCCESS);
    EXPECT_EQ(readValue(opened.get(), "before").data, "kept");
}

// Reads and every kind of write on a hive whose file system is read-only, in a child that sees the
// prefix so; the number says which step went wrong.
int readOnlyHiveSteps()
{
    RegKey key;
    if (key.open(HKEY_LOCAL_MACHINE, "Software\\Test") != ERROR_SUCCESS)
        return 1;
    const ReadValue read = readValue(key.get(), "Name");
    if (read.rc != ERROR_SUCCESS || read.data != bytes("hello", 6))
        return 2;
    if (setValue(key.get(), "Name", REG_SZ, "changed") != ERROR_ACCESS_DENIED)
        return 3;
    RegKey child;
    if (child.create(key.get(), "Child") != ERROR_ACCESS_DENIED)
        return 4;
    if (RegDeleteValueA(key.get(), "Name") != ERROR_ACCESS_DENIED)
        return 5;
    if (setValue(HKEY_LOCAL_MACHINE, "Top", REG_SZ, "x") != ERROR_ACCESS_DENIED)
        return 6;
    if (RegDeleteTreeA(HKEY_LOCAL_MACHINE, "Software") != ERROR_ACCESS_DENIED)
        return 7;
    return readValue(key.get(), "Name").data == bytes("hello", 6) ? 0 : 8;
}

TEST(HiveFile, OnAReadOnlyFileSystemReadsWorkAndWritesAreDenied)
{
    TempPrefix prefix;
    {
        RegKey key;
        ASSERT_EQ(key.create(HKEY_LOCAL_MACHINE, "Software\\Test"), ERROR_SUCCESS);
        ASSERT_EQ(setValue(key.get(), "Name", REG_SZ, bytes("hello", 6)), ERROR_SUCCESS);
    }
    const std::optional<int> failedStep = inReadOnlyFolder(prefix.path(), readOnlyHiveSteps);
    if (!failedStep)
        GTEST_SKIP() << "no mount namespace on this machine";
    EXPECT_EQ(*failedStep, 0);
    RegKey key;
    ASSERT_EQ(key.open(HKEY_LOCAL_MACHINE, "Software\\Test"), ERROR_SUCCESS);
    EXPECT_EQ(readValue(key.get(), "Name").data, bytes("hello", 6));
}

TEST(HiveFile, WithoutWritePermissionReadsWorkAndWritesAreDenied)
{
    TempPrefix prefix;
    {
        RegKey key;
        ASSERT_EQ(key.create(HKEY_LOCAL_MACHINE, "Software\\Test"), ERROR_SUCCESS);
        ASSERT_EQ(setValue(key.get(), "Name", REG_SZ, bytes("hello", 6)), ERROR_SUCCESS);
    }
    ASSERT_EQ(chmod(prefix.file("registry.db").c_str(), 0444), 0);
    if (geteuid() != 0) {
        EXPECT_EQ(readOnlyHiveSteps(), 0);
        return;
    }
    // Root writes any file, so as root the steps run in a child as "nobody", who may write into
    // the prefix (for SQLite's shared-memory file) but not the hive.
    const uid_t nobody = 65534;
    ASSERT_EQ(chown(prefix.path().c_str(), nobody, nobody), 0);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        const bool dropped = setgid(nobody) == 0 && setuid(nobody) == 0;
        _exit(dropped ? readOnlyHiveSteps() : 100);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
}

TEST(HiveFile, DatabaseOfSomethingElseIsRefusedAndLeftAlone)
{
    TempPrefix prefix;
    const std::string path = prefix.file("registry.db");
    {
        sqlite3* db = nullptr;
        ASSERT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK);
        ASSERT_EQ(sqlite3_exec(db, "CREATE TABLE notes(text); INSERT INTO notes VALUES ('mine');",
                               nullptr, nullptr, nullptr),
                  SQLITE_OK);
        sqlite3_close(db);
    }
    const std::string before = fileBytes(path);
    RegKey created;
    EXPECT_EQ(created.create(HKEY_LOCAL_MACHINE, "Software"), ERROR_BADDB);
    EXPECT_NE(std::string(tidewireRegLastErrorText()).find(path), std::string::npos);
    EXPECT_TRUE(fileBytes(path) == before) << "the database was changed";
}

// Writes `count` values named "<writer>-<n>" with data "<writer>:<n>", one call each, through
// its own handle; returns the number of calls that failed.
int writeValues(char writer, int count)
{
    RegKey shared;
    if (shared.create(HKEY_LOCAL_MACHINE, "Software\\Shared") != ERROR_SUCCESS)
        return count;
    int failures = 0;
    for (int n = 0; n < count; ++n) {
        const std::string name = std::string(1, writer) + "-" + std::to_string(n);
        const std::string data = std::string(1, writer) + ":" + std::to_string(n);
        failures += setValue(shared.get(), name.c_str(), REG_SZ, data) != ERROR_SUCCESS;
        // Keys too, created from the root each time, so both processes race on the path.
        RegKey child;
        failures += child.create(HKEY_LOCAL_MACHINE, ("Software\\Shared\\" + name).c_str()) !=
                    ERROR_SUCCESS;
    }
    return failures;
}

TEST(HiveSharing, TwoProcessesWritingAtOnceLoseNothing)
{
    TempPrefix prefix;
    constexpr int perWriter = 150;
    std::vector<pid_t> children;
    for (char writer : {'a', 'b'}) {
        const pid_t pid = fork();
        ASSERT_GE(pid, 0);
        if (pid == 0)
            _exit(writeValues(writer, perWriter) == 0 ? 0 : 1);
        children.push_back(pid);
    }
    for (pid_t child : children) {
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    }
    RegKey shared;
    ASSERT_EQ(shared.open(HKEY_LOCAL_MACHINE, "Software\\Shared"), ERROR_SUCCESS);
    EXPECT_EQ(valueNames(shared.get()).size(), 2u * perWriter);
    EXPECT_EQ(subKeyNames(shared.get()).size(), 2u * perWriter);
    for (char writer : {'a', 'b'})
        for (int n = 0; n < perWriter; ++n) {
            const std::string name = std::string(1, writer) + "-" + std::to_string(n);
            EXPECT_EQ(readValue(shared.get(), name.c_str()).data,
                      std::string(1, writer) + ":" + std::to_string(n));
        }
}

TEST(HiveSharing, NewHiveMadeByTwoAtOnceWorksForBoth)
{
    // Making the file is the racy moment (its switch to WAL is not waited for by SQLite), so
    // it is done many times, each in a fresh prefix.
    for (int round = 0; round < 40; ++round) {
        TempPrefix prefix;
        LONG results[2] = {-1, -1};
        auto make = [&](int writer) {
            RegKey created;
            results[writer] = created.create(HKEY_LOCAL_MACHINE, "Software\\Shared");
        };
        std::thread first(make, 0);
        std::thread second(make, 1);
        first.join();
        second.join();
        ASSERT_EQ(results[0], ERROR_SUCCESS) << "round " << round;
        ASSERT_EQ(results[1], ERROR_SUCCESS) << "round " << round;
    }
}

TEST(HiveSharing, TwoThreadsWithTheirOwnHandlesLoseNothing)
{
    TempPrefix prefix;
    constexpr int perWriter = 100;
    int failures[2] = {-1, -1};
    std::thread first([&] { failures[0] = writeValues('a', perWriter); });
    std::thread second([&] { failures[1] = writeValues('b', perWriter); });
    first.join();
    second.join();
    EXPECT_EQ(failures[0], 0);
    EXPECT_EQ(failures[1], 0);
    RegKey shared;
    ASSERT_EQ(shared.open(HKEY_LOCAL_MACHINE, "Software\\Shared"), ERROR_SUCCESS);
    EXPECT_EQ(valueNames(shared.get()).size(), 2u * perWriter);
    EXPECT_EQ(subKeyNames(shared.get()).size(), 2u * perWriter);
}

}  // namespace
}  // namespace tidewire::test
