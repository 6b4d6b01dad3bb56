// The process entry: wWinMain gets the arguments as the Windows C run time gives them.
#include <gtest/gtest.h>
#include <unistd.h>

#include "TestSupport.h"

using namespace platformtest;

namespace {

std::vector<std::string> fields(const std::string& content) {
    std::vector<std::string> result;
    size_t start = 0;
    while (start < content.size()) {
        const size_t end = content.find('\0', start);
        result.push_back(content.substr(start, end - start));
        start = end + 1;
    }
    return result;
}

TEST(ProcessEntry, FillsTheWideArgumentsAndCallsWWinMain) {
    TempFolder temp;
    const std::string out = temp.path() + "probe";
    setenv("ENTRY_PROBE_OUT", out.c_str(), 1);
    // A locale without a character set of its own, and (where installed) one with a decimal comma.
    setenv("LC_CTYPE", "C", 1);
    setenv("LC_NUMERIC", "de_DE.UTF-8", 1);
    Child probe({ENTRY_PROBE, "/games/poker", "two words", "\xC3\xBC\xF0\x9F\x83\x8F", "say \"hi\"", ""});
    EXPECT_EQ(7, probe.wait());
    unsetenv("ENTRY_PROBE_OUT");
    unsetenv("LC_CTYPE");
    unsetenv("LC_NUMERIC");
    const std::vector<std::string> expected{
        "6",
        ENTRY_PROBE,
        "/games/poker",
        "two words",
        "\xC3\xBC\xF0\x9F\x83\x8F",
        "say \"hi\"",
        "",
        "/games/poker \"two words\" \xC3\xBC\xF0\x9F\x83\x8F \"say \\\"hi\\\"\" \"\"",
        "instance",
        "10",
        "terminated",
        "\xC3\xBC\xE6\x89\x91",
        "0.5"};
    EXPECT_EQ(expected, fields(readFile(out)));
}

} // namespace
