#include "platform/SecureRandom.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <sys/random.h>

bool SecureRandomBytes(void* buffer, size_t size)
{
    auto* bytes = static_cast<unsigned char*>(buffer);
    size_t done = 0;
    while (done < size) {
        const ssize_t got = getrandom(bytes + done, size - done, 0);
        if (got < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        done += size_t(got);
    }
    return true;
}

uint32_t SecureRandomBelow(uint32_t bound)
{
    if (bound == 0) return 0;
    // Values at or above the last whole multiple of bound would favour the small results.
    const uint32_t limit = UINT32_MAX - UINT32_MAX % bound;
    for (;;) {
        uint32_t value = 0;
        if (!SecureRandomBytes(&value, sizeof value)) {
            // Without its entropy source the kernel cannot hand out credentials safely.
            std::fprintf(stderr, "getrandom failed\n");
            std::abort();
        }
        if (value < limit) return value % bound;
    }
}

int SecureRandomSmall() { return int(SecureRandomBelow(32768)); }

std::string MakeDigitCredential() { return std::to_string(SecureRandomSmall()) + std::to_string(SecureRandomSmall()); }

std::string MakeKeyCode()
{
    constexpr int kDigits = 40;  // 10^40 > 2^132
    std::string code;
    for (int i = 0; i < kDigits; ++i) code += char('0' + SecureRandomBelow(10));
    return code;
}
