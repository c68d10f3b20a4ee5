// The session file: what another copy of the program needs to join a running
// meeting as a presenter (meeting folder, event folder, scripts, recording
// flag), left in the meeting folder as "<host user id>.xml". GUI thread only.
#pragma once

#include "net/XmlFile.h"

class UrlTransfer;

class SessionFile : public XmlFile {
public:
    // site (not owned) may be null: the path is then local.
    SessionFile(const wxString& path, SiteConnection* site);

    // Appends the "dravosc" element. The site login is written obscured and the
    // site password always empty: the file is readable by every attendee.
    bool Write(XmlNode& root) override;
    // Reads the attributes that are present. False, with the refusal
    // reported, without a "dravosc" element or with a meeting folder that is
    // not an http(s) URL or a script reference that could lead elsewhere;
    // the record then stays as it was.
    bool Read(XmlNode& root) override;

    wxString version;
    wxString meetingTitle;
    wxString meetingId;
    wxString meetingDir;
    wxString sessionDir;
    wxString login;
    wxString password;
    wxString frameDir;
    wxString uploadScript;
    wxString eventScript;
    wxString rcServer;
    wxString rcClient;
    wxString rcPassword;
    wxString rcUserID;
    wxString rcUserName;
    bool recording = false;
};

// The sharing key in a script reference of the session file ("share=" of its
// query), or empty.
wxString SessionShareKey(const wxString& scriptReference);

// The event folder of a session whose file names none (a password meeting's
// folder stays out of every public file): the site's password check beside
// the event script gives it for the meeting's password, which the presenter
// the host granted types as any attendee does (the file's sharing key, open
// to anyone, tells nobody the folder). Empty when the site gives none.
wxString AskSessionEventFolder(UrlTransfer& http, const SessionFile& session, const wxString& password);
