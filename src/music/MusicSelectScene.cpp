/*
 * Shows a scrolling track list and starts a game with the chosen track. cursor is the marker's row
 * on the screen and offset the track index of the top row, so their sum is the selected track.
 * update changes these two and reports a choice to the listener; draw measures the texts once and
 * afterwards works from the cached ones. labels, records and recordX run in parallel, one entry
 * per track.
 */
#include "music/MusicSelectScene.h"

#include <string>

#include "app/Pad.h"
#include "app/PadInput.h"
#include "music/Music.h"
#include "music/TrackLabel.h"
#include "music/TrackRecords.h"
#include "platform/text/Text.h"
#include "platform/video/Graphics.h"

using namespace platform;

namespace {
// The list scrolls once the marker passes these rows, so tracks stay in view around it.
constexpr int kScrollDownRow = 10;
constexpr int kScrollUpRow = 10;
constexpr int kFontSize = 16;
constexpr int kNameX = 100;
constexpr int kSeparatorX = 90;
const std::string kSeparator(82, '-');
constexpr int kRecordGap = 16;  // between a shortened name's end and the record
}  // namespace

MusicSelectScene::MusicSelectScene(IOnSceneChangedListener* listener, const Parameter& parameter)
    : AbstractScene(listener, parameter) {}

void MusicSelectScene::measureLabels() {
    const Music& music = Music::getInstance();
    const int savedSize = Text::fontSize();
    // Widths depend on the font size, so measuring uses the size draw will use and then restores
    // the caller's.
    Text::setFontSize(kFontSize);
    // A name may run to the end of its row's dashed line, or up to the track's record there.
    const int lineEnd = kSeparatorX + Text::width(kSeparator);
    const int rowWidth = lineEnd - kNameX;
    const TrackRecords& trackRecords = TrackRecords::getInstance();
    labels.clear();
    records.clear();
    recordX.clear();
    for (int i = 0; i < music.getNum(); ++i) {
        const TrackRecords::Record* record = trackRecords.findByName(music.getName(i));
        records.push_back(record ? TrackRecords::label(*record) : std::string());
        const int recordWidth = record ? Text::width(records.back()) : 0;
        // Records are right-aligned to the end of the dashes. If the dashes were 656 wide, lineEnd
        // would be 746 and rowWidth 646; a record 80 wide would start at 666 and leave 550 for the
        // name, which then ends 16 short of it.
        recordX.push_back(lineEnd - recordWidth);
        const int recordRoom = record ? recordWidth + kRecordGap : 0;
        labels.push_back(TrackLabel::fit(music.getName(i), rowWidth - recordRoom));
    }
    Text::setFontSize(savedSize);
    labelsMeasured = true;
}

const std::string& MusicSelectScene::rowText(int index) const {
    if (index < 0 || index >= static_cast<int>(labels.size())) return Music::noItem();
    return labels[index];
}

const std::string& MusicSelectScene::rowRecord(int index) const {
    static const std::string none;
    if (index < 0 || index >= static_cast<int>(records.size())) return none;
    return records[index];
}

void MusicSelectScene::moveDown(int trackCount) {
    // A list that fits on the page moves only the marker. In a longer one the marker stops once
    // past row 10 and the list scrolls under it, until the last track is in the bottom row and the
    // marker moves on.
    if (trackCount <= kRows || cursor <= kScrollDownRow)
        ++cursor;
    else if (trackCount > offset + kRows)
        ++offset;
    else
        ++cursor;
}

void MusicSelectScene::moveUp(int trackCount) {
    // The mirror of moveDown: above row 10 the list scrolls back until offset is 0, then the
    // marker climbs to the top.
    if (trackCount <= kRows || cursor >= kScrollUpRow)
        --cursor;
    else if (offset > 0)
        --offset;
    else
        --cursor;
}

void MusicSelectScene::update() {
    const Pad& pad = Pad::getInstance();
    const Music& music = Music::getInstance();
    if (pad.get(Down) == 1) moveDown(music.getNum());
    if (pad.get(Up) == 1) moveUp(music.getNum());
    // A move changes cursor by one at most, so testing for the single value beyond each end is
    // enough.
    if (cursor == -1) cursor = 0;
    if (cursor == kRows) cursor = kRows - 1;

    if (pad.get(Fire) == 1) {
        // The test below compares addresses, not text, so a track whose name happens to read like
        // the placeholder can still be chosen.
        int chosen = cursor + offset;
        // Rows past the end show the no-item text and cannot be chosen.
        if (&music.getName(chosen) == &Music::noItem()) return;
        Parameter parameter;
        parameter.set("MusicNum", chosen);
        listener->onSceneChanged(Game, parameter, false);
    }
}

void MusicSelectScene::draw() {
    // Measured at the first draw: the font is certain to be up by then.
    if (!labelsMeasured) measureLabels();
    const Color white = Graphics::color(255, 255, 255);
    // Set after measuring, because measureLabels puts the previous size back.
    Text::setFontSize(kFontSize);
    Text::draw(kNameX, 100, "音楽選択画面", white);
    for (int row = 0; row < kRows; ++row) {
        Text::draw(kNameX, 150 + 30 * row, rowText(offset + row), white);
        Text::draw(kSeparatorX, 162 + 30 * row, kSeparator, white);
        // A row past the end yields an empty record, and that keeps the index into recordX within
        // range.
        const std::string& record = rowRecord(offset + row);
        if (!record.empty()) Text::draw(recordX[offset + row], 150 + 30 * row, record, white);
    }
    Text::draw(50, 150 + 30 * cursor, ">>", white);
}
