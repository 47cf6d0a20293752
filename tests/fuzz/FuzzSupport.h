#pragma once
// What the loaders' fuzzers share: a quiet log, a scratch folder in memory for the loaders
// that read files (the same entry the game uses), and the bytes written there.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace fuzz {

// Once per process: the log off the console, a scratch data folder and asset root.
void Init();
// The scratch folder (under /dev/shm when it exists).
const std::string& Scratch();
// Writes the input to Scratch()/relative, creating its folder; returns the full path.
std::string Put(const std::string& relative, const uint8_t* data, std::size_t size);
inline std::string_view Text(const uint8_t* data, std::size_t size) {
    return {reinterpret_cast<const char*>(data), size};
}

}  // namespace fuzz
