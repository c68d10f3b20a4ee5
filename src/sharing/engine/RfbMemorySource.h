// A byte source over a block of memory: the server's side of a whole RFB
// session, read from the first byte. What the client sends is kept.
#pragma once

#include "sharing/engine/RfbByteSource.h"

#include <string>
#include <utility>

class RfbMemorySource : public RfbByteSource {
public:
    explicit RfbMemorySource(std::string bytes) : bytes_(std::move(bytes)) {}

    bool Connect() override
    {
        open_ = true;
        return true;
    }
    bool IsOpen() const override { return open_; }
    void Close() override { open_ = false; }
    int SendAll(const void* data, size_t length) override
    {
        if (!open_)
            return -1;
        sent_.append(static_cast<const char*>(data), length);
        return 0;
    }
    int RecvAll(void* buffer, size_t length, bool peek) override;
    int WaitReadable(int /*milliseconds*/) override { return open_ ? 1 : -1; }

    // Everything the client sent.
    const std::string& Sent() const { return sent_; }
    size_t Position() const { return position_; }

private:
    std::string bytes_;
    size_t position_ = 0;
    bool open_ = false;
    std::string sent_;
};
