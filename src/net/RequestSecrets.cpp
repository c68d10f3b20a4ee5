/*
 * Moves secret values out of a web address and into form fields. TakeSecretFields cuts them from
 * the query and collects them decoded; EncodeFormFields or AddFormFields then turns the collected
 * fields into a URL-encoded body or a multipart form. A pair is secret by its name alone or, for
 * the names that hold a file or folder, by a value that leads to a secret folder or private file.
 */
#include "net/RequestSecrets.h"

#include "util/TextUtil.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <regex>
#include <utility>

const std::vector<std::string>& SecretQueryNames()
{
    static const std::vector<std::string> names = {"code", "key", "share", "keyCode", "shareKey", "password", "newCode"};
    return names;
}

// Expects a decoded name: TakeSecretFields decodes first, so "k%65y" is recognised as "key".
bool IsSecretQueryName(const std::string& name)
{
    for (const std::string& secret : SecretQueryNames()) {
        if (name == secret) return true;
    }
    return false;
}

namespace {

// Whether [at, end) is a secret event folder's name: "evt", then "_" or an
// optionally negative number and "_", then one or more hexadecimal digits.
// Matched by hand: every event post asks this of its folder, and a regular
// expression cost more than the rest of the request's preparation.
bool IsSecretFolderName(const char* at, const char* end)
{
    if (end - at < 3 || std::memcmp(at, "evt", 3) != 0) return false;
    at += 3;
    // "evt_3f" skips this part and "evt-12_3f" passes through it, while "evt-_3f" fails for want
    // of a digit after the sign.
    if (at < end && *at != '_') {
        if (*at == '-') ++at;
        const char* digits = at;
        while (at < end && *at >= '0' && *at <= '9') ++at;
        if (at == digits) return false;
    }
    if (at == end || *at != '_') return false;
    ++at;
    if (at == end) return false;
    for (; at < end; ++at) {
        if (!std::isxdigit(static_cast<unsigned char>(*at))) return false;
    }
    return true;
}

}  // namespace

bool NamesSecretFolder(const std::string& path)
{
    // Without a "?" find returns npos, the largest size_t, and min turns it into the length of the
    // path. The same trick below ends the last segment. In "a/evt_1f/b?x=1" the segments tested
    // are "a" and then "evt_1f", which matches.
    const size_t end = std::min(path.find('?'), path.size());
    for (size_t start = 0; start <= end;) {
        const size_t stop = std::min(path.find('/', start), end);
        if (IsSecretFolderName(path.data() + start, path.data() + stop)) return true;
        start = stop + 1;
    }
    return false;
}

namespace {

// Fields whose value is a folder or a file of the site.
bool IsFolderName(const std::string& name) { return name == "evtdir" || name == "dir"; }
bool IsFileName(const std::string& name) { return name == "arg1" || name == "arg2"; }

}  // namespace

bool NamesPrivateFile(const std::string& name, const std::string& value)
{
    if (IsFolderName(name)) return NamesSecretFolder(value);
    if (!IsFileName(name)) return false;
    const size_t slash = value.rfind('/');
    const std::string leaf = value.substr(slash == std::string::npos ? 0 : slash + 1);
    // Compiled once, at the first use. The whole last segment must match, in either case:
    // "VAR3f.inf" and "pas-12.php" do, "xpas12.php" does not.
    static const std::regex privateFile("(var[0-9a-fA-F]+\\.inf|pas-?[0-9]+\\.(php|inf))", std::regex::icase);
    return std::regex_match(leaf, privateFile) || NamesSecretFolder(value);
}

// Appends to out without clearing it. From "p?cmd=a&key=b#t" the field key with the value b goes
// to out and "p?cmd=a#t" is returned. The "?" stays even when every pair has moved.
std::string TakeSecretFields(const std::string& url, std::vector<FormField>& out)
{
    const size_t mark = url.find('?');
    if (mark == std::string::npos) return url;
    const size_t fragment = url.find('#', mark);
    const std::string query = url.substr(mark + 1, fragment == std::string::npos ? std::string::npos : fragment - mark - 1);
    std::string kept;
    bool moved = false;
    // Testing kept for emptiness would not do: in "?&cmd=a" the first kept pair is itself empty,
    // and its "&" would be lost.
    bool keptAny = false;
    size_t start = 0;
    // The "<=" lets the empty pair after a closing "&" through, so that "&" is kept; the step past
    // the end then stops the loop.
    while (start <= query.size()) {
        size_t end = query.find('&', start);
        if (end == std::string::npos) end = query.size();
        const std::string pair = query.substr(start, end - start);
        const size_t equals = pair.find('=');
        // Only the names that can hold a secret have their value decoded.
        std::string name, value;
        bool secret = false;
        if (equals != std::string::npos) {
            name = DecodeUrlBytes(pair.substr(0, equals), true);
            const bool secretName = IsSecretQueryName(name);
            if (secretName || IsFolderName(name) || IsFileName(name)) {
                value = DecodeUrlBytes(pair.substr(equals + 1), true);
                secret = secretName || NamesPrivateFile(name, value);
            }
        }
        if (secret) {
            out.emplace_back(std::move(name), std::move(value));
            moved = true;
        } else {
            // Empty pairs ("?&cmd=...") stay as the caller wrote them.
            if (keptAny) kept += '&';
            // The pair is copied as it was written, still encoded, so the server sees the
            // remaining query unchanged.
            kept += pair;
            keptAny = true;
        }
        start = end + 1;
    }
    if (!moved) return url;
    std::string result = url.substr(0, mark + 1) + kept;
    if (fragment != std::string::npos) result += url.substr(fragment);
    return result;
}

std::string EncodeFormFields(const std::vector<FormField>& fields)
{
    std::string body;
    for (const FormField& field : fields) {
        // An encoded field has at least its "=", so the body is empty only before the first one.
        if (!body.empty()) body += '&';
        body += EncodeUrlBytes(field.first) + "=" + EncodeUrlBytes(field.second);
    }
    return body;
}

void AddFormFields(curl_mime* form, const std::vector<FormField>& fields)
{
    for (const FormField& field : fields) {
        // libcurl copies both the name and the data, so fields need not outlive this call. The
        // explicit size lets a value contain zero bytes, whereas the name ends at its first one.
        curl_mimepart* part = curl_mime_addpart(form);
        curl_mime_name(part, field.first.c_str());
        curl_mime_data(part, field.second.data(), field.second.size());
    }
}
