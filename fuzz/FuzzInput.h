#pragma once

#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

// The loaders read files, so each input is written to one scratch file, named with the
// suffix the loader expects, and removed when the process ends.
class FuzzInput {
public:
    explicit FuzzInput(const char* suffix) {
        char folder[] = "/tmp/kestrava-fuzz-XXXXXX";
        if (!mkdtemp(folder)) std::abort();
        folder_ = folder;
        path_ = folder_ + "/input" + suffix;
    }
    ~FuzzInput() {
        std::remove(path_.c_str());
        rmdir(folder_.c_str());
    }
    const std::string& write(const std::uint8_t* data, std::size_t size) {
        FILE* file = std::fopen(path_.c_str(), "wb");
        if (!file) std::abort();
        if (size > 0 && std::fwrite(data, 1, size, file) != size) std::abort();
        std::fclose(file);
        return path_;
    }

private:
    std::string folder_;
    std::string path_;
};

// Takes a value from the front of the input (zero when the input is shorter), so the
// rest stays a file the mutator can still recognise.
template <typename T>
T takeFront(const std::uint8_t*& data, std::size_t& size) {
    T value{};
    if (size >= sizeof value) {
        std::memcpy(&value, data, sizeof value);
        data += sizeof value;
        size -= sizeof value;
    }
    return value;
}
