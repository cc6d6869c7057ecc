#pragma once

#include <string>
#include <vector>

#include "app/AbstractScene.h"

// Twenty rows of the playlist, a scrolling marker, and the choice of a track.
class MusicSelectScene : public AbstractScene {
public:
    static constexpr int kRows = 20;

    MusicSelectScene(IOnSceneChangedListener* listener, const Parameter& parameter);
    void update() override;
    void draw() override;

    int getCursor() const { return cursor; }
    int getOffset() const { return offset; }

    // What row `index` shows: the track's name, shortened to fit the row, or "項目無し".
    const std::string& rowText(int index) const;
    // The record shown at the right end of row `index` ("Lv4", "PERFECT"); empty for none.
    const std::string& rowRecord(int index) const;

private:
    void measureLabels();
    void moveDown(int trackCount);
    void moveUp(int trackCount);

    int cursor = 0;                    // screen row of the marker
    int offset = 0;                    // playlist index shown in row 0
    std::vector<std::string> labels;   // per track, measured once
    std::vector<std::string> records;  // per track, as the records were then
    std::vector<int> recordX;          // right-aligned to the end of the dashed line
    bool labelsMeasured = false;
};
