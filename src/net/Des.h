// Single DES on 64-bit blocks with the key bits taken least significant bit
// first, as VNC authentication and the program's password obscuring use it.
// Pure code: no toolkit types, no shared state.
#pragma once

#include <cstdint>
#include <string>

enum DesDirection { DesEncrypt = 0, DesDecrypt = 1 };

// The 16 round keys of one key, in the order the chosen direction applies them;
// round key r is words[2r] (its upper 24 bits) and words[2r + 1] (its lower 24).
struct DesKeySchedule {
    uint32_t words[32];
};

// Builds the schedule of an 8-byte key. Key bit 1 of the standard is the least
// significant bit of key[0], bit 8 its most significant one, and so on; the most
// significant bit of each byte is the ignored parity bit. Every caller keeps
// its own schedule, so threads never share one.
void DesSetKey(const unsigned char key[8], DesDirection direction, DesKeySchedule& schedule);

// Enciphers or deciphers (as the schedule says) one block; in and out may be
// the same place. Blocks are big-endian: in[0] holds the first 8 bits.
void DesCryptBlock(const DesKeySchedule& schedule, const unsigned char in[8], unsigned char out[8]);

// Answers the 16-byte challenge of RFB's VNC authentication in place. The key
// is the first 8 bytes of password (its UTF-8 form), padded with zero bytes.
void VncChallengeResponse(unsigned char challenge[16], const std::string& password);
