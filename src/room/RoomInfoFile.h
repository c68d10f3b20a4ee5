// The local room file (".nrm", root "roominfo"): the room's site account, to
// open the same room on another computer. Values are escaped (line breaks as
// character references) so that any text comes back as typed.
#pragma once

#include "net/XmlFile.h"

class NRoomDlg;

class RoomInfoFile : public XmlFile {
public:
    RoomInfoFile(const wxString& path, NRoomDlg* room) : XmlFile(path, nullptr, false), room_(room) {}

    bool Write(XmlNode& root) override;
    // Takes the values of the first "roominfo" element. A file holding values
    // that cannot belong to a room (extension, default page, address) is
    // refused: reported, false, the room unchanged. No such element: true.
    bool Read(XmlNode& root) override;

private:
    NRoomDlg* room_;
};
