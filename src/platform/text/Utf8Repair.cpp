#include "platform/text/Utf8Repair.h"

namespace platform {

namespace {

constexpr std::string_view kReplacement = "\xEF\xBF\xBD";

// Length of the sequence a lead byte starts (0 when it cannot start one) and the
// allowed range of its second byte, which rules out overlongs and surrogates.
struct Lead {
    int length;
    unsigned char secondLow;
    unsigned char secondHigh;
};

Lead classify(unsigned char byte) {
    if (byte < 0x80) return {1, 0, 0};
    if (byte >= 0xC2 && byte <= 0xDF) return {2, 0x80, 0xBF};
    if (byte == 0xE0) return {3, 0xA0, 0xBF};
    if (byte == 0xED) return {3, 0x80, 0x9F};
    if (byte >= 0xE1 && byte <= 0xEF) return {3, 0x80, 0xBF};
    if (byte == 0xF0) return {4, 0x90, 0xBF};
    if (byte >= 0xF1 && byte <= 0xF3) return {4, 0x80, 0xBF};
    if (byte == 0xF4) return {4, 0x80, 0x8F};
    return {0, 0, 0};
}

}  // namespace

std::string Utf8Repair::repair(std::string_view bytes) {
    std::string out;
    out.reserve(bytes.size());
    std::size_t i = 0;
    while (i < bytes.size()) {
        const auto lead = static_cast<unsigned char>(bytes[i]);
        const Lead kind = classify(lead);
        if (kind.length == 1) {
            out.push_back(bytes[i++]);
            continue;
        }
        // Take continuation bytes while they fit; a bad or missing one ends the subpart.
        std::size_t taken = 1;
        while (kind.length > 0 && taken < static_cast<std::size_t>(kind.length) &&
               i + taken < bytes.size()) {
            const auto next = static_cast<unsigned char>(bytes[i + taken]);
            const bool fits = taken == 1 ? next >= kind.secondLow && next <= kind.secondHigh
                                         : next >= 0x80 && next <= 0xBF;
            if (!fits) break;
            ++taken;
        }
        if (kind.length > 0 && taken == static_cast<std::size_t>(kind.length))
            out.append(bytes.substr(i, taken));
        else
            out.append(kReplacement);
        i += taken;
    }
    return out;
}

}  // namespace platform
