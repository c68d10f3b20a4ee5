// DefineShape and the records inside it: rectangle, matrix, colour, fill styles,
// the shape-with-style block and its shape records.
#pragma once

#include "sharing/engine/SwfTag.h"

#include <cstdint>
#include <memory>
#include <vector>

// RECT, in twips (20 to the pixel).
class SwfRect {
public:
    SwfRect(int32_t xMin, int32_t xMax, int32_t yMin, int32_t yMax)
        : xMin_(xMin), xMax_(xMax), yMin_(yMin), yMax_(yMax) {}
    void Write(SwfStream& stream) const;

private:
    int32_t xMin_, xMax_, yMin_, yMax_;
};

// MATRIX; scales are 16.16 fixed point, translations twips.
class SwfMatrix {
public:
    SwfMatrix(bool hasScale, int32_t scaleX, int32_t scaleY, bool hasRotate, int32_t rotateSkew0,
              int32_t rotateSkew1, int32_t translateX, int32_t translateY);
    void Write(SwfStream& stream) const;

private:
    bool hasScale_;
    int32_t scaleX_, scaleY_;
    bool hasRotate_;
    int32_t rotateSkew0_, rotateSkew1_;
    int32_t translateX_, translateY_;
    int nScaleBits_, nRotateBits_, nTranslateBits_;
};

struct SwfRgb {
    uint8_t red = 0, green = 0, blue = 0;
    void Write(SwfStream& stream) const;
};

class SwfFillStyle {
public:
    virtual ~SwfFillStyle() = default;
    virtual void Write(SwfStream& stream) const = 0;
};

class SwfSolidFill : public SwfFillStyle {
public:
    explicit SwfSolidFill(SwfRgb colour) : colour_(colour) {}
    void Write(SwfStream& stream) const override;

private:
    SwfRgb colour_;
};

// A clipped bitmap fill: the bitmap character drawn through the matrix.
class SwfBitmapFill : public SwfFillStyle {
public:
    SwfBitmapFill(uint16_t bitmapId, const SwfMatrix& matrix) : bitmapId_(bitmapId), matrix_(matrix) {}
    void Write(SwfStream& stream) const override;

private:
    uint16_t bitmapId_;
    SwfMatrix matrix_;
};

class SwfFillStyleArray {
public:
    // Returns the new number of styles, the 1-based index of the one added.
    int Add(std::unique_ptr<SwfFillStyle> style);
    int Count() const { return static_cast<int>(styles_.size()); }
    void Write(SwfStream& stream) const;

private:
    std::vector<std::unique_ptr<SwfFillStyle>> styles_;
};

class SwfShapeRecord {
public:
    virtual ~SwfShapeRecord() = default;
    virtual void Write(SwfStream& stream) const = 0;
    virtual void SetFillBits(int) {}
    virtual void SetLineBits(int) {}
};

// STYLECHANGERECORD. New styles are never written, so StateNewStyles stays 0.
class SwfStyleChange : public SwfShapeRecord {
public:
    struct Fields {
        bool stateLineStyle = false;
        bool stateFillStyle1 = false;
        bool stateFillStyle0 = false;
        bool stateMoveTo = false;
        int32_t moveDeltaX = 0, moveDeltaY = 0;
        uint32_t fillStyle0 = 0, fillStyle1 = 0, lineStyle = 0;
    };
    explicit SwfStyleChange(const Fields& fields);
    void Write(SwfStream& stream) const override;
    void SetFillBits(int bits) override { fillBits_ = bits; }
    void SetLineBits(int bits) override { lineBits_ = bits; }

private:
    Fields f_;
    int moveBits_;
    int fillBits_ = 0;
    int lineBits_ = 0;
};

// STRAIGHTEDGERECORD: vertical when dx is 0, horizontal when dy is 0, general
// otherwise. Its bit count field holds at most 17 bits, so each delta must stay
// below 65,536 twips; SwfShape::AddEdge splits longer edges.
class SwfStraightEdge : public SwfShapeRecord {
public:
    static constexpr int32_t kMaxDelta = 65535;

    SwfStraightEdge(int32_t dx, int32_t dy);
    void Write(SwfStream& stream) const override;

private:
    bool generalLine_;
    bool vertical_;
    int32_t deltaX_, deltaY_;  // a horizontal or vertical edge uses one of them
    int numBits_;
};

// ENDSHAPERECORD.
class SwfEndShape : public SwfShapeRecord {
public:
    void Write(SwfStream& stream) const override;
};

// SHAPEWITHSTYLE: the styles, their index widths and the records.
class SwfShapeWithStyle {
public:
    explicit SwfShapeWithStyle(SwfFillStyleArray fills);
    int NumFillBits() const { return numFillBits_; }
    int NumLineBits() const { return numLineBits_; }
    void Add(std::unique_ptr<SwfShapeRecord> record) { records_.push_back(std::move(record)); }
    void Write(SwfStream& stream) const;

private:
    SwfFillStyleArray fills_;
    int lineStyleCount_ = 0;  // the writer never adds a line style
    int numFillBits_;
    int numLineBits_;
    std::vector<std::unique_ptr<SwfShapeRecord>> records_;
};

// DefineShape. Styles are added first; CloseStyles ends that phase, and records
// follow.
class SwfShape : public SwfCharacterTag {
public:
    // Takes the next character id.
    explicit SwfShape(const SwfRect& bounds);
    int AddFillStyle(std::unique_ptr<SwfFillStyle> style);
    int AddSolidFill(SwfRgb colour);
    void CloseStyles();
    // Must follow CloseStyles.
    void AddRecord(std::unique_ptr<SwfShapeRecord> record);
    // Adds straight edges for the line (dx, dy): one edge, or several of equal
    // direction where a delta is too long for one.
    void AddEdge(int32_t dx, int32_t dy);
    void Write(SwfStream& stream) override;

private:
    SwfRect bounds_;
    SwfFillStyleArray fills_;
    std::unique_ptr<SwfShapeWithStyle> shape_;
};
