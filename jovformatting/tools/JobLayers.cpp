// job-layers: writes every layer of a print-job file as DIR/layer-NNNNN.pgm,
// the printer's pixels in 8-bit grey (0 no light, 255 full light).
// Exit code 0, the load code of the job, or 2 for a bad command line.
#include <sys/stat.h>

#include <cstdio>
#include <string>

#include "JobLayerImages.h"
#include "jovfile/JovFile.h"
#include "platform/WideChar.h"

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: %s <folder> <job file>\n", argv[0]);
        return 2;
    }
    const std::string dir = argv[1];
    struct stat st {};
    if (::stat(dir.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) {
        std::fprintf(stderr, "%s: no such folder\n", dir.c_str());
        return 2;
    }
    LockContainer();
    const int loaded = Load(jov::Utf8ToUtf16(argv[2]));
    if (loaded != 0) {
        std::fprintf(stderr, "%s: cannot load (code %d)\n", argv[2], loaded);
        UnlockContainer();
        return loaded;
    }
    std::string error;
    const int result = JovFormatting::WriteJobLayers(dir, error);
    if (result != 0) std::fprintf(stderr, "%s: %s\n", argv[2], error.c_str());
    Close();
    UnlockContainer();
    return result;
}
