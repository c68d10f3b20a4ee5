#include "net/FtpProfile.h"
#include "net/SiteFailure.h"
#include "util/TextUtil.h"

#include "SettingsFixture.h"

#include <curl/curl.h>
#include <gtest/gtest.h>
#include <fstream>
#include <set>

namespace {

std::string Narrow(const wxString& text) { return text.utf8_string(); }

TEST(SiteFailureTest, CausesComeFromCurlStatusAndReply)
{
    const struct {
        const char* what;
        int code;
        long status;
        const char* reply;
        SiteFailureCause cause;
    } cases[] = {
        {"success", CURLE_OK, 200, "OK", SiteFailureCause::None},
        {"HTTP 401", CURLE_HTTP_RETURNED_ERROR, 401, "", SiteFailureCause::LoginRefused},
        // the proxy's login, which the site's login dialog cannot mend
        {"proxy 407", CURLE_HTTP_RETURNED_ERROR, 407, "", SiteFailureCause::ProxyLoginRefused},
        {"FTP login denied", CURLE_LOGIN_DENIED, 530, "", SiteFailureCause::LoginRefused},
        // the room's code or a meeting's key: the web login cannot mend it
        {"the scripts refuse the site code", CURLE_OK, 200, "ERROR: not authorized", SiteFailureCause::CodeRefused},
        {"HTTP 403", CURLE_HTTP_RETURNED_ERROR, 403, "", SiteFailureCause::Forbidden},
        {"FTP access denied", CURLE_REMOTE_ACCESS_DENIED, 550, "", SiteFailureCause::Forbidden},
        {"HTTP 404", CURLE_HTTP_RETURNED_ERROR, 404, "", SiteFailureCause::NotFound},
        {"FTP missing file", CURLE_REMOTE_FILE_NOT_FOUND, 550, "", SiteFailureCause::NotFound},
        {"refused connection", CURLE_COULDNT_CONNECT, 0, "", SiteFailureCause::NoConnection},
        {"unknown host", CURLE_COULDNT_RESOLVE_HOST, 0, "", SiteFailureCause::NoConnection},
        {"empty reply", CURLE_GOT_NOTHING, 0, "", SiteFailureCause::NoConnection},
        {"time-out", CURLE_OPERATION_TIMEDOUT, 0, "", SiteFailureCause::TimedOut},
        {"certificate", CURLE_PEER_FAILED_VERIFICATION, 0, "", SiteFailureCause::Certificate},
        // a handshake that failed before any certificate was judged
        {"TLS handshake", CURLE_SSL_CONNECT_ERROR, 0, "", SiteFailureCause::SecureConnection},
        {"scripts before the command", CURLE_OK, 200, "ERROR: unknown command", SiteFailureCause::StaleScripts},
        {"another script error", CURLE_OK, 200, "ERROR: not found", SiteFailureCause::Other},
        {"server error", CURLE_HTTP_RETURNED_ERROR, 500, "", SiteFailureCause::Other},
        {"a local write failure", CURLE_WRITE_ERROR, 200, "", SiteFailureCause::Other},
        // the status decides even when the body says otherwise
        {"401 with an error page", CURLE_HTTP_RETURNED_ERROR, 401, "ERROR: unknown command",
         SiteFailureCause::LoginRefused},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(ClassifySiteFailure(c.code, c.status, wxString::FromUTF8(c.reply)), c.cause);
    }
}

TEST(SiteFailureTest, ResumeIsOfferedOnlyWhereAnotherAttemptCanHelp)
{
    for (SiteFailureCause cause :
         {SiteFailureCause::LoginRefused, SiteFailureCause::CodeRefused, SiteFailureCause::ProxyLoginRefused,
          SiteFailureCause::Certificate, SiteFailureCause::StaleScripts})
        EXPECT_FALSE(ResumeCanHelp(cause)) << int(cause);
    for (SiteFailureCause cause : {SiteFailureCause::NotFound, SiteFailureCause::Forbidden,
                                   SiteFailureCause::NoConnection, SiteFailureCause::TimedOut, SiteFailureCause::Other})
        EXPECT_TRUE(ResumeCanHelp(cause)) << int(cause);
}

// Each cause has its own sentence that names the address without the login
// or query it may carry; only unknown causes fall back to the server's text.
TEST(SiteFailureTest, EachCauseNamesItselfAndHidesSecrets)
{
    const wxString address = "https://ann:s3cret@example.org/rooms/nftp.php?code=99";
    std::set<std::string> sentences;
    for (SiteFailureCause cause :
         {SiteFailureCause::LoginRefused, SiteFailureCause::CodeRefused, SiteFailureCause::ProxyLoginRefused,
          SiteFailureCause::Forbidden, SiteFailureCause::NotFound, SiteFailureCause::NoConnection,
          SiteFailureCause::TimedOut, SiteFailureCause::Certificate, SiteFailureCause::SecureConnection,
          SiteFailureCause::StaleScripts}) {
        const std::string text = Narrow(DescribeSiteFailure(cause, address, "libcurl says"));
        SCOPED_TRACE(text);
        EXPECT_NE(text.find("https://example.org/rooms/nftp.php"), std::string::npos);
        EXPECT_EQ(text.find("s3cret"), std::string::npos);
        EXPECT_EQ(text.find("code=99"), std::string::npos);
        EXPECT_EQ(text.find("libcurl says"), std::string::npos);
        sentences.insert(text);
    }
    EXPECT_EQ(sentences.size(), 10u) << "one sentence per cause";
    EXPECT_NE(Narrow(DescribeSiteFailure(SiteFailureCause::Other, address, "libcurl says")).find("libcurl says"),
              std::string::npos);
}

// A failure's text from what is known of it: the cause's sentence, else the
// detail that tells (libcurl's text, the HTTP status, the scripts' reply).
// Only a failed verification speaks of a certificate; the scripts' refusal
// speaks of the room's code, never of the web login.
TEST(SiteFailureTest, OneTextFromWhatIsKnown)
{
    const struct {
        const char* what;
        int code;
        long status;
        const char* reply;
        const char* curlText;
        const char* says;
        const char* never;
    } cases[] = {
        {"server error", CURLE_HTTP_RETURNED_ERROR, 500, "", "", "status 500", "certificate"},
        {"script error", CURLE_OK, 200, "ERROR: disk full", "", "ERROR: disk full", "refused"},
        {"a local write failure", CURLE_WRITE_ERROR, 200, "", "Failed writing body", "Failed writing body", "status"},
        {"no text from libcurl", CURLE_WRITE_ERROR, 0, "", "", "writing", "status"},
        {"the room's code", CURLE_OK, 200, "ERROR: not authorized", "", "room's code", "user name or password"},
        {"a plain handshake failure", CURLE_SSL_CONNECT_ERROR, 0, "", "wrong version number", "handshake",
         "certificate"},
        {"a certificate", CURLE_PEER_FAILED_VERIFICATION, 0, "", "self-signed", "certificate", "handshake"},
    };
    const wxString address = "https://example.org/rooms/";
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string text = Narrow(DescribeSiteFailure(c.code, c.status, wxString::FromUTF8(c.reply),
                                                            wxString::FromUTF8(c.curlText), address));
        EXPECT_NE(text.find("https://example.org/rooms/"), std::string::npos) << text;
        EXPECT_NE(text.find(c.says), std::string::npos) << text;
        EXPECT_EQ(text.find(c.never), std::string::npos) << text;
    }
}

TEST(SiteFailureTest, ALoginWrittenIntoAnAddressIsTakenOut)
{
    const struct {
        const char* url;
        bool taken;
        const char* left;
        const char* user;
        const char* password;
    } cases[] = {
        {"http://ann:s3cret@example.org/rooms/", true, "http://example.org/rooms/", "ann", "s3cret"},
        {"https://ann@example.org:8443/", true, "https://example.org:8443/", "ann", ""},
        {"http://a%40b:p%3Aw%C3%B6rd@example.org/x", true, "http://example.org/x", "a@b", "p:w\xc3\xb6rd"},
        {"http://ann:p@ss@example.org/", true, "http://example.org/", "ann", "p@ss"},
        {"http://example.org/people/@ann?x=a:b@c", false, "http://example.org/people/@ann?x=a:b@c", "", ""},
        {"http://example.org/rooms/", false, "http://example.org/rooms/", "", ""},
        {"example.org/rooms/", false, "example.org/rooms/", "", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.url);
        wxString url = wxString::FromUTF8(c.url), user, password;
        EXPECT_EQ(TakeUrlLogin(url, user, password), c.taken);
        EXPECT_EQ(Narrow(url), c.left);
        EXPECT_EQ(Narrow(user), c.user);
        EXPECT_EQ(Narrow(password), c.password);
    }
}

std::string FileText(const std::string& path)
{
    std::ifstream in(path);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// The site's web login is kept with the profile like its password: obscured,
// and only when it is to be remembered; a login typed into the folder
// address leaves the address before anything is stored.
TEST(SiteFailureTest, AProfileKeepsTheSitesLoginObscured)
{
    const struct {
        const char* what;
        bool remember;
        bool inAddress;
        bool rememberedBefore;  // an earlier save kept the login
    } cases[] = {
        {"remembered", true, false, false},
        {"not remembered", false, false, false},
        {"written into the address", true, true, false},
        {"no longer remembered", false, false, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TempSettings settings;
        FtpProfile profile("site");
        profile.user = "host";
        profile.password = "ftp-pass";
        profile.folderUrl = c.inAddress ? "http://ann:w3b-secret@example.org/rooms/" : "http://example.org/rooms/";
        if (c.inAddress) {
            profile.TakeLoginFromAddress();
        } else {
            profile.siteUser = "ann";
            profile.sitePassword = "w3b-secret";
        }
        EXPECT_EQ(Narrow(profile.folderUrl), "http://example.org/rooms/");
        settings.Store().SetPath("/FtpProfiles/Profile00");
        if (c.rememberedBefore) {
            ASSERT_TRUE(profile.Save(&settings.Store()));
        }
        profile.rememberSiteLogin = c.remember;
        ASSERT_TRUE(profile.Save(&settings.Store()));
        settings.Store().Flush();
        const std::string file = FileText(settings.FilePath());
        EXPECT_EQ(file.find("w3b-secret"), std::string::npos) << file;

        FtpProfile read("");
        read.Load(&settings.Store());
        EXPECT_EQ(Narrow(read.siteUser), c.remember ? "ann" : "");
        EXPECT_EQ(Narrow(read.sitePassword), c.remember ? "w3b-secret" : "");
        EXPECT_EQ(Narrow(read.folderUrl), "http://example.org/rooms/");
    }
}

// Settings of an earlier run that kept the login in the address: reading the
// profile takes it out, and saving it again stores the address clean.
TEST(SiteFailureTest, AStoredAddressWithALoginIsCleanedOnLoad)
{
    TempSettings settings;
    settings.Store().SetPath("/FtpProfiles/Profile00");
    settings.Store().Write("DirURL", "http://ann:w3b-secret@example.org/rooms/");
    FtpProfile profile("");
    profile.Load(&settings.Store());
    EXPECT_EQ(Narrow(profile.folderUrl), "http://example.org/rooms/");
    EXPECT_EQ(Narrow(profile.siteUser), "ann");
    EXPECT_EQ(Narrow(profile.sitePassword), "w3b-secret");
    ASSERT_TRUE(profile.Save(&settings.Store()));
    settings.Store().Flush();
    EXPECT_EQ(FileText(settings.FilePath()).find("w3b-secret"), std::string::npos);
}

}  // namespace
