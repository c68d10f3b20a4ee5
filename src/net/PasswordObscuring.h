// Stored passwords are never kept in the clear: this is the obscured form made
// with DES under the program's obscuring key, as hexadecimal words inside XML
// files and as numbered integer values in the settings store.
#pragma once

#include "net/Des.h"

#include <cstddef>
#include <wx/string.h>

class wxConfigBase;

// The settings value holding the obscuring key as 16 hexadecimal digits; when
// it is missing or malformed the built-in key (kDefaultObscuringKey) is used,
// so values written by other copies of the program still read.
extern const char kObscuringKeySetting[];
extern const unsigned char kDefaultObscuringKey[8];

// Obscured forms never exceed this many bytes; texts of 128 UTF-8 bytes or
// more cannot be obscured. Forms of up to 32 bytes are the ones that earlier
// copies wrote and read; longer ones carry on the same layout (passwords that
// sites and password managers generate are often 32 characters or more).
constexpr size_t kObscuredMaxBytes = 128;

// The obscuring key from the application's settings (wxConfigBase::Get), else
// the built-in one. GUI thread, like every function below that uses it.
void GetObscuringKey(unsigned char key[8]);

// Obscures (DesEncrypt) or restores (DesDecrypt) the first length bytes of a
// buffer of at least kObscuredMaxBytes bytes; length receives the new length.
// Obscuring enciphers the first 8 bytes only and pads with zero bytes to a
// multiple of 8; restoring gives the bytes before the first zero byte, followed
// by a zero byte when there is room. Always true.
bool CryptWithFixedKey(DesDirection direction, unsigned char* buffer, size_t& length);
bool EncryptWithFixedKey(unsigned char* buffer, size_t& length);
bool DecryptWithFixedKey(unsigned char* buffer, size_t& length);

// The hexadecimal form of the password for files. False, with hex unchanged,
// when the password cannot be obscured so that it reads back (kObscuredMaxBytes
// UTF-8 bytes or more, or a NUL character).
bool EncodePassword(const wxString& password, wxString& hex);
// True when the password can be stored: shorter than kObscuredMaxBytes in
// UTF-8 and without a NUL character. Dialogs refuse other texts up front.
bool PasswordFits(const wxString& password);
// The password of a hexadecimal form. False, with an empty password, for a text
// longer than 2 * kObscuredMaxBytes digits or with a character that is not a hexadecimal digit.
bool DecodePassword(const wxString& hex, wxString& password);

// Stores the password under key (relative to the store's current group) as the
// numbered values key0, key1, ... and removes the plain value key and numbered
// values left over from a longer password. A password that cannot be obscured
// is reported, every value under key is removed, and the result is false.
bool WritePassword(wxConfigBase& store, const wxString& key, const wxString& password);
// Reads a password stored by WritePassword, or a plain value under key itself;
// an empty text when nothing is stored.
void ReadPassword(wxConfigBase& store, const wxString& key, wxString& password);
// ReadPassword only when a password is stored under key, plain or obscured:
// without one, password keeps its value.
void ReadStoredPassword(wxConfigBase& store, const wxString& key, wxString& password);
// Removes the password stored under key, plain and obscured.
void DeletePassword(wxConfigBase& store, const wxString& key);
