/*
 * Runs the simulator through the shell as a separate program and judges it by its exit code and
 * the text it prints. Track, seed, frame count and input are fixed by the arguments, so a report
 * can be compared with exact expected text. The redirect at the end of each argument string
 * decides whether stderr joins the compared output or is dropped. Scripts, damaged pictures and
 * odd track folders are built in a TempFolder, which leaves the source tree as it was.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <string>

#include "AudioTestSupport.h"
#include "TempFolder.h"
#include "ToolRunSupport.h"

namespace {

// Quoted here once, so the tests paste it into a command as it is. The simulator opens it after a
// cd into another folder, so KESTRAVA_SOURCE_DIR has to be an absolute path.
const std::string kTrack =
    quoted(std::string(KESTRAVA_SOURCE_DIR) + "/PlayList/01 Neon Kestrel.mp3");

// The simulator from the game's folder (it reads dat/ there, as the game does).
ToolRun simulate(const std::string& arguments, const std::string& folder = KESTRAVA_SOURCE_DIR) {
    // The arguments go in unquoted, because they hold several options and often a redirect; paths
    // inside them must be quoted by the caller. With &&, a failed cd gives a non-zero exit code
    // instead of a run in the wrong folder.
    return runTool("cd " + quoted(folder) + " && " + quoted(KESTRAVA_SIM_TOOL) + " " + arguments);
}

}  // namespace

TEST(SimTool, TheSameArgumentsGiveTheSameReportByteForByte) {
    // Stderr is dropped, so the comparison covers the report alone.
    const std::string arguments = "--track " + kTrack + " --seed 7 --frames 1200 --bot 2>/dev/null";
    ToolRun first = simulate(arguments);
    ToolRun second = simulate(arguments);
    ASSERT_EQ(first.exitCode, 0) << first.output;
    EXPECT_EQ(second.output, first.output);
    // The bot is still fighting the first stage, whose rings it dodges.
    EXPECT_EQ(first.output.rfind("stage 1: frames 1197, bullets created 3570, ", 0), 0u)
        << first.output;
    EXPECT_NE(first.output.find("stage reached: Lv0\ngame not over after 1200 frames\n"),
              std::string::npos)
        << first.output;
    // The band counts add up to the bullets created: 2010 + 630 + 0 + 0 + 930 = 3570. A change in
    // firing has to keep both expectations in step.
    EXPECT_NE(first.output.find("\nstage 1, pattern 0, by band: 2010 630 0 0 930, emitters 0\n"),
              std::string::npos)
        << first.output;
}

TEST(SimTool, ADamagedPictureIsLeftOutAndTheGamePlaysOn) {
    // Only a folder without the game's pictures is the wrong folder; the game itself plays on
    // without a picture it cannot read, and so does the simulator.
    namespace fs = std::filesystem;
    const fs::path game = KESTRAVA_SOURCE_DIR;
    TempFolder folder;
    // Copying dat/ alone is enough, since the track is named by its full path and not looked up in
    // the current folder.
    fs::copy(game / "dat", folder.path() / "dat", fs::copy_options::recursive);
    for (const char* picture : {"dat/image/boss/00.png", "dat/image/board/title.png"}) {
        SCOPED_TRACE(picture);
        folder.touch(picture, "not a picture");
        ToolRun run =
            simulate("--track " + kTrack + " --seed 1 --frames 300 --bot 2>&1", folder.string());
        EXPECT_EQ(run.exitCode, 0) << run.output;
        EXPECT_NE(run.output.find("stage reached: Lv0\ngame not over after 300 frames\n"),
                  std::string::npos)
            << run.output;
        // Puts the good picture back, so the next round has a single damaged one. Without
        // overwrite_existing, copy_file would report an error because the damaged file is still
        // there.
        fs::copy_file(game / picture, folder.path() / picture,
                      fs::copy_options::overwrite_existing);
    }
}

TEST(SimTool, AScriptHoldsItsKeysFromTheirFrameOn) {
    // The script also covers the syntax: a comment line, a comment after a key, and a capital Z
    // that must act as z. A frame number without a key (frame 2) releases Z, so frame 3 is a new
    // press; frame 4 names Z again and no later line lets go.
    TempFolder folder;
    // Z taps on the title and the list, then Z held: the boss fights from its 141st frame
    // on (its bullet group steps a level every 100 of them) and takes 1000 shots to beat;
    // its rings, aimed at the player standing under it, hit twice.
    folder.touch("play.txt", "# title, track, then fire\n1 z\n2\n3 Z   # picks row 0\n4 z\n");
    ToolRun run = simulate("--track " + kTrack + " --seed 1 --frames 600 --script " +
                           quoted((folder.path() / "play.txt").string()) + " 2>&1");
    ASSERT_EQ(run.exitCode, 0) << run.output;
    // Comparing the whole output, stderr included, also shows that no warning was printed. The
    // numbers agree with each other: 600 frames less the 3 before the fight make 597, and 1230 +
    // 690 = 1920 bullets. The game's totals equal the stage's because a single stage was played.
    EXPECT_EQ(run.output,
              "stage 1: frames 597, bullets created 1920, most alive 923, level -3 to 1, hits 2\n"
              "stage reached: Lv0\n"
              "game not over after 600 frames\n"
              "stage 1, pattern 0, by band: 1230 0 0 0 690, emitters 0\n"
              "game by band: 1230 0 0 0 690, emitters 0\n");

    // Up alone does not leave the title, so no stage begins; that is still a successful run with
    // exit code 0.
    folder.touch("idle.txt", "1 up\n");
    run = simulate("--track " + kTrack + " --seed 1 --frames 30 --script " +
                   quoted((folder.path() / "idle.txt").string()) + " 2>&1");
    ASSERT_EQ(run.exitCode, 0) << run.output;
    EXPECT_EQ(run.output, "no game started in 30 frames\n");
}

TEST(SimTool, AFolderIsDecodedTrackByTrackAndUnusableEntriesAreSkippedWithALineEach) {
    // Opening a FIFO for reading normally blocks until something writes to it, so a simulator that
    // simply opened each entry would hang here.
    TempFolder folder;
    // Listed first, each of them: a FIFO, a folder named as a track, a damaged file.
    ASSERT_EQ(mkfifo((folder.path() / "0 fifo.mp3").c_str(), 0644), 0);
    folder.makeFolder("1 folder.mp3");
    std::filesystem::copy_file(audioFixture("bad_random_bytes.mp3"), folder.path() / "2 bad.mp3");
    std::filesystem::copy_file(std::string(KESTRAVA_SOURCE_DIR) + "/PlayList/01 Neon Kestrel.mp3",
                               folder.path() / "3 good.mp3");
    // Three games with one usable track, so each game has to come back to the same file.
    const ToolRun run = simulate("--track " + quoted(folder.string()) +
                                 " --seed 1 --frames 30 --bot --games 3 2>&1");
    EXPECT_EQ(run.exitCode, 0) << run.output;
    for (const char* name : {"0 fifo.mp3", "2 bad.mp3"}) {
        const std::string line = "cannot use track \"" + folder.string() + "/" + name + "\"";
        // Needed before the uniqueness check: if the line were absent, find and rfind would both
        // return npos and compare equal.
        EXPECT_NE(run.output.find(line), std::string::npos) << run.output;
        // Once, though the games go round the list.
        EXPECT_EQ(run.output.find(line), run.output.rfind(line)) << run.output;
    }
    for (int game = 1; game <= 3; ++game)
        EXPECT_NE(run.output.find("game " + std::to_string(game) + ": " + folder.string() +
                                  "/3 good.mp3\n"),
                  std::string::npos)
            << run.output;
    // Unlike the FIFO and the damaged file, a folder named like a track is passed over without
    // being mentioned.
    EXPECT_EQ(run.output.find("1 folder.mp3"), std::string::npos) << run.output;
}

// Exit code 2 stands for a wrong command line, and 1 for arguments that are well formed but name a
// track, script, picture folder or replay target that cannot be used. A new row should keep to
// that split.
TEST(SimTool, WrongArgumentsTracksAndScriptsAreRefusedWithAMessage) {
    TempFolder folder;
    folder.touch("unknown-key.txt", "1 z\n2 space\n");
    // Frames 5 and 9 are in order, so the error belongs to the third line, where 7 follows 9.
    folder.touch("backwards.txt", "5 z\n9\n7 z\n");
    folder.makeFolder("a-folder");
    const std::string scripts = folder.string() + "/";
    // Complete apart from the track, so a row that adds to it has one fault and its message cannot
    // come from another missing option.
    const std::string runnable = " --seed 1 --frames 10 --bot";
    // Rows without a fourth value run in the source folder. The row about missing pictures names
    // the temporary folder, which has no dat/ in it.
    const struct {
        std::string arguments;
        int exitCode;
        const char* says;
        std::string folder = KESTRAVA_SOURCE_DIR;
    } cases[] = {
        {"", 2, "--track is missing"},
        {"--track " + kTrack + " --frames 10 --bot", 2, "--seed is missing"},
        {"--track " + kTrack + " --seed 1 --bot", 2, "--frames is missing"},
        {"--track " + kTrack + " --seed 1 --frames 0 --bot", 2, "--frames needs a whole number"},
        {"--track " + kTrack + " --seed 1 --frames ten --bot", 2, "--frames needs a whole number"},
        {"--track " + kTrack + " --seed -1 --frames 10 --bot", 2, "--seed needs a whole number"},
        {"--track " + kTrack + " --seed 1 --frames 10", 2, "either --bot or --script"},
        {"--track " + kTrack + runnable + " --script x", 2, "either --bot or --script"},
        {"--track " + kTrack + runnable + " --fast", 2, "unexpected argument \"--fast\""},
        {"--track " + kTrack + runnable + " --track " + kTrack, 2, "--track given twice"},
        {runnable + " --track", 2, "--track needs a value"},
        {"--track " + kTrack + runnable + " --shots a --shots b", 2, "--shots given twice"},
        {"--track " + kTrack + runnable + " --shots", 2, "--shots needs a value"},
        {"--track " + kTrack + runnable + " --games 0", 2, "--games needs a whole number"},
        {"--track " + kTrack + runnable + " --games 2 --games 2", 2, "--games given twice"},
        {"--track " + kTrack + " --seed 1 --frames 10 --games 2 --script x", 2,
         "--games needs --bot"},
        {"--track " + kTrack + runnable + " --timing --timing", 2, "--timing given twice"},
        {"--track " + quoted(scripts + "a-folder") + runnable, 1, "no track in"},
        {"--track " + quoted(scripts + "missing.mp3") + runnable, 1, "cannot use track"},
        {"--track " + quoted(audioFixture("bad_random_bytes.mp3")) + runnable, 1,
         "cannot use track"},
        {"--track " + kTrack + " --seed 1 --frames 10 --script " + quoted(scripts + "none.txt"), 1,
         "cannot read script"},
        {"--track " + kTrack + " --seed 1 --frames 10 --script " + quoted(scripts + "a-folder"), 1,
         "cannot read script"},
        {"--track " + kTrack + " --seed 1 --frames 10 --script " +
             quoted(scripts + "unknown-key.txt"),
         1, "line 2: unknown key \"space\""},
        {"--track " + kTrack + " --seed 1 --frames 10 --script " +
             quoted(scripts + "backwards.txt"),
         1, "line 3: frame 7 does not come after frame 9"},
        {"--track " + kTrack + runnable, 1, "pictures are missing", folder.string()},
        // Refused before the game, and left as it is.
        {"--track " + kTrack + runnable + " --record /dev/null", 1,
         "cannot write the replay \"/dev/null\": it is a device, not a file"},
        {"--track " + kTrack + runnable + " --record " + quoted(scripts + "a-folder"), 1,
         "it is a folder, not a file"},
        {"--track " + kTrack + runnable + " --keep --record r.kreplay", 2,
         "either --record FILE or --keep"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.arguments);
        // Stderr is merged in so that the message is found whichever stream it was written to.
        ToolRun run = simulate(c.arguments + " 2>&1", c.folder);
        EXPECT_EQ(run.exitCode, c.exitCode) << run.output;
        EXPECT_NE(run.output.find(c.says), std::string::npos) << run.output;
        EXPECT_EQ(run.output.find("stage reached"), std::string::npos)
            << "no report after a refusal";
    }
}
