#pragma once

#include <string>
#include <unordered_map>

#include "app/AbstractScene.h"

// Twenty rows of the playlist, a scrolling marker, and the choice of a track.
class MusicSelectScene : public AbstractScene {
public:
    static constexpr int kRows = 20;
    static constexpr int kPageRows = 20;  // Page Down and Page Up: that many arrow presses

    MusicSelectScene(IOnSceneChangedListener* listener, const Parameter& parameter);
    void update() override;
    void draw() override;

    int getCursor() const { return cursor; }
    int getOffset() const { return offset; }

    // What row `index` shows: the track's name, shortened to fit the row, or "項目無し".
    const std::string& rowText(int index);
    // The record shown at the right end of row `index` ("Lv4", "PERFECT"); empty for none.
    const std::string& rowRecord(int index);
    // The title line's "n / N": the marker's track and the number of tracks.
    std::string counterText() const;

private:
    struct Row {
        std::string label;   // the name, shortened to what its row leaves room for
        std::string record;  // as the records were when the row was first shown
        int recordX = 0;     // right-aligned to the end of the dashed line
    };
    // Measured when first shown, so a frame costs the same however long the list is.
    const Row* row(int index);
    int lineEnd();  // where the dashed lines end, in the list's font
    void moveDown(int trackCount);
    void moveUp(int trackCount);
    // `presses` presses of Down (or of Up, for a negative count), each followed by the
    // clamp, as that many frames with the arrow would leave the marker and the list.
    void press(int presses, int trackCount);
    // The presses that bring the marker to track `index`.
    void pressTo(int index, int trackCount);
    void readListKeys(int trackCount);

    int cursor = 0;  // screen row of the marker
    int offset = 0;  // playlist index shown in row 0
    std::unordered_map<int, Row> rows;
    int dashedLineEnd = -1;  // measured at its first use, once the font is up
};
