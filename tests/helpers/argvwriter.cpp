// Test helper: writes each argument it was started with, NUL-terminated, into the
// file named by ARGV_OUT, then renames it into place so a reader never sees half a
// file. Stands in for a document opener in the attachment tests.
#include <cstdio>
#include <cstdlib>
#include <string>

int main(int argc, char **argv)
{
    const char *out = std::getenv("ARGV_OUT");
    if (!out)
        return 2;
    const std::string part = std::string(out) + ".part";
    std::FILE *f = std::fopen(part.c_str(), "wb");
    if (!f)
        return 3;
    for (int i = 1; i < argc; ++i) {
        std::fputs(argv[i], f);
        std::fputc('\0', f);
    }
    std::fclose(f);
    return std::rename(part.c_str(), out) == 0 ? 0 : 4;
}
