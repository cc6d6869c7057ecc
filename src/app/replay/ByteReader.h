#pragma once

#include <cstdint>
#include <string_view>

// Reads what ByteWriter wrote from bytes that may be damaged or hostile: a read past the
// end, or a varint longer than 64 bits, yields 0 and makes ok() false from then on, so a
// parser reads on and checks once.
class ByteReader {
public:
    explicit ByteReader(std::string_view bytes) : bytes(bytes) {}

    std::uint8_t u8() {
        if (at >= bytes.size()) return fail();
        return static_cast<std::uint8_t>(bytes[at++]);
    }
    std::uint32_t u32() { return static_cast<std::uint32_t>(fixed(4)); }
    std::uint64_t u64() { return fixed(8); }
    std::uint64_t varint() {
        std::uint64_t value = 0;
        for (int shift = 0; shift < 64; shift += 7) {
            const std::uint8_t byte = u8();
            if (!good) return 0;
            // The tenth byte may only hold the top bit.
            if (shift == 63 && byte > 1) return fail();
            value |= static_cast<std::uint64_t>(byte & 0x7F) << shift;
            if ((byte & 0x80) == 0) return value;
        }
        return fail();
    }
    std::int64_t signedVarint() {
        const std::uint64_t bits = varint();
        return static_cast<std::int64_t>((bits >> 1) ^ (~(bits & 1) + 1));
    }
    // A varint no larger than `limit`.
    std::uint64_t count(std::uint64_t limit) {
        const std::uint64_t value = varint();
        return value <= limit ? value : fail();
    }
    // Text or a section of at most `limit` bytes, as a view into the bytes read.
    std::string_view text(std::size_t limit) {
        const std::uint64_t size = count(limit);
        if (!good || size > bytes.size() - at) return fail(), std::string_view();
        const std::string_view value = bytes.substr(at, size);
        at += size;
        return value;
    }
    std::string_view block() { return text(bytes.size()); }

    bool ok() const { return good; }
    bool atEnd() const { return at == bytes.size(); }

private:
    std::uint64_t fixed(int width) {
        std::uint64_t value = 0;
        for (int i = 0; i < width; ++i) value |= static_cast<std::uint64_t>(u8()) << (8 * i);
        return good ? value : 0;
    }
    std::uint64_t fail() {
        good = false;
        at = bytes.size();
        return 0;
    }

    std::string_view bytes;
    std::size_t at = 0;
    bool good = true;
};
