// XmlFile round trips through every place a file can live: a local path, the
// site over HTTP with the file service's upload, and FTP.
#include "SiteTestSupport.h"

#include "net/XmlFile.h"
#include "util/TextUtil.h"

#include <filesystem>

namespace fs = std::filesystem;
using namespace sitetest;
using testsupport::FileExists;
using testsupport::ReadBytes;
using testsupport::WriteBytes;

namespace {

// One element with one attribute; Write can be made to refuse.
class NoteFile : public XmlFile {
public:
    using XmlFile::XmlFile;
    bool Write(XmlNode& root) override
    {
        if (refuse) return false;
        root.AppendChild(XmlTypeElement).SetName(L"note");
        root.GetChild(root.GetChildCount() - 1).AppendAttribute(L"text", XmlEscape(text, true).wc_str());
        return true;
    }
    bool Read(XmlNode& root) override
    {
        XmlNode note = root.FindElement(L"note");
        if (note.IsEmpty()) return false;
        text = XmlUnescape(note.GetOrAddAttribute(L"text").GetValue(), true);
        return true;
    }
    wxString text;
    bool refuse = false;
};

class XmlFileTest : public SiteFixture {
protected:
    void SetUp() override { StartSite(true); }
};

TEST_F(XmlFileTest, RoundTripsThroughEveryPlace)
{
    ASSERT_TRUE(LoginFtp());
    struct Case {
        const char* name;
        wxString path;
        SiteConnection* site;
        bool viaFtp;
        std::string onDisk;
    } cases[] = {
        {"local", logDir.File("local.xml"), nullptr, false, logDir.File("local.xml")},
        {"script upload, HTTP load", "notes/n1.xml", &connection, false, site.Path("room/notes/n1.xml")},
        {"FTP save, HTTP load", "notes/n2.xml", &connection, true, site.Path("notes/n2.xml")},
    };
    for (auto& c : cases) {
        NoteFile out(c.path, c.site, c.viaFtp);
        out.SetWithDeclaration(true);
        out.text = wxString::FromUTF8("caf\xC3\xA9 & more");
        ASSERT_TRUE(out.Save()) << c.name;
        const std::string bytes = ReadBytes(c.onDisk);
        EXPECT_EQ(0u, bytes.rfind("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n", 0)) << c.name << bytes;
        EXPECT_NE(std::string::npos, bytes.find("caf\xC3\xA9")) << c.name;
        // On a shared host no other account may rewrite what the program uploads.
        if (c.site && !c.viaFtp) {
            EXPECT_EQ(fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read | fs::perms::others_read,
                      fs::status(c.onDisk).permissions())
                << c.name;
        }
        if (c.viaFtp) {
            // FTP stores at the account's home; the room's web folder sits below it.
            fs::create_directories(site.Path("room/notes"));
            fs::copy_file(c.onDisk, site.Path("room/notes/n2.xml"));
        }
        NoteFile in(c.path, c.site, false);
        ASSERT_TRUE(in.Load()) << c.name;
        EXPECT_EQ(out.text, in.text) << c.name;
    }
}

TEST_F(XmlFileTest, TextOnlySavesAndRefusals)
{
    NoteFile textOnly(wxString(), nullptr, false);
    textOnly.SetWithDeclaration(true);
    textOnly.text = "t";
    EXPECT_TRUE(textOnly.Save());
    EXPECT_EQ("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<note text=\"t\"/>\n", textOnly.GetLastText());
    NoteFile siteTextOnly(wxString(), &connection, false);
    EXPECT_TRUE(siteTextOnly.Save());
    EXPECT_FALSE(siteTextOnly.GetLastText().empty());

    const std::string path = logDir.File("kept.xml");
    WriteBytes(path, "<note text=\"old\"/>");
    NoteFile refusing(path, nullptr, false);
    refusing.refuse = true;
    EXPECT_FALSE(refusing.Save());
    EXPECT_EQ("<note text=\"old\"/>", ReadBytes(path));
    EXPECT_TRUE(refusing.GetLastText().empty());

    // The site refuses a name it must never store; the text is still kept.
    NoteFile script("evil.php", &connection, false);
    EXPECT_FALSE(script.Save());
    EXPECT_FALSE(script.GetLastText().empty());
    EXPECT_FALSE(FileExists(site.Path("room/evil.php")));
}

TEST_F(XmlFileTest, FailedLoadsLeaveTheObjectAsItWas)
{
    WriteBytes(site.Path("room/one.xml"), "\n");
    WriteBytes(logDir.File("one.xml"), "x");
    // A file cut short in the middle of its data, locally and on the site.
    WriteBytes(logDir.File("cut.xml"), "<?xml version=\"1.0\"?>\n<note text=\"par");
    WriteBytes(site.Path("room/cut.xml"), "<?xml version=\"1.0\"?>\n<note text=\"whole\">\n<more");
    struct Case {
        const char* name;
        wxString path;
        SiteConnection* site;
    } cases[] = {
        {"empty path", wxString(), nullptr},
        {"missing local", logDir.File("missing.xml"), nullptr},
        {"one character local", logDir.File("one.xml"), nullptr},
        {"missing on site", "none.xml", &connection},
        {"one character on site", "one.xml", &connection},
        {"cut short local", logDir.File("cut.xml"), nullptr},
        {"cut short on site", "cut.xml", &connection},
    };
    for (const auto& c : cases) {
        NoteFile f(c.path, c.site, false);
        f.text = "unchanged";
        EXPECT_FALSE(f.Load()) << c.name;
        EXPECT_EQ("unchanged", f.text) << c.name;
    }
}

// Files that older versions and other tools wrote load, from disk and from
// the site: a byte-order mark, a label with a bare "&", text before the root.
TEST_F(XmlFileTest, FilesAsTheFieldHoldsThemLoad)
{
    const struct {
        const char* name;
        std::string text;
        const char* read;
    } cases[] = {
        {"bom.xml", "\xEF\xBB\xBF<?xml version=\"1.0\"?>\n<note text=\"with mark\"/>", "with mark"},
        {"amp.xml", "<?xml version=\"1.0\"?>\n<note text=\"Q&A: Tom & Jerry &amp; more\"/>", "Q&A: Tom & Jerry & more"},
        {"lead.xml", "saved by hand\n<note text=\"led\"/>", "led"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        WriteBytes(logDir.File(c.name), c.text);
        WriteBytes(site.Path(std::string("room/") + c.name), c.text);
        for (SiteConnection* where : {static_cast<SiteConnection*>(nullptr), &connection}) {
            NoteFile f(where ? wxString(c.name) : wxString(logDir.File(c.name)), where, false);
            EXPECT_TRUE(f.Load()) << (where ? "site" : "local");
            EXPECT_EQ(c.read, f.text.utf8_string());
        }
    }
    // Still refused, with one log line and the object unchanged: a broken structure.
    WriteBytes(logDir.File("broken.xml"), "\xEF\xBB\xBF<note text=\"a & b\"><x></note>");
    NoteFile broken(logDir.File("broken.xml"), nullptr, false);
    broken.text = "unchanged";
    EXPECT_FALSE(broken.Load());
    EXPECT_EQ("unchanged", broken.text);
    EXPECT_NE(std::string::npos, LogText().find("broken.xml': the file is not well-formed XML"));
}

// A local file is read straight into the parse in parts of 128 KB and its
// UTF-8 checked there: large files load whole wherever a character meets a
// seam, bytes that are not UTF-8 are refused, and text after a NUL is left
// out as before.
TEST_F(XmlFileTest, LocalFilesLoadWholeAndBrokenOnesAreRefused)
{
    std::string large;
    while (large.size() < 300001)
        large += "ab\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80";
    const std::string note = "<note text=\"" + large + "\"/>";
    std::string broken = note;
    broken[128 * 1024 - 1] = '\xC3';
    broken[128 * 1024] = 'x';
    const struct {
        const char* name;
        std::string bytes;
        const char* read;  // null: refused
    } cases[] = {
        {"large.xml", note, ""},
        {"marked.xml", "\xEF\xBB\xBF" + note, ""},
        {"broken.xml", broken, nullptr},
        {"late.xml", note + "<x>\xFF</x>", nullptr},
        {"nul.xml", std::string("<note text=\"cut\"/>\0<x>\xFF</x>", 27), "cut"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        WriteBytes(logDir.File(c.name), c.bytes);
        NoteFile f(logDir.File(c.name), nullptr, false);
        f.text = "unchanged";
        EXPECT_EQ(c.read != nullptr, f.Load());
        if (!c.read) {
            EXPECT_EQ("unchanged", f.text);
            EXPECT_NE(std::string::npos, LogText().find(std::string(c.name) + "': the file is not well-formed XML"));
        } else {
            EXPECT_EQ(*c.read ? std::string(c.read) : large, f.text.utf8_string());
        }
    }
}

TEST_F(XmlFileTest, LocalSaveReplacesTheFileWhole)
{
    const std::string path = logDir.File("whole.xml");
    WriteBytes(path, "<note text=\"old\"/>");
    fs::permissions(path, fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
    const auto before = fs::status(path).permissions();
    NoteFile f(path, nullptr, false);
    f.text = std::string(5000, 'x');
    ASSERT_TRUE(f.Save());
    EXPECT_NE(std::string::npos, ReadBytes(path).find(std::string(5000, 'x')));
    EXPECT_EQ(before, fs::status(path).permissions());
    // Nothing but the file itself is left in its folder.
    for (const auto& e : fs::directory_iterator(logDir.Path()))
        EXPECT_TRUE(e.path().filename() == "whole.xml" || e.path().filename() == "site.log") << e.path();

    // A folder that cannot take the file: the save fails and nothing is half-written.
    NoteFile nowhere(logDir.File("no/such/folder.xml"), nullptr, false);
    EXPECT_FALSE(nowhere.Save());
    EXPECT_FALSE(fs::exists(logDir.File("no")));
}

}  // namespace
