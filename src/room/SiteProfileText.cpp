#include "room/SiteProfileText.h"

wxString NormalizeFolderUrl(const wxString& text)
{
    wxString url = text;
    if (url.empty())
        return url;
    // The scheme counts only where it stands: a typed address may carry
    // another address in its query.
    const wxString lower = url.Lower();
    if (!lower.StartsWith("http://") && !lower.StartsWith("https://"))
        url = "http://" + url;
    if (!url.EndsWith("/"))
        url += "/";
    return url;
}

wxString NormalizeFtpServer(const wxString& text)
{
    wxString server = text;
    if (server.StartsWith("ftp://"))
        server.Replace("ftp://", wxString());
    return server;
}

wxString NormalizeFolderPath(const wxString& text)
{
    wxString path = text;
    if (path.empty())
        return path;
    if (!path.EndsWith("/"))
        path += "/";
    if (!path.StartsWith("/"))
        path = "/" + path;
    return path;
}
