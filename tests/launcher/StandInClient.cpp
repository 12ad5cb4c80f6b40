// A stand-in for CLIENT.EXE: appends its command line (argv joined by blanks),
// one line for each start, to "launched.txt" in its own folder, and ends.

#include <climits>
#include <cstdio>
#include <string>
#include <unistd.h>

int main(int argc, char* argv[])
{
    char self[PATH_MAX] = {};
    if (::readlink("/proc/self/exe", self, sizeof self - 1) <= 0) {
        return 1;
    }
    std::string folder(self);
    folder.resize(folder.rfind('/'));
    std::FILE* record = std::fopen((folder + "/launched.txt").c_str(), "a");
    if (record == nullptr) {
        return 1;
    }
    std::string line = argv[0];
    for (int i = 1; i < argc; ++i) {
        line += ' ' + std::string(argv[i]);
    }
    std::fprintf(record, "%s\n", line.c_str());
    return std::fclose(record) == 0 ? 0 : 1;
}
