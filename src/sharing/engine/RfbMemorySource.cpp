#include "sharing/engine/RfbMemorySource.h"

#include <cstring>

int RfbMemorySource::RecvAll(void* buffer, size_t length, bool peek)
{
    if (!open_ || length > bytes_.size() - position_) {
        // The stream ends here, as a closed connection would.
        open_ = false;
        return -1;
    }
    if (length > 0)
        std::memcpy(buffer, bytes_.data() + position_, length);
    if (!peek)
        position_ += length;
    return 0;
}
