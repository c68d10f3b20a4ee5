#include "net/ShippedScripts.h"

wxString DeployedScriptName(const wxString& path, const wxString& phpExt)
{
    // Only the file's own extension changes: a folder whose name holds ".php"
    // keeps it, and so does an extension written in capitals.
    if (phpExt.empty() || phpExt == "php" || !path.EndsWith(".php") || IsSharedInclude(path) ||
        path.Contains("scopbin"))
        return path;
    return path.Left(path.length() - 4) + "." + phpExt;
}

bool IsSharedInclude(const wxString& path)
{
    const wxString leaf = path.AfterLast('/');
    return leaf.StartsWith("ninclude") && leaf.EndsWith(".php");
}
