#pragma once
// A fresh folder under /tmp for one test, removed with everything in it afterwards.
#include <string>

namespace testing_support {

class TempDir {
public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    const std::string& Path() const { return path_; }
    std::string File(const std::string& name) const { return path_ + "/" + name; }

private:
    std::string path_;
};

// Path of a fixture file under tests/fixtures.
std::string Fixture(const std::string& relative);
// The assets folder of the source tree (what the game ships).
std::string ShippedAssets();

}  // namespace testing_support
