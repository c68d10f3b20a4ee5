// Which program opens a type of file, from the freedesktop.org tables: the
// MIME type of an extension (shared-mime-info globs, else /etc/mime.types),
// the default application of that type (mimeapps.list, else mimeinfo.cache)
// and the program its desktop entry runs. Nothing is started here.
#pragma once

#include <string>

class FileAssociations {
public:
    // The MIME type for an extension given with or without its dot ("txt",
    // ".txt"), or empty when none is known.
    static std::string MimeTypeForExtension(const std::string& extension);

    // The desktop entry id ("org.gnome.gedit.desktop") of the default
    // application for the MIME type, or empty.
    static std::string DefaultApplication(const std::string& mimeType);

    // Full path of the executable that the desktop entry runs, or empty.
    static std::string DesktopEntryProgram(const std::string& desktopId);

    // All three steps: the full path of the program for the extension, or empty.
    static std::string ProgramForExtension(const std::string& extension);
};
