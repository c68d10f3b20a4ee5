#include "net/XmlFile.h"

#include "net/SiteConnection.h"
#include "net/UrlTransfer.h"
#include "util/Files.h"
#include "util/Log.h"

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>
#include <wx/filefn.h>
#include <wx/filename.h>
#include <wx/intl.h>
#include <wx/utils.h>
#include <wx/wfstream.h>

void XmlToString(const XmlNode& node, wxString& out)
{
    out.clear();
    node.WriteTo(out, L'\t', true);
}

bool XmlSaveText(wxOutputStream* stream, const XmlNode& node, wxString* out)
{
    if (!stream) {
        // Written straight into out: a copy of a long text costs as much as writing it.
        if (out) XmlToString(node, *out);
        return true;
    }
    wxString text;
    XmlToString(node, text);
    return WriteTextFile(*stream, text, wxConvUTF8);
}

void XmlAddDeclaration(XmlDocument&, XmlNode root)
{
    XmlNode declaration = root.AppendChild(XmlTypePi);
    declaration.SetName(L"xml");
    declaration.AppendAttribute(L"version", L"1.0");
    declaration.GetOrAddAttribute(L"encoding").SetValue(L"UTF-8");
}

XmlFile::XmlFile(const wxString& path, SiteConnection* site, bool viaFtp) : path_(path), site_(site), viaFtp_(viaFtp)
{
}

bool XmlFile::Write(XmlNode&) { return true; }
bool XmlFile::Read(XmlNode&) { return true; }

bool XmlFile::Save()
{
    XmlDocument document;
    XmlNode root = document.GetRoot();
    if (withDeclaration_) XmlAddDeclaration(document, root);
    if (!Write(root)) return false;
    if (path_.empty() || site_) {
        XmlSaveText(nullptr, root, &lastText_);
        if (!site_ || path_.empty()) return true;
        const wxScopedCharBuffer bytes = lastText_.utf8_str();
        return viaFtp_ ? site_->FtpUploadData(path_, bytes.data(), bytes.length(), true)
                       : site_->ScriptUploadData(path_, bytes.data(), bytes.length(), "644", true);
    }
    return SaveLocal(root);
}

// The text goes to a temporary file in the same folder, which then replaces the
// old file in one step: an interrupted save leaves the old file as it was.
bool XmlFile::SaveLocal(const XmlNode& root)
{
    const wxFileName target(path_);
    const wxString temp = wxFileName::CreateTempFileName(target.GetPathWithSep() + "." + target.GetFullName());
    if (temp.empty()) {
        ReportError(_("Couldn't create file '%s'."), path_);
        return false;
    }
    bool ok;
    {
        wxFileOutputStream stream(temp);
        ok = stream.IsOk() && XmlSaveText(&stream, root, nullptr) && stream.Close();
    }
    struct stat old;
    if (ok && stat(path_.fn_str(), &old) == 0) chmod(temp.fn_str(), old.st_mode & 07777);
    if (ok && !wxRenameFile(temp, path_, true)) {
        ReportError(_("Couldn't write file '%s'."), path_);
        ok = false;
    }
    if (!ok) wxRemoveFile(temp);
    return ok;
}

// A regular file of 2 bytes or more within the size limit is read straight
// into the document's buffer and parsed there; anything else is refused, to be
// read the usual way.
XmlReadResult XmlFile::ReadLocal(XmlDocument& document) const
{
    const int fd = open(path_.fn_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return XmlReadRefused;
    struct stat status;
    XmlReadResult result = XmlReadRefused;
    if (fstat(fd, &status) == 0 && S_ISREG(status.st_mode) && status.st_size >= 2 &&
        size_t(status.st_size) <= kMaxTextFileBytes) {
        const auto fill = [fd](char* into, size_t bytes) {
            while (bytes > 0) {
                const ssize_t got = read(fd, into, bytes);
                if (got < 0 && errno == EINTR) continue;
                if (got <= 0) return false;
                into += got;
                bytes -= size_t(got);
            }
            return true;
        };
        result = XmlReadDocumentUtf8(size_t(status.st_size), fill, document, XmlFieldFileFlags);
    }
    close(fd);
    return result;
}

bool XmlFile::Load()
{
    for (int reads = 1, pause = 10;; ++reads, pause = std::min(pause * 2, 200)) {
        XmlDocument document;
        if (LoadDocument(document)) {
            XmlNode root = document.GetRoot();
            return Read(root);
        }
        if (!malformed_ || !site_ || reads >= reads_) {
            if (malformed_) {
                // A site request's query may hold the room's code.
                const wxString name = site_ ? UrlTransfer::AddressForLog(path_) : path_;
                if (reads > 1)
                    Log("Couldn't read '%s': the file was not well-formed XML in %d reads.", name, reads);
                else
                    Log("Couldn't read '%s': the file is not well-formed XML.", name);
            }
            return false;
        }
        wxMilliSleep(pause);
    }
}

bool XmlFile::LoadDocument(XmlDocument& document)
{
    malformed_ = false;
    // A local file is read straight into the parse's own buffer and checked
    // there; other bytes are copied and checked into it.
    XmlReadResult result = XmlReadRefused;
    std::vector<char> local;
    const char* data = nullptr;
    size_t length = 0;
    if (site_) {
        data = site_->ReadSiteBytes(path_, length, false);
        if (!data) {
            const wxString error = site_->GetHttp().GetErrorText();
            if (!error.empty()) AppendLog(error);
            return false;
        }
    } else {
        if (path_.empty() || !wxFileName::FileExists(path_)) return false;
        result = ReadLocal(document);
        // A refused file is read again through a stream, which reports what
        // went wrong and cuts the text at a NUL.
        if (result == XmlReadRefused) {
            wxFileInputStream stream(path_);
            if (!stream.IsOk() || !ReadFileBytes(stream, local)) return false;
            data = local.data();
            length = local.size();
        }
    }
    // A cut or damaged file must not load as a partial record, which a later
    // save would write back without the rest; what files in the field hold
    // where the meaning is plain (a byte-order mark, a bare '&' in a link,
    // text before the root) is read. Bytes that are not UTF-8 are no file of ours.
    if (result == XmlReadRefused) {
        if (length < 2) {
            malformed_ = true;
            return false;
        }
        result = XmlParseDocumentUtf8(data, length, document, XmlFieldFileFlags) ? XmlReadParsed : XmlReadNotWellFormed;
    }
    malformed_ = result != XmlReadParsed;
    return !malformed_;
}
