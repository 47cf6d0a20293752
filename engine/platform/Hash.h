#pragma once
// SHA-256 through OpenSSL's libcrypto.
#include <optional>
#include <string>
#include <string_view>

namespace engine {

// 64 lower-case hex digits, most significant nibble first; nullopt if libcrypto fails.
std::optional<std::string> Sha256Hex(std::string_view bytes);

}  // namespace engine
