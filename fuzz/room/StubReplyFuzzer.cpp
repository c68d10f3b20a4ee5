// Reads arbitrary bytes as the site's answer to the scripts' check: whether
// it names the version folder, and which of this build's scripts the digests
// it lists leave out or hold other bytes of. Only this build's file names may
// come back, each once; a fault ends the run with its description.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <set>

#include "net/ShippedScripts.h"
#include "room/RoomSiteRules.h"
#include "util/TextUtil.h"

namespace {

void Fail(const char* what, const wxString& name)
{
    std::fprintf(stderr, "%s: %s\n", what, name.utf8_string().c_str());
    std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // As the site connection reads a reply.
    const wxString reply = TextFromUtf8(reinterpret_cast<const char*>(data), size);
    (void)roomrules::IsStubCurrent(reply, "quorvex-1.0/");
    for (const char* ext : {"php", "php5"}) {
        std::set<wxString> shipped;
        for (size_t i = 0; i < kShippedScriptCount; ++i)
            shipped.insert(DeployedScriptName(wxString::FromUTF8(kShippedScripts[i].path), ext));
        std::set<wxString> named;
        for (const wxString& name : roomrules::DifferingScripts(reply, ext)) {
            if (shipped.count(name) == 0) Fail("a name this build does not ship", name);
            if (!named.insert(name).second) Fail("a name given twice", name);
        }
    }
    return 0;
}
