// Random tokens and codes for the stand-in peers, and the hashes under which
// they are stored: a token or one-time password is never kept in the clear.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace Expo::Services {

std::string RandomToken(std::size_t bytes = 32);  // URL-safe Base64 of fresh random bytes (no padding).
std::string RandomDigits(int digits);             // Uniformly drawn decimal code of exactly that length.
std::string Sha256Hex(std::string_view text);     // Lower-case hex SHA-256 of the bytes.
bool ConstantTimeEquals(std::string_view a, std::string_view b);  // Equality without an early exit.
std::string Base64Decode(std::string_view text);  // Standard alphabet; empty on malformed input.

}  // namespace Expo::Services
