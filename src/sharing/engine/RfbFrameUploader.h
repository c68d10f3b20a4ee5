// How the RFB client posts finished movies to the meeting site. The sharing
// session backs it with the site uploader; tests record the posts.
#pragma once

#include <cstddef>
#include <wx/string.h>

class WakeSignal;

class RfbFrameUploader {
public:
    virtual ~RfbFrameUploader() = default;
    // The upload script's address (with its query) and the site login.
    virtual bool SetTarget(const wxString& url, const wxString& user, const wxString& password) = 0;
    // Posts the block with "&" and query appended to the address; 0 on
    // success, else the uploader's error code (11, 12, 13).
    virtual int Upload(const void* data, size_t size, const wxString& query, bool async) = 0;
    virtual bool Close() = 0;
    // The capture's stop signal (may be none): once raised, a post in flight
    // ends at once and Upload answers with a code that the caller does not
    // report. Set while no upload runs; the default watches nothing.
    virtual void SetWakeSignal(const WakeSignal* /*wake*/) {}
};
