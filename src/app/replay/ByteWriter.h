#pragma once

#include <cstdint>
#include <string>
#include <string_view>

// Appends numbers to a byte string as replays store them: fixed-width ones little-endian,
// counts as LEB128 varints (small values in one byte), signed steps zigzagged first.
class ByteWriter {
public:
    void u8(std::uint8_t value) { bytes.push_back(static_cast<char>(value)); }
    void u32(std::uint32_t value) { fixed(value, 4); }
    void u64(std::uint64_t value) { fixed(value, 8); }
    void varint(std::uint64_t value) {
        while (value >= 0x80) {
            u8(static_cast<std::uint8_t>(value | 0x80));
            value >>= 7;
        }
        u8(static_cast<std::uint8_t>(value));
    }
    void signedVarint(std::int64_t value) {
        const auto bits = static_cast<std::uint64_t>(value);
        varint((bits << 1) ^ (value < 0 ? ~std::uint64_t{0} : 0));
    }
    void text(std::string_view value) {
        varint(value.size());
        bytes.append(value);
    }
    // A section: its length, then its bytes.
    void block(std::string_view value) { text(value); }

    const std::string& data() const { return bytes; }
    std::string take() { return std::move(bytes); }

private:
    void fixed(std::uint64_t value, int width) {
        for (int i = 0; i < width; ++i) u8(static_cast<std::uint8_t>(value >> (8 * i)));
    }

    std::string bytes;
};
