/*
 * Keeps the name in a function-local static string; the pointer from get() refers to it, so a
 * later set() may invalidate it.
 */
#include "platform/system/ProgramName.h"

namespace platform {

namespace {
std::string& name() {
    static std::string programName = "kestrava";
    return programName;
}
}  // namespace

void ProgramName::set(const std::string& programName) { name() = programName; }

const char* ProgramName::get() { return name().c_str(); }

}  // namespace platform
