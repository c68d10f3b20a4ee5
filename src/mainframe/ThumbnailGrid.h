// The slides view's pictures: thumbnails in rows as wide as the window, each
// label centred under its own picture. The toolkit's list control in icon
// view puts the label off-centre and computes rows from its item spacing
// rather than from the pictures, so the grid is laid out here.
#pragma once

#include <wx/arrstr.h>
#include <wx/scrolwin.h>

class wxImageList;

// One selected item at most. It reports as a list control does: a
// wxEVT_LIST_ITEM_SELECTED when an item becomes selected (by the user or by
// Select), a wxEVT_LIST_ITEM_ACTIVATED on a double click or Enter; both carry
// the item's index. GUI thread only.
class ThumbnailGrid : public wxScrolledCanvas {
public:
    ThumbnailGrid(wxWindow* parent, wxWindowID id, const wxPoint& pos = wxDefaultPosition,
                  const wxSize& size = wxDefaultSize);

    // Shows one item per label, item i with picture i of pictures. The grid
    // does not own pictures: it must live until the next SetItems or Clear.
    // The selection goes.
    void SetItems(wxImageList* pictures, const wxArrayString& labels);
    void Clear();

    int GetItemCount() const { return static_cast<int>(labels_.size()); }
    wxString GetItemText(long item) const;
    // The selected item, or -1.
    long GetSelection() const { return selection_; }
    // Selects item (-1: nothing) and reports it; out of range: nothing happens.
    void Select(long item);
    // Scrolls so that item is shown whole (as far as the window's height allows).
    void EnsureVisible(long item);

    // Items per row at the window's present width.
    int GetColumnCount() const { return columns_; }
    // In client coordinates: the item's cell, its picture, and its label as drawn.
    wxRect GetItemRect(long item) const;
    wxRect GetPictureRect(long item) const;
    wxRect GetLabelRect(long item) const;
    // The item under a point in client coordinates, or -1.
    long HitTest(const wxPoint& point) const;

private:
    wxSize PictureSize() const;
    wxSize CellSize() const;
    // Cell of item in the scrolled area's own coordinates.
    wxRect CellInArea(long item) const;
    // The label as it fits under the picture, and where it is drawn.
    wxString ShownLabel(wxDC& dc, long item) const;
    wxRect LabelRect(wxDC& dc, long item, const wxString& shown) const;
    void Relayout();
    void SelectByUser(long item);
    void Activate(long item);
    void SendListEvent(wxEventType type, long item);

    void OnPaint(wxPaintEvent& event);
    void OnSize(wxSizeEvent& event);
    void OnLeftDown(wxMouseEvent& event);
    void OnLeftDoubleClick(wxMouseEvent& event);
    void OnKeyDown(wxKeyEvent& event);
    void OnFocusChanged(wxFocusEvent& event);

    wxImageList* pictures_ = nullptr;
    wxArrayString labels_;
    long selection_ = -1;
    int columns_ = 1;
};
