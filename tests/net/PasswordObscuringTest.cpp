#include "net/PasswordObscuring.h"

#include "HexBytes.h"
#include "SettingsFixture.h"
#include "util/PasswordValidator.h"

#include <gtest/gtest.h>
#include <cstring>
#include <sys/stat.h>

using namespace testsupport;

namespace {

// The first block of a text enciphered under a key, computed straight from
// the cipher: what the obscured forms must hold in their first 8 bytes.
std::string CipherBlock(const std::string& text, const unsigned char* key = kDefaultObscuringKey)
{
    unsigned char block[8] = {};
    std::memcpy(block, text.data(), std::min<size_t>(text.size(), 8));
    DesKeySchedule schedule;
    DesSetKey(key, DesEncrypt, schedule);
    DesCryptBlock(schedule, block, block);
    return std::string(reinterpret_cast<char*>(block), 8);
}

std::string Utf8(const wxString& text)
{
    return std::string(text.utf8_str().data());
}

// A text whose enciphered first block holds a zero byte: the plain obscuring
// scheme cannot restore it.
wxString TextWithZeroInCipherBlock()
{
    for (int i = 0;; ++i) {
        std::string text = "zero-" + std::to_string(i) + "-in-block";
        if (CipherBlock(text).find('\0') != std::string::npos)
            return wxString::FromUTF8(text.c_str());
    }
}

class PasswordTest : public ::testing::Test {
protected:
    TempSettings settings_;
    SettingsStore& store_ = settings_.Store();
};

}  // namespace

// The layout of the obscured bytes: the first 8 enciphered, the rest of the
// text as it was, zero bytes up to a multiple of 8; and the hex form without
// zero words.
TEST_F(PasswordTest, ObscuredBytesAndHexForm)
{
    struct Case {
        std::string text;
        size_t length;
        size_t hexDigits;
    } cases[] = {
        {"", 8, 16},
        {"a", 8, 16},
        {"password", 8, 16},
        {"password9", 16, 24},  // the zero fourth word is left out
        {"0123456789abcdef", 16, 32},
        {"0123456789abcdefg", 24, 40},
        {"p\xc3\xa4sswort", 16, 24},  // 9 UTF-8 bytes
        {"0123456789abcdef0123456789abcde", 32, 64},
        // 32 hex digits, as the local site's login gets, and longer texts
        // that sites and password managers hand out.
        {"3f9a0c2d5e7b8146a9d0c3e5f7182b4d", 32, 64},
        {std::string(100, 'x'), 104, 200},
        {std::string(127, 'y'), 128, 256},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("'" + c.text + "'");
        ASSERT_EQ(CipherBlock(c.text).find('\0'), std::string::npos) << "pick another text";
        unsigned char buffer[kObscuredMaxBytes];
        std::memcpy(buffer, c.text.data(), c.text.size());
        size_t length = c.text.size();
        ASSERT_TRUE(EncryptWithFixedKey(buffer, length));
        ASSERT_EQ(length, c.length);
        std::string expected = CipherBlock(c.text);
        if (c.text.size() > 8)
            expected += c.text.substr(8);
        expected.resize(c.length, '\0');
        EXPECT_EQ(ToHex(buffer, length), ToHex(expected));

        ASSERT_TRUE(DecryptWithFixedKey(buffer, length));
        EXPECT_EQ(std::string(reinterpret_cast<char*>(buffer), length), c.text);

        wxString password = wxString::FromUTF8(c.text.c_str());
        wxString hex;
        ASSERT_TRUE(EncodePassword(password, hex));
        EXPECT_EQ(hex.length(), c.hexDigits);
        EXPECT_TRUE(hex.IsSameAs(hex.Lower()));
        wxString decoded;
        ASSERT_TRUE(DecodePassword(hex, decoded));
        EXPECT_EQ(decoded, password);
    }
}

// Hex words are little-endian reads of the obscured bytes: the ninth byte of
// "password9" ('9', 0x39) is the third word.
TEST_F(PasswordTest, HexWordsAreLittleEndian)
{
    wxString hex;
    ASSERT_TRUE(EncodePassword("password9", hex));
    EXPECT_EQ(hex.Mid(16), "00000039");
    std::string block = CipherBlock("password9");
    std::string firstWord = ToHex(std::string(block.rbegin() + 4, block.rend()));
    EXPECT_EQ(hex.Left(8), wxString(firstWord));
}

TEST_F(PasswordTest, SettingsFormWritesEveryWordAndRemovesLeftovers)
{
    for (int i = 0; i < 8; ++i)
        store_.Write(wxString::Format("Password%d", i), 12345L);
    store_.Write("Password", "old plain");
    ASSERT_TRUE(WritePassword(store_, "Password", "password9"));

    auto reread = settings_.Reopen();
    for (int i = 0; i < 4; ++i)
        EXPECT_TRUE(reread->HasEntry(wxString::Format("Password%d", i))) << i;
    for (int i = 4; i < 8; ++i)
        EXPECT_FALSE(reread->HasEntry(wxString::Format("Password%d", i))) << i;
    EXPECT_FALSE(reread->HasEntry("Password"));
    EXPECT_EQ(reread->ReadLong("Password2", -1), 0x39);
    EXPECT_EQ(reread->ReadLong("Password3", -1), 0);
    wxString password;
    ReadPassword(*reread, "Password", password);
    EXPECT_EQ(password, "password9");
}

// Words with the top bit set are stored as negative 32-bit values, and both
// that and the unsigned spelling read back.
TEST_F(PasswordTest, WordsAreSigned32BitValues)
{
    for (int i = 0;; ++i) {
        wxString text = wxString::Format("pw%d", i);
        ASSERT_TRUE(WritePassword(store_, "P", text));
        long first = store_.ReadLong("P0", 0);
        if (first >= 0)
            continue;
        EXPECT_GE(first, -2147483648L);
        store_.Write("P0", wxString::Format("%lu", static_cast<unsigned long>(uint32_t(first))));
        wxString password;
        ReadPassword(store_, "P", password);
        EXPECT_EQ(password, text);
        break;
    }
}

TEST_F(PasswordTest, ReadingPrefersPlainValueAndGivesEmptyForNothing)
{
    ASSERT_TRUE(WritePassword(store_, "Password", "obscured"));
    store_.Write("Password", "plain one");
    wxString password = "unchanged";
    ReadPassword(store_, "Password", password);
    EXPECT_EQ(password, "plain one");

    password = "unchanged";
    ReadPassword(store_, "Nothing", password);
    EXPECT_EQ(password, "");
}

// Clearing a password leaves none of the old words behind.
TEST_F(PasswordTest, EmptyPasswordReplacesOldOne)
{
    ASSERT_TRUE(WritePassword(store_, "Password", "a much longer secret, longer than the 32 bytes of old"));
    ASSERT_TRUE(WritePassword(store_, "Password", ""));
    auto reread = settings_.Reopen();
    wxString password = "unchanged";
    ReadPassword(*reread, "Password", password);
    EXPECT_EQ(password, "");
    for (int i = 2; i < int(kObscuredMaxBytes / 4); ++i)
        EXPECT_FALSE(reread->HasEntry(wxString::Format("Password%d", i))) << i;
    EXPECT_EQ(ReadBytes(settings_.FilePath()).find("much longer"), std::string::npos);
}

// About one text in 30 enciphers to a block with a zero byte, which the plain
// scheme cuts short; such passwords are kept at full length and still read.
TEST_F(PasswordTest, ZeroByteInCipherBlockStillRoundTrips)
{
    const wxString text = TextWithZeroInCipherBlock();
    SCOPED_TRACE(Utf8(text));
    unsigned char buffer[kObscuredMaxBytes];
    std::string bytes = Utf8(text);
    std::memcpy(buffer, bytes.data(), bytes.size());
    size_t length = bytes.size();
    EncryptWithFixedKey(buffer, length);
    DecryptWithFixedKey(buffer, length);
    EXPECT_NE(std::string(reinterpret_cast<char*>(buffer), length), bytes);

    wxString hex, decoded;
    ASSERT_TRUE(EncodePassword(text, hex));
    ASSERT_TRUE(DecodePassword(hex, decoded));
    EXPECT_EQ(decoded, text);

    ASSERT_TRUE(WritePassword(store_, "Password", text));
    wxString password;
    ReadPassword(*settings_.Reopen(), "Password", password);
    EXPECT_EQ(password, text);
}

TEST_F(PasswordTest, PasswordsOf128BytesAreRefusedAndNeverStoredPlain)
{
    testsupport::ErrorCapture errors;
    const wxString longText = wxString('z', kObscuredMaxBytes - 3) + "0123456789abcdef";
    EXPECT_TRUE(PasswordFits(longText.Left(kObscuredMaxBytes - 1)));
    EXPECT_FALSE(PasswordFits(longText));
    EXPECT_FALSE(PasswordFits(wxString::FromUTF8("\xc3\xa4") + wxString('a', kObscuredMaxBytes - 2)));
    wxString hex = "kept";
    EXPECT_FALSE(EncodePassword(longText, hex));
    EXPECT_EQ(hex, "kept");

    ASSERT_TRUE(WritePassword(store_, "Password", "previous"));
    EXPECT_FALSE(WritePassword(store_, "Password", longText));
    ASSERT_EQ(errors.errors.size(), 1u);
    EXPECT_TRUE(errors.errors[0].StartsWith("Couldn't store the password under 'Password'"));
    wxString password = "unchanged";
    ReadPassword(store_, "Password", password);
    EXPECT_EQ(password, "");
    EXPECT_EQ(ReadBytes(settings_.FilePath()).find("0123456789abcdef"), std::string::npos);
}

// A password field refuses what the store cannot hold before the dialog
// closes, naming the limit for a text too long and the NUL for one that
// holds it; everything else is taken.
TEST(PasswordValidatorTest, RefusesWhatTheStoreCannotHoldSayingWhy)
{
    const PasswordValidator validator(nullptr, PasswordFits, kObscuredMaxBytes);
    const wxString limit = wxString::Format("%d bytes", int(kObscuredMaxBytes));
    const struct {
        wxString text;
        bool taken;
        const char* why;  // in the refusal
    } cases[] = {
        {"", true, ""},
        {"3f9a0c2d5e7b8146a9d0c3e5f7182b4d", true, ""},
        {wxString('x', kObscuredMaxBytes - 1), true, ""},
        {wxString('x', kObscuredMaxBytes), false, "bytes"},
        // 64 letters of two UTF-8 bytes each
        {wxString(wxUniChar(0xe4), kObscuredMaxBytes / 2), false, "bytes"},
        {wxString("pass") + wxUniChar(0) + "word", false, "NUL"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text.length());
        const wxString refusal = validator.IsValid(c.text);
        EXPECT_EQ(refusal.empty(), c.taken) << refusal;
        EXPECT_EQ(PasswordFits(c.text), c.taken);
        if (std::string(c.why) == "bytes") {
            EXPECT_NE(refusal.Find(limit), wxNOT_FOUND) << refusal;
        } else if (!c.taken) {
            EXPECT_NE(refusal.Find(c.why), wxNOT_FOUND) << refusal;
            EXPECT_EQ(refusal.Find(limit), wxNOT_FOUND) << refusal;
        }
    }
}

TEST_F(PasswordTest, DecodingDamagedText)
{
    struct Case {
        wxString hex;
        bool result;
    } cases[] = {
        {"", true},
        {wxString('0', 2 * kObscuredMaxBytes + 1), false},
        {"0000000g", false},
        {"12345678 abc", false},
    };
    for (const Case& c : cases) {
        wxString password = "unchanged";
        EXPECT_EQ(DecodePassword(c.hex, password), c.result) << c.hex;
        EXPECT_EQ(password, "") << c.hex;
    }
    // A short last piece is a smaller number, not a misread one.
    wxString hex, password;
    ASSERT_TRUE(EncodePassword("password9", hex));
    ASSERT_TRUE(DecodePassword(hex.Left(16) + "39", password));
    EXPECT_EQ(password, "password9");
}

TEST_F(PasswordTest, ObscuringKeyComesFromTheSettings)
{
    testsupport::ProgramLogFile log;
    wxString defaultHex, hex, decoded;
    ASSERT_TRUE(EncodePassword("secret", defaultHex));

    const unsigned char otherKey[8] = {1, 2, 3, 4, 5, 6, 7, 8};
    store_.Write(kObscuringKeySetting, "0102030405060708");
    ASSERT_TRUE(EncodePassword("secret", hex));
    std::string block = CipherBlock("secret", otherKey);
    EXPECT_EQ(hex.Left(8), wxString(ToHex(std::string(block.rbegin() + 4, block.rend()))));
    ASSERT_TRUE(DecodePassword(hex, decoded));
    EXPECT_EQ(decoded, "secret");

    store_.Write(kObscuringKeySetting, "not a key");
    ASSERT_TRUE(EncodePassword("secret", hex));
    EXPECT_EQ(hex, defaultHex);
    EXPECT_NE(log.Text().find("Invalid setting '/Options/PasswordObscuringKey'"), std::string::npos);
}

// Written by one run of the program, read by the next through the file.
TEST(PasswordProcesses, ReadBackInFreshProcessAndClearedForGood)
{
    TempDir dir;
    const std::string file = dir.File("Olvessa/dravo.conf");
    const std::string tool = BinaryDir() + "/tests/password_tool";
    const std::string group = "/FtpProfiles/Profile00";
    const std::string secret = "Geheim-\xc3\xbc\xe2\x82\xac-0123456789";
    auto run = [&](std::vector<std::string> args) {
        args.insert(args.begin(), {tool, file});
        std::string out;
        int rc = RunCommand(args, &out);
        EXPECT_EQ(rc, 0) << out;
        return out;
    };

    run({"write", group, "Password", secret});
    EXPECT_EQ(run({"read", group, "Password"}), secret);
    std::string stored = ReadBytes(file);
    EXPECT_EQ(stored.find("Geheim"), std::string::npos) << stored;
    EXPECT_NE(stored.find("Password5="), std::string::npos) << stored;
    struct stat st;
    ASSERT_EQ(stat(file.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);

    run({"write", group, "Password", ""});
    EXPECT_EQ(run({"read", group, "Password"}), "");
    stored = ReadBytes(file);
    EXPECT_EQ(stored.find("Password2="), std::string::npos) << stored;
    EXPECT_EQ(stored.find("Password5="), std::string::npos) << stored;
}
