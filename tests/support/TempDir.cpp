/*
 * Makes and deletes scratch folders, and builds data paths from macros.
 */
#include "support/TempDir.h"

#include <cstdlib>
#include <filesystem>
#include <stdexcept>

namespace testing_support {

TempDir::TempDir() {
    std::string tmpl = "/tmp/wronghouse-test-XXXXXX";
    // Replaces the X's in place, so the buffer must be writable.
    if (!mkdtemp(tmpl.data())) throw std::runtime_error("mkdtemp failed");
    path_ = tmpl;
}

TempDir::~TempDir() {
    std::error_code ec;
    // Passing ec keeps filesystem errors from throwing out of the destructor.
    std::filesystem::remove_all(path_, ec);
}

std::string Fixture(const std::string& relative) { return std::string(WH_FIXTURE_DIR) + "/" + relative; }

std::string ShippedAssets() { return WH_ASSET_DIR; }

}  // namespace testing_support
