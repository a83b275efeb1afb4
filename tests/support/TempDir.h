// A fresh temporary folder for one test, removed with everything in it afterwards; and a
// registry folder that points TINTORA_REGISTRY_DIR at such a folder while it lives.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>

namespace testsupport {

inline std::string readText(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

inline void writeText(const std::string& path, const std::string& text) {
    std::ofstream(path, std::ios::binary | std::ios::trunc) << text;
}

// The temporary files that writing `target` left beside it (named ".NAME.tmp-...").
inline int temporariesBeside(const std::string& target) {
    const std::filesystem::path path(target);
    const std::string prefix = "." + path.filename().string() + ".tmp-";
    int count = 0;
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator(path.parent_path(), error)) {
        if (entry.path().filename().string().rfind(prefix, 0) == 0) ++count;
    }
    return count;
}

// The names in a folder (hidden ones too): what a run left there.
inline std::set<std::string> filesIn(const std::string& folder) {
    std::set<std::string> names;
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator(folder, error))
        names.insert(entry.path().filename().string());
    return names;
}

class TempDir {
public:
    TempDir() {
        std::string pattern = testing::TempDir() + "tintora-XXXXXX";
        if (::mkdtemp(pattern.data()) == nullptr) ADD_FAILURE() << "mkdtemp " << pattern;
        path_ = pattern;
    }
    ~TempDir() {
        std::error_code ignored;
        std::filesystem::permissions(path_, std::filesystem::perms::owner_all,
                                     std::filesystem::perm_options::add, ignored);
        std::filesystem::remove_all(path_, ignored);
    }
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    const std::string& path() const { return path_; }
    std::string file(const std::string& name) const { return path_ + "/" + name; }

private:
    std::string path_;
};

class RegistryDir : public TempDir {
public:
    RegistryDir() {
        const char* old = std::getenv("TINTORA_REGISTRY_DIR");
        hadOld_ = old != nullptr;
        if (hadOld_) old_ = old;
        ::setenv("TINTORA_REGISTRY_DIR", path().c_str(), 1);
    }
    ~RegistryDir() {
        if (hadOld_) {
            ::setenv("TINTORA_REGISTRY_DIR", old_.c_str(), 1);
        } else {
            ::unsetenv("TINTORA_REGISTRY_DIR");
        }
    }

private:
    bool hadOld_ = false;
    std::string old_;
};

} // namespace testsupport
