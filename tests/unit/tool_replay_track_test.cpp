/*
 * Plays one fixture replay from a temporary folder whose PlayList the test fills itself, to check
 * that a track is recognised by its audio when its file name has changed. The renamed track is
 * there for the first run and has to be found; then it is removed, and both programs have to
 * refuse.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "TempFolder.h"
#include "ToolRunSupport.h"

namespace fs = std::filesystem;

namespace {

const fs::path kSource = KESTRAVA_SOURCE_DIR;
// Built from kSource, so it has to stay below it: globals in one file are initialised in order.
const std::string kReplay = (kSource / "tests/fixtures/replay/idle-stage-1.kreplay").string();

// A program run from `folder` with its own data folder there; stdout and stderr together.
ToolRun runFrom(const TempFolder& folder, const std::string& program) {
    // With stderr joined to stdout, the tests search the output for a message without caring which
    // stream carried it.
    return runTool("cd " + quoted(folder.string()) +
                   " && XDG_DATA_HOME=" + quoted((folder.path() / "data").string()) + " " +
                   quoted(program) + " --replay " + quoted(kReplay) + " 2>&1");
}

}  // namespace

// The replay names "03 Overdrive Bloom.mp3"; the folder has that music under another name.
TEST(ReplayTrack, IsFoundByItsAudioWhenItsFileNameIsGone) {
    TempFolder folder;
    fs::create_directory_symlink(kSource / "dat", folder.path() / "dat");
    // A real folder with copies, unlike dat: a link would show the track under its recorded name,
    // and the removal below would reach the source tree.
    folder.makeFolder("PlayList");
    // A second track, so that the right one has to be told apart from other music.
    fs::copy_file(kSource / "PlayList/01 Neon Kestrel.mp3",
                  folder.path() / "PlayList/01 Neon Kestrel.mp3");
    fs::copy_file(kSource / "PlayList/03 Overdrive Bloom.mp3",
                  folder.path() / "PlayList/Overdrive Bloom (2026 mix).mp3");
    const ToolRun found = runFrom(folder, KESTRAVA_SIM_TOOL);
    EXPECT_EQ(found.exitCode, 0) << found.output;
    EXPECT_NE(found.output.find(
                  "its track \"03 Overdrive Bloom.mp3\" is not in the music folder; \"Overdrive "
                  "Bloom (2026 mix).mp3\" holds the same audio and plays instead\n"),
              std::string::npos)
        << found.output;
    // The 11 belongs to the fixture: a replay recorded anew may have another number of checks.
    EXPECT_NE(found.output.find("replay: the game matches the recording (11 of 11 checks)"),
              std::string::npos)
        << found.output;

    // Without it, the replay says which track it needs, and nothing starts.
    fs::remove(folder.path() / "PlayList/Overdrive Bloom (2026 mix).mp3");
    // The other track is still in the folder, so having some music there must not be enough.
    for (const std::string program : {KESTRAVA_GAME, KESTRAVA_SIM_TOOL}) {
        const ToolRun missing = runFrom(folder, program);
        EXPECT_EQ(missing.exitCode, 1) << program;
        EXPECT_NE(missing.output.find("its track \"03 Overdrive Bloom.mp3\" is not in the music "
                                      "folder " +
                                      (folder.path() / "PlayList").string() +
                                      ", nor the same audio under another name\n"),
                  std::string::npos)
            << program << ": " << missing.output;
    }
}
