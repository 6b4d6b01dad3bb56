// uncompressDir on archives made by real zip writers (the zip program and minizip's writer): what it
// extracts, what it refuses, and that nothing is ever written outside the destination.
#include "OmExtandTestFixture.h"
#include "ZipEntryName.h"
#include "ZipExtraction.h"
#include "om_extand.h"

#include <minizip/zip.h>

#include <csignal>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <random>
#include <sched.h>
#include <set>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;
using enginetest::NamedPipe;
using enginetest::readFile;
using enginetest::writeZip;
using omextandtest::OmExtandTest;

// Every path below root, relative to it, folders with a trailing "/".
std::set<std::string> treeOf(const std::string& root) {
    std::set<std::string> paths;
    for (const auto& entry : fs::recursive_directory_iterator(root)) {
        std::string path = fs::relative(entry.path(), root).string();
        if (entry.is_directory()) path += "/";
        paths.insert(path);
    }
    return paths;
}

void runZipTool(const std::string& folder, const std::string& arguments) {
    const std::string command = "cd '" + folder + "' && zip -q " + arguments;
    ASSERT_EQ(std::system(command.c_str()), 0) << command;
}

class UncompressDirTest : public OmExtandTest {
  protected:
    void SetUp() override {
        OmExtandTest::SetUp();
        // The destination must exist: only the folders within entry names are made.
        dest = dir.path() + "work/dest/";
        fs::create_directories(dest);
    }
    // What exists in the test's folder besides the archives: the destination's content, and the
    // proof that nothing landed beside it.
    std::set<std::string> outsideDestination() {
        std::set<std::string> paths = treeOf(dir.path() + "work");
        std::set<std::string> outside;
        for (const std::string& path : paths) {
            if (path.rfind("dest/", 0) != 0) outside.insert(path);
        }
        return outside;
    }
    std::string dest;
};

TEST_F(UncompressDirTest, ExtractsFoldersNestedFilesAndLargeEntries) {
    std::mt19937 rng(6105);
    std::string large(100000, '\0');
    for (char& c : large) c = static_cast<char>(rng());
    dir.write("src/a/b.txt", "bee");
    dir.write("src/c/d/e.txt", large);
    dir.write("src/\xC3\xA4/\xC3\xB6.txt", "umlaut");
    dir.write("src/top.txt", "");
    runZipTool(dir.path() + "src", "-r ../tool.zip a c \xC3\xA4 top.txt");

    EXPECT_TRUE(om_extand::uncompressDir(dir.path() + "tool.zip", dest));
    EXPECT_EQ(treeOf(dest), (std::set<std::string>{"a/", "a/b.txt", "c/", "c/d/", "c/d/e.txt", "\xC3\xA4/",
                                                   "\xC3\xA4/\xC3\xB6.txt", "top.txt"}));
    EXPECT_EQ(readFile(dest + "a/b.txt"), "bee");
    EXPECT_EQ(readFile(dest + "c/d/e.txt"), large);
    EXPECT_EQ(readFile(dest + "\xC3\xA4/\xC3\xB6.txt"), "umlaut");
    EXPECT_EQ(outsideDestination(), std::set<std::string>{});
}

TEST_F(UncompressDirTest, MakesTheFoldersOfAFileWithoutFolderEntries) {
    dir.write("src/c/d/e.txt", "deep");
    runZipTool(dir.path() + "src", "-r -D ../nodirs.zip c");
    EXPECT_TRUE(om_extand::uncompressDir(dir.path() + "nodirs.zip", dest));
    EXPECT_EQ(treeOf(dest), (std::set<std::string>{"c/", "c/d/", "c/d/e.txt"}));
    EXPECT_EQ(readFile(dest + "c/d/e.txt"), "deep");
}

TEST_F(UncompressDirTest, ASecondRunReplacesTheFirstRunsFiles) {
    writeZip(dir.path() + "long.zip", {{"f.txt", "a much longer first content"}});
    writeZip(dir.path() + "short.zip", {{"f.txt", "short"}});
    EXPECT_TRUE(om_extand::uncompressDir(dir.path() + "long.zip", dest));
    EXPECT_TRUE(om_extand::uncompressDir(dir.path() + "short.zip", dest));
    EXPECT_EQ(readFile(dest + "f.txt"), "short");
}

TEST_F(UncompressDirTest, AnArchiveWithoutEntriesGivesTrueAndCreatesNothing) {
    for (const char* comment : {static_cast<const char*>(nullptr), "no entries here"}) {
        const std::string path = dir.path() + "empty.zip";
        zipFile zip = zipOpen64(path.c_str(), APPEND_STATUS_CREATE);
        ASSERT_NE(zip, nullptr);
        ASSERT_EQ(zipClose(zip, comment), ZIP_OK);
        EXPECT_TRUE(om_extand::uncompressDir(path, dest)) << (comment ? comment : "no comment");
        EXPECT_TRUE(fs::is_empty(dest));
    }
}

TEST_F(UncompressDirTest, MissingOrDamagedArchivesGiveFalse) {
    EXPECT_FALSE(om_extand::uncompressDir(dir.path() + "missing.zip", dest));
    dir.write("garbage.zip", "this is not a zip archive at all");
    EXPECT_FALSE(om_extand::uncompressDir(dir.path() + "garbage.zip", dest));
    // An empty archive's end record with a stray byte after it is no archive.
    dir.write("trailing.zip", std::string("PK\x05\x06", 4) + std::string(18, '\0') + "x");
    EXPECT_FALSE(om_extand::uncompressDir(dir.path() + "trailing.zip", dest));
    EXPECT_TRUE(fs::is_empty(dest));

    // Cut off before the central directory.
    writeZip(dir.path() + "whole.zip", {{"a.txt", "alpha"}, {"b.txt", "beta"}});
    std::string whole = readFile(dir.path() + "whole.zip");
    dir.write("cut.zip", whole.substr(0, whole.size() / 2));
    EXPECT_FALSE(om_extand::uncompressDir(dir.path() + "cut.zip", dest));
    EXPECT_TRUE(fs::is_empty(dest));

    // The second entry's compressed data overwritten: the first stays extracted.
    std::string second(20000, 'x');
    writeZip(dir.path() + "two.zip", {{"a.txt", "alpha"}, {"b.txt", second}});
    std::string bytes = readFile(dir.path() + "two.zip");
    const std::size_t header = bytes.find("b.txt");
    ASSERT_NE(header, std::string::npos);
    for (std::size_t i = header + 5; i < header + 25; ++i) bytes[i] = '\xFF';
    dir.write("damaged.zip", bytes);
    EXPECT_FALSE(om_extand::uncompressDir(dir.path() + "damaged.zip", dest));
    EXPECT_EQ(readFile(dest + "a.txt"), "alpha");
}

TEST_F(UncompressDirTest, HostileNamesAreNeverWrittenAndStopTheExtraction) {
    const std::string absolute = "/tmp/omextand-hostile-" + std::to_string(::getpid());
    const std::string hostile[] = {
        "../x",  "x/../../y.txt", "..",    "a/..",         absolute, "\\abs",          "a\\..\\..\\b",
        "c:\\x", "c:x",           "a\\..", "dir/../../up", "..\\up", "sub/..\\..\\up",
    };
    for (const std::string& name : hostile) {
        fs::remove_all(dest);
        fs::create_directories(dest);
        writeZip(dir.path() + "hostile.zip", {{"first.txt", "1"}, {name, "evil"}, {"after.txt", "2"}});
        EXPECT_FALSE(om_extand::uncompressDir(dir.path() + "hostile.zip", dest)) << name;
        EXPECT_EQ(treeOf(dest), std::set<std::string>{"first.txt"}) << name;
        EXPECT_EQ(outsideDestination(), std::set<std::string>{}) << name;
        EXPECT_FALSE(fs::exists(absolute)) << name;
    }
    // A name too long for the name buffer is refused before any of its folders is made.
    std::string deep;
    while (deep.size() < 600) deep += "folder/";
    writeZip(dir.path() + "long.zip", {{deep + "f.txt", "x"}});
    fs::remove_all(dest);
    fs::create_directories(dest);
    EXPECT_FALSE(om_extand::uncompressDir(dir.path() + "long.zip", dest));
    EXPECT_TRUE(fs::is_empty(dest));
}

std::uint32_t readLittle32(const std::string& bytes, std::size_t at) {
    std::uint32_t value = 0;
    for (int i = 3; i >= 0; --i) value = value << 8 | static_cast<unsigned char>(bytes[at + i]);
    return value;
}

void writeLittle(std::string& bytes, std::size_t at, std::uint32_t value, int width) {
    for (int i = 0; i < width; ++i) bytes[at + i] = static_cast<char>(value >> (8 * i) & 0xFF);
}

// Where the local header and the central-directory header of the named entry start.
struct EntryHeaders {
    std::size_t local;
    std::size_t central;
};
EntryHeaders headersOf(const std::string& zip, const std::string& name) {
    EntryHeaders headers{std::string::npos, std::string::npos};
    for (std::size_t at = zip.find("PK\x03\x04"); at != std::string::npos;
         at = zip.find("PK\x03\x04", at + 1)) {
        if (zip.compare(at + 30, name.size(), name) == 0) headers.local = at;
    }
    for (std::size_t at = zip.find("PK\x01\x02"); at != std::string::npos;
         at = zip.find("PK\x01\x02", at + 1)) {
        if (zip.compare(at + 46, name.size(), name) == 0) headers.central = at;
    }
    return headers;
}

// A field of both headers of the entry changed: the checksum (local offset 14, central 16) or the size
// once inflated (local 22, central 24).
std::string withEntryField(std::string zip, const std::string& name, std::size_t localOffset,
                           std::uint32_t (*change)(std::uint32_t)) {
    const EntryHeaders headers = headersOf(zip, name);
    const std::size_t at[] = {headers.local + localOffset, headers.central + localOffset + 2};
    for (std::size_t field : at) writeLittle(zip, field, change(readLittle32(zip, field)), 4);
    return zip;
}

// The archive's only entry listed `copies` times in its central directory, every listing pointing to the
// one body, under the names body0.bin, body1.bin, ... (the entry must be named body0.bin).
std::string withSharedBody(const std::string& zip, int copies) {
    const std::size_t central = zip.find("PK\x01\x02");
    const std::size_t end = zip.find("PK\x05\x06");
    std::string directory;
    for (int i = 0; i < copies; ++i) {
        std::string listing = zip.substr(central, end - central);
        listing[46 + 4] = static_cast<char>('0' + i);
        directory += listing;
    }
    std::string record = zip.substr(end);
    writeLittle(record, 8, static_cast<std::uint32_t>(copies), 2);
    writeLittle(record, 10, static_cast<std::uint32_t>(copies), 2);
    writeLittle(record, 12, static_cast<std::uint32_t>(directory.size()), 4);
    return zip.substr(0, central) + directory + record;
}

TEST_F(UncompressDirTest, AnEntryThatIsNotWhatTheDirectorySaysGivesFalse) {
    std::mt19937 rng(6106);
    std::string data(20000, '\0');
    for (char& c : data) c = static_cast<char>('a' + rng() % 26);
    writeZip(dir.path() + "good.zip", {{"first.txt", "first"}, {"data.txt", data}});
    const std::string good = readFile(dir.path() + "good.zip");
    const struct {
        const char* damage;
        std::size_t field;
        std::uint32_t (*change)(std::uint32_t);
    } cases[] = {
        {"wrong checksum", 14, [](std::uint32_t v) { return v ^ 0x5A5A5A5Au; }},
        {"declared size one byte short", 22, [](std::uint32_t v) { return v - 1; }},
        {"declared size one byte long", 22, [](std::uint32_t v) { return v + 1; }},
    };
    for (const auto& c : cases) {
        fs::remove_all(dest);
        fs::create_directories(dest);
        dir.write("damaged.zip", withEntryField(good, "data.txt", c.field, c.change));
        EXPECT_FALSE(om_extand::uncompressDir(dir.path() + "damaged.zip", dest)) << c.damage;
        EXPECT_EQ(readFile(dest + "first.txt"), "first") << c.damage;
    }
    fs::remove_all(dest);
    fs::create_directories(dest);
    EXPECT_TRUE(om_extand::uncompressDir(dir.path() + "good.zip", dest));
    EXPECT_EQ(readFile(dest + "data.txt"), data);
}

// What one extraction writes is bounded by a build setting; here a lowered bound stands in for it. An
// entry that would go beyond it is not begun, so nothing of it is left.
TEST_F(UncompressDirTest, AnArchiveThatWouldWriteMoreThanTheBoundIsRefused) {
    constexpr std::uint64_t mebibyte = 1 << 20;
    writeZip(dir.path() + "bomb.zip",
             {{"small.txt", "small"}, {"huge.bin", std::string(3 * mebibyte, '\0')}});
    EXPECT_FALSE(extractZipFile(dir.path() + "bomb.zip", dest, mebibyte));
    EXPECT_EQ(treeOf(dest), std::set<std::string>{"small.txt"});

    // Three listings of one deflated body: each entry is small in the archive, their sum is not.
    writeZip(dir.path() + "single.zip", {{"body0.bin", std::string(mebibyte, '\0')}});
    dir.write("shared.zip", withSharedBody(readFile(dir.path() + "single.zip"), 3));
    fs::remove_all(dest);
    fs::create_directories(dest);
    EXPECT_FALSE(extractZipFile(dir.path() + "shared.zip", dest, 5 * mebibyte / 2));
    EXPECT_EQ(treeOf(dest), (std::set<std::string>{"body0.bin", "body1.bin"}));
    // Within the build setting's bound the same archive extracts whole.
    EXPECT_GE(uncompressTotalLimit, 3 * mebibyte);
    EXPECT_TRUE(om_extand::uncompressDir(dir.path() + "shared.zip", dest));
    EXPECT_EQ(treeOf(dest), (std::set<std::string>{"body0.bin", "body1.bin", "body2.bin"}));
    EXPECT_EQ(fs::file_size(dest + "body2.bin"), mebibyte);
}

// Writes fail once 1 MiB is written: in a child process, over a 1 MiB tmpfs mounted on the destination
// in a mount namespace of its own when the system grants one, else under a 1 MiB file-size limit. The
// child's answer comes back as its exit status: 0 for true, 1 for false.
int extractOnAFullDisk(const std::string& zip, const std::string& dest) {
    const pid_t child = ::fork();
    if (child == 0) {
        bool mounted = false;
        if (::unshare(CLONE_NEWNS) == 0 || ::unshare(CLONE_NEWUSER | CLONE_NEWNS) == 0) {
            // Mappings for a new user namespace; without one the first call succeeded and these fail.
            const std::string uid = "0 " + std::to_string(::getuid()) + " 1";
            const std::string gid = "0 " + std::to_string(::getgid()) + " 1";
            std::ofstream("/proc/self/setgroups") << "deny";
            std::ofstream("/proc/self/uid_map") << uid;
            std::ofstream("/proc/self/gid_map") << gid;
            mounted = ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) == 0 &&
                      ::mount("tmpfs", dest.c_str(), "tmpfs", 0, "size=1m") == 0;
        }
        if (!mounted) {
            std::signal(SIGXFSZ, SIG_IGN);
            const rlimit limit{1 << 20, 1 << 20};
            if (::setrlimit(RLIMIT_FSIZE, &limit) != 0) ::_exit(3);
        }
        std::printf("[ disk full by %s ]\n", mounted ? "a 1 MiB tmpfs" : "a 1 MiB file-size limit");
        std::fflush(stdout);
        ::_exit(om_extand::uncompressDir(zip, dest) ? 0 : 1);
    }
    int status = 0;
    if (child < 0 || ::waitpid(child, &status, 0) != child || !WIFEXITED(status)) return -1;
    return WEXITSTATUS(status);
}

TEST_F(UncompressDirTest, AWriteThatFailsGivesFalse) {
    std::mt19937 rng(6107);
    std::string noise(3 << 20, '\0');
    for (char& c : noise) c = static_cast<char>(rng());
    writeZip(dir.path() + "large.zip", {{"small.txt", "small"}, {"noise.bin", noise}});
    EXPECT_EQ(extractOnAFullDisk(dir.path() + "large.zip", dest), 1);
}

// Opening a named pipe waits for its other end: one in the archive's place or in an entry's place is
// refused at once.
TEST_F(UncompressDirTest, NamedPipesAreRefusedWithoutWaiting) {
    NamedPipe archive(dir.path() + "pipe.zip");
    EXPECT_FALSE(om_extand::uncompressDir(archive.path(), dest));
    writeZip(dir.path() + "plain.zip", {{"first.txt", "1"}, {"piped.txt", "into a pipe"}});
    NamedPipe output(dest + "piped.txt");
    EXPECT_FALSE(om_extand::uncompressDir(dir.path() + "plain.zip", dest));
    EXPECT_EQ(readFile(dest + "first.txt"), "1");
    EXPECT_FALSE(archive.waitedOn());
    EXPECT_FALSE(output.waitedOn());
}

TEST(ZipEntryNameTest, RefusesAbsoluteAndClimbingNames) {
    for (const char* name : {"/a", "\\a", "c:", "c:/a", "..", "../a", "a/../b", "a/..", "a\\..\\b", "..\\",
                             "a/b\\..", "//", "a:b"}) {
        EXPECT_FALSE(isSafeZipEntryName(name)) << name;
    }
    for (const char* name :
         {"", "a", "a/", "a/b/c.txt", "...", "..a", "a..", "a/.../b", "./a", "a/./b", "ab:c", "a\\b"}) {
        EXPECT_TRUE(isSafeZipEntryName(name)) << name;
    }
}

TEST_F(UncompressDirTest, LuaGetsABoolean) {
    writeZip(dir.path() + "ok.zip", {{"sub/", ""}, {"sub/x.txt", "x"}});
    EXPECT_EQ(results("om_extand:uncompressDir('" + dir.path() + "ok.zip', '" + dest + "')"), "true");
    EXPECT_EQ(readFile(dest + "sub/x.txt"), "x");
    EXPECT_EQ(results("om_extand:uncompressDir('" + dir.path() + "missing.zip', '" + dest + "')"), "false");
    // A number converts to its text: here a file that does not exist.
    EXPECT_EQ(results("om_extand:uncompressDir(12, '" + dest + "')"), "false");
}

} // namespace
