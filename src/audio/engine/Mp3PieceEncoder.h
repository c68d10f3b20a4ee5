// The live audio stream's encoder and piece cutter: encodes 16-bit mono
// 22,050 Hz samples to MP3 (16 kbit/s) and cuts the stream into pieces of two
// seconds, each ending on a frame boundary so that the pieces follow one
// another without a gap. No device and no upload: the recorder, the tests and
// the benchmark drive it alike. One thread at a time.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

struct lame_global_struct;

class Mp3PieceEncoder {
public:
    static constexpr int kPieceSamples = 44100;       // two seconds
    static constexpr size_t kBufferBytes = 131072;    // far above a piece's 4,000 or so
    static constexpr int kSilentLevel = 200;          // a piece whose peak stays below is silent
    static constexpr int kLevelStep = 16;             // the level looks at every 16th sample

    explicit Mp3PieceEncoder(size_t bufferBytes = kBufferBytes);
    ~Mp3PieceEncoder();
    Mp3PieceEncoder(const Mp3PieceEncoder&) = delete;
    Mp3PieceEncoder& operator=(const Mp3PieceEncoder&) = delete;

    // Creates the encoder (mono, 22,050 Hz in and out, 16 kbit/s constant)
    // and starts an empty piece; false when the library refuses.
    bool Setup();
    // Closes the encoder; Add and Finish then encode nothing.
    void Close();
    bool IsReady() const { return lame_ != nullptr; }

    // Encodes the samples into the piece and raises its peak to level. True
    // when the piece has reached two seconds: it is then flushed without a gap
    // and waits in PieceData until NextPiece.
    bool Add(const int16_t* samples, int count, int level);
    // Flushes the encoder completely: the rest of the stream becomes the last
    // piece. True when there is one to send (it may be empty).
    bool Finish();

    const unsigned char* PieceData() const { return buffer_.data(); }
    size_t PieceSize() const { return written_; }
    // The piece's peak stayed below kSilentLevel.
    bool PieceSilent() const { return peak_ < kSilentLevel; }
    // An encoder error spoiled the piece: it must not be sent.
    bool PieceFailed() const { return failed_; }
    int PieceSamples() const { return samples_; }
    // Starts an empty piece.
    void NextPiece();

    // The largest of samples 0, 16, 32, ... over whole steps of 16, never below 0.
    static int Level(const int16_t* samples, int count);
    // into[i] = (into[i] + other[i]) >> 1 for the first count samples, in 32 bits.
    static void Mix(int16_t* into, const int16_t* other, int count);

private:
    // Takes an encoder call's result: advances the write position, or spoils
    // the piece on an error.
    void Take(int result, const char* call);

    lame_global_struct* lame_ = nullptr;
    std::vector<unsigned char> buffer_;
    size_t written_ = 0;
    int samples_ = 0;
    int peak_ = 0;
    bool failed_ = false;
};
