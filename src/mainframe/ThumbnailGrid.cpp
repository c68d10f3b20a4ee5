// Thumbnails in rows that fit the width, labels centred under them.
#include "mainframe/ThumbnailGrid.h"

#include <wx/dcbuffer.h>
#include <wx/dcclient.h>
#include <wx/imaglist.h>
#include <wx/listbase.h>
#include <wx/renderer.h>
#include <wx/settings.h>

#include <algorithm>

namespace {

// In the window's own (logical, scale-independent) pixels.
constexpr int kMargin = 4;       // around the whole grid
constexpr int kPadding = 8;      // around a picture inside its cell
constexpr int kLabelGap = 4;     // between a picture and its label
constexpr int kLabelInset = 3;   // left and right of a label's text, inside its highlight
constexpr int kFrameWidth = 2;   // of the selected picture's frame
constexpr int kScrollStep = 10;  // one line of the scroll bars and the wheel
const wxString kEllipsis = wxString::FromUTF8("\xe2\x80\xa6");

}  // namespace

// wxWANTS_CHARS lets the arrow keys, Enter and Tab reach OnKeyDown instead of being used up by
// dialog navigation.
ThumbnailGrid::ThumbnailGrid(wxWindow* parent, wxWindowID id, const wxPoint& pos, const wxSize& size)
    : wxScrolledCanvas(parent, id, pos, size, wxWANTS_CHARS | wxBORDER_THEME | wxVSCROLL | wxHSCROLL)
{
    // wxAutoBufferedPaintDC in OnPaint requires this style; the background is then cleared there
    // and not by the system.
    SetBackgroundStyle(wxBG_STYLE_PAINT);
    SetScrollRate(FromDIP(kScrollStep), FromDIP(kScrollStep));
    Bind(wxEVT_PAINT, &ThumbnailGrid::OnPaint, this);
    Bind(wxEVT_SIZE, &ThumbnailGrid::OnSize, this);
    Bind(wxEVT_LEFT_DOWN, &ThumbnailGrid::OnLeftDown, this);
    Bind(wxEVT_LEFT_DCLICK, &ThumbnailGrid::OnLeftDoubleClick, this);
    Bind(wxEVT_KEY_DOWN, &ThumbnailGrid::OnKeyDown, this);
    Bind(wxEVT_SET_FOCUS, &ThumbnailGrid::OnFocusChanged, this);
    Bind(wxEVT_KILL_FOCUS, &ThumbnailGrid::OnFocusChanged, this);
    // OnPaint reads the system colours anew each time, so a repaint is enough to pick up the new
    // ones.
    Bind(wxEVT_SYS_COLOUR_CHANGED, [this](wxSysColourChangedEvent& event) {
        Refresh();
        event.Skip();
    });
    Relayout();
}

// The labels alone decide the number of items. The layout is redone because both the item count
// and the picture size may have changed.
void ThumbnailGrid::SetItems(wxImageList* pictures, const wxArrayString& labels)
{
    pictures_ = pictures;
    labels_ = labels;
    // Set directly and not through Select, which would refresh a cell of the old layout.
    selection_ = -1;
    Scroll(0, 0);
    Relayout();
    Refresh();
}

void ThumbnailGrid::Clear()
{
    SetItems(nullptr, wxArrayString());
}

wxString ThumbnailGrid::GetItemText(long item) const
{
    return item >= 0 && item < GetItemCount() ? labels_[item] : wxString();
}

// Selecting the item that is already selected does nothing, so no second event goes out. Clearing
// with -1 repaints the old cell but sends no event.
void ThumbnailGrid::Select(long item)
{
    if (item < -1 || item >= GetItemCount() || item == selection_)
        return;
    const long previous = selection_;
    selection_ = item;
    // Refreshing the cell is enough: the frame lies in the padding and the label is cut to the
    // cell's width.
    if (previous >= 0)
        RefreshRect(GetItemRect(previous));
    if (item < 0)
        return;
    RefreshRect(GetItemRect(item));
    // Sent last, so that a handler calling GetSelection already gets the new item.
    SendListEvent(wxEVT_LIST_ITEM_SELECTED, item);
}

void ThumbnailGrid::EnsureVisible(long item)
{
    if (item < 0 || item >= GetItemCount())
        return;
    int stepX = 1, stepY = 1;
    GetScrollPixelsPerUnit(&stepX, &stepY);
    // Keeps the divisions below from dividing by zero.
    stepY = std::max(stepY, 1);
    const wxRect cell = CellInArea(item);
    // The view start is in scroll steps, the cell in pixels; this brings both to pixels.
    const int top = GetViewStart().y * stepY;
    const int height = GetClientSize().y;
    // Scroll takes steps, and -1 leaves the horizontal position alone. Upwards the step is rounded
    // down so the cell's top shows, downwards it is rounded up so its bottom shows. With step 10,
    // height 200 and bottom 305, (306 - 200 + 9) / 10 is 11, and the view covers 110 to 309.
    if (cell.y < top)
        Scroll(-1, cell.y / stepY);
    else if (cell.GetBottom() >= top + height)
        Scroll(-1, (cell.GetBottom() + 1 - height + stepY - 1) / stepY);
}

wxSize ThumbnailGrid::PictureSize() const
{
    // The list's own size: slides whose thumbnails could not be read keep
    // their place.
    return pictures_ ? pictures_->GetSize() : wxSize();
}

wxSize ThumbnailGrid::CellSize() const
{
    // At 100% scale a 160x120 picture and a character height of 16 give a cell of 176 by 156: 120
    // + 16 padding + 4 gap + 16 label.
    const wxSize picture = PictureSize();
    return {picture.x + 2 * FromDIP(kPadding),
            picture.y + 2 * FromDIP(kPadding) + FromDIP(kLabelGap) + GetCharHeight()};
}

// Does not check item; callers make sure it is in range. With 3 columns, item 7 is in column 1 of
// row 2.
wxRect ThumbnailGrid::CellInArea(long item) const
{
    const wxSize cell = CellSize();
    const int column = static_cast<int>(item % columns_);
    const int row = static_cast<int>(item / columns_);
    return {FromDIP(kMargin) + column * cell.x, FromDIP(kMargin) + row * cell.y, cell.x, cell.y};
}

wxRect ThumbnailGrid::GetItemRect(long item) const
{
    // The empty rectangle stands for "no such item"; GetPictureRect and LabelRect test for it.
    if (item < 0 || item >= GetItemCount())
        return {};
    wxRect cell = CellInArea(item);
    cell.SetPosition(CalcScrolledPosition(cell.GetPosition()));
    return cell;
}

wxRect ThumbnailGrid::GetPictureRect(long item) const
{
    const wxRect cell = GetItemRect(item);
    if (cell.IsEmpty())
        return {};
    const wxSize picture = PictureSize();
    return {cell.x + (cell.width - picture.x) / 2, cell.y + FromDIP(kPadding), picture.x, picture.y};
}

// Measures with the font set in dc, so the caller sets it first. Characters go from the end until
// the rest fits together with the ellipsis; if none fits, the ellipsis alone is returned. The item
// must be valid.
wxString ThumbnailGrid::ShownLabel(wxDC& dc, long item) const
{
    const int room = CellSize().x - 2 * FromDIP(kLabelInset);
    wxString label = labels_[item];
    if (dc.GetTextExtent(label).x <= room)
        return label;
    while (!label.empty() && dc.GetTextExtent(label + kEllipsis).x > room)
        label.RemoveLast();
    return label + kEllipsis;
}

wxRect ThumbnailGrid::GetLabelRect(long item) const
{
    if (item < 0 || item >= GetItemCount())
        return {};
    // Used for measuring only. It needs the same font as OnPaint, or the result would differ from
    // the label drawn.
    wxClientDC dc(const_cast<ThumbnailGrid*>(this));
    dc.SetFont(GetFont());
    return LabelRect(dc, item, ShownLabel(dc, item));
}

wxRect ThumbnailGrid::LabelRect(wxDC& dc, long item, const wxString& shown) const
{
    const wxRect picture = GetPictureRect(item);
    if (picture.IsEmpty())
        return {};
    // The width includes the inset on both sides, as the rectangle is also the highlight. A
    // picture at x 12, 160 wide, has its centre at 92; a 60 pixel text makes the label 66 wide,
    // starting at 59.
    const int width = dc.GetTextExtent(shown).x + 2 * FromDIP(kLabelInset);
    const int centre = picture.x + picture.width / 2;
    return {centre - width / 2, picture.GetBottom() + 1 + FromDIP(kLabelGap), width, GetCharHeight()};
}

long ThumbnailGrid::HitTest(const wxPoint& point) const
{
    const wxPoint inArea = CalcUnscrolledPosition(point);
    const wxSize cell = CellSize();
    // The margin is tested before dividing, since integer division rounds a small negative offset
    // to 0 and would report the first column or row. The size test prevents a division by zero.
    if (cell.x <= 0 || cell.y <= 0 || inArea.x < FromDIP(kMargin) || inArea.y < FromDIP(kMargin))
        return -1;
    const int column = (inArea.x - FromDIP(kMargin)) / cell.x;
    const int row = (inArea.y - FromDIP(kMargin)) / cell.y;
    // Without this, a point in the blank strip right of a row would count as an item of the next
    // row.
    if (column >= columns_)
        return -1;
    const long item = static_cast<long>(row) * columns_ + column;
    // The last row may be only partly filled.
    return item < GetItemCount() ? item : -1;
}

// Must run whenever the items, the picture size or the window size change, because CellInArea and
// HitTest rely on columns_. It keeps columns_ at 1 or more, so dividing by it is valid.
void ThumbnailGrid::Relayout()
{
    const wxSize cell = CellSize();
    const wxSize client = GetClientSize();
    const int margins = 2 * FromDIP(kMargin);
    // A client width of 600 with cells of 176 gives (600 - 8) / 176 = 3 columns.
    columns_ = cell.x > 0 ? std::max(1, (client.x - margins) / cell.x) : 1;
    // Rounds up: 7 items in 3 columns take 3 rows, and no items take none.
    const int rows = (GetItemCount() + columns_ - 1) / columns_;
    // No wider than the window unless a single picture is: rows never scroll sideways.
    SetVirtualSize(std::max(client.x, cell.x + margins), rows * cell.y + margins);
}

// Scrolls even when the item was selected before, so clicking a half-hidden selected item brings
// it into view. A handler of the selection event may replace the items; EnsureVisible checks the
// index again.
void ThumbnailGrid::SelectByUser(long item)
{
    Select(item);
    EnsureVisible(item);
}

void ThumbnailGrid::Activate(long item)
{
    // Enter without a selection arrives here as -1 and does nothing.
    if (item >= 0 && item < GetItemCount())
        SendListEvent(wxEVT_LIST_ITEM_ACTIVATED, item);
}

// The item must be valid, since its label is read. Handlers run before this returns. The index is
// set both in the event and in its item, so handlers can read either.
void ThumbnailGrid::SendListEvent(wxEventType type, long item)
{
    wxListEvent event(type, GetId());
    event.SetEventObject(this);
    event.m_itemIndex = item;
    event.m_item.SetId(item);
    event.m_item.SetText(labels_[item]);
    ProcessWindowEvent(event);
}

// The rectangles come in client coordinates with scrolling already applied, so the DC is not
// prepared for scrolling; doing both would shift the drawing twice.
void ThumbnailGrid::OnPaint(wxPaintEvent&)
{
    wxAutoBufferedPaintDC dc(this);
    dc.SetBackground(wxBrush(wxSystemSettings::GetColour(wxSYS_COLOUR_LISTBOX)));
    dc.Clear();
    dc.SetFont(GetFont());
    const wxColour text = wxSystemSettings::GetColour(wxSYS_COLOUR_LISTBOXTEXT);
    const wxColour highlight = wxSystemSettings::GetColour(wxSYS_COLOUR_HIGHLIGHT);
    const wxColour highlightText = wxSystemSettings::GetColour(wxSYS_COLOUR_HIGHLIGHTTEXT);
    const wxRect shown(wxPoint(0, 0), GetClientSize());
    // Without a selection the first item carries the focus rectangle; OnFocusChanged refreshes the
    // same one.
    const long focused = selection_ >= 0 ? selection_ : 0;
    for (long item = 0; item < GetItemCount(); ++item) {
        const wxRect cell = GetItemRect(item);
        if (!cell.Intersects(shown))
            continue;
        const wxRect picture = GetPictureRect(item);
        const bool selected = item == selection_;
        // There may be fewer pictures than labels; such an item keeps its cell and label.
        if (pictures_ && item < pictures_->GetImageCount())
            pictures_->Draw(static_cast<int>(item), dc, picture.x, picture.y, wxIMAGELIST_DRAW_TRANSPARENT);
        const wxString shownLabel = ShownLabel(dc, item);
        const wxRect label = LabelRect(dc, item, shownLabel);
        if (selected) {
            dc.SetBrush(*wxTRANSPARENT_BRUSH);
            dc.SetPen(wxPen(highlight, FromDIP(kFrameWidth)));
            // Inflated so that the frame lies around the picture, in the padding.
            dc.DrawRectangle(wxRect(picture).Inflate(FromDIP(kFrameWidth)));
            dc.SetBrush(wxBrush(highlight));
            dc.SetPen(*wxTRANSPARENT_PEN);
            dc.DrawRectangle(label);
        }
        dc.SetTextForeground(selected ? highlightText : text);
        dc.DrawText(shownLabel, label.x + FromDIP(kLabelInset), label.y);
        if (item == focused && HasFocus())
            wxRendererNative::Get().DrawFocusRect(this, dc, wxRect(cell).Deflate(1));
    }
}

void ThumbnailGrid::OnSize(wxSizeEvent& event)
{
    // A new width can change the number of columns and so move the cells, hence the full repaint.
    Relayout();
    Refresh();
    event.Skip();
}

void ThumbnailGrid::OnLeftDown(wxMouseEvent& event)
{
    // The event is not skipped, so the focus has to be taken here. A click on empty space keeps
    // the selection.
    SetFocus();
    const long item = HitTest(event.GetPosition());
    if (item >= 0)
        SelectByUser(item);
}

void ThumbnailGrid::OnLeftDoubleClick(wxMouseEvent& event)
{
    const long item = HitTest(event.GetPosition());
    if (item < 0)
        return;
    // The first click has usually selected the item already; Select then sends no second event.
    SelectByUser(item);
    Activate(item);
}

void ThumbnailGrid::OnKeyDown(wxKeyEvent& event)
{
    const long count = GetItemCount();
    const long last = count - 1;
    const long current = selection_;
    // At least one row, so that the page keys still move in a window lower than one cell.
    const int pageRows = std::max(1, GetClientSize().y / std::max(1, CellSize().y));
    long target = current;
    switch (event.GetKeyCode()) {
    case WXK_LEFT:
        target = current < 0 ? 0 : std::max(0L, current - 1);
        break;
    case WXK_RIGHT:
        target = current < 0 ? 0 : std::min(last, current + 1);
        break;
    case WXK_UP:
        // Stays put in the first row.
        target = current < 0 ? 0 : current >= columns_ ? current - columns_ : current;
        break;
    case WXK_DOWN:
        // Moves only if there is an item straight below: with 7 items in 3 columns, 3 goes to 6,
        // but 5 stays because 8 does not exist.
        target = current < 0 ? 0 : current + columns_ <= last ? current + columns_ : current;
        break;
    case WXK_PAGEUP:
        // Without a selection this also ends at 0, as the negative result is raised.
        target = std::max(0L, current - long(pageRows) * columns_);
        break;
    case WXK_PAGEDOWN:
        // Unlike the down key, this goes to the last item when the target lies past the end.
        target = current < 0 ? 0 : std::min(last, current + long(pageRows) * columns_);
        break;
    case WXK_HOME:
        target = 0;
        break;
    case WXK_END:
        target = last;
        break;
    case WXK_RETURN:
    case WXK_NUMPAD_ENTER:
        Activate(current);
        return;
    case WXK_TAB:
        // wxWANTS_CHARS brings Tab here as well, so the focus would be stuck in the grid without
        // this call.
        Navigate(event.ShiftDown() ? wxNavigationKeyEvent::IsBackward : wxNavigationKeyEvent::IsForward);
        return;
    default:
        event.Skip();
        return;
    }
    // In an empty grid the target is 0 or -1, neither of them an item.
    if (count > 0)
        SelectByUser(target);
}

void ThumbnailGrid::OnFocusChanged(wxFocusEvent& event)
{
    // Only this cell can show the focus rectangle, so the rest need no repaint.
    if (GetItemCount() > 0)
        RefreshRect(GetItemRect(selection_ >= 0 ? selection_ : 0));
    event.Skip();
}
