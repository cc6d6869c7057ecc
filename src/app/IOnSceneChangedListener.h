#pragma once

#include "app/Parameter.h"
#include "app/SceneId.h"

class IOnSceneChangedListener {
public:
    virtual ~IOnSceneChangedListener() = default;
    // The change happens inside the call: with stackClear the caller itself is gone
    // when it returns, so it must be the caller's last action.
    virtual void onSceneChanged(SceneId scene, const Parameter& parameter, bool stackClear) = 0;
};
