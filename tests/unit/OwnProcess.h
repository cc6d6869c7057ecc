#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <functional>

// Runs `body` in a process of its own (GoogleTest's threadsafe death-test style starts the
// test program again and runs the test up to here); the test fails when the body's checks
// do. For what must neither see nor leave the state of other tests in the process: the
// catalogues load once, from the folder current at their first use, and their handles die
// with the window, so a test that shuts the window down does it there.
inline void inProcessOfItsOwn(const std::function<void()>& body) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            body();
            std::fflush(nullptr);
            std::_Exit(::testing::Test::HasFailure() ? 1 : 0);
        },
        ::testing::ExitedWithCode(0), "");
}
