#pragma once

// Every object of a play: one frame of logic, then drawing.
class Task {
public:
    virtual ~Task() = default;
    // false asks the owner to discard the task.
    virtual bool update() = 0;
    virtual void draw() = 0;
};
