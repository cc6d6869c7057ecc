/*
 * Turns a key script into a list of changes with rising frame numbers and plays it back on the
 * headless keyboard. parse() reads the whole text before press() sets a key, so a faulty script
 * never starts. press() then walks the list with a single cursor and depends on that rising order.
 */
#include "InputScript.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "platform/input/KeyCode.h"
#include "platform/input/KeyboardDevice.h"

using namespace platform;

namespace {

struct NamedKey {
    const char* name;
    int code;
};

constexpr NamedKey kKeys[] = {
    {"left", KeyLeft},
    {"right", KeyRight},
    {"up", KeyUp},
    {"down", KeyDown},
    {"z", KeyZ},
    {"x", KeyX},
    {"c", KeyC},
    {"return", KeyReturn},
    {"lshift", KeyLeftShift},
    {"lctrl", KeyLeftControl},
    {"escape", KeyEscape},
};

std::optional<int> keyCode(std::string word) {
    // Going through unsigned char matters: std::tolower is undefined for negative values, which
    // plain char can hold.
    std::transform(word.begin(), word.end(), word.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    for (const NamedKey& key : kKeys)
        if (word == key.name) return key.code;
    return std::nullopt;
}

}  // namespace

const char* InputScript::keyNames() {
    return "left right up down z x c return lshift lctrl escape";
}

std::optional<InputScript> InputScript::load(const std::string& path, std::string& error) {
    std::error_code ignored;
    std::ifstream file(path, std::ios::binary);
    // On some platforms a folder opens as a stream without an error, hence the separate check.
    if (!file || std::filesystem::is_directory(path, ignored)) {
        error = "cannot read script \"" + path + "\"";
        return std::nullopt;
    }
    auto script = parse(file, error);
    if (!script)
        error = "script \"" + path + "\": " + error;
    else if (file.bad()) {
        // A read error ends the line loop just as the end of the file does, so without this a
        // cut-off script would pass as complete.
        error = "cannot read script \"" + path + "\"";
        return std::nullopt;
    }
    return script;
}

std::optional<InputScript> InputScript::parse(std::istream& in, std::string& error) {
    InputScript script;
    std::string line;
    for (int lineNumber = 1; std::getline(in, line); ++lineNumber) {
        auto fail = [&](const std::string& message) {
            error = "line " + std::to_string(lineNumber) + ": " + message;
            return std::nullopt;
        };
        // Without a '#', find() gives npos and substr() keeps the whole line.
        line = line.substr(0, line.find('#'));
        std::istringstream words(line);
        std::string word;
        // Blank and comment-only lines are skipped but still counted, so messages name the true
        // line.
        if (!(words >> word)) continue;
        int frame = 0;
        auto [end, failure] = std::from_chars(word.data(), word.data() + word.size(), frame);
        // "12a" stops before the end, "0" is below 1 and a number too large for int sets failure;
        // all are refused.
        if (failure != std::errc() || end != word.data() + word.size() || frame < 1)
            return fail("\"" + word + "\" is not a frame number (a whole number from 1)");
        if (!script.changes_.empty() && frame <= script.changes_.back().frame)
            return fail("frame " + word + " does not come after frame " +
                        std::to_string(script.changes_.back().frame));
        Change change{frame, {}};
        while (words >> word) {
            auto code = keyCode(word);
            if (!code) return fail("unknown key \"" + word + "\" (keys: " + keyNames() + ")");
            change.keys.push_back(*code);
        }
        script.changes_.push_back(std::move(change));
    }
    return script;
}

void InputScript::press(int frame, const Looper&) {
    // Frames are asked for in order, so the next change is the only one that can be due.
    if (next_ >= changes_.size() || changes_[next_].frame != frame) return;
    // Each change is the full set of held keys: after "10 z left", the line "20 z" lets go of left
    // and keeps z.
    KeyboardDevice::releaseAllHeadlessKeys();
    for (int key : changes_[next_].keys) KeyboardDevice::setHeadlessKey(key, true);
    ++next_;
}
