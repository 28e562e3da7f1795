// Runs a fuzz target once on every file of its seed corpus, so that the
// ordinary test run (and the sanitizer run) replays the seeds and every crash
// that was once found and added to the corpus. Usage: replay FOLDER...
#include <cstdint>
#include <cstdio>
#include <dirent.h>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);

static std::vector<uint8_t> readAll(const std::string& path, bool* ok)
{
    std::vector<uint8_t> bytes;
    FILE* file = std::fopen(path.c_str(), "rb");
    *ok = file != nullptr;
    if (!file)
        return bytes;
    unsigned char buffer[65536];
    size_t got;
    while ((got = std::fread(buffer, 1, sizeof buffer, file)) > 0)
        bytes.insert(bytes.end(), buffer, buffer + got);
    std::fclose(file);
    return bytes;
}

int main(int argc, char** argv)
{
    int files = 0;
    for (int a = 1; a < argc; ++a) {
        DIR* dir = opendir(argv[a]);
        if (!dir) {
            std::fprintf(stderr, "replay: cannot open %s\n", argv[a]);
            return 1;
        }
        while (dirent* entry = readdir(dir)) {
            if (entry->d_name[0] == '.')
                continue;
            std::string path = std::string(argv[a]) + "/" + entry->d_name;
            bool ok;
            std::vector<uint8_t> bytes = readAll(path, &ok);
            if (!ok) {
                std::fprintf(stderr, "replay: cannot read %s\n", path.c_str());
                return 1;
            }
            LLVMFuzzerTestOneInput(bytes.data(), bytes.size());
            ++files;
        }
        closedir(dir);
    }
    std::printf("replayed %d inputs\n", files);
    // An empty corpus would replay nothing and prove nothing.
    return files > 0 ? 0 : 1;
}
