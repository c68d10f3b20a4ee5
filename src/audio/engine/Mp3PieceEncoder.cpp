/*
 * Feeds mono samples to LAME and gathers the MP3 bytes of the current piece in one fixed buffer.
 * Setup has to succeed before Add or Finish encodes anything, and Take turns the result of their
 * encoder calls into a new write position or a failed piece. NextPiece resets the counters but
 * leaves the encoder running, so one stream spans many pieces.
 */
#include "audio/engine/Mp3PieceEncoder.h"

#include "util/Log.h"

#include <algorithm>
#include <lame/lame.h>

Mp3PieceEncoder::Mp3PieceEncoder(size_t bufferBytes) : buffer_(bufferBytes) {}

Mp3PieceEncoder::~Mp3PieceEncoder()
{
    Close();
}

bool Mp3PieceEncoder::Setup()
{
    Close();
    lame_ = lame_init();
    if (!lame_)
        return false;
    lame_set_num_channels(lame_, 1);
    lame_set_in_samplerate(lame_, 22050);
    lame_set_mode(lame_, MONO);
    lame_set_brate(lame_, 16);
    lame_set_out_samplerate(lame_, 22050);
    if (lame_init_params(lame_) < 0) {
        Close();
        return false;
    }
    NextPiece();
    return true;
}

void Mp3PieceEncoder::Close()
{
    if (lame_)
        lame_close(lame_);
    lame_ = nullptr;
}

void Mp3PieceEncoder::NextPiece()
{
    written_ = 0;
    samples_ = 0;
    peak_ = 0;
    failed_ = false;
}

void Mp3PieceEncoder::Take(int result, const char* call)
{
    if (result >= 0) {
        // The clamp keeps written_ within the buffer, so the unsigned "size minus written_" of the
        // next call cannot wrap.
        written_ += std::min(static_cast<size_t>(result), buffer_.size() - written_);
        return;
    }
    // The library's error codes; the bytes it wrote are not trusted. One line per piece.
    if (!failed_)
        Log("Couldn't encode audio: %s returned %d; the piece is dropped", call, result);
    failed_ = true;
}

bool Mp3PieceEncoder::Add(const int16_t* samples, int count, int level)
{
    if (!lame_)
        return false;
    if (count > 0) {
        // The sample array serves as both channels; mono reads the left one only.
        const int result =
            lame_encode_buffer(lame_, samples, samples, count, buffer_.data() + written_,
                               static_cast<int>(buffer_.size() - written_));
        Take(result, "lame_encode_buffer");
        samples_ += count;
    }
    peak_ = std::max(peak_, level);
    // Twenty buffers of 2,205 samples make 44,100, so the twentieth ends the piece. A call that
    // overshoots is not split.
    if (samples_ < kPieceSamples)
        return false;
    Take(lame_encode_flush_nogap(lame_, buffer_.data() + written_, static_cast<int>(buffer_.size() - written_)),
         "lame_encode_flush_nogap");
    return true;
}

bool Mp3PieceEncoder::Finish()
{
    if (!lame_)
        return false;
    Take(lame_encode_flush(lame_, buffer_.data() + written_, static_cast<int>(buffer_.size() - written_)),
         "lame_encode_flush");
    return true;
}

int Mp3PieceEncoder::Level(const int16_t* samples, int count)
{
    int level = 0;
    // With count 2,205 this gives 137 * 16 = 2,192: the last sample looked at is 2,176.
    const int whole = count / kLevelStep * kLevelStep;
    for (int i = 0; i < whole; i += kLevelStep)
        level = std::max(level, static_cast<int>(samples[i]));
    return level;
}

void Mp3PieceEncoder::Mix(int16_t* into, const int16_t* other, int count)
{
    // The mean always fits 16 bits: 32,767 + 32,767 = 65,534, halved 32,767.
    for (int i = 0; i < count; ++i)
        into[i] = static_cast<int16_t>((static_cast<int32_t>(into[i]) + other[i]) >> 1);
}
