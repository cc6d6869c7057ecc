/*
 * Compares two names in one pass from left to right, with a separate index for each, because digit
 * runs of equal value can differ in length. Where both sides stand on a digit, whole runs are
 * compared; elsewhere single bytes are. less() turns the three-way result into a strict order.
 */
#include "music/TrackOrder.h"

#include <cstring>

namespace {

bool isDigit(char c) { return c >= '0' && c <= '9'; }

// Only ASCII letters fold: other bytes, UTF-8 included, compare as they are.
unsigned char folded(char c) {
    const auto byte = static_cast<unsigned char>(c);
    return (byte >= 'A' && byte <= 'Z') ? static_cast<unsigned char>(byte - 'A' + 'a') : byte;
}

struct DigitRun {
    std::size_t significant;  // first digit after the leading zeros
    std::size_t end;
};

DigitRun digitRunAt(const std::string& text, std::size_t start) {
    std::size_t significant = start;
    while (significant < text.size() && text[significant] == '0') ++significant;
    // A run of zeros alone has no significant digits, so "0" and "000" tie and both rank below
    // "1".
    std::size_t end = significant;
    while (end < text.size() && isDigit(text[end])) ++end;
    return {significant, end};
}

}  // namespace

int TrackOrder::compareNatural(const std::string& a, const std::string& b) {
    std::size_t i = 0;
    std::size_t j = 0;
    while (i < a.size() && j < b.size()) {
        if (isDigit(a[i]) && isDigit(b[j])) {
            const DigitRun left = digitRunAt(a, i);
            const DigitRun right = digitRunAt(b, j);
            const std::size_t leftLength = left.end - left.significant;
            const std::size_t rightLength = right.end - right.significant;
            // Without leading zeros, a longer run is a larger number.
            if (leftLength != rightLength) return leftLength < rightLength ? -1 : 1;
            // At equal length, byte order is numeric order, and no number is built that could
            // overflow: "12" comes before "19" here.
            const int digits =
                std::memcmp(a.data() + left.significant, b.data() + right.significant, leftLength);
            if (digits != 0) return digits;
            i = left.end;
            j = right.end;
            continue;
        }
        const unsigned char left = folded(a[i]);
        const unsigned char right = folded(b[j]);
        if (left != right) return left < right ? -1 : 1;
        ++i;
        ++j;
    }
    const bool leftDone = i == a.size();
    const bool rightDone = j == b.size();
    if (leftDone && rightDone) return 0;
    // The name that ran out first goes first: "Track" before "Track 2".
    return leftDone ? -1 : 1;
}

bool TrackOrder::less(const std::string& a, const std::string& b) {
    const int natural = compareNatural(a, b);
    if (natural != 0) return natural < 0;
    return a < b;
}
