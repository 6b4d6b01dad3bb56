// The file utilities: lookups along the search paths, reading, folders and the writable path.
#include "base/FileUtils.h"
#include "EngineTestSupport.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

using cocos2d::FileUtils;
using enginetest::LogCapture;
using enginetest::TempFolder;

class FileUtilsTest : public testing::Test {
  protected:
    void SetUp() override {
        FileUtils::destroyInstance();
        files = FileUtils::getInstance();
        files->setDefaultResourceRootPath(root.path());
    }
    void TearDown() override { FileUtils::destroyInstance(); }

    TempFolder root;
    FileUtils* files = nullptr;
};

TEST_F(FileUtilsTest, LookupFollowsTheSearchPathsThenTheRoot) {
    root.write("a/x.txt", "a");
    root.write("b/x.txt", "b");
    root.write("x.txt", "root");
    root.write("only_root.txt", "root");
    EXPECT_EQ(files->fullPathForFilename("x.txt"), root.path() + "x.txt");
    files->addSearchPath("a");
    files->addSearchPath("b");
    EXPECT_EQ(files->fullPathForFilename("x.txt"), root.path() + "a/x.txt");
    files->addSearchPath("b/", true);
    EXPECT_EQ(files->fullPathForFilename("x.txt"), root.path() + "b/x.txt");
    EXPECT_EQ(files->fullPathForFilename("only_root.txt"), root.path() + "only_root.txt");
    EXPECT_EQ(files->fullPathForFilename("missing.txt"), "");
    EXPECT_EQ(files->fullPathForFilename(""), "");
    // A folder is not a file.
    EXPECT_EQ(files->fullPathForFilename("a"), "");

    const std::vector<std::string> expected = {root.path() + "b/", root.path() + "a/", root.path() + "b/"};
    EXPECT_EQ(files->getSearchPaths(), expected);
}

TEST_F(FileUtilsTest, AbsolutePathsAndAbsoluteSearchPathsStandAsGiven) {
    TempFolder other;
    other.write("res/y.txt", "y");
    EXPECT_EQ(files->fullPathForFilename("/no/such/file"), "/no/such/file");
    files->addSearchPath(other.path() + "res");
    EXPECT_EQ(files->fullPathForFilename("y.txt"), other.path() + "res/y.txt");
    // Relative search paths follow a later change of the root.
    files->addSearchPath("src");
    other.write("src/z.txt", "z");
    files->setDefaultResourceRootPath(other.path());
    EXPECT_EQ(files->fullPathForFilename("z.txt"), other.path() + "src/z.txt");
    files->setSearchPaths({"src"});
    EXPECT_EQ(files->getSearchPaths(), std::vector<std::string>{other.path() + "src/"});
}

TEST_F(FileUtilsTest, ReadsBytesAndGivesEmptyResultsForWhatItCannotRead) {
    const std::string bytes("\0\x01zero\xff", 7);
    root.write("data.bin", bytes);
    root.write("пути/文件.txt", "utf-8 path");
    EXPECT_EQ(files->getStringFromFile("data.bin"), bytes);
    cocos2d::Data data = files->getDataFromFile("data.bin");
    ASSERT_EQ(data.getSize(), bytes.size());
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(data.getBytes()), data.getSize()), bytes);
    EXPECT_EQ(files->getStringFromFile("пути/文件.txt"), "utf-8 path");
    EXPECT_TRUE(files->isFileExist("пути/文件.txt"));

    root.write("locked.txt", "secret");
    ::chmod((root.path() + "locked.txt").c_str(), 0);
    const bool rootCanReadAnything = ::access((root.path() + "locked.txt").c_str(), R_OK) == 0;
    for (const char* name : {"missing.txt", "пути", "locked.txt"}) {
        if (rootCanReadAnything && std::string(name) == "locked.txt") continue;
        LogCapture log;
        EXPECT_TRUE(files->getDataFromFile(name).isNull()) << name;
        EXPECT_EQ(files->getStringFromFile(name), "") << name;
        EXPECT_FALSE(log.text().empty()) << name;
    }
    files->setPopupNotify(false);
    EXPECT_FALSE(files->isPopupNotify());
    LogCapture quiet;
    EXPECT_TRUE(files->getDataFromFile("missing.txt").isNull());
    EXPECT_EQ(quiet.text(), "");
}

// Opening a named pipe to read waits for a writer: the reader must find out first and refuse it.
TEST_F(FileUtilsTest, RefusesNamedPipesWithoutWaitingForAWriter) {
    enginetest::NamedPipe pipe(root.path() + "config.json");
    LogCapture log;
    EXPECT_TRUE(files->getDataFromFile(pipe.path()).isNull());
    EXPECT_EQ(files->getStringFromFile(pipe.path()), "");
    EXPECT_FALSE(pipe.waitedOn());
    EXPECT_NE(log.text().find("not a regular file"), std::string::npos);
}

TEST_F(FileUtilsTest, RefusesFilesLargerThanTheLoadersTake) {
    std::string path = root.write("huge.bin", "");
    int fd = ::open(path.c_str(), O_WRONLY);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(::ftruncate(fd, 2147483648LL), 0);
    ::close(fd);
    files->setPopupNotify(false);
    LogCapture log;
    EXPECT_TRUE(files->getDataFromFile("huge.bin").isNull());
    EXPECT_NE(log.text().find("huge.bin"), std::string::npos);
}

TEST_F(FileUtilsTest, CreatesFoldersWithTheirParents) {
    std::string deep = root.path() + "one/two/three";
    EXPECT_FALSE(files->isDirectoryExist(deep));
    EXPECT_TRUE(files->createDirectory(deep));
    EXPECT_TRUE(files->isDirectoryExist(deep));
    EXPECT_TRUE(files->createDirectory(deep + "/"));
    EXPECT_TRUE(files->isDirectoryExist("one/two"));
    EXPECT_FALSE(files->isFileExist("one/two"));
    root.write("file", "x");
    EXPECT_FALSE(files->createDirectory(root.path() + "file/sub"));
    EXPECT_FALSE(files->createDirectory(""));
}

TEST_F(FileUtilsTest, WritablePathDefaultsToAUserDataFolderMadeOnDemandAndASetOneIsNotMade) {
    TempFolder dataHome;
    const char* saved = std::getenv("XDG_DATA_HOME");
    std::string savedValue = saved != nullptr ? saved : "";
    ::setenv("XDG_DATA_HOME", dataHome.path().c_str(), 1);
    std::string writable = files->getWritablePath();
    if (saved != nullptr) {
        ::setenv("XDG_DATA_HOME", savedValue.c_str(), 1);
    } else {
        ::unsetenv("XDG_DATA_HOME");
    }
    EXPECT_EQ(writable.rfind(dataHome.path(), 0), 0u) << writable;
    EXPECT_EQ(writable.back(), '/');
    EXPECT_GT(writable.size(), dataHome.path().size() + 1);
    EXPECT_TRUE(files->isDirectoryExist(writable));

    // A folder that was set is the caller's: a missing one stays missing.
    files->setWritablePath(root.path() + "save");
    EXPECT_EQ(files->getWritablePath(), root.path() + "save/");
    EXPECT_FALSE(files->isDirectoryExist(root.path() + "save"));
}

} // namespace
