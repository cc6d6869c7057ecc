/*
 * Numbers the scenes that callers of onSceneChanged() can ask for.
 */
#pragma once

enum SceneId : int {
    Title = 0,
    Game = 1,
    MusicSelect = 2,
};
