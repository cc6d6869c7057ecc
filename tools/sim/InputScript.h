#pragma once

#include <istream>
#include <optional>
#include <string>
#include <vector>

#include "InputSource.h"

// Keys from a text file, one line per frame that changes them: the frame number (from 1,
// rising) and the keys held from then on, e.g. "120 z left". A line with only a frame
// number releases everything; "#" starts a comment.
class InputScript : public InputSource {
public:
    struct Change {
        int frame;
        std::vector<int> keys;  // platform key codes
    };

    // nullopt with `error` set, naming the line, when the file cannot be read or is wrong.
    static std::optional<InputScript> load(const std::string& path, std::string& error);
    static std::optional<InputScript> parse(std::istream& in, std::string& error);
    static const char* keyNames();  // for messages

    void press(int frame, const Looper& looper) override;
    const std::vector<Change>& changes() const { return changes_; }

private:
    std::vector<Change> changes_;
    std::size_t next_ = 0;
};
