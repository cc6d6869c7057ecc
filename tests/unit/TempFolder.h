/*
 * Each object owns one uniquely named directory, which its helpers fill with files and subfolders.
 */
#pragma once

#include <filesystem>
#include <fstream>
#include <string>

// A scratch folder under the system's temp dir, removed with the object.
class TempFolder {
public:
    TempFolder() {
        std::string pattern = (std::filesystem::temp_directory_path() / "kestrava-XXXXXX").string();
        // mkdtemp overwrites the six X's in place, so it needs a writable buffer.
        path_ = mkdtemp(pattern.data());
    }
    ~TempFolder() { std::filesystem::remove_all(path_); }
    // A copy would delete the same folder a second time.
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;

    const std::filesystem::path& path() const { return path_; }
    std::string string() const { return path_.string(); }
    void touch(const std::string& name, const std::string& bytes = "") const {
        // The temporary stream closes with this statement, so the bytes are written out before
        // touch returns.
        std::ofstream(path_ / name, std::ios::binary) << bytes;
    }
    void makeFolder(const std::string& name) const {
        std::filesystem::create_directory(path_ / name);
    }

private:
    std::filesystem::path path_;
};
