// Random numbers for credentials and names that others must not guess (key
// codes, host ids and codes): the system's secure source, never the C
// library's generator. Any thread.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

// Fills the buffer from getrandom(); false only when the source fails.
bool SecureRandomBytes(void* buffer, size_t size);
// A number from 0 to bound - 1 without modulo bias; 0 for a bound of 0.
uint32_t SecureRandomBelow(uint32_t bound);
// A number from 0 to 32767: the range, and so the digit form, of the numbers
// that the program's credentials were made of.
int SecureRandomSmall();
// Host ids, host codes and user ids: two small numbers written one after the
// other ("12345678").
std::string MakeDigitCredential();
// The key code of a meeting's host script, the host's secret for the running
// meeting: 40 decimal digits from the secure source (more than 128 bits).
std::string MakeKeyCode();
