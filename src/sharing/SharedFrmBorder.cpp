// The sharing frame's look and handling: the hollow striped ring, the zones
// and drags of the mouse, and annotation over the live area.
#include "sharing/SharedFrm.h"

#include "platform/PointerHold.h"
#include "platform/ScreenPixels.h"
#include "sharing/ShareToolsDlg.h"
#include "util/ReentryGuard.h"

#include <cstdlib>
#include <functional>
#include <wx/bmpbuttn.h>
#include <wx/dcclient.h>
#include <wx/dcmemory.h>
#include <wx/dialog.h>
#include <wx/display.h>
#include <wx/image.h>
#include <wx/modalhook.h>
#include <wx/region.h>
#include <wx/utils.h>

namespace {

using namespace sharedframe;

// The drag in progress, shared by every sharing frame: only one mouse.
struct DragState {
    bool dragging = false;
    wxPoint previous;
    int lockX = -1;  // a vertical line keeps this x
    int lockY = -1;  // a horizontal line keeps this y
    int screenWidth = 0;
    int screenHeight = 0;
} drag;

// The stock cursor index of each zone, kZoneTopLeft first.
const int kZoneCursor[8] = {0, 3, 1, 2, 2, 1, 3, 0};
constexpr int kMoveCursor = 4;
constexpr int kPencilCursor = 5;

const char* const kPenColourNames[4] = {"GREEN", "YELLOW", "BLUE", "RED"};
const int kPenWidths[3] = {4, 8, 16};

}  // namespace

wxRegion NSharedFrm::FrameShape(bool hollow)
{
    const wxSize size = GetSize();
    wxRegion region(0, 0, size.x, size.y);
    if (hollow && size.x > 2 * kBorderWidth && size.y > 2 * kBorderWidth)
        region.Subtract(wxRect(kBorderWidth, kBorderWidth, size.x - 2 * kBorderWidth, size.y - 2 * kBorderWidth));
    // The toolbar overlaps the ring's top edge, and at the screen's top it
    // reaches into the area. Window managers stack the two as they please;
    // left out of the shape, the ring cannot be drawn over the toolbar.
    toolbarCut_ = wxRect(ToolbarPlace() - (placed_.IsEmpty() ? GetPosition() : placed_.GetPosition()),
                         toolbar_->GetSize());
    region.Subtract(toolbarCut_);
    return region;
}

void NSharedFrm::SetHollow(bool hollow)
{
    SetShape(FrameShape(hollow));
    Refresh(true);
}

void NSharedFrm::OnPaint(wxPaintEvent&)
{
    wxPaintDC dc(this);
    const wxSize size = GetSize();
    const int w = size.x, h = size.y;
    // The shape lets only the strokes of the picture show.
    if (annotating_ && strokes_.IsOk())
        dc.DrawBitmap(strokes_, kBorderWidth, kBorderWidth);
    const bool capturing = !controls_.notCapturing.load();
    const wxColour base(capturing ? "RED" : "WHITE");
    const wxColour stripes(capturing ? "BLACK" : "RED");
    const wxPoint ring[5] = {{3, 3}, {w - 3, 3}, {w - 3, h - 3}, {3, h - 3}, {3, 3}};
    dc.SetPen(wxPen(base, kBorderWidth, wxPENSTYLE_SOLID));
    dc.DrawLines(5, ring);
    const wxPen striped(stripes, kBorderWidth, wxPENSTYLE_BDIAGONAL_HATCH);
    dc.SetPen(striped);
    dc.DrawLines(5, ring);
    // Handles only where the area can be dragged: not around the whole
    // screen or a shared window.
    if (wholeScreen_ || sharedWindow_)
        return;
    dc.SetBrush(*wxBLACK_BRUSH);
    const wxPoint handles[8] = {{0, 0},         {0, h - 6},         {w - 6, 0},         {w - 6, h - 6},
                                {0, h / 2 - 3}, {w - 6, h / 2 - 3}, {w / 2 - 3, 0},     {w / 2 - 3, h - 6}};
    for (const wxPoint& p : handles)
        dc.DrawRectangle(p.x, p.y, 7, 7);
}

wxSize NSharedFrm::ScreenSize() const
{
    int width = 0, height = 0;
    if (ReadScreenSize(static_cast<Display*>(wxGetX11Display()), width, height))
        return wxSize(width, height);
    return wxDisplay(0u).GetGeometry().GetSize();
}

void NSharedFrm::OnEraseBackground(wxEraseEvent&)
{
    // Nothing is cleared: the ring is painted whole, and in annotation the
    // strokes' picture covers the rest of the shape.
}

void NSharedFrm::ApplyAnnotationShape()
{
    wxRegion region = FrameShape(true);
    if (!strokeRegion_.IsEmpty()) {
        wxRegion strokes = strokeRegion_;
        strokes.Offset(kBorderWidth, kBorderWidth);
        strokes.Subtract(toolbarCut_);
        region.Union(strokes);
    }
    SetShape(region);
}

namespace {

// Tells the frame of every modal dialog of the program that starts and ends.
// A dialog that was up before the watch began ends without a start.
class DialogWatch : public wxModalDialogHook {
public:
    DialogWatch(std::function<void()> started, std::function<void()> ended)
        : started_(std::move(started))
        , ended_(std::move(ended))
    {
        Register();
    }
    ~DialogWatch() override { Unregister(); }

protected:
    int Enter(wxDialog*) override
    {
        started_();
        return wxID_NONE;
    }
    void Exit(wxDialog*) override { ended_(); }

private:
    std::function<void()> started_;
    std::function<void()> ended_;
};

}  // namespace

void NSharedFrm::KeepPointer(bool keep)
{
    if (!keep) {
        if (holdingPointer_)
            LetGoOfPointer(this);
        holdingPointer_ = false;
        return;
    }
    // Not while a dialog or a drag of the program has the input.
    if (!holdingPointer_ && !wxWindow::GetCapture() && IsShownOnScreen() && IsEnabled() && dialogsUp_ == 0)
        holdingPointer_ = HoldPointer(this);
}

void NSharedFrm::WatchDialogs()
{
    // A frame destroyed under a dialog takes its count with it.
    dialogWatch_ = std::make_unique<DialogWatch>(
        [this] {
            ++dialogsUp_;
            KeepPointer(false);
        },
        [this] {
            if (dialogsUp_ > 0)
                --dialogsUp_;
        });
}

void NSharedFrm::OnCaptureLost(wxMouseCaptureLostEvent&)
{
    drag.dragging = false;
}

bool NSharedFrm::IsStroking() const
{
    return annotating_ && drag.dragging;
}

void NSharedFrm::SetAnnotation(bool on)
{
    annotating_ = on;
    if (on) {
        // The area stays live beneath the frame, which shows its ring and
        // the strokes: the attendees keep seeing what changes there.
        const wxSize size = GetSize();
        strokes_ = wxBitmap(std::max(1, size.x - 2 * kBorderWidth), std::max(1, size.y - 2 * kBorderWidth), 24);
        strokeRegion_.Clear();
        SetCursor(cursors_[kPencilCursor]);
        ApplyAnnotationShape();
        Refresh(true);
        KeepPointer(true);
    } else {
        KeepPointer(false);
        drag.dragging = false;
        strokes_ = wxBitmap();
        strokeRegion_.Clear();
        SetCursor(*wxSTANDARD_CURSOR);
        SetHollow(true);
    }
    wxBitmapButton* pen = toolbar_->PenButton();
    pen->SetBitmap(NShareToolsDlg::GetBitmapResource(on ? "img/pen_pressed.xpm" : "img/pen.xpm"));
    toolbar_->SetButtonTip(pen, on ? _("Press Shift to draw lines") : _("Annotation"));
    toolbar_->WindowButton()->Enable(!on);
    toolbar_->Refresh();
}

void NSharedFrm::ToggleAnnotation()
{
    HideTip();
    SetAnnotation(!annotating_);
    menu_->Check(ID_SHARE_ANNOTATION, annotating_);
}

void NSharedFrm::OnAnnotation(wxCommandEvent& event)
{
    ReentryGuard guard(busy_);
    if (!guard.Acquired())
        return;
    SetAnnotation(event.GetInt() == 0);
    menu_->Check(ID_SHARE_ANNOTATION, annotating_);
}

void NSharedFrm::ApplyPen()
{
    if (penSize_ < 0 || penSize_ > 2)
        penSize_ = 2;
    if (penColour_ < 0 || penColour_ > 3)
        penColour_ = 3;
    penStyle_ = penStyle_ != 0 ? 1 : 0;
    pen_ = wxPen(wxColour(kPenColourNames[penColour_]), kPenWidths[penSize_], wxPENSTYLE_SOLID);
    const int sizeIds[3] = {ID_SHARE_PEN_FINE, ID_SHARE_PEN_MEDIUM, ID_SHARE_PEN_BOLD};
    const int colourIds[4] = {ID_SHARE_PEN_GREEN, ID_SHARE_PEN_YELLOW, ID_SHARE_PEN_BLUE, ID_SHARE_PEN_RED};
    // Radio entries: checking one clears the others of its group.
    menu_->Check(sizeIds[penSize_], true);
    menu_->Check(colourIds[penColour_], true);
    menu_->Check(penStyle_ == 0 ? ID_SHARE_PEN_HIGHLIGHT : ID_SHARE_PEN_OPAQUE, true);
}

void NSharedFrm::OnPenCommand(wxCommandEvent& event)
{
    switch (event.GetId()) {
    case ID_SHARE_PEN_FINE: penSize_ = 0; break;
    case ID_SHARE_PEN_MEDIUM: penSize_ = 1; break;
    case ID_SHARE_PEN_BOLD: penSize_ = 2; break;
    case ID_SHARE_PEN_GREEN: penColour_ = 0; break;
    case ID_SHARE_PEN_YELLOW: penColour_ = 1; break;
    case ID_SHARE_PEN_BLUE: penColour_ = 2; break;
    case ID_SHARE_PEN_RED: penColour_ = 3; break;
    case ID_SHARE_PEN_HIGHLIGHT: penStyle_ = 0; break;
    case ID_SHARE_PEN_OPAQUE: penStyle_ = 1; break;
    default: return;
    }
    ApplyPen();
}

void NSharedFrm::OnKeyDown(wxKeyEvent& event)
{
    if (event.GetKeyCode() == WXK_ESCAPE)
        OnEscape();
    event.Skip();
}

void NSharedFrm::OnEscape()
{
    if (!annotating_)
        return;
    wxCommandEvent off(wxEVT_MENU, ID_SHARE_ANNOTATION);
    off.SetInt(1);
    GetEventHandler()->AddPendingEvent(off);
}

void NSharedFrm::OnLeftDown(wxMouseEvent& event)
{
    HideTip();
    // A shared window or the whole screen is not dragged: only annotation
    // takes the press there.
    const bool fixedArea = wholeScreen_ || sharedWindow_;
    if (state_ == kSharing && !annotating_ && !sharedWindow_)
        SetCaptureStatus(kPaused);
    drag.lockX = drag.lockY = -1;
    if (fixedArea && !annotating_) {
        event.Skip();
        return;
    }
    const wxPoint at = wxGetMousePosition();
    if (annotating_) {
        // The pointer is held over the whole screen: a press outside the
        // area ends annotation, as a press on another window would.
        wxRect area;
        GetShareRect(area);
        if (!area.Contains(at)) {
            wxCommandEvent off(wxEVT_MENU, ID_SHARE_ANNOTATION);
            off.SetInt(1);
            GetEventHandler()->AddPendingEvent(off);
            return;
        }
    } else {
        const wxSize screen = ScreenSize();
        drag.screenWidth = screen.x;
        drag.screenHeight = screen.y;
    }
    // A held pointer comes here anyway; without it the drag takes it.
    if (!(annotating_ && holdingPointer_) && !HasCapture())
        CaptureMouse();
    drag.dragging = true;
    drag.previous = at;
}

void NSharedFrm::OnLeftUp(wxMouseEvent& event)
{
    if (drag.dragging) {
        if (HasCapture())
            ReleaseMouse();
        drag.dragging = false;
        // The server is re-targeted once per drag, at its end.
        if (!annotating_)
            UpdateServerRect();
    }
    SetCaptureStatus(-1);
    event.Skip();
}

void NSharedFrm::UpdateZoneCursor(const wxPoint& screenPos)
{
    hitZone_ = kZoneMove;
    if (annotating_) {
        SetCursor(cursors_[kPencilCursor]);
        return;
    }
    if (wholeScreen_ || sharedWindow_) {
        SetCursor(*wxSTANDARD_CURSOR);
        return;
    }
    const wxPoint p = ScreenToClient(screenPos);
    const wxSize size = GetSize();
    hitZone_ = FindHitZone(p.x, p.y, size.x, size.y);
    SetCursor(cursors_[hitZone_ == kZoneMove ? kMoveCursor : kZoneCursor[hitZone_]]);
}

void NSharedFrm::DrawStroke(const wxPoint& from, const wxPoint& to)
{
    if (!strokes_.IsOk())
        return;
    const wxPoint a = ScreenToClient(from) - wxPoint(kBorderWidth, kBorderWidth);
    const wxPoint b = ScreenToClient(to) - wxPoint(kBorderWidth, kBorderWidth);
    // The piece of the area the segment touches.
    const int reach = pen_.GetWidth() + 1;
    wxRect box(wxPoint(std::min(a.x, b.x) - reach, std::min(a.y, b.y) - reach),
               wxPoint(std::max(a.x, b.x) + reach, std::max(a.y, b.y) + reach));
    box.Intersect(wxRect(0, 0, strokes_.GetWidth(), strokes_.GetHeight()));
    if (box.IsEmpty())
        return;
    // The segment's shape: white on black.
    wxBitmap shape(box.width, box.height, 24);
    {
        wxMemoryDC mask(shape);
        mask.SetBackground(*wxBLACK_BRUSH);
        mask.Clear();
        mask.SetPen(wxPen(*wxWHITE, pen_.GetWidth(), wxPENSTYLE_SOLID));
        mask.DrawLine(a - box.GetTopLeft(), b - box.GetTopLeft());
    }
    const wxColour colour = pen_.GetColour();
    wxImage piece(box.width, box.height);
    if (penStyle_ == 1) {
        piece.SetRGB(wxRect(0, 0, box.width, box.height), colour.Red(), colour.Green(), colour.Blue());
    } else {
        // Highlighting keeps dark pixels dark: each pixel under the stroke
        // becomes the AND of the pen colour and what the screen shows there.
        // The toolkit's screen context reads nothing back under GTK 3, so the
        // pixels come from the X server itself.
        wxRect area;
        GetShareRect(area);
        std::vector<uint8_t> rgb;
        if (ReadScreenRgb(static_cast<Display*>(wxGetX11Display()), area.x + box.x, area.y + box.y, box.width,
                          box.height, rgb))
            std::copy(rgb.begin(), rgb.end(), piece.GetData());
        unsigned char* pixel = piece.GetData();
        for (int i = 0; i < box.width * box.height; ++i, pixel += 3) {
            pixel[0] &= colour.Red();
            pixel[1] &= colour.Green();
            pixel[2] &= colour.Blue();
        }
    }
    wxBitmap painted(piece, 24);
    painted.SetMask(new wxMask(shape, *wxBLACK));
    {
        wxMemoryDC canvas(strokes_);
        canvas.DrawBitmap(painted, box.GetTopLeft(), true);
    }
    wxRegion segment(shape, *wxBLACK);
    if (segment.IsEmpty())
        return;
    segment.Offset(box.x, box.y);
    strokeRegion_.Union(segment);
    ApplyAnnotationShape();
    RefreshRect(wxRect(box.x + kBorderWidth, box.y + kBorderWidth, box.width, box.height), false);
}

void NSharedFrm::OnMotion(wxMouseEvent& event)
{
    wxPoint current = wxGetMousePosition();
    if (!drag.dragging) {
        UpdateZoneCursor(current);
        event.Skip();
        return;
    }
    if (!event.LeftIsDown()) {
        event.Skip();
        return;
    }
    const int dx = current.x - drag.previous.x;
    const int dy = current.y - drag.previous.y;
    if (dx == 0 && dy == 0)
        return;
    if (annotating_) {
        if (drag.lockX >= 0) {
            current.x = drag.lockX;
        } else if (drag.lockY >= 0) {
            current.y = drag.lockY;
        } else if (event.ShiftDown()) {
            if (std::abs(dx) < std::abs(dy))
                current.x = drag.lockX = current.x;
            else
                current.y = drag.lockY = current.y;
        }
        DrawStroke(drag.previous, current);
    } else if (hitZone_ == kZoneMove) {
        const FrameRect moved = MoveFrame(FrameRectNow(), dx, dy, drag.screenWidth, drag.screenHeight);
        PlaceFrame(wxRect(moved.x, moved.y, moved.width, moved.height));
        PlaceToolbar();
    } else {
        const FrameRect sized =
            ResizeFrame(FrameRectNow(), HitZone(hitZone_), dx, dy, drag.screenWidth, drag.screenHeight);
        PlaceFrame(wxRect(sized.x, sized.y, sized.width, sized.height));
        PlaceToolbar();
        SetHollow(true);
    }
    drag.previous = current;
    event.Skip();
}
