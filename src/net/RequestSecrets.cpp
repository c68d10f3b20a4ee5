#include "net/RequestSecrets.h"

namespace {

const char* const kSecretNames[] = {"code", "key", "share", "keyCode", "shareKey", "password"};

int HexValue(char c)
{
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// A query value as the server's form parser reads it: "+" is a blank.
std::string DecodeQueryText(const std::string& text)
{
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '+') {
            out += ' ';
        } else if (c == '%' && i + 2 < text.size() && HexValue(text[i + 1]) >= 0 && HexValue(text[i + 2]) >= 0) {
            out += static_cast<char>(HexValue(text[i + 1]) * 16 + HexValue(text[i + 2]));
            i += 2;
        } else {
            out += c;
        }
    }
    return out;
}

std::string EncodeFormText(const std::string& text)
{
    static const char kDigits[] = "0123456789ABCDEF";
    std::string out;
    out.reserve(text.size());
    for (const unsigned char c : text) {
        if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '_' ||
            c == '.' || c == '~') {
            out += static_cast<char>(c);
        } else {
            out += '%';
            out += kDigits[c >> 4];
            out += kDigits[c & 15];
        }
    }
    return out;
}

}  // namespace

bool IsSecretQueryName(const std::string& name)
{
    for (const char* secret : kSecretNames) {
        if (name == secret) return true;
    }
    return false;
}

std::string TakeSecretFields(const std::string& url, std::vector<FormField>& out)
{
    const size_t mark = url.find('?');
    if (mark == std::string::npos) return url;
    const size_t fragment = url.find('#', mark);
    const std::string query = url.substr(mark + 1, fragment == std::string::npos ? std::string::npos : fragment - mark - 1);
    std::string kept;
    bool moved = false;
    size_t start = 0;
    while (start <= query.size()) {
        size_t end = query.find('&', start);
        if (end == std::string::npos) end = query.size();
        const std::string pair = query.substr(start, end - start);
        const size_t equals = pair.find('=');
        const std::string name = DecodeQueryText(pair.substr(0, equals));
        if (equals != std::string::npos && IsSecretQueryName(name)) {
            out.emplace_back(name, DecodeQueryText(pair.substr(equals + 1)));
            moved = true;
        } else {
            // Empty pairs ("?&cmd=...") stay as the caller wrote them.
            if (start > 0) kept += '&';
            kept += pair;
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
        if (!body.empty()) body += '&';
        body += EncodeFormText(field.first) + "=" + EncodeFormText(field.second);
    }
    return body;
}

void AddFormFields(curl_mime* form, const std::vector<FormField>& fields)
{
    for (const FormField& field : fields) {
        curl_mimepart* part = curl_mime_addpart(form);
        curl_mime_name(part, field.first.c_str());
        curl_mime_data(part, field.second.data(), field.second.size());
    }
}
