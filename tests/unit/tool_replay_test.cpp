/*
 * Runs the game and the simulator as child processes and checks exit codes, stdout and stderr: a
 * recorded game must play back with the same stage lines, a replay that cannot be played must be
 * refused, and options must be answered or rejected. The runs go through runIn, which changes into
 * a folder, points XDG_DATA_HOME where the test says and keeps the two streams apart. The refusal
 * cases start from one replay built in memory with the real track's audio hash, which is then
 * damaged, cut or played from a folder with the wrong music.
 */
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "ReplayTestSupport.h"
#include "TempFolder.h"
#include "ToolRunSupport.h"
#include "app/Version.h"
#include "music/TrackHash.h"
#include "platform/audio/SoftSound.h"

namespace fs = std::filesystem;

namespace {

// The name holds spaces, so it has to pass through quoted() wherever it reaches a command line.
const std::string kTrackName = "03 Overdrive Bloom.mp3";

// Reads in binary, so the bytes come back unchanged. A file that is empty and one that cannot be
// opened both give an empty string.
std::string fileText(const fs::path& path) {
    std::ifstream file(path, std::ios::binary);
    std::stringstream text;
    text << file.rdbuf();
    return text.str();
}

// What runIn brings back. When the time limit ends a program, exitCode is the 124 of timeout(1),
// which no test here expects, so a hang shows up as a failure.
struct Outcome {
    int exitCode;
    std::string out, err;
};

// A program run from `folder` with `dataHome` as its XDG_DATA_HOME; stdout and stderr apart,
// stderr through a file of this run's own, so that runs at once never mix. One that hangs
// is ended.
Outcome runIn(const fs::path& folder, const fs::path& dataHome, const std::string& program,
              const std::string& arguments) {
    // Has to stay in scope until the return below has read the stderr file inside it.
    const TempFolder scratch;
    const fs::path err = scratch.path() / "stderr";
    // The program starts only if the cd succeeds, and the variable is set for this one command.
    // `arguments` goes in as it is, so that it can hold several options; callers quote the paths
    // in it themselves.
    const ToolRun run =
        runTool("cd " + quoted(folder.string()) + " && XDG_DATA_HOME=" + quoted(dataHome.string()) +
                " timeout 120 " + quoted(program) + " " + arguments + " 2>" + quoted(err.string()));
    return {run.exitCode, run.output, fileText(err)};
}

// The lines of a report that are about stages, in order.
std::string stageLines(const std::string& report) {
    std::istringstream lines(report);
    std::string line, stages;
    // rfind from position 0 can match only at the start of a line: "stage reached: Lv0" is kept, a
    // line with "stage" further in is not. getline drops the newline, so it is put back.
    while (std::getline(lines, line))
        if (line.rfind("stage", 0) == 0) stages += line + "\n";
    return stages;
}

}  // namespace

TEST(ReplayTool, AGameRecordedHeadlessPlaysBackHeadlessStageForStage) {
    // The boss takes every life in stage 1.
    TempFolder folder;
    folder.touch("idle.txt", "1 z\n2\n3 z\n4\n");
    const std::string replay = (folder.path() / "game.kreplay").string();
    // Run from the source folder because the track is given relative to it. The script, the replay
    // and the data folder all lie in the temporary folder.
    const Outcome recording =
        runIn(KESTRAVA_SOURCE_DIR, folder.path() / "data", KESTRAVA_SIM_TOOL,
              "--track " + quoted("PlayList/" + kTrackName) + " --seed 3 --frames 900 --script " +
                  quoted((folder.path() / "idle.txt").string()) + " --record " + quoted(replay));
    ASSERT_EQ(recording.exitCode, 0) << recording.err;
    ASSERT_TRUE(fs::exists(replay));
    // Playback is given neither track nor seed nor script, so whatever it needs of them has to
    // come from the replay.
    const Outcome played = runIn(KESTRAVA_SOURCE_DIR, folder.path() / "data", KESTRAVA_SIM_TOOL,
                                 "--replay " + quoted(replay));
    ASSERT_EQ(played.exitCode, 0) << played.out << played.err;
    EXPECT_EQ(stageLines(played.out), stageLines(recording.out));
    // Two reports without any stage lines would also be equal, so one line that has to be there is
    // checked by itself.
    EXPECT_NE(stageLines(played.out).find("stage reached: Lv0\n"), std::string::npos) << played.out;
    // The leading newline asks for this at the start of a line, and the text stops at the bracket
    // so that the number of checks is left open.
    EXPECT_NE(played.out.find("\nreplay: the game matches the recording ("), std::string::npos)
        << played.out;
    EXPECT_EQ(played.err, "");
}

TEST(ReplayTool, ReplaysThatCannotBePlayedAreRefusedWithOneMessageAndNothingElse) {
    // A replay of the demo track's very audio: refused only for what the cases do to it.
    TempFolder folder;
    const fs::path tracks = fs::path(KESTRAVA_SOURCE_DIR) / "PlayList";
    // The hash is taken from the decoded track, so the handle may be released only after
    // TrackHash::of has run.
    const int decoded = platform::SoftSound::load((tracks / kTrackName).string());
    const auto audio = TrackHash::of(decoded);
    platform::SoftSound::release(decoded);
    ASSERT_TRUE(audio);
    Replay recorded = replayOf(std::vector<ReplayFrame>(30));
    recorded.audioHash = *audio;
    const std::string good = recorded.encode();
    folder.touch("game.kreplay", good);
    const std::string replay = (folder.path() / "game.kreplay").string();

    // Where the header, the start, the frames and the checks begin, in that order, as the cuts
    // below use them. sections[0] is 36, the length that the first cut's message reports.
    const std::vector<std::size_t> sections = sectionOffsets(good);
    std::string flipped = good;
    // Changes one bit inside the frames and leaves the length as it was, so the checksum is what
    // has to notice.
    flipped[sections[2] + 4] ^= 0x01;
    std::string version2 = good;
    // Byte 16 carries the format number. The case writes this through resealed(), and expects the
    // message about the format, not the one about a wrong checksum.
    version2[16] = 2;

    // Three folders to play from: the world itself, whose PlayList stays empty, "mismatched" with
    // the wrong music under the right name, and "complete" with the right track.
    TempFolder world;
    world.makeFolder("PlayList");
    world.makeFolder("mismatched");
    world.makeFolder("mismatched/PlayList");
    world.makeFolder("complete");
    world.makeFolder("complete/PlayList");
    fs::copy_file(tracks / kTrackName, world.path() / "complete/PlayList" / kTrackName);
    // Another track under the recorded track's name.
    fs::copy_file(tracks / "01 Neon Kestrel.mp3",
                  world.path() / "mismatched/PlayList" / kTrackName);
    // Returns the path it wrote, so a row of the table can make its file and name it in one
    // expression. The whole table is built before the first program runs.
    const auto write = [&world](const std::string& name, const std::string& bytes) {
        world.touch(name, bytes);
        return (world.path() / name).string();
    };
    // Opening a FIFO for reading waits for a writer, and there is none: a program that opened it
    // plainly would hang until runIn's time limit.
    const std::string fifo = (world.path() / "fifo.kreplay").string();
    ASSERT_EQ(mkfifo(fifo.c_str(), 0644), 0);
    // What counts is the file at the end of the link, so the reason expected is the same as for
    // the FIFO itself.
    const std::string linkToFifo = (world.path() / "link.kreplay").string();
    fs::create_symlink(fifo, linkToFifo);
    const std::string socketFile = (world.path() / "socket.kreplay").string();
    const int listening = socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::snprintf(address.sun_path, sizeof address.sun_path, "%s", socketFile.c_str());
    // bind is what creates the socket file. The file outlives the close below, so the case still
    // finds it.
    ASSERT_EQ(bind(listening, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    close(listening);
    const std::string huge = write("huge.kreplay", good);
    // 2 << 30 is 2147483648, the size in the expected message, and too big for an int, hence the
    // ull. The file still begins with a good replay, so its size is the only thing wrong with it.
    fs::resize_file(huge, 2ull << 30);  // sparse: no disk taken
    const struct {
        std::string what;
        std::string file;
        std::string from;  // the folder it is played from, with its PlayList/
        // Only the beginning of the message is compared, so a reason may stop early, as the later
        // cuts do after " of ". The cut at 20 bytes falls before the header at 36, and its message
        // gives no full length.
        std::string reason;
    } cases[] = {
        {"its track missing", replay, "",
         "its track \"" + kTrackName + "\" is not in the music folder " +
             (world.path() / "PlayList").string()},
        {"other audio under its track's name", replay, "mismatched",
         "the track \"" + kTrackName + "\" in " + (world.path() / "mismatched/PlayList").string() +
             " is not the music it was recorded with (its audio differs)"},
        {"an empty file", write("empty.kreplay", ""), "complete", "it is empty"},
        {"a bit flipped in its frames", write("flipped.kreplay", flipped), "complete",
         "it is damaged (its checksum does not match)"},
        {"cut before its header", write("cut0.kreplay", good.substr(0, sections[0])), "complete",
         "it is cut short (36 of " + std::to_string(good.size()) + " bytes)"},
        {"cut before its start", write("cut1.kreplay", good.substr(0, sections[1])), "complete",
         "it is cut short (" + std::to_string(sections[1]) + " of "},
        {"cut before its frames", write("cut2.kreplay", good.substr(0, sections[2])), "complete",
         "it is cut short (" + std::to_string(sections[2]) + " of "},
        {"cut before its checks", write("cut3.kreplay", good.substr(0, sections[3])), "complete",
         "it is cut short (" + std::to_string(sections[3]) + " of "},
        {"cut in its prefix", write("cut-prefix.kreplay", good.substr(0, 20)), "complete",
         "it is cut short (20 bytes)"},
        {"another format version", write("v2.kreplay", resealed(version2)), "complete",
         "it is in replay format 2 (recorded by Kestrava 0.1.0); this game plays format 1"},
        {"not a replay", write("notes.kreplay", "some notes\n"), "complete",
         "it is not a Kestrava replay"},
        {"no such file", (world.path() / "nothing.kreplay").string(), "complete",
         "there is no such file"},
        {"a folder", (world.path() / "PlayList").string(), "complete", "it is a folder"},
        // Never blocks, never read: what it is said from what the file system says.
        {"a FIFO", fifo, "complete", "it is a FIFO, not a file"},
        {"a link to a FIFO", linkToFifo, "complete", "it is a FIFO, not a file"},
        {"a socket", socketFile, "complete", "it is a socket, not a file"},
        {"a device", "/dev/zero", "complete", "it is a device, not a file"},
        {"larger than any game", huge, "complete",
         "it is too large to be a replay (2147483648 bytes)"},
    };
    for (const auto& c : cases) {
        // An empty `from` leaves the world folder itself.
        const fs::path from = world.path() / c.from;
        // Both programs have to refuse with the same words after their own name.
        for (const std::string program : {KESTRAVA_GAME, KESTRAVA_SIM_TOOL}) {
            const std::string name = fs::path(program).filename().string();
            const Outcome refused =
                runIn(from, from / "data", program, "--replay " + quoted(c.file));
            EXPECT_EQ(refused.exitCode, 1) << name << ", " << c.what << ": " << refused.err;
            // One line, naming the file as given and the reason.
            const std::string said = name + ": cannot play the replay \"" + c.file + "\": ";
            EXPECT_EQ(refused.err.rfind(said + c.reason, 0), 0u) << name << ", " << c.what;
            // The comparison above leaves the rest of the output open; counting newlines rules out
            // a second line, such as a usage text.
            EXPECT_EQ(std::count(refused.err.begin(), refused.err.end(), '\n'), 1)
                << name << ", " << c.what << ": " << refused.err;
            EXPECT_EQ(refused.out, "") << name << ", " << c.what;
            // Nothing written: no data folder made, no replay kept.
            EXPECT_FALSE(fs::exists(from / "data")) << name << ", " << c.what;
        }
    }
}

TEST(ProgramOptions, HelpAndVersionGoToStdoutAndWrongOptionsExitWithTheUsage) {
    // Run from a folder of their own with the game's pictures and tracks, where a stray
    // replay would land.
    TempFolder folder;
    // Linked, not copied: the programs look for these names in the folder they run from.
    for (const char* shipped : {"dat", "PlayList"})
        fs::create_directory_symlink(fs::path(KESTRAVA_SOURCE_DIR) / shipped,
                                     folder.path() / shipped);
    folder.touch("idle.txt", "1 z\n");
    const std::string game = KESTRAVA_GAME, sim = KESTRAVA_SIM_TOOL;
    const std::string track = quoted(std::string(KESTRAVA_SOURCE_DIR) + "/PlayList/" + kTrackName);
    const std::string script = " --script " + quoted((folder.path() / "idle.txt").string());
    const struct {
        std::string program, arguments;
        // 0 for an answer, 2 for a wrong command line, 1 for a run that started and could not
        // deliver.
        int exitCode;
        std::string out, err;  // what each starts with
    } cases[] = {
        {game, "--help", 0, "usage: kestrava [--replay FILE]\n", ""},
        {game, "--version", 0, std::string("kestrava ") + kGameVersion + "\n", ""},
        {game, "--frobnicate", 2, "", "kestrava: unexpected argument \"--frobnicate\"\nusage: "},
        {game, "--replay", 2, "", "kestrava: --replay needs a file\nusage: "},
        {game, "--replay a --replay=b", 2, "", "kestrava: --replay given twice\nusage: "},
        {sim, "--help", 0, "usage: kestrava-sim --track FILE|FOLDER", ""},
        {sim, "--version", 0, std::string("kestrava-sim ") + kGameVersion + "\n", ""},
        {sim, "--replay a --seed 1", 2, "",
         "kestrava-sim: --replay takes only --shots, --timing and --video beside it\nusage: "},
        {sim, "--track " + track + " --seed 1 --frames 9 --bot --games 2 --record r", 2, "",
         "kestrava-sim: --record takes one game\nusage: "},
        // The game is still on when the run stops: there is nothing to write.
        {sim, "--track " + track + " --seed 1 --frames 9" + script + " --record r.kreplay", 1,
         "no game started in 9 frames\n",
         "kestrava-sim: no replay written: the game had not ended after 9 frames\n"},
    };
    for (const auto& c : cases) {
        // Names such as "a" and "r" are relative to this folder. No replay "a" exists, so the
        // complaint about the options has to come before any attempt to open it.
        const Outcome run = runIn(folder.path(), folder.path() / "data", c.program, c.arguments);
        const std::string what = fs::path(c.program).filename().string() + " " + c.arguments;
        EXPECT_EQ(run.exitCode, c.exitCode) << what << ": " << run.err;
        EXPECT_EQ(run.out.rfind(c.out, 0), 0u) << what << ": " << run.out;
        EXPECT_EQ(run.err.rfind(c.err, 0), 0u) << what << ": " << run.err;
        // Every text starts with an empty string, so the checks above pass whatever was printed;
        // an empty expectation has to be compared in full.
        if (c.out.empty()) {
            EXPECT_EQ(run.out, "") << what;
        }
        if (c.err.empty()) {
            EXPECT_EQ(run.err, "") << what;
        }
    }
    // The names given to --record in the cases above; both of those runs fail, so neither file may
    // exist.
    EXPECT_FALSE(fs::exists(folder.path() / "r.kreplay"));
    EXPECT_FALSE(fs::exists(folder.path() / "r"));
}
