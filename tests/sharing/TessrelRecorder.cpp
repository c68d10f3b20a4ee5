// A stand-in named Tessrel for tests: at a server start it records the mode,
// owner and text of the settings file it finds in the private temp folder
// below $XDG_RUNTIME_DIR, for a command its switches
// (into QUORVEX_TESSREL_COMMANDS, a line each), then becomes the real
// Tessrel (named by QUORVEX_REAL_TESSREL), which does the work as usual.
#include <cstdio>
#include <cstdlib>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

int main(int argc, char** argv)
{
    const char* real = getenv("QUORVEX_REAL_TESSREL");
    const char* record = getenv("QUORVEX_TESSREL_RECORD");
    if (argc == 1 && record) {
        struct stat st;
        FILE* out = fopen(record, "ab");
        const char* runtime = getenv("XDG_RUNTIME_DIR");
        const std::string settings = std::string(runtime ? runtime : "") + "/dravo_tmp/Tessrel.inf";
        FILE* in = fopen(settings.c_str(), "rb");
        if (out && in && fstat(fileno(in), &st) == 0) {
            fprintf(out, "mode=%o uid=%u\n", unsigned(st.st_mode & 07777), unsigned(st.st_uid));
            char buffer[4096];
            size_t n;
            while ((n = fread(buffer, 1, sizeof buffer, in)) > 0)
                fwrite(buffer, 1, n, out);
        } else if (out) {
            fprintf(out, "no settings file\n");
        }
        if (in)
            fclose(in);
        if (out)
            fclose(out);
    }
    const char* commands = getenv("QUORVEX_TESSREL_COMMANDS");
    if (argc > 1 && commands) {
        if (FILE* out = fopen(commands, "ab")) {
            for (int i = 1; i < argc; ++i)
                fprintf(out, "%s%s", i > 1 ? " " : "", argv[i]);
            fprintf(out, "\n");
            fclose(out);
        }
    }
    if (!real)
        return 2;
    execv(real, argv);
    return 2;
}
