// Secrets that callers name in a request's address (the room's code, the
// meeting's keys, a password) travel in its body instead: servers write the
// address, query and all, to their access logs. The transfer layer moves
// them as it prepares each request. No toolkit types; any thread.
#pragma once

#include <curl/curl.h>

#include <string>
#include <utility>
#include <vector>

// The query names whose values are secrets: the room's code, the meeting's
// keys (and the new ones nsethost stores), a meeting password and the code
// sendhost writes. The site scripts take exactly these from a request's body
// only and refuse them in a query; their README lists them. "id" stays in
// the address: the room's id is a login name, and the event script's "id"
// is an event number.
const std::vector<std::string>& SecretQueryNames();
bool IsSecretQueryName(const std::string& name);

// One form field: its name and value, both decoded.
using FormField = std::pair<std::string, std::string>;

// The address without the secret values of its query (in the order they
// came); the secrets are appended to out, decoded.
std::string TakeSecretFields(const std::string& url, std::vector<FormField>& out);

// "name=value&..." with every name and value percent-encoded.
std::string EncodeFormFields(const std::vector<FormField>& fields);

// Adds each field to the form as a plain part (no file name).
void AddFormFields(curl_mime* form, const std::vector<FormField>& fields);
