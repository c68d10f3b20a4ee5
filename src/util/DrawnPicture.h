// Small pictures drawn by code (list-row marks, status dots), made at their
// own size and again at double size for screens scaled by two.
#pragma once

#include <functional>

#include <wx/bmpbndl.h>
#include <wx/dc.h>

// Runs draw on a white picture of size (in the picture's own pixels) and on
// one twice as large whose drawing is scaled by two, so round and slanted
// edges are drawn again on the finer grid; white is transparent in both.
// GUI thread only.
wxBitmapBundle DrawBothSizes(const wxSize& size, const std::function<void(wxDC&)>& draw);
