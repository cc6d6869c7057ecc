/*
 * Checks that Random::next(n) draws from 0 to n with both ends included, that a seed fixes the
 * sequence, and that a source set from outside takes over until nullptr removes it.
 */
#include <gtest/gtest.h>

#include <set>
#include <vector>

#include "platform/system/Random.h"

using platform::Random;

TEST(Random, StaysWithinZeroToNInclusiveAndReachesBothEnds) {
    for (int n : {1, 2, 6}) {
        std::set<int> seen;
        for (int i = 0; i < 2000; ++i) {
            const int value = Random::next(n);
            ASSERT_GE(value, 0) << n;
            ASSERT_LE(value, n) << n;
            seen.insert(value);
        }
        // For n = 6 the seven values 0 to 6 must all turn up; 2000 draws make a miss practically
        // impossible.
        EXPECT_EQ(seen.size(), static_cast<std::size_t>(n) + 1) << n;
    }
    EXPECT_EQ(Random::next(0), 0);
}

TEST(Random, SeedRepeatsTheSequenceAndASourceReplacesIt) {
    auto draw = [] {
        std::vector<int> values;
        for (int i = 0; i < 20; ++i) values.push_back(Random::next(10000));
        return values;
    };
    Random::seed(42);
    const auto first = draw();
    Random::seed(42);
    EXPECT_EQ(draw(), first);

    Random::setSource([](int n) { return n; });
    EXPECT_EQ(Random::next(2), 2);
    Random::setSource(nullptr);
    Random::seed(42);
    EXPECT_EQ(draw(), first);
}
