// The Playback page of a recording's properties: the list of its events with
// their times and labels, which labels the player shows, and the edit of an
// event's time and label. Edits act on the record's event list and set its
// events-changed mark; Cancel gives the list back as it was at the opening.
#include "meeting/MeetingDialogIds.h"
#include "meeting/MeetingDialogRules.h"
#include "meeting/MeetingEventBodiless.h"
#include "meeting/MeetingHost.h"
#include "meeting/NEditEventDlg.h"
#include "meeting/MeetingRoom.h"
#include "meeting/NMeetingInfoDlg.h"
#include "net/SiteConnection.h"
#include "net/SiteFailure.h"
#include "util/Log.h"
#include "util/TextUtil.h"
#include "util/DrawnPicture.h"

#include <wx/bitmap.h>
#include <wx/checkbox.h>
#include <wx/intl.h>
#include <wx/listctrl.h>
#include <wx/menu.h>
#include <wx/panel.h>

namespace {

constexpr int kCheckImage = 0;

// A green check mark, 16 by 16, on a transparent background.
wxBitmapBundle MakeCheckMark()
{
    return DrawBothSizes(wxSize(16, 16), [](wxDC& dc) {
        dc.SetPen(wxPen(wxColour(0x21, 0xA1, 0x21), 2));
        dc.DrawLine(3, 8, 6, 12);
        dc.DrawLine(6, 12, 13, 4);
    });
}

wxString TimeText(int64_t seconds) { return wxTimeSpan::Seconds(wxLongLong(seconds)).Format("%H:%M:%S"); }

wxTimeSpan SecondsSpan(int64_t seconds) { return wxTimeSpan::Seconds(wxLongLong(seconds)); }

}  // namespace

void NMeetingInfoDlg::PreparePlayback()
{
    eventMenu_ = std::make_unique<wxMenu>();
    eventMenu_->AppendCheckItem(ID_MEETING_SHOW_LABEL, _("Show"));
    eventMenu_->AppendSeparator();
    eventMenu_->Append(ID_MEETING_EDIT_EVENT, _("Edit..."));

    eventList_->InsertColumn(0, _("Time"));
    eventList_->InsertColumn(1, _("Label"));
    eventList_->SetColumnWidth(0, 90);
    eventList_->SetColumnWidth(1, 260);
    wxVector<wxBitmapBundle> images;
    images.push_back(MakeCheckMark());
    eventList_->SetSmallImages(images);
}

void NMeetingInfoDlg::OpenPlayback()
{
    // The page is filled more than once while the dialog opens; the list is
    // asked for once, and a failure other than a list not made yet is said.
    if (events.empty() && !eventsAsked_ && room) {
        eventsAsked_ = true;
        if (!LoadEvents()) ReportEventsFailure();
    }
    // The list as it stands now is what Cancel gives back.
    openedEvents_ = CopyMeetingEvents(events);
    openedEventsChanged_ = eventsChanged;
    playbackOpened_ = openedEvents_.size() == events.size();
    FillEventList(showHidden_, nullptr);
    playbackPage_->Enable();
}

void NMeetingInfoDlg::RestorePlayback()
{
    if (!playbackOpened_) return;
    eventList_->DeleteAllItems();
    events.swap(openedEvents_);
    openedEvents_.clear();
    eventsChanged = openedEventsChanged_;
    playbackOpened_ = false;
}

void NMeetingInfoDlg::FillEventList(bool showHidden, const MeetingEvent* select)
{
    EnsureFace();
    if (status != MeetingRecorded) return;
    eventList_->Freeze();
    eventList_->DeleteAllItems();
    for (const auto& event : events) {
        if (!event->showLabel && !showHidden) continue;
        const long row = eventList_->InsertItem(eventList_->GetItemCount(), TimeText(event->time),
                                                event->showLabel ? kCheckImage : -1);
        eventList_->SetItemPtrData(row, wxUIntPtr(event.get()));
        eventList_->SetItem(row, 1, event->label);
        if (event.get() == select) eventList_->SetItemState(row, wxLIST_STATE_SELECTED, wxLIST_STATE_SELECTED);
    }
    eventList_->Thaw();
}

MeetingEvent* NMeetingInfoDlg::GetSelectedEvent() const
{
    const long row = eventList_->GetNextItem(-1, wxLIST_NEXT_ALL, wxLIST_STATE_SELECTED);
    if (row < 0) return nullptr;
    auto* event = reinterpret_cast<MeetingEvent*>(eventList_->GetItemData(row));
    // Rows point into the record's list; an event no longer there is no selection.
    return FindEvent(event) < events.size() ? event : nullptr;
}

size_t NMeetingInfoDlg::FindEvent(const MeetingEvent* event) const
{
    for (size_t i = 0; i < events.size(); ++i)
        if (events[i].get() == event) return i;
    return events.size();
}

void NMeetingInfoDlg::OnDisplayHiddenClick(wxCommandEvent&)
{
    FillEventList(hiddenEventsSwitch_->GetValue(), GetSelectedEvent());
}

void NMeetingInfoDlg::OnEventRightClick(wxListEvent& event)
{
    eventList_->SetItemState(event.GetIndex(), wxLIST_STATE_SELECTED, wxLIST_STATE_SELECTED);
    const MeetingEvent* selected = GetSelectedEvent();
    if (!selected) return;
    eventMenu_->Enable(ID_MEETING_SHOW_LABEL, IsLabelSwitchable(events, FindEvent(selected)));
    eventMenu_->Check(ID_MEETING_SHOW_LABEL, selected->showLabel);
    PopupMenu(eventMenu_.get(), eventList_->GetPosition() + event.GetPoint());
}

void NMeetingInfoDlg::OnEventActivated(wxListEvent&)
{
    wxCommandEvent edit(wxEVT_MENU, ID_MEETING_EDIT_EVENT);
    edit.SetEventObject(this);
    wxPostEvent(this, edit);
}

void NMeetingInfoDlg::OnShowLabel(wxCommandEvent&)
{
    MeetingEvent* selected = GetSelectedEvent();
    if (!selected) return;
    // The menu showed the flag as it was; choosing it asks for the opposite.
    selected->showLabel = !selected->showLabel;
    selected->presentFlags |= EventHasShowLabel;
    eventsChanged = true;
    FillEventList(hiddenEventsSwitch_->GetValue(), selected);
}

void NMeetingInfoDlg::OnEditEvent(wxCommandEvent&)
{
    MeetingEvent* selected = GetSelectedEvent();
    if (!selected) return;
    const size_t position = FindEvent(selected);
    const size_t count = events.size();

    NEditEventDlg dialog(this, ID_MEETING_EDIT_EVENT_DIALOG, _("Edit Event"), wxDefaultPosition, wxSize(400, 300),
                         wxCAPTION | wxCLOSE_BOX);
    const wxTimeSpan time = SecondsSpan(selected->time);
    if (position > 0 && position + 1 < count) {
        dialog.SetTimeCode(time, SecondsSpan(events[position - 1]->time), SecondsSpan(events[position + 1]->time),
                           true);
    } else {
        // The first and the last event keep their times; a single event is
        // both, so only its label can change.
        dialog.SetTimeCode(time, time, time, false);
    }
    dialog.SetEventLabel(selected->label);
    if (dialog.ShowModal() != wxID_OK) return;

    wxTimeSpan edited;
    if (!dialog.GetTimeCode(edited)) return;
    selected->time = edited.GetMilliseconds().GetValue() / 1000;
    selected->label = dialog.GetEventLabel();
    selected->presentFlags |= EventHasLabel;
    FillEventList(hiddenEventsSwitch_->GetValue(), selected);
    eventsChanged = true;
}

void NMeetingInfoDlg::OnAddLabel(wxCommandEvent&)
{
    const MeetingEvent* selected = GetSelectedEvent();
    const size_t position = FindEvent(selected);
    if (!selected || position == 0) return;
    auto label = std::make_unique<AddLabelEvent>();
    label->senderId = GetMeetingHost().GetUserID();
    label->time = selected->time;
    label->label = _("Label");
    label->showLabel = true;
    label->presentFlags = EventHasAll;
    const MeetingEvent* added = label.get();
    events.insert(events.begin() + long(position), std::move(label));
    FillEventList(hiddenEventsSwitch_->GetValue(), added);
    eventsChanged = true;
}

void NMeetingInfoDlg::OnDeleteEvent(wxCommandEvent&)
{
    const MeetingEvent* selected = GetSelectedEvent();
    if (!selected) return;
    eventList_->DeleteAllItems();
    events.erase(events.begin() + long(FindEvent(selected)));
    eventsChanged = true;
    FillEventList(hiddenEventsSwitch_->GetValue(), nullptr);
}
