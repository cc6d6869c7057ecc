/*
 * Credits bullets to boss stages by comparing running totals. beforeFrame notes the stage and
 * copies the totals; afterFrame reads them again and adds the growth to that stage, so the two
 * must be called as a pair around each frame. A frame in which the stage changes counts wholly
 * towards the stage it began in.
 */
#include "BandRecord.h"

#include <algorithm>
#include <cstdio>

#include "app/GameScene.h"
#include "game/Boss.h"
#include "game/EnemyManager.h"

namespace {
std::string line(const char* label, const std::array<std::int64_t, BandTally::SOURCES>& counts) {
    char buffer[256];
    std::snprintf(buffer, sizeof buffer, "%s by band: %lld %lld %lld %lld %lld, emitters %lld\n",
                  label, static_cast<long long>(counts[0]), static_cast<long long>(counts[1]),
                  static_cast<long long>(counts[2]), static_cast<long long>(counts[3]),
                  static_cast<long long>(counts[4]),
                  static_cast<long long>(counts[BandTally::UNBANDED]));
    return buffer;
}
}  // namespace

BandRecord::Counts BandRecord::tally() {
    Counts counts{};
    for (int s = 0; s < BandTally::SOURCES; ++s)
        counts[static_cast<std::size_t>(s)] = BandTally::get(s);
    return counts;
}

void BandRecord::beforeFrame(const GameScene& game) {
    const Boss& boss = *game.getEnemyManager()->getBoss();
    // Stages past the last slot share it: stage 12 is recorded under index 9, which keeps the
    // arrays in bounds.
    stageIndex = std::min(boss.getStage(), kStages - 1);
    patterns[static_cast<std::size_t>(stageIndex)] = boss.getPattern();
    // Keeps the highest stage seen as a count, so report knows how many rows to print.
    stagesEntered = std::max(stagesEntered, stageIndex + 1);
    before = tally();
}

void BandRecord::afterFrame() {
    const Counts now = tally();
    Counts& stage = stages[static_cast<std::size_t>(stageIndex)];
    for (std::size_t s = 0; s < now.size(); ++s) stage[s] += now[s] - before[s];
}

std::string BandRecord::report() const {
    std::string text;
    Counts sum{};
    for (int i = 0; i < stagesEntered; ++i) {
        const Counts& stage = stages[static_cast<std::size_t>(i)];
        for (std::size_t s = 0; s < sum.size(); ++s) sum[s] += stage[s];
        const std::string label = "stage " + std::to_string(i + 1) + ", pattern " +
                                  std::to_string(patterns[static_cast<std::size_t>(i)]) + ",";
        text += line(label.c_str(), stage);
    }
    if (stagesEntered > 0) text += line("game", sum);
    return text;
}
