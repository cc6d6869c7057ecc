#pragma once

#include <sys/wait.h>

#include <array>
#include <cstdio>
#include <string>

// A command-line tool run as a user runs it, through the shell.
struct ToolRun {
    int exitCode = -1;
    std::string output;  // what the command line writes to stdout (add 2>&1 for stderr too)
};

inline ToolRun runTool(const std::string& commandLine) {
    ToolRun run;
    FILE* pipe = popen(commandLine.c_str(), "r");
    if (!pipe) return run;
    std::array<char, 4096> buffer;
    std::size_t n;
    while ((n = std::fread(buffer.data(), 1, buffer.size(), pipe)) > 0)
        run.output.append(buffer.data(), n);
    int status = pclose(pipe);
    run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return run;
}

inline std::string quoted(const std::string& text) { return "'" + text + "'"; }
