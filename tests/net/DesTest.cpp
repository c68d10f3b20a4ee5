/*
 * Checks the DES block cipher and the VNC challenge response built on it. Crypt turns hex into a
 * key schedule, runs one block and returns hex, so the tests can compare plain strings. Fixed
 * vectors, key-bit checks and a comparison with pycryptodome establish the cipher; the last test
 * then uses Crypt to compute the responses it expects from VncChallengeResponse.
 */
#include "net/Des.h"

#include "HexBytes.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>
#include <cstring>
#include <random>
#include <sstream>

using namespace testsupport;

namespace {

// Both hex strings must hold 16 digits, since the cipher gets bare pointers and reads eight bytes
// from each. A schedule serves one direction, so it is built anew on each call.
std::string Crypt(const std::string& keyHex, DesDirection direction, const std::string& blockHex)
{
    std::string key = FromHex(keyHex);
    std::string block = FromHex(blockHex);
    DesKeySchedule schedule;
    DesSetKey(reinterpret_cast<const unsigned char*>(key.data()), direction, schedule);
    unsigned char out[8];
    DesCryptBlock(schedule, reinterpret_cast<const unsigned char*>(block.data()), out);
    return ToHex(out, 8);
}

// Debian's python3 carries python3-pycryptodome; another python first on PATH may not.
std::string Python()
{
    return FileExists("/usr/bin/python3") ? "/usr/bin/python3" : "python3";
}

}  // namespace

// Standard vectors with every key byte bit-reversed, which is how this cipher
// reads its key: standard key 133457799BBCDFF1 is C82CEA9ED93DFB8F here.
TEST(Des, KnownAnswersInVncKeyOrder)
{
    // Reversal works within each byte and leaves the byte order alone: 13 is 00010011, which
    // becomes 11001000 or c8, and 34 becomes 2c.
    struct Case {
        const char* key;
        const char* plain;
        const char* cipher;
    } cases[] = {
        {"c82cea9ed93dfb8f", "0123456789abcdef", "85e813540f0ab405"},  // FIPS 46 worked example
        {"0000000000000000", "0000000000000000", "8ca64de9c1b123a7"},
        {"ffffffffffffffff", "ffffffffffffffff", "7359b2163e4edc58"},
        {"80c4a2e691d5b3f7", "0123456789abcdef", "56cc09e7cfdc4cef"},  // standard key 0123456789ABCDEF
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Crypt(c.key, DesEncrypt, c.plain), c.cipher) << c.key;
        EXPECT_EQ(Crypt(c.key, DesDecrypt, c.cipher), c.plain) << c.key;
    }
}

// Standard DES ignores the lowest bit of each key byte; with the bits reversed, that is the top
// one. The lowest bit therefore counts here, and a key read in standard order would fail these
// checks.
TEST(Des, MostSignificantKeyBitsAreParity)
{
    const std::string block = "4e6f772069732074";
    std::string base = Crypt("3b3898371520f75e", DesEncrypt, block);
    EXPECT_EQ(Crypt("bbb818b795a077de", DesEncrypt, block), base);  // top bits flipped
    EXPECT_NE(Crypt("3a3898371520f75e", DesEncrypt, block), base);  // lowest bit of byte 1
    EXPECT_NE(Crypt("3b3898371520f75f", DesEncrypt, block), base);  // lowest bit of byte 8
}

TEST(Des, CryptsInPlace)
{
    const unsigned char key[8] = {1, 2, 3, 4, 5, 6, 7, 8};
    DesKeySchedule schedule;
    DesSetKey(key, DesEncrypt, schedule);
    unsigned char block[8] = {'p', 'a', 's', 's', 'w', 'o', 'r', 'd'};
    unsigned char apart[8];
    // The separate output must be computed first, because the next call overwrites the plaintext.
    DesCryptBlock(schedule, block, apart);
    DesCryptBlock(schedule, block, block);
    EXPECT_EQ(ToHex(block, 8), ToHex(apart, 8));
}

// Random keys and blocks against pycryptodome's DES, both directions.
TEST(Des, AgreesWithReferenceOnRandomKeysAndBlocks)
{
    // The seed differs on each run and is put in the trace, so a failing run can be repeated by
    // setting it here.
    const unsigned seed = std::random_device{}();
    SCOPED_TRACE("seed " + std::to_string(seed));
    std::mt19937 random(seed);
    std::vector<std::pair<std::string, std::string>> cases;
    std::string input;
    for (int i = 0; i < 300; ++i) {
        unsigned char key[8], block[8];
        for (int j = 0; j < 8; ++j) {
            // Key and block bytes are drawn alternately, so changing this order changes the cases
            // a given seed yields.
            key[j] = static_cast<unsigned char>(random());
            block[j] = static_cast<unsigned char>(random());
        }
        cases.emplace_back(ToHex(key, 8), ToHex(block, 8));
        // One case per line, key then block, 16 hex digits each. All 300 go into one file, so
        // Python starts only once.
        input += cases.back().first + " " + cases.back().second + "\n";
    }
    TempDir dir;
    ASSERT_TRUE(WriteBytes(dir.File("cases.txt"), input));
    std::string output;
    int rc = RunCommand({Python(), SourceDir() + "/tests/net/des_reference.py", dir.File("cases.txt")}, &output);
    ASSERT_EQ(rc, 0) << "the reference needs python3-pycryptodome: " << output;

    std::istringstream lines(output);
    for (const auto& c : cases) {
        std::string enciphered, deciphered;
        // The reference answers in input order with two words per case. The assertion stops at the
        // first missing one instead of comparing stale or empty strings.
        ASSERT_TRUE(lines >> enciphered >> deciphered) << output;
        EXPECT_EQ(Crypt(c.first, DesEncrypt, c.second), enciphered) << c.first << " " << c.second;
        // The same random block is deciphered directly, not the result of the line above, so this
        // is no mere round trip.
        EXPECT_EQ(Crypt(c.first, DesDecrypt, c.second), deciphered) << c.first << " " << c.second;
    }
}

TEST(VncChallengeResponse, KeyIsFirstEightBytesPaddedWithZeros)
{
    unsigned char challenge[16];
    // Gives 16 different bytes, 3, 20, 37 and so on up to 241; the last, 258, wraps to 2. The
    // halves differ, so handling one of them twice would show.
    for (int i = 0; i < 16; ++i)
        challenge[i] = static_cast<unsigned char>(i * 17 + 3);
    // The response replaces the challenge in place, hence a fresh copy for each password.
    auto respond = [&](const std::string& password) {
        unsigned char copy[16];
        std::memcpy(copy, challenge, 16);
        VncChallengeResponse(copy, password);
        return ToHex(copy, 16);
    };
    // The two 8-byte halves are enciphered independently under the same key, with no chaining; 16
    // hex digits make one half.
    auto expected = [&](const std::string& keyHex) {
        std::string challengeHex = ToHex(challenge, 16);
        return Crypt(keyHex, DesEncrypt, challengeHex.substr(0, 16)) +
               Crypt(keyHex, DesEncrypt, challengeHex.substr(16));
    };
    // Password bytes serve as the key unchanged, because the cipher itself reads them in reversed
    // bit order.
    EXPECT_EQ(respond("secretpw"), expected(ToHex("secretpw")));
    EXPECT_EQ(respond("secretpw-and-more"), respond("secretpw"));
    // The length 8 keeps the padding zeros, which a plain literal would lose at the first one.
    EXPECT_EQ(respond("abc"), expected(ToHex(std::string("abc\0\0\0\0\0", 8))));
    EXPECT_EQ(respond(""), expected("0000000000000000"));
}
