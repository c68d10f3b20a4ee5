// Hexadecimal text of byte strings, for readable expected values in the tests.
#pragma once

#include <cstdio>
#include <string>

inline std::string ToHex(const unsigned char* bytes, size_t count)
{
    std::string hex;
    char digits[3];
    for (size_t i = 0; i < count; ++i) {
        std::snprintf(digits, sizeof digits, "%02x", bytes[i]);
        hex += digits;
    }
    return hex;
}

inline std::string ToHex(const std::string& bytes)
{
    return ToHex(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size());
}

// The bytes of an even-length hex text.
inline std::string FromHex(const std::string& hex)
{
    std::string bytes;
    for (size_t i = 0; i + 1 < hex.size(); i += 2)
        bytes += static_cast<char>(std::stoi(hex.substr(i, 2), nullptr, 16));
    return bytes;
}
