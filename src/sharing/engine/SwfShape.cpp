/*
 * Builds a DefineShape tag in two phases and writes it as packed bits. Fill styles are collected
 * first; CloseStyles then moves them into the shape block, where their count fixes the width of
 * the style indexes, and AddRecord hands that width to each record it appends. Write puts the id,
 * the bounds, the styles and the records into a body stream of its own, because the tag header
 * needs the body's length first. The end record is not added here: the caller appends a
 * SwfEndShape last.
 */
#include "sharing/engine/SwfShape.h"

#include <algorithm>
#include <cstdlib>

namespace {

// The count form of the style arrays: one byte below 255, else 0xFF and a UI16.
void WriteStyleCount(SwfStream& stream, int count)
{
    // 255 itself takes the long form, because the byte 0xFF is the marker: 254 is written as FE,
    // 255 as FF FF 00.
    if (count < 255) {
        stream.WriteU8(count);
    } else {
        stream.WriteU8(0xFF);
        stream.WriteU16(count);
    }
}

}  // namespace

void SwfRect::Write(SwfStream& stream) const
{
    // One width serves all four values, so the largest sets it: 0, 2000, 0, 1000 need 11 + 1 = 12
    // bits each, and the 5 + 4 * 12 = 53 bits are padded to 7 bytes.
    const int bits = SignedBits({xMin_, xMax_, yMin_, yMax_});
    stream.WriteBits(bits, 5);
    stream.WriteBits(xMin_, bits);
    stream.WriteBits(xMax_, bits);
    stream.WriteBits(yMin_, bits);
    stream.WriteBits(yMax_, bits);
    stream.Align();
}

SwfMatrix::SwfMatrix(bool hasScale, int32_t scaleX, int32_t scaleY, bool hasRotate, int32_t rotateSkew0,
                     int32_t rotateSkew1, int32_t translateX, int32_t translateY)
    : hasScale_(hasScale), scaleX_(scaleX), scaleY_(scaleY), hasRotate_(hasRotate), rotateSkew0_(rotateSkew0),
      rotateSkew1_(rotateSkew1), translateX_(translateX), translateY_(translateY),
      nScaleBits_(SignedBits({scaleX, scaleY})), nRotateBits_(SignedBits({rotateSkew0, rotateSkew1})),
      nTranslateBits_(SignedBits({translateX, translateY}))
{
}

void SwfMatrix::Write(SwfStream& stream) const
{
    stream.WriteBits(hasScale_ ? 1 : 0, 1);
    if (hasScale_) {
        // The width covers the larger of the two scales: 1.0 is 65,536 in 16.16 and takes 17 + 1 =
        // 18 bits.
        stream.WriteBits(nScaleBits_, 5);
        stream.WriteBits(scaleX_, nScaleBits_);
        stream.WriteBits(scaleY_, nScaleBits_);
    }
    stream.WriteBits(hasRotate_ ? 1 : 0, 1);
    if (hasRotate_) {
        stream.WriteBits(nRotateBits_, 5);
        stream.WriteBits(rotateSkew0_, nRotateBits_);
        stream.WriteBits(rotateSkew1_, nRotateBits_);
    }
    stream.WriteBits(nTranslateBits_, 5);
    stream.WriteBits(translateX_, nTranslateBits_);
    stream.WriteBits(translateY_, nTranslateBits_);
    stream.Align();
}

void SwfRgb::Write(SwfStream& stream) const
{
    stream.WriteU8(red);
    stream.WriteU8(green);
    stream.WriteU8(blue);
}

void SwfSolidFill::Write(SwfStream& stream) const
{
    stream.WriteU8(0x00);
    colour_.Write(stream);
}

void SwfBitmapFill::Write(SwfStream& stream) const
{
    stream.WriteU8(0x41);  // clipped bitmap
    stream.WriteU16(bitmapId_);
    // The matrix aligns at its end, so the next fill style starts on a whole byte.
    matrix_.Write(stream);
}

int SwfFillStyleArray::Add(std::unique_ptr<SwfFillStyle> style)
{
    styles_.push_back(std::move(style));
    // The first style gets 1, which leaves index 0 free to mean no fill.
    return Count();
}

void SwfFillStyleArray::Write(SwfStream& stream) const
{
    WriteStyleCount(stream, Count());
    for (const auto& style : styles_)
        style->Write(stream);
}

SwfStyleChange::SwfStyleChange(const Fields& fields)
    : f_(fields), moveBits_(SignedBits({fields.moveDeltaX, fields.moveDeltaY}))
{
}

void SwfStyleChange::Write(SwfStream& stream) const
{
    // At least one state flag must be set: six 0 bits here would read as the end record.
    stream.WriteBits(0, 1);  // TypeFlag: non-edge record
    stream.WriteBits(0, 1);  // StateNewStyles
    stream.WriteBits(f_.stateLineStyle ? 1 : 0, 1);
    stream.WriteBits(f_.stateFillStyle1 ? 1 : 0, 1);
    stream.WriteBits(f_.stateFillStyle0 ? 1 : 0, 1);
    stream.WriteBits(f_.stateMoveTo ? 1 : 0, 1);
    if (f_.stateMoveTo) {
        stream.WriteBits(moveBits_, 5);
        stream.WriteBits(f_.moveDeltaX, moveBits_);
        stream.WriteBits(f_.moveDeltaY, moveBits_);
    }
    // The indexes follow in the reverse order of their flags: fill 0, fill 1, line. Where the
    // width is 0, WriteBits adds nothing.
    if (f_.stateFillStyle0)
        stream.WriteBits(f_.fillStyle0, fillBits_);
    if (f_.stateFillStyle1)
        stream.WriteBits(f_.fillStyle1, fillBits_);
    if (f_.stateLineStyle)
        stream.WriteBits(f_.lineStyle, lineBits_);
}

SwfStraightEdge::SwfStraightEdge(int32_t dx, int32_t dy)
    : generalLine_(dx != 0 && dy != 0), vertical_(dx == 0), deltaX_(dx), deltaY_(dy),
      numBits_(std::max(2, SignedBits({dx, dy})))  // the field holds n - 2, so even a 0 takes 2 bits
{
}

void SwfStraightEdge::Write(SwfStream& stream) const
{
    stream.WriteBits(1, 1);  // TypeFlag: edge
    stream.WriteBits(1, 1);  // StraightFlag
    // The longest delta, 65,535, needs 17 bits and is stored as 15, the most this 4-bit field
    // holds.
    stream.WriteBits(numBits_ - 2, 4);
    stream.WriteBits(generalLine_ ? 1 : 0, 1);
    if (generalLine_) {
        stream.WriteBits(deltaX_, numBits_);
        stream.WriteBits(deltaY_, numBits_);
    } else {
        stream.WriteBits(vertical_ ? 1 : 0, 1);
        stream.WriteBits(vertical_ ? deltaY_ : deltaX_, numBits_);
    }
}

void SwfEndShape::Write(SwfStream& stream) const
{
    stream.WriteBits(0, 6);
    stream.Align();
}

// The count is read from the member fills_, which is declared and so initialised first; the
// parameter has been moved from by then. Four fills give 3 bits, enough for the indexes 0 to 4.
SwfShapeWithStyle::SwfShapeWithStyle(SwfFillStyleArray fills)
    : fills_(std::move(fills)), numFillBits_(BitCount(fills_.Count())), numLineBits_(BitCount(lineStyleCount_))
{
}

void SwfShapeWithStyle::Write(SwfStream& stream) const
{
    fills_.Write(stream);
    WriteStyleCount(stream, lineStyleCount_);
    stream.WriteBits(numFillBits_, 4);
    stream.WriteBits(numLineBits_, 4);
    for (const auto& record : records_)
        record->Write(stream);
    stream.Align();
}

SwfShape::SwfShape(const SwfRect& bounds) : SwfCharacterTag(NextCharacterId()), bounds_(bounds) {}

int SwfShape::AddFillStyle(std::unique_ptr<SwfFillStyle> style)
{
    return fills_.Add(std::move(style));
}

int SwfShape::AddSolidFill(SwfRgb colour)
{
    return AddFillStyle(std::make_unique<SwfSolidFill>(colour));
}

void SwfShape::CloseStyles()
{
    // A second call changes nothing. A style added after the first one lands in the emptied fills_
    // and is not written.
    if (!shape_)
        shape_ = std::make_unique<SwfShapeWithStyle>(std::move(fills_));
}

void SwfShape::AddRecord(std::unique_ptr<SwfShapeRecord> record)
{
    CloseStyles();
    // Records start with index widths of 0 and would write no index at all, so they get the final
    // widths before they are stored.
    record->SetFillBits(shape_->NumFillBits());
    record->SetLineBits(shape_->NumLineBits());
    shape_->Add(std::move(record));
}

void SwfShape::AddEdge(int32_t dx, int32_t dy)
{
    const int64_t longest = std::max(std::llabs(dx), std::llabs(dy));
    // Rounds up, with at least one piece: a longest delta of 100,001 gives (100,001 + 65,534) /
    // 65,535 = 2.
    const int32_t pieces = static_cast<int32_t>(std::max<int64_t>(1, (longest + SwfStraightEdge::kMaxDelta - 1) /
                                                                         SwfStraightEdge::kMaxDelta));
    // Pieces that differ by at most one twip, so none grows past the limit
    // and their sum stays exact.
    auto piece = [pieces](int32_t delta, int32_t i) {
        // For -100,001 in 2 pieces q is -50,000 and r is -1, so the pieces are -50,001 and
        // -50,000.
        const int32_t q = delta / pieces, r = delta % pieces;  // r has the sign of delta
        return q + (i < std::abs(r) ? (r < 0 ? -1 : 1) : 0);
    };
    for (int32_t i = 0; i < pieces; ++i)
        AddRecord(std::make_unique<SwfStraightEdge>(piece(dx, i), piece(dy, i)));
}

void SwfShape::Write(SwfStream& stream)
{
    // A shape without records has no block yet, and shape_ is used below.
    CloseStyles();
    SwfStream body;
    body.WriteU16(GetId());
    bounds_.Write(body);
    shape_->Write(body);
    stream.AppendTag(kSwfTagDefineShape, body.TotalLength(), &body);
}
