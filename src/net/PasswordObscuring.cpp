/*
 * Turns passwords into an enciphered byte form and back, and spells that form as 32-bit words,
 * either in hexadecimal or as numbered settings entries. ObscurePassword makes the bytes for both
 * EncodePassword and WritePassword and checks that they restore; DecodePassword and ReadPassword
 * rebuild the bytes from the words and pass them to DecryptWithFixedKey. The key is fetched anew
 * for each block, so a form has to be read under the same key setting it was made with.
 */
#include "net/PasswordObscuring.h"

#include "util/Log.h"
#include "util/TextUtil.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <wx/config.h>
#include <wx/intl.h>

const char kObscuringKeySetting[] = "/Options/PasswordObscuringKey";
const unsigned char kDefaultObscuringKey[8] = {23, 82, 107, 6, 35, 78, 88, 7};

namespace {

// 128 bytes in words of four give 32, so the numbered entries run from key0 to at most key31.
constexpr int kMaxPasswordWords = int(kObscuredMaxBytes / 4);

// Two digits make one byte, the high half first: "a5" gives 10 * 16 + 5 = 165. On a bad digit the
// bytes before it are already overwritten, which is why GetObscuringKey copies the built-in key
// again after a failure.
bool ParseKey(const wxString& text, unsigned char key[8])
{
    if (text.length() != 16)
        return false;
    for (size_t i = 0; i < 8; ++i) {
        int high = HexDigitValue(text[2 * i].GetValue());
        int low = HexDigitValue(text[2 * i + 1].GetValue());
        if (high < 0 || low < 0)
            return false;
        key[i] = static_cast<unsigned char>(high * 16 + low);
    }
    return true;
}

size_t CountBeforeZero(const unsigned char* bytes, size_t limit)
{
    const void* zero = std::memchr(bytes, 0, limit);
    return zero ? size_t(static_cast<const unsigned char*>(zero) - bytes) : limit;
}

// Works in place on a full 8 bytes, however short the password is, so callers must have zeroed
// what follows the text.
void CryptFirstBlock(DesDirection direction, unsigned char* block)
{
    unsigned char key[8];
    GetObscuringKey(key);
    DesKeySchedule schedule;
    DesSetKey(key, direction, schedule);
    DesCryptBlock(schedule, block, block);
}

// Lowest byte first on every machine, so stored forms can move between them: the bytes 01 02 03 04
// give 0x04030201. PutWord is the exact reverse.
uint32_t WordAt(const unsigned char* bytes, int index)
{
    const unsigned char* p = bytes + 4 * index;
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

void PutWord(unsigned char* bytes, int index, uint32_t word)
{
    unsigned char* p = bytes + 4 * index;
    for (int i = 0; i < 4; ++i)
        p[i] = static_cast<unsigned char>(word >> (8 * i));
}

// Deciphers a copy, so the caller's obscured bytes survive the check. The length must not exceed
// kObscuredMaxBytes.
wxString Restored(const unsigned char* obscured, size_t length)
{
    unsigned char work[kObscuredMaxBytes];
    std::memcpy(work, obscured, length);
    DecryptWithFixedKey(work, length);
    return wxString::FromUTF8(reinterpret_cast<const char*>(work), length);
}

// Fills buffer (kObscuredMaxBytes) with the obscured form of the password and
// returns its length, or 0 when no form reads back as the password.
size_t ObscurePassword(const wxString& password, unsigned char* buffer)
{
    if (!PasswordFits(password))
        return 0;
    const wxScopedCharBuffer utf8 = password.utf8_str();
    const size_t textLength = utf8.length();

    std::memcpy(buffer, utf8.data(), textLength);
    size_t length = textLength;
    EncryptWithFixedKey(buffer, length);
    // An empty password passes here too: its form is an enciphered block of zeros, not an empty
    // one. That leaves the length 0 free to mean failure.
    if (length > 0 && Restored(buffer, length) == password)
        return length;

    // An enciphered zero byte cut that form short (about one password in 30).
    // Kept at the text's full length, the same bytes restore exactly with every
    // reader of the obscured forms, so they are stored instead.
    std::memset(buffer, 0, kObscuredMaxBytes);
    std::memcpy(buffer, utf8.data(), textLength);
    CryptFirstBlock(DesEncrypt, buffer);
    // Rounds up to whole blocks: 13 bytes give (13 + 7) / 8 * 8 = 16, and an empty text still
    // needs the 8 of its block. PasswordFits admits at most 127 bytes, so the result stays within
    // the buffer's 128.
    length = std::max<size_t>(8, (textLength + 7) / 8 * 8);
    return Restored(buffer, length) == password ? length : 0;
}

wxString HexForm(const unsigned char* obscured, size_t length)
{
    wxString hex;
    for (int i = 0; i < int(length / 4); ++i) {
        uint32_t word = WordAt(obscured, i);
        // Padding words at the end can go because DecodePassword starts from a zeroed buffer. A
        // 9-byte password has a form of 16 bytes whose fourth word is padding, so normally three
        // words, 24 digits, are written.
        if (word != 0)
            hex += wxString::Format("%08x", word);
    }
    return hex;
}

wxString NumberedKey(const wxString& key, int index)
{
    return wxString::Format("%s%d", key, index);
}

}  // namespace

void GetObscuringKey(unsigned char key[8])
{
    std::memcpy(key, kDefaultObscuringKey, 8);
    // The false keeps wxWidgets from creating a settings object just for this lookup.
    wxConfigBase* config = wxConfigBase::Get(false);
    wxString text;
    if (!config || !config->Read(kObscuringKeySetting, &text))
        return;
    if (!ParseKey(text, key)) {
        std::memcpy(key, kDefaultObscuringKey, 8);
        Log("Invalid setting '%s': the built-in password key is used.", kObscuringKeySetting);
    }
}

bool CryptWithFixedKey(DesDirection direction, unsigned char* buffer, size_t& length)
{
    length = std::min(length, kObscuredMaxBytes);
    if (direction == DesEncrypt) {
        std::memset(buffer + length, 0, kObscuredMaxBytes - length);
        CryptFirstBlock(DesEncrypt, buffer);
        // The search may stop inside the enciphered block. If its fourth byte comes out as zero, n
        // is 3 and bound is 8, and the bytes from 3 to 7 are cleared; ObscurePassword notices such
        // a loss by restoring the form.
        size_t n = CountBeforeZero(buffer, kObscuredMaxBytes);
        size_t bound = (n + 7) / 8 * 8;
        std::memset(buffer + n, 0, bound - n);
        length = bound;
        return true;
    }

    // Nothing stored restores to nothing: deciphering a block of zero bytes
    // would yield a random text.
    if (length == 0) {
        buffer[0] = 0;
        return true;
    }
    // Only the first length bytes of buffer are meaningful. The zeros behind them in the copy
    // complete a short block and end a text that fills its last word.
    unsigned char work[kObscuredMaxBytes] = {};
    std::memcpy(work, buffer, length);
    CryptFirstBlock(DesDecrypt, work);
    size_t n = CountBeforeZero(work, kObscuredMaxBytes);
    std::memcpy(buffer, work, n);
    if (n < kObscuredMaxBytes)
        buffer[n] = 0;
    length = n;
    return true;
}

bool EncryptWithFixedKey(unsigned char* buffer, size_t& length)
{
    return CryptWithFixedKey(DesEncrypt, buffer, length);
}

bool DecryptWithFixedKey(unsigned char* buffer, size_t& length)
{
    return CryptWithFixedKey(DesDecrypt, buffer, length);
}

bool PasswordFits(const wxString& password)
{
    const wxScopedCharBuffer utf8 = password.utf8_str();
    // A NUL would end the text early on restoring, since CountBeforeZero stops at it.
    return utf8.length() < kObscuredMaxBytes && !std::memchr(utf8.data(), 0, utf8.length());
}

bool EncodePassword(const wxString& password, wxString& hex)
{
    unsigned char buffer[kObscuredMaxBytes] = {};
    size_t length = ObscurePassword(password, buffer);
    if (length == 0)
        return false;
    // Zero words are left out of the hex form; one inside the enciphered block
    // (about one password in two thousand million) would not read back.
    wxString form = HexForm(buffer, length);
    wxString check;
    if (!DecodePassword(form, check) || check != password)
        return false;
    hex = form;
    return true;
}

bool DecodePassword(const wxString& hex, wxString& password)
{
    password.clear();
    // 256 digits make 32 words, exactly the buffer's 128 bytes, so this check also keeps PutWord
    // inside it.
    if (hex.length() > 2 * kObscuredMaxBytes)
        return false;
    unsigned char buffer[kObscuredMaxBytes] = {};
    int pieces = 0;
    // The last group may have fewer than 8 digits and reads as if zeros stood before it: "1f" is
    // the word 31.
    for (size_t start = 0; start < hex.length(); start += 8, ++pieces) {
        uint32_t word = 0;
        for (size_t i = start; i < std::min(start + 8, hex.length()); ++i) {
            int digit = HexDigitValue(hex[i].GetValue());
            if (digit < 0)
                return false;
            word = word * 16 + uint32_t(digit);
        }
        PutWord(buffer, pieces, word);
    }
    size_t length = size_t(4 * pieces);
    DecryptWithFixedKey(buffer, length);
    password = wxString::FromUTF8(reinterpret_cast<const char*>(buffer), length);
    return true;
}

bool WritePassword(wxConfigBase& store, const wxString& key, const wxString& password)
{
    unsigned char buffer[kObscuredMaxBytes] = {};
    const size_t length = ObscurePassword(password, buffer);
    const int words = int(length / 4);
    bool written = true;
    // Goes through all 32 names, not just those in use: ReadPassword would take entries left from
    // a longer password as the continuation of this one.
    for (int i = 0; i < kMaxPasswordWords; ++i) {
        wxString name = NumberedKey(key, i);
        // The word is stored as a signed 32-bit number, 0xffffffff as -1, and the cast to uint32_t
        // in ReadPassword brings the same bits back. Write stands before "&& written" so that it
        // still runs after an earlier entry has failed.
        if (i < words)
            written = store.Write(name, long(int32_t(WordAt(buffer, i)))) && written;
        else if (store.HasEntry(name))
            store.DeleteEntry(name, false);
    }
    // The group is the caller's: it must survive even when this empties it.
    if (store.HasEntry(key))
        store.DeleteEntry(key, false);
    if (length == 0) {
        ReportError(_("Couldn't store the password under '%s': passwords must be shorter than %d bytes."),
                    key, int(kObscuredMaxBytes));
        return false;
    }
    return written;
}

void ReadPassword(wxConfigBase& store, const wxString& key, wxString& password)
{
    // A plain value wins over numbered ones, so WritePassword has to delete it or it would hide
    // the new password.
    if (store.HasEntry(key)) {
        password = store.Read(key, wxString());
        return;
    }
    unsigned char buffer[kObscuredMaxBytes] = {};
    int words = 0;
    // The first missing number ends the password; entries after a gap are not read.
    while (words < kMaxPasswordWords && store.Exists(NumberedKey(key, words))) {
        PutWord(buffer, words, uint32_t(store.ReadLong(NumberedKey(key, words), 0)));
        ++words;
    }
    size_t length = size_t(4 * words);
    DecryptWithFixedKey(buffer, length);
    password = wxString::FromUTF8(reinterpret_cast<const char*>(buffer), length);
}

void ReadStoredPassword(wxConfigBase& store, const wxString& key, wxString& password)
{
    // Entry 0 can stand for the whole row because numbering starts there and ReadPassword reads
    // nothing without it.
    if (store.HasEntry(key) || store.HasEntry(NumberedKey(key, 0)))
        ReadPassword(store, key, password);
}

void DeletePassword(wxConfigBase& store, const wxString& key)
{
    // Ends at the first missing number, as ReadPassword does. The false in DeleteEntry keeps the
    // caller's group even when its last entry goes.
    for (int i = 0; i < kMaxPasswordWords && store.HasEntry(NumberedKey(key, i)); ++i)
        store.DeleteEntry(NumberedKey(key, i), false);
    if (store.HasEntry(key))
        store.DeleteEntry(key, false);
}
