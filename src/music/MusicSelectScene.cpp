#include "music/MusicSelectScene.h"

#include <algorithm>
#include <cstdlib>
#include <string>

#include "app/Keyboard.h"
#include "app/Pad.h"
#include "app/PadInput.h"
#include "music/Music.h"
#include "music/TrackLabel.h"
#include "music/TrackRecords.h"
#include "platform/input/KeyCode.h"
#include "platform/input/KeyboardDevice.h"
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
constexpr int kTitleY = 100;
const std::string kSeparator(82, '-');
constexpr int kRecordGap = 16;  // between a shortened name's end and the record
}  // namespace

MusicSelectScene::MusicSelectScene(IOnSceneChangedListener* listener, const Parameter& parameter)
    : AbstractScene(listener, parameter) {}

int MusicSelectScene::lineEnd() {
    if (dashedLineEnd < 0) {
        const int savedSize = Text::fontSize();
        Text::setFontSize(kFontSize);
        dashedLineEnd = kSeparatorX + Text::width(kSeparator);
        Text::setFontSize(savedSize);
    }
    return dashedLineEnd;
}

const MusicSelectScene::Row* MusicSelectScene::row(int index) {
    const Music& music = Music::getInstance();
    if (index < 0 || index >= music.getNum()) return nullptr;
    if (const auto found = rows.find(index); found != rows.end()) return &found->second;
    // A name may run to the end of its row's dashed line, or up to the track's record there.
    const int end = lineEnd();
    const int savedSize = Text::fontSize();
    Text::setFontSize(kFontSize);
    const std::string& name = music.getName(index);
    const TrackRecords::Record* record = TrackRecords::getInstance().findByName(name);
    Row shown;
    shown.record = record ? TrackRecords::label(*record) : std::string();
    const int recordWidth = record ? Text::width(shown.record) : 0;
    shown.recordX = end - recordWidth;
    const int recordRoom = record ? recordWidth + kRecordGap : 0;
    shown.label = TrackLabel::fit(name, end - kNameX - recordRoom);
    Text::setFontSize(savedSize);
    return &rows.emplace(index, std::move(shown)).first->second;
}

const std::string& MusicSelectScene::rowText(int index) {
    const Row* shown = row(index);
    return shown ? shown->label : Music::noItem();
}

const std::string& MusicSelectScene::rowRecord(int index) {
    static const std::string none;
    const Row* shown = row(index);
    return shown ? shown->record : none;
}

std::string MusicSelectScene::counterText() const {
    const int count = Music::getInstance().getNum();
    const int index = cursor + offset;
    // A marker on an empty row past the last track is on no track.
    const std::string at = index < count ? std::to_string(index + 1) : "-";
    return at + " / " + std::to_string(count);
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

void MusicSelectScene::press(int presses, int trackCount) {
    // moveDown or moveUp and the clamp, `presses` times over in closed form, so that End on
    // a long list costs what an arrow does.
    int left = std::abs(presses);
    auto take = [&left](int most) {
        const int taken = std::clamp(most, 0, left);
        left -= taken;
        return taken;
    };
    if (presses > 0) {
        if (trackCount > kRows) {
            cursor += take(kScrollDownRow + 1 - cursor);  // to the row the list scrolls under
            offset += take(trackCount - kRows - offset);  // the list, until its end shows
        }
        cursor = std::min(cursor + left, kRows - 1);
    } else {
        if (trackCount > kRows) {
            cursor -= take(cursor - (kScrollUpRow - 1));
            offset -= take(offset);
        }
        cursor = std::max(cursor - left, 0);
    }
}

void MusicSelectScene::pressTo(int index, int trackCount) {
    press(index - (cursor + offset), trackCount);
}

void MusicSelectScene::readListKeys(int trackCount) {
    const Keyboard& keyboard = Keyboard::getInstance();
    auto pressed = [&keyboard](int key) { return keyboard.getPressingCount(key) == 1; };
    if (pressed(KeyPageDown)) press(kPageRows, trackCount);
    if (pressed(KeyPageUp)) press(-kPageRows, trackCount);
    if (pressed(KeyHome)) pressTo(0, trackCount);
    if (pressed(KeyEnd)) pressTo(std::max(trackCount - 1, 0), trackCount);
    // A letter or digit typed, on whatever key the layout has it; Z picks the track instead.
    for (int key = 1; key < Keyboard::kKeyCount; ++key) {
        if (key == KeyZ || !pressed(key)) continue;
        const char typed = KeyboardDevice::typedCharacter(key);
        const int found =
            typed ? Music::getInstance().nextStartingWith(typed, cursor + offset) : -1;
        if (found >= 0) pressTo(found, trackCount);
    }
}

void MusicSelectScene::update() {
    const Pad& pad = Pad::getInstance();
    const Music& music = Music::getInstance();
    if (pad.get(Down) == 1) moveDown(music.getNum());
    if (pad.get(Up) == 1) moveUp(music.getNum());
    if (cursor == -1) cursor = 0;
    if (cursor == kRows) cursor = kRows - 1;
    readListKeys(music.getNum());

    if (pad.get(Fire) == 1) {
        int chosen = cursor + offset;
        // Rows past the end show the no-item text and cannot be chosen.
        if (&music.getName(chosen) == &Music::noItem()) return;
        Parameter parameter;
        parameter.set("MusicNum", chosen);
        listener->onSceneChanged(Game, parameter, false);
    }
}

void MusicSelectScene::draw() {
    const Color white = Graphics::color(255, 255, 255);
    Text::setFontSize(kFontSize);
    Text::draw(kNameX, kTitleY, "音楽選択画面", white);
    const std::string counter = counterText();
    Text::draw(lineEnd() - Text::width(counter), kTitleY, counter, white);
    for (int i = 0; i < kRows; ++i) {
        const int y = 150 + 30 * i;
        const Row* shown = row(offset + i);
        Text::draw(kNameX, y, shown ? shown->label : Music::noItem(), white);
        Text::draw(kSeparatorX, 162 + 30 * i, kSeparator, white);
        if (shown && !shown->record.empty()) Text::draw(shown->recordX, y, shown->record, white);
    }
    Text::draw(50, 150 + 30 * cursor, ">>", white);
}
