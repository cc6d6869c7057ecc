/*
 * Plays the game from the title into the fight on installs whose data is incomplete or damaged,
 * one install per test. damagedInstalls() builds the cases from the real dat/ folder, and
 * playOnDamagedInstallIn() sets one up in a temporary folder and runs it with stderr captured.
 * Afterwards each handle from handlesByFile() is held against the case: a file counted as missing
 * must have handle -1 and be named once on stderr, and another must have a handle and go unnamed.
 * A broken file counts as missing too.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "AudioTestSupport.h"
#include "GameRunSupport.h"
#include "HeadlessPlatform.h"
#include "MovieTestSupport.h"
#include "OwnProcess.h"
#include "TempFolder.h"
#include "platform/system/Clock.h"
#include "resource/Image.h"
#include "resource/ImageBullet.h"
#include "resource/MaskImage.h"

using namespace platform;
namespace fs = std::filesystem;

namespace {

// Relative to dat/ with forward slashes, as dataFiles() spells paths, because the two are compared
// as strings.
const char kMovie[] = "movie/nc153131.ogv";

// What a damaged install holds: the game's data without `missing`, and, when `broken` is
// given, those bytes in place of the first missing file.
struct DataCase {
    // Also becomes the gtest name once punctuation is replaced by '_', so names must still differ
    // after that.
    std::string name;
    std::vector<std::string> missing;  // paths under dat/
    // Empty means the first missing file is simply absent.
    std::vector<unsigned char> broken;
};

// Names the case in test logs instead of dumping its bytes.
void PrintTo(const DataCase& data, std::ostream* out) { *out << data.name; }

std::vector<std::string> dataFiles() {
    const fs::path dat = fs::path(KESTRAVA_SOURCE_DIR) / "dat";
    std::vector<std::string> files;
    for (const auto& entry : fs::recursive_directory_iterator(dat))
        if (entry.is_regular_file())
            files.push_back(fs::relative(entry.path(), dat).generic_string());
    // Directory iteration has no fixed order, and handlesByFile() numbers the bullet types by
    // position in this list.
    std::sort(files.begin(), files.end());
    return files;
}

std::vector<unsigned char> shippedMovie() {
    return readBytes(std::string(KESTRAVA_SOURCE_DIR) + "/dat/" + kMovie);
}

std::vector<DataCase> damagedInstalls() {
    std::vector<DataCase> cases;
    // The movie costs most of a headless frame and plays no part in a picture's absence, so
    // the pictures go missing in a movie-less install; the movie has cases of its own.
    for (const std::string& file : dataFiles())
        cases.push_back({"without " + file,
                         file == kMovie ? std::vector<std::string>{file}
                                        : std::vector<std::string>{file, kMovie},
                         {}});
    cases.push_back({"without any file", dataFiles(), {}});

    const std::vector<unsigned char> good = shippedMovie();
    // A fixed seed gives the same noise on each run, so a failure can be repeated.
    std::mt19937 random(11);
    std::vector<unsigned char> noise(8192);
    for (auto& byte : noise) byte = static_cast<unsigned char>(random());
    // The absurd movie swaps only the first Ogg page. Bytes 14 to 17 of a page header are the
    // stream's serial number, little-endian; reusing it keeps the new page in the same stream as
    // the shipped pages that follow. The cast keeps a top byte of 0x80 or more from being shifted
    // into the sign of an int.
    const std::size_t firstPage = oggPageLength(good, 0);
    std::vector<unsigned char> absurd = oggPage(
        good[14] | good[15] << 8 | good[16] << 16 | static_cast<std::uint32_t>(good[17]) << 24,
        true, theoraIdentification(0xFFFF, 0xFFFF, 0));
    absurd.insert(absurd.end(), good.begin() + static_cast<std::ptrdiff_t>(firstPage), good.end());
    const struct {
        const char* name;
        std::vector<unsigned char> bytes;
    } movies[] = {
        {"truncated movie",
         std::vector<unsigned char>(good.begin(),
                                    good.begin() + static_cast<std::ptrdiff_t>(firstPage + 40))},
        {"movie of random bytes", noise},
        {"Ogg movie without Theora",
         oggPage(5, true, {0x01, 'v', 'o', 'r', 'b', 'i', 's', 0, 0, 0})},
        {"movie of absurd frame size", absurd},
    };
    // The movie is listed as missing although bytes take its place: the game is expected to treat
    // an unplayable movie like an absent one.
    for (const auto& movie : movies) cases.push_back({movie.name, {kMovie}, movie.bytes});

    // Damaged pictures where the game's own should be.
    const struct {
        const char* fixture;
        const char* file;
    } pictures[] = {
        {"bad_chunk_past_end.png", "image/board/title.png"},
        {"bad_huge_header.png", "image/boss/00.png"},
        {"bad_truncated.png", "image/boss/MaskBlock50.png"},
        {"bad_crc.png", "image/bullet/00.small.png"},
        {"bad_jpeg_named.png", "image/player/body/seishi1.png"},
        {"bad_svg_named.png", "image/player/hitMark.png"},
    };
    // The picture has to come before the movie in the list, since the broken bytes go to the first
    // entry.
    for (const auto& picture : pictures)
        cases.push_back(
            {std::string(picture.fixture) + " as " + picture.file,
             {picture.file, kMovie},
             readBytes(std::string(KESTRAVA_FIXTURE_DIR) + "/pictures/" + picture.fixture)});
    return cases;
}

// Every handle the catalogues hold, by the file it comes from.
std::map<std::string, int> handlesByFile() {
    // Position i must name the file behind getPlayer(i). A name out of order would blame one
    // frame's absence on another.
    static const char* kPlayerFiles[Image::kPlayerFrames] = {
        "seishi1", "seishi2", "seishi3", "hidari2-1", "hidari2-2", "hidari2-3",
        "migi2-1", "migi2-2", "migi2-3", "shita2-1",  "shita2-2",  "shita2-3",
        "ue2-1",   "ue2-2",   "ue2-3",   "hidari1-1", "hidari1-2", "hidari1-3",
        "migi1-1", "migi1-2", "migi1-3", "shita1",    "ue1",
    };
    const Image& image = Image::getInstance();
    std::map<std::string, int> handles;
    for (int i = 0; i < Image::kPlayerFrames; ++i)
        handles[std::string("image/player/body/") + kPlayerFiles[i] + ".png"] = image.getPlayer(i);
    handles["image/board/title.png"] = image.getTitle();
    handles["image/boss/00.png"] = image.getBoss();
    handles["image/boss/hp.png"] = image.getBossHp();
    handles["image/boss/hpRing.png"] = image.getBossHpRing();
    handles["image/player/hitMark.png"] = image.getHitMark();
    handles[kMovie] = image.getMovie();
    handles["image/boss/MaskBlock50.png"] = MaskImage::getInstance().getMaskBlock50();
    // Counts only the bullet files, so the first in sorted order is type 0, the next type 1, and
    // so on. This holds as long as ImageBullet numbers its types in that same order.
    unsigned type = 0;
    for (const std::string& file : dataFiles())
        if (file.rfind("image/bullet/", 0) == 0)
            handles[file] = ImageBullet::getInstance().get(type++, 0);
    return handles;
}

// The game on a damaged install in `folder`, from the title into the fight, firing. Gives
// 0 when all went as it should, else 1 after saying what did not.
int playOnDamagedInstallIn(const TempFolder& folder, const DataCase& c) {
    linkGameData(folder.path(), [&c](const std::string& file) {
        return std::find(c.missing.begin(), c.missing.end(), file) == c.missing.end();
    });
    // The filter above has left this path out, so the bytes go into a new file and not over a
    // shipped one. Its folder may not exist yet.
    if (!c.broken.empty()) {
        const fs::path broken = folder.path() / "dat" / c.missing.front();
        fs::create_directories(broken.parent_path());
        writeBytes(broken.string(), c.broken);
    }
    fs::create_directory(folder.path() / "PlayList");
    fs::copy_file(audioFixture("tone_44k_stereo_cbr_id3v1.mp3"),
                  folder.path() / "PlayList/tone.mp3");
    // Problems are collected rather than asserted, so one run reports them all; gtest's ASSERT
    // macros also need a function returning void.
    std::vector<std::string> problems;
    if (chdir(folder.string().c_str()) != 0 || !ensureHeadlessPlatform())
        problems.push_back("no platform");
    Clock::drive(0);

    // Capture starts before GameRun is built, because the game's start loads the catalogues and
    // that is when absent files are reported. The inner block ends the run before the text is
    // taken, so what it prints while closing counts as well.
    testing::internal::CaptureStderr();
    bool fought = false;
    {
        GameRun run;
        if (run.startFirstTrack()) {
            KeyboardDevice::setHeadlessKey(KeyZ, true);  // the player's shots are the first bullets
            fought = run.playIntoTheFight(60);
        }
    }
    const std::string said = testing::internal::GetCapturedStderr();
    if (!fought) problems.push_back("the game did not play into the fight");
    for (const auto& [file, handle] : handlesByFile()) {
        const bool missing = std::find(c.missing.begin(), c.missing.end(), file) != c.missing.end();
        // Fails both ways: a missing file that still got a handle, and a present file that got
        // none.
        if ((handle == -1) != missing)
            problems.push_back(file + " has handle " + std::to_string(handle));
        // Counts each mention, so a warning repeated on every load or frame fails too. Without
        // image/boss/hp.png, that file and the movie must each be named once and hpRing.png not at
        // all.
        std::size_t named = 0;
        for (std::size_t at = said.find("dat/" + file); at != std::string::npos;
             at = said.find("dat/" + file, at + 1))
            ++named;
        if (named != (missing ? 1u : 0u))
            problems.push_back(file + " named " + std::to_string(named) + " times on stderr");
    }
    // Passes the captured text on, so the log still shows what the game said next to the problems.
    std::fputs(said.c_str(), stderr);
    for (const std::string& problem : problems)
        std::fprintf(stderr, "PROBLEM: %s\n", problem.c_str());
    return problems.empty() ? 0 : 1;
}

class DamagedInstallTest : public ::testing::TestWithParam<DataCase> {};

}  // namespace

// In a process of its own: the catalogues load once per process.
TEST_P(DamagedInstallTest, TheGamePlaysIntoTheFightWithoutWhatIsMissing) {
    inProcessOfItsOwn([] {
        const TempFolder folder;
        EXPECT_EQ(playOnDamagedInstallIn(folder, GetParam()), 0);
    });
}

// The list is built while gtest registers the tests, before any test body runs.
INSTANTIATE_TEST_SUITE_P(EachFileMissingOrBroken, DamagedInstallTest,
                         testing::ValuesIn(damagedInstalls()),
                         [](const testing::TestParamInfo<DataCase>& info) {
                             // gtest accepts only letters, digits and underscores here: "without
                             // image/boss/hp.png" becomes "without_image_boss_hp_png". The cast
                             // matters because isalnum is undefined for negative char values.
                             std::string name = info.param.name;
                             for (char& ch : name)
                                 if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
                             return name;
                         });
