#pragma once

#include <string>
#include <string_view>

namespace platform {

// Text made safe for the font renderer: every ill-formed UTF-8 sequence (stray
// byte, truncated, overlong, surrogate, beyond U+10FFFF) becomes one U+FFFD per
// maximal bad subpart, as the Unicode standard recommends.
class Utf8Repair {
public:
    static std::string repair(std::string_view bytes);
};

}  // namespace platform
