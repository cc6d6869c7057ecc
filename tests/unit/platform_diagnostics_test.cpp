/*
 * Checks that a message is split at its newlines, with the program's name put before each line and
 * a closing newline added where the last line lacks one. One test looks at the built string, the
 * other at what reaches stderr.
 */
#include <gtest/gtest.h>

#include <string>

#include "platform/system/Diagnostics.h"
#include "platform/system/ProgramName.h"

namespace {

using platform::Diagnostics;

TEST(Diagnostics, EveryLineOfAMessageStartsWithTheProgramsName) {
    const struct {
        const char* message;
        const char* written;
    } cases[] = {
        {"cannot use track \"a.mp3\"", "kestrava: cannot use track \"a.mp3\"\n"},
        {"ends its line\n", "kestrava: ends its line\n"},
        {"異常が発生しました。\nLooper(7)",
         "kestrava: 異常が発生しました。\nkestrava: Looper(7)\n"},
        {"a\n\nb\n", "kestrava: a\nkestrava: \nkestrava: b\n"},
        {"", "kestrava: \n"},
    };
    for (const auto& c : cases) EXPECT_EQ(Diagnostics::lines(c.message), c.written) << c.message;
}

TEST(Diagnostics, SayWritesTheFormattedLinesToStderrUnderTheNameSet) {
    // The name is held for the whole process, so it is put back after the capture for tests that
    // expect kestrava.
    platform::ProgramName::set("kestrava-sim");
    testing::internal::CaptureStderr();
    Diagnostics::say("%d of %s\nnext", 3, "these");
    // Usage text goes out as given, without the name in front.
    Diagnostics::usage("usage: kestrava-sim\n");
    const std::string said = testing::internal::GetCapturedStderr();
    platform::ProgramName::set("kestrava");
    EXPECT_EQ(said, "kestrava-sim: 3 of these\nkestrava-sim: next\nusage: kestrava-sim\n");
}

}  // namespace
