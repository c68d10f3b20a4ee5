// A room's files from arbitrary bytes, read into the room's record: the local
// room file (".nrm") and the site's "nmeetingroom.xml", each of which writes
// back to a file that reads back the same, and "nmeetinglist.xml", whose
// meetings load from a site that serves the same bytes for every request.
#include <cstdint>
#include <string>
#include <vector>

#include "meeting/NMeetingInfoDlg.h"
#include "net/PasswordObscuring.h"
#include "net/UrlTransfer.h"
#include "room/NRoomDlg.h"
#include "room/RoomInfoFile.h"
#include "room/RoomSiteFiles.h"
#include "support/FuzzGui.h"
#include "support/XmlFileCheck.h"

namespace {

class SameReply : public ReplySource {
public:
    SameReply(const uint8_t* data, size_t size) : body_(reinterpret_cast<const char*>(data), size) {}
    SourcedReply Reply(const std::string&, const std::vector<std::string>&) override
    {
        SourcedReply reply;
        // A meeting loads several files; beyond a few requests the site is gone.
        if (++served_ > 50) {
            reply.code = CURLE_COULDNT_CONNECT;
            return reply;
        }
        reply.body = body_;
        return reply;
    }

private:
    std::string body_;
    int served_ = 0;
};

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    fuzzgui::StartGui();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > 16384)
        return 0;
    return fuzzfiles::ReadInput(data, size, [&](XmlNode& root) {
        {
            NRoomDlg room(nullptr);
            RoomInfoFile file(wxString(), &room);
            // A password that cannot be obscured is left out of the file, by
            // design: such a room reads back without it.
            wxString obscured;
            if (file.Read(root) && EncodePassword(room.FTPPassword, obscured)) {
                NRoomDlg again(nullptr);
                RoomInfoFile back(wxString(), &again);
                fuzzfiles::CheckReadsBack(fuzzfiles::WrittenText(file), back);
            }
        }
        {
            NRoomDlg room(nullptr);
            MeetingRoomFile file(wxString(), nullptr, false, &room);
            if (file.Read(root)) {
                NRoomDlg again(nullptr);
                MeetingRoomFile back(wxString(), nullptr, false, &again);
                fuzzfiles::CheckReadsBack(fuzzfiles::WrittenText(file), back);
            }
        }
        NRoomDlg room(nullptr);
        SameReply site(data, size);
        room.site.GetHttp().SetReplySource(&site);
        room.site.GetFtp().SetReplySource(&site);
        room.site.SetSiteUrl("http://site/room");
        MeetingListFile list(wxString(), nullptr, false, &room);
        list.Read(root);
        (void)fuzzfiles::WrittenText(list);
    });
}
