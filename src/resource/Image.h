#pragma once

#include <array>
#include <string>
#include <vector>

#include "resource/Singleton.h"

// Every stand-alone picture and the background movie, loaded once at start-up.
// A failed load leaves -1, which the platform refuses to draw; so does a request to close
// during the loading, which leaves the pictures not yet loaded.
class Image : public Singleton<Image> {
    friend class Singleton<Image>;

public:
    static constexpr int kPlayerFrames = 23;

    void load() {}
    // Loads every file again from the current folder: a window opened anew knows none of
    // the old window's handles.
    void reload();
    // Every file the catalogue loads, in its load order.
    static std::vector<std::string> files();
    int getPlayer(int index) const { return player[index]; }
    int getTitle() const { return title; }
    int getBoss() const { return boss; }
    int getBossHp() const { return bossHp; }
    int getBossHpRing() const { return bossHpRing; }
    int getHitMark() const { return hitMark; }
    int getMovie() const { return movie; }

private:
    Image();

    std::array<int, kPlayerFrames> player{};
    int title = -1;
    int boss = -1;
    int bossHp = -1;
    int bossHpRing = -1;
    int hitMark = -1;
    int movie = -1;
};
