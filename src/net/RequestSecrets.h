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

// True for a path argument of the file service ("arg1", "arg2") that names a
// private file found by its name alone: a viewer parameter file "var<hex>.inf",
// which carries the meeting password, or a password file "pas<sum>.php" (or
// ".inf"), whose name carries the password's sum. A server that reads no
// access rules serves the one to whoever names it, and the other's name
// narrows a guess of the password: such a path travels in the body too. So
// does a path argument (also "evtdir" and "dir" of the live scripts) with a
// password meeting's event folder in it ("evt_<hex>", or "evt<sum>_<hex>" of
// earlier versions), a secret of the meeting that only its password tells.
bool NamesPrivateFile(const std::string& name, const std::string& value);
// True when a part of the site path (up to a "?") is a password meeting's
// event folder: "evt_<hex>", or "evt<sum>_<hex>" of earlier versions.
bool NamesSecretFolder(const std::string& path);

// One form field: its name and value, both decoded.
using FormField = std::pair<std::string, std::string>;

// The address without the secret values of its query and the paths that name
// private files (in the order they came); these are appended to out, decoded.
std::string TakeSecretFields(const std::string& url, std::vector<FormField>& out);

// "name=value&..." with every name and value percent-encoded.
std::string EncodeFormFields(const std::vector<FormField>& fields);

// Adds each field to the form as a plain part (no file name).
void AddFormFields(curl_mime* form, const std::vector<FormField>& fields);
