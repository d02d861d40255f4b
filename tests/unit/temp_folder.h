// A fresh temporary working folder for a test: created and entered on
// construction, left and removed on destruction.
#pragma once

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

// Moves the whole process into a new folder under /tmp, so that the relative names given to Read
// and Write, and those used by the tested code, land there until the object dies.
class TempFolder {
public:
    TempFolder() : previous(std::filesystem::current_path()) {
        // A writable array, because mkdtemp replaces the X characters in place.
        char pattern[] = "/tmp/kalder-unit-XXXXXX";
        path = mkdtemp(pattern);
        std::filesystem::current_path(path);
    }
    ~TempFolder() {
        std::filesystem::current_path(previous);
        // Taking the error here keeps remove_all from throwing out of the destructor.
        std::error_code ignored;
        std::filesystem::remove_all(path, ignored);
    }
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;

    const std::filesystem::path& Path() const { return path; }

    static std::string Read(const std::string& name) {
        std::ifstream file(name, std::ios::binary);
        if (!file) return "<missing>";
        std::ostringstream text;
        text << file.rdbuf();
        return text.str();
    }
    static void Write(const std::string& name, const std::string& text) {
        std::ofstream(name, std::ios::binary) << text;
    }

private:
    std::filesystem::path previous;
    std::filesystem::path path;
};
