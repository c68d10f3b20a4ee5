// Keeps the warnings and criticals that GLib and GTK log (which they also
// print on standard error), so that a test fails on any of them.
#pragma once

#include <glib.h>

#include <string>
#include <vector>

namespace testsupport {

// The complaints logged since the watch began, as "domain: message".
inline std::vector<std::string>& GtkComplaints()
{
    static std::vector<std::string> complaints;
    return complaints;
}

// Every log message of GLib and GTK passes here (g_log() ones too, as no
// handler of their own is set): warnings and criticals are kept.
inline GLogWriterOutput KeepGtkComplaints(GLogLevelFlags level, const GLogField* fields, gsize count, gpointer data)
{
    if (level & (G_LOG_LEVEL_WARNING | G_LOG_LEVEL_CRITICAL | G_LOG_LEVEL_ERROR)) {
        std::string domain, message;
        for (gsize i = 0; i < count; ++i) {
            const std::string key = fields[i].key;
            const auto* value = static_cast<const char*>(fields[i].value);
            if (fields[i].length != -1 || !value)
                continue;
            if (key == "GLIB_DOMAIN")
                domain = value;
            else if (key == "MESSAGE")
                message = value;
        }
        GtkComplaints().push_back(domain + ": " + message);
    }
    return g_log_writer_default(level, fields, count, data);
}

// Sets the writer once for the process; GLib takes only the first.
inline void WatchGtkComplaints()
{
    static const bool set = [] {
        g_log_set_writer_func(KeepGtkComplaints, nullptr, nullptr);
        return true;
    }();
    (void)set;
}

}  // namespace testsupport
