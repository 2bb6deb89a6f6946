// libFuzzer target: the input is a database file. It is opened and walked through (header,
// attributes, tables, records, values, BLOBs, moves by position and id), then changed and
// copied, as the damaged-file sweep does.
#include <stddef.h>
#include <stdint.h>
#include <stdio.h>
#include <unistd.h>

#include <string>

#include "damaged_walk.h"

namespace {

std::u16string Widen(const std::string& s) {
    return std::u16string(s.begin(), s.end());
}

struct Paths {
    std::string file;
    std::u16string wideFile, wideCopy;
    Paths() {
        const char* dir = getenv("TMPDIR");
        std::string base = std::string(dir && *dir ? dir : "/tmp") + "/quarnel-fuzz-" +
                           std::to_string(static_cast<long long>(getpid()));
        file = base + ".db";
        wideFile = Widen(file);
        wideCopy = Widen(base + "-copy.db");
    }
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const Paths paths;
    FILE* f = fopen(paths.file.c_str(), "wb");
    if (!f)
        return 0;
    if (size)
        fwrite(data, 1, size, f);
    fclose(f);
    IFileStorage* storage = nullptr;
    if (CreateFileStorage(nullptr, &storage))
        return 0;
    DamagedWalkStats stats;
    WalkDamagedDataBase(storage, paths.wideFile.c_str(), true, paths.wideCopy.c_str(), &stats);
    storage->DeleteFile(paths.wideFile.c_str());
    ReleaseStorage(storage);
    return 0;
}
