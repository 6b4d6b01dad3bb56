// Quitting, relaunching and new instances without a display. New instances are real: the host starts
// this test program again through CreateProcessW, and the copy reports the arguments it received (see
// SimulatorWinTestMain.cpp). This process adopts the copies (a child subreaper), so that it can tell
// whether one was started and reap it.
#include "EngineTestSupport.h"
#include "SimulatorWinTestPeer.h"
#include "base/Director.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace {

using enginetest::TempFolder;

// A host whose window and new instances are only recorded; quit, relaunch and reopenWithConfig are
// the host's own.
class RecordingHost : public SimulatorWin {
  public:
    void quit() override {
        calls.push_back("quit");
        SimulatorWin::quit();
    }
    void launchNewInstanceWithConfig(const ProjectConfig& config) override {
        calls.push_back("launch");
        launched = config;
        launchedOwnConfig = &config == &SimulatorWinTestPeer::launchConfig(this);
    }
    int getWindowLeft() override {
        calls.push_back("left");
        return left;
    }
    int getWindowTop() override {
        calls.push_back("top");
        return top;
    }

    std::vector<std::string> calls;
    ProjectConfig launched;
    bool launchedOwnConfig = false;
    int left = 0, top = 0;
};

class RelaunchTest : public testing::Test {
  protected:
    void TearDown() override { cocos2d::Director::destroyInstance(); }
    RecordingHost host;
};

TEST_F(RelaunchTest, QuitEndsTheDirector) {
    EXPECT_FALSE(cocos2d::Director::getInstance()->isEnding());
    host.SimulatorWin::quit();
    EXPECT_TRUE(cocos2d::Director::getInstance()->isEnding());
}

TEST_F(RelaunchTest, RelaunchKeepsTheWindowsPlaceThenQuits) {
    host.left = -15;
    host.top = 230;
    host.relaunch();
    EXPECT_EQ(host.calls, (std::vector<std::string>{"left", "top", "launch", "quit"}));
    EXPECT_TRUE(host.launchedOwnConfig);
    EXPECT_EQ(host.launched.getWindowOffset().x, -15);
    EXPECT_EQ(host.launched.getWindowOffset().y, 230);
    EXPECT_TRUE(cocos2d::Director::getInstance()->isEnding());
}

TEST_F(RelaunchTest, ReopenStartsTheOtherConfigurationAndQuitsWhileANewInstanceQuitsNothing) {
    ProjectConfig other;
    other.setProjectDir("/elsewhere");
    host.reopenWithConfig(other);
    EXPECT_EQ(host.calls, (std::vector<std::string>{"launch", "quit"}));
    EXPECT_EQ(host.launched.getProjectDir(), "/elsewhere/");
    EXPECT_FALSE(host.launchedOwnConfig);

    cocos2d::Director::destroyInstance();
    host.calls.clear();
    host.launchNewInstance();
    EXPECT_EQ(host.calls, (std::vector<std::string>{"launch"}));
    EXPECT_TRUE(host.launchedOwnConfig);
    EXPECT_FALSE(cocos2d::Director::getInstance()->isEnding());
}

TEST_F(RelaunchTest, WithoutAWindowThePlaceIsTheOrigin) {
    SimulatorWin* plain = SimulatorWin::getInstance();
    EXPECT_EQ(SimulatorWinTestPeer::mainWindow(plain), nullptr);
    EXPECT_EQ(plain->getWindowLeft(), 0);
    EXPECT_EQ(plain->getWindowTop(), 0);
}

// New instances of this program, for real.
class NewInstanceTest : public testing::Test {
  protected:
    static void SetUpTestSuite() { ASSERT_EQ(prctl(PR_SET_CHILD_SUBREAPER, 1), 0); }
    void SetUp() override {
        setenv("HOST_TEST_NEW_INSTANCE_RECORD", record.c_str(), 1);
        // The new instance starts in this process's current folder, which must exist.
        ASSERT_EQ(chdir(folder.path().c_str()), 0);
    }
    void TearDown() override {
        unsetenv("HOST_TEST_NEW_INSTANCE_RECORD");
        EXPECT_EQ(chdir("/"), 0);
    }

    // The exit status of the instance that was started (it is adopted by this process once its
    // starter is gone); -1 when none was started or it did not end in time.
    static int waitForInstance() {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        while (std::chrono::steady_clock::now() < deadline) {
            int status = 0;
            const pid_t pid = waitpid(-1, &status, WNOHANG);
            if (pid > 0) return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
            if (pid < 0) return -1; // no child at all
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        return -1;
    }
    std::vector<std::string> recordedArguments() {
        std::ifstream in(record, std::ios::binary);
        std::vector<std::string> arguments;
        std::string argument;
        while (std::getline(in, argument, '\0')) arguments.push_back(argument);
        return arguments;
    }

    TempFolder folder;
    std::string record = folder.path() + "arguments";
};

TEST_F(NewInstanceTest, TheNewInstanceIsThisProgramWithTheConfigurationAsOptions) {
    ProjectConfig config;
    config.parseCommandLine({"host", "-workdir", "/games/the \"big\" table", "-entry", "-console",
                             "-resolution", "640x1136", "-scale", "0.5", "-position", "120,80",
                             "-write-debug-log", "run log.txt", "-debugger", "codeide"});
    SimulatorWin::getInstance()->launchNewInstanceWithConfig(config);
    ASSERT_EQ(waitForInstance(), 0);
    const std::vector<std::string> arguments = recordedArguments();
    ASSERT_FALSE(arguments.empty());
    EXPECT_EQ(arguments[0], SimulatorWin::getExePath());

    ProjectConfig received;
    received.parseCommandLine(arguments);
    EXPECT_EQ(received.getProjectDir(), "/games/the \"big\" table/");
    EXPECT_EQ(received.getScriptFile(), "-console");
    EXPECT_EQ(received.getFrameSize().width, 640);
    EXPECT_EQ(received.getFrameSize().height, 1136);
    EXPECT_EQ(received.getFrameScale(), 0.5f);
    EXPECT_EQ(received.getWindowOffset().x, 120);
    EXPECT_EQ(received.getWindowOffset().y, 80);
    EXPECT_EQ(received.getDebugLogFilePath(), "/games/the \"big\" table/run log.txt");
    EXPECT_EQ(received.getDebuggerType(), kProjectDebuggerCodeIDE);
    EXPECT_FALSE(received.isShowConsole());
}

TEST_F(NewInstanceTest, ACommandLineTooLongForTheStartStartsNothing) {
    // The executable's path in quotes and a blank.
    const std::size_t prefix = SimulatorWin::getExePath().size() + 3;
    const auto configWithLineLength = [&](std::size_t units) {
        ProjectConfig config;
        config.setScriptFile("x");
        const std::size_t rest = prefix + config.makeCommandLine().size();
        config.setScriptFile(std::string(units - rest + 1, 'x'));
        EXPECT_EQ(prefix + config.makeCommandLine().size(), units);
        return config;
    };
    // 1023 units and the terminator fill the start's buffer exactly.
    const ProjectConfig longest = configWithLineLength(1023);
    SimulatorWin::getInstance()->launchNewInstanceWithConfig(longest);
    ASSERT_EQ(waitForInstance(), 0);
    const std::vector<std::string> arguments = recordedArguments();
    ASSERT_GE(arguments.size(), 3u);
    EXPECT_EQ(arguments[2], longest.getScriptFile());

    std::remove(record.c_str());
    enginetest::LogCapture log;
    SimulatorWin::getInstance()->launchNewInstanceWithConfig(configWithLineLength(1024));
    EXPECT_NE(log.text().find("can't start a new instance"), std::string::npos);
    errno = 0;
    EXPECT_EQ(waitpid(-1, nullptr, WNOHANG), -1);
    EXPECT_EQ(errno, ECHILD);
}

} // namespace
