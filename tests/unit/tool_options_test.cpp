#include <gtest/gtest.h>

#include <string>

#include "ToolRunSupport.h"
#include "app/Version.h"

// What a user, a packager or a script asks every program first: how to use it and which
// version it is. Both answer on stdout and succeed, whatever else is on the command line.
TEST(ToolOptions, HelpAndVersionAnswerOnStdoutAndSucceed) {
    const struct {
        const char* tool;
        const char* name;
    } tools[] = {
        {KESTRAVA_ANALYZE_TOOL, "kestrava-analyze"},
        {KESTRAVA_MOVIE_TOOL, "kestrava-make-movie"},
    };
    for (const auto& t : tools) {
        const std::string tool = quoted(t.tool);
        ToolRun help = runTool(tool + " --help 2>/dev/null");
        EXPECT_EQ(help.exitCode, 0) << t.name << " --help";
        EXPECT_EQ(help.output.rfind(std::string("usage: ") + t.name + " ", 0), 0u)
            << t.name << " --help: " << help.output;
        EXPECT_NE(help.output.find("--version"), std::string::npos) << t.name << " --help";

        ToolRun version = runTool(tool + " --version 2>/dev/null");
        EXPECT_EQ(version.exitCode, 0) << t.name << " --version";
        EXPECT_EQ(version.output, std::string(t.name) + " " + kGameVersion + "\n");
    }
}
