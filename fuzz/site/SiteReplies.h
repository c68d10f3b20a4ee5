// The meeting site's replies replayed from bytes, and one run of the readers
// of those replies that checks what they hand on. Shared by the fuzz target
// and the regression tests of the inputs it found.
//
// Input: replies one after another, each "<code byte><flags byte><header>\0<body>"
// and ended by the marker "\n--\n"; requests beyond the last reply fail.
#pragma once

#include <cstdint>
#include <set>
#include <string>
#include <vector>

#include "net/DataUploader.h"
#include "net/FtpListParser.h"
#include "net/SiteConnection.h"
#include "net/SiteFailure.h"
#include "net/SiteWalker.h"

namespace sitereplies {


inline const std::string kMarker = "\n--\n";

class SequencedReplies : public ReplySource {
public:
    SequencedReplies(const uint8_t* data, size_t size) : input_(reinterpret_cast<const char*>(data), size) {}

    SourcedReply Reply(const std::string& url, const std::vector<std::string>& commands) override
    {
        SourcedReply reply;
        // The uploader pauses a second before its one retry: its transfers
        // succeed here, and only its answer is the input's.
        const bool upload = url.find("nuploadfile") != std::string::npos;
        if (position_ >= input_.size() || ++served_ > 200) {
            reply.code = upload ? CURLE_OK : CURLE_COULDNT_CONNECT;
            return reply;
        }
        size_t end = input_.find(kMarker, position_);
        if (end == std::string::npos)
            end = input_.size();
        const std::string record = input_.substr(position_, end - position_);
        position_ = end + kMarker.size();
        if (record.size() < 2) {
            reply.code = upload ? CURLE_OK : CURLE_RECV_ERROR;
            return reply;
        }
        // Mostly success, else one of the results a transfer can end with.
        static const int kCodes[] = {CURLE_OK, CURLE_OK, CURLE_OK, CURLE_HTTP_RETURNED_ERROR,
                                     CURLE_OPERATION_TIMEDOUT, CURLE_REMOTE_ACCESS_DENIED};
        reply.code = upload ? CURLE_OK : kCodes[static_cast<uint8_t>(record[0]) % 6];
        const size_t split = record.find('\0', 2);
        reply.header = record.substr(2, split == std::string::npos ? std::string::npos : split - 2);
        if (split != std::string::npos)
            reply.body = record.substr(split + 1);
        const uint8_t flags = static_cast<uint8_t>(record[1]);
        if (flags & 1)
            reply.announcedLength = static_cast<long long>(reply.body.size());
        else if (flags & 2)
            reply.announcedLength = (1LL << 40) + flags;
        else if (flags & 4)
            reply.announcedLength = flags;
        if (reply.code == CURLE_OK && url.rfind("ftp://", 0) == 0 && commands.empty())
            RememberFtpListing(reply.body);
        if (reply.code == CURLE_OK && url.find("cmd=listdir") != std::string::npos)
            scriptLines_.push_back(reply.body);
        return reply;
    }

    // Is the name (a folder's trailing "/" removed) one that a served FTP listing holds?
    bool FtpListed(std::string name) const
    {
        if (!name.empty() && name.back() == '/')
            name.pop_back();
        return ftpNames_.count(name) != 0;
    }

    // Does a served level-2 listing hold a line that is the path alone or the
    // path followed by a blank and the numbers?
    bool ScriptListed(const std::string& path) const
    {
        for (const std::string& body : scriptLines_) {
            size_t start = 0;
            while (start <= body.size()) {
                size_t end = body.find('\n', start);
                if (end == std::string::npos)
                    end = body.size();
                const std::string line = body.substr(start, end - start);
                if (line == path || (line.size() > path.size() && line.compare(0, path.size(), path) == 0 &&
                                     line[path.size()] == ' '))
                    return true;
                start = end + 1;
            }
        }
        return false;
    }

private:
    void RememberFtpListing(const std::string& body)
    {
        for (const FtpListLine& line : ParseFtpListingLines(body)) {
            ftpNames_.insert(line.name);
            const size_t arrow = line.name.find(" -> ");
            if (line.isLink && arrow != std::string::npos)
                ftpNames_.insert(line.name.substr(0, arrow));
        }
    }

    std::string input_;
    size_t position_ = 0;
    int served_ = 0;
    std::set<std::string> ftpNames_;
    std::vector<std::string> scriptLines_;
};

// The last part of a walked path: what the server must have listed.
inline std::string LastPart(const wxString& path)
{
    std::string bytes = path.utf8_string();
    if (!bytes.empty() && bytes.back() == '/')
        bytes.pop_back();
    const size_t slash = bytes.rfind('/');
    return slash == std::string::npos ? bytes : bytes.substr(slash + 1);
}

// Stops the walk at the first name that no served listing holds.
class CheckingWalker : public SiteWalker {
public:
    CheckingWalker(const SequencedReplies& replies, std::string& fault) : replies_(replies), fault_(fault) {}

    int OnScriptFile(SiteConnection&, const wxString& path, unsigned, unsigned) override
    {
        return Check(replies_.ScriptListed(path.utf8_string()), path, kGoOn);
    }
    int OnScriptFolder(SiteConnection&, const wxString& path) override
    {
        return Check(replies_.ScriptListed(path.utf8_string()), path, kDescend);
    }
    int OnFtpFile(SiteConnection&, const wxString& path, uint32_t) override
    {
        return Check(replies_.FtpListed(LastPart(path)), path, kGoOn);
    }
    int OnFtpFolder(SiteConnection&, const wxString& path) override
    {
        return Check(replies_.FtpListed(LastPart(path)), path, kDescend);
    }

private:
    int Check(bool listed, const wxString& path, int answer)
    {
        if (listed) return answer;
        fault_ = "a walk handed on a name no listing holds: '" + path.utf8_string() + "'";
        return kStop;
    }

    const SequencedReplies& replies_;
    std::string& fault_;
};

// Runs the readers of the site's replies on the input: the file service's
// answers (getsize, iswritable, listdir at each level, get, rmdir), FTP
// listings and the PWD reply, HTTP status and announced body length, both
// walks, the text of a failed request and the uploader's answer. Returns what went wrong, empty when nothing.
inline std::string RunSiteReplies(const uint8_t* data, size_t size)
{
    std::string fault;
    SequencedReplies replies(data, size);
    SiteConnection site;
    site.GetHttp().SetReplySource(&replies);
    site.GetFtp().SetReplySource(&replies);
    site.SetSiteUrl("http://site/room");
    site.SetScriptLogin("4711", "code");

    int32_t fileSize = -1;
    if (site.ScriptGetSize("a.txt", fileSize) && fileSize < 0)
        return "getsize gave a negative size";
    bool writable = false;
    site.ScriptIsWritable("a.txt", writable);
    if (site.ScriptGet("a.txt", nullptr, false)) {
        size_t count = 0;
        site.GetHttp().GetResponseData(count);
    } else if (DescribeSiteFailure(site.GetHttp(), "http://site/room/a.txt", site.GetReplyText()).empty()) {
        return "a failed request was told as no text";
    }
    (void)site.GetHttp().GetResponseCode();
    for (int level = 0; level <= 2; ++level) {
        wxArrayString lines;
        site.ScriptListDir(lines, "./", wxString(), level);
    }
    site.RmDir("./gone", false);

    CheckingWalker scriptWalker(replies, fault);
    scriptWalker.WalkScriptFolder(site, "./", true);
    if (!fault.empty())
        return fault;

    if (site.FtpLogin("ftp://site/", "user", "password", true)) {
        (void)site.GetFtpPath(wxString());
        CheckingWalker ftpWalker(replies, fault);
        ftpWalker.WalkFtpFolder(site, "room", true);
        if (!fault.empty())
            return fault;
    }

    UrlTransfer uploader;
    uploader.SetReplySource(&replies);
    const char block[] = "movie bytes";
    const int result = DataUploader::UploadBlock(sizeof block, block, "http://site/nuploadfile.php?a=1", "f=1", uploader);
    if (result != DataUploader::kUploaded && result != DataUploader::kTransferFailed &&
        result != DataUploader::kNotAuthorized && result != DataUploader::kScriptError)
        return "the uploader gave an unknown result";
    return std::string();
}

}  // namespace sitereplies
