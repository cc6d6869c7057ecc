#include "music/TrackLabel.h"

#include <vector>

#include "platform/text/Text.h"

const std::string TrackLabel::kEllipsis = "…";

namespace {

bool isContinuationByte(char c) { return (static_cast<unsigned char>(c) & 0xC0) == 0x80; }

// Byte offsets where a character starts, after the first; the name's end last.
std::vector<std::size_t> cutPoints(const std::string& name) {
    std::vector<std::size_t> points;
    for (std::size_t i = 1; i < name.size(); ++i)
        if (!isContinuationByte(name[i])) points.push_back(i);
    points.push_back(name.size());
    return points;
}

}  // namespace

std::string TrackLabel::fit(const std::string& name, int maxWidth) {
    using platform::Text;
    if (Text::width(name) <= maxWidth) return name;
    const std::vector<std::size_t> points = cutPoints(name);
    // The longest prefix that fits with the ellipsis; widths grow with the prefix.
    std::size_t low = 0;
    std::size_t high = points.size();
    while (low < high) {
        const std::size_t middle = (low + high) / 2;
        if (Text::width(name.substr(0, points[middle]) + kEllipsis) <= maxWidth)
            low = middle + 1;
        else
            high = middle;
    }
    return low == 0 ? kEllipsis : name.substr(0, points[low - 1]) + kEllipsis;
}
