// jovfile-info: prints every field of a print-job file, for checking a job
// by hand. Exit code 0, or the load code of the file.
#include <cstdio>
#include <string>
#include <vector>

#include "JobFileFormat.h"
#include "jovfile/JovFile.h"

namespace {

// Decodes UTF-8 by hand into UTF-16 code units, because Load takes a UTF-16 path while argv holds
// bytes. An empty string gives an empty result.
std::u16string Utf16(const std::string& utf8) {
    std::u16string out;
    for (std::size_t i = 0; i < utf8.size();) {
        const unsigned char c = utf8[i];
        char32_t cp = c;
        // The lead byte tells how many continuation bytes follow, and the shifted mask keeps only
        // its payload bits. For E2 82 AC, extra is 2, the mask is 0x0F and cp starts at 2; the
        // loop then makes it 0x82 and finally 0x20AC.
        int extra = c >= 0xF0 ? 3 : c >= 0xE0 ? 2 : c >= 0xC0 ? 1 : 0;
        if (extra) cp = c & (0x3F >> extra);
        ++i;
        // The size check stops a sequence cut short at the end of the string from reading past it.
        for (; extra > 0 && i < utf8.size(); --extra, ++i) cp = cp << 6 | (utf8[i] & 0x3F);
        // Code points above 0xFFFF need a surrogate pair: 0x1F600 leaves 0xF600, which splits into
        // D83D and DE00.
        if (cp >= 0x10000) {
            cp -= 0x10000;
            out.push_back(char16_t(0xD800 + (cp >> 10)));
            out.push_back(char16_t(0xDC00 + (cp & 0x3FF)));
        } else {
            out.push_back(char16_t(cp));
        }
    }
    return out;
}

// Casting to double lets one format serve bytes, shorts and floats; without it a byte streamed as
// a character would not show its number. An empty list prints just its label.
template <typename T>
void PrintList(const char* name, const std::vector<T>& values) {
    std::printf("    %s:", name);
    for (const T& v : values) std::printf(" %g", double(v));
    std::printf("\n");
}

}  // namespace

// Returns 2 for wrong usage, the load code if either open fails, otherwise 0 or the code of the
// last layer that could not be read.
int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s <job file>\n", argv[0]);
        return 2;
    }
    // The lock is held across Load, all the reader calls and Close, so every return below has to
    // release it.
    LockContainer();
    const int loaded = Load(Utf16(argv[1]));
    if (loaded != 0) {
        std::fprintf(stderr, "%s: cannot load (code %d)\n", argv[1], loaded);
        UnlockContainer();
        return loaded;
    }
    // The fields no reader export gives, straight from the file.
    jovfile::OpenedJob job;
    // The same file is opened a second time, into a separate job object. Load has already
    // succeeded here, so this failure path must also call Close, unlike the one above.
    const int opened = jovfile::OpenJobFile(argv[1], false, job);
    if (opened != 0) {
        std::fprintf(stderr, "%s: cannot load (code %d)\n", argv[1], opened);
        Close();
        UnlockContainer();
        return opened;
    }
    // h refers into job, so it must not be used after CloseJob.
    const jovfile::JobHeader& h = job.content.header;
    std::printf(
        "header: text2 \"%s\", info text \"%s\", header flag %d, layer height %g, "
        "quality %d, quality word \"%s\", project key digest \"%s\"\n",
        h.text2.c_str(), h.infoText.c_str(), h.headerFlag, double(h.layerHeight), h.quality,
        h.qualityWord.c_str(), h.projectKeyDigest.c_str());
    if (job.content.hasModel) {
        std::printf("model values:");
        for (float v : job.content.model.values) std::printf(" %g", double(v));
        std::printf("\n");
    } else {
        std::printf("model values: none\n");
    }
    jovfile::CloseJob(job);

    std::printf("machine id: %s\n", GetMachineID().c_str());
    std::printf("material id: \"%s\", project id: \"%s\"\n", GetMaterialID().c_str(),
                GetProjectID().c_str());

    int n, seconds, quality, modelValue, total;
    float resin, height;
    std::string resinId, formatVersion, fileVersion;
    // n, resin, height and quality are passed again to the two print info calls below, so these
    // values are printed before that.
    GetFileArguments(n, seconds, resinId, resin, height, quality, modelValue, total, formatVersion,
                     fileVersion);
    std::printf(
        "file arguments: layers %d, print time %d s, resin id \"%s\", resin %g, "
        "layer height %g, quality %d, model value %d, compressed bytes %d, "
        "format version \"%s\", file version \"%s\"\n",
        n, seconds, resinId.c_str(), resin, height, quality, modelValue, total,
        formatVersion.c_str(), fileVersion.c_str());

    std::string model, tank, hwid, word, resinText, tool;
    float time;
    int calibrated, j3, j5, j6, j7;
    GetPrintInfo2(n, model, tank, hwid, height, quality, word, time, resin, calibrated);
    std::printf(
        "print info: model \"%s\", tank \"%s\", hardware id \"%s\", quality word \"%s\", "
        "calibrated %d\n",
        model.c_str(), tank.c_str(), hwid.c_str(), word.c_str(), calibrated);
    // model, word and time are reused from the call before; its model and word are already
    // printed, and the time shown is the one from this call.
    GetPrintInfo3(n, resinText, model, tool, height, quality, word, time, resin, j3, j5, j6, j7);
    std::printf(
        "print info: resin \"%s\", tool version \"%s\", print time %g s, "
        "job values %d %d %d %d\n",
        resinText.c_str(), tool.c_str(), time, j3, j5, j6, j7);

    const std::string versions = GetVersionTexts();
    std::printf("versions (file, hardware id, 12 modules):\n");
    std::size_t start = 0;
    for (int line = 0; line < 14; ++line) {
        const std::size_t end = versions.find('\n', start);
        // On a last line without a newline, end is npos; substr clamps the huge length to the rest
        // of the text, and the loop then stops. "a\nb" prints "a", then "b".
        std::printf("    \"%s\"\n", versions.substr(start, end - start).c_str());
        if (end == std::string::npos) break;
        start = end + 1;
    }

    std::vector<unsigned char> bytes;
    ReadPreImg(bytes);
    std::printf("preview: %zu bytes\n", bytes.size());
    ReadSTL(bytes);
    std::printf("model: %zu bytes\n", bytes.size());

    for (int t = 0; t < GetPowerTableCount(); ++t) {
        std::string name, power, qualityWord;
        int p[5];
        float h;
        uint16_t flag;
        bool arvo;
        GetPowerTable(t, name, power, p[0], p[1], p[2], p[3], p[4], h, qualityWord, flag, arvo);
        std::printf(
            "power table %d: \"%s\" power \"%s\" values %d %d %d %d %d, layer height %g, "
            "quality \"%s\" flag %u, arvo %d\n",
            t, name.c_str(), power.c_str(), p[0], p[1], p[2], p[3], p[4], h, qualityWord.c_str(),
            unsigned(flag), arvo ? 1 : 0);
    }

    // A bad layer is reported and skipped, so the later ones are still listed; a later failure
    // replaces the code of an earlier one.
    int result = 0;
    for (int i = 0; i < GetLayerCount(); ++i) {
        std::vector<unsigned char> data, small;
        std::vector<uint16_t> shorts;
        std::vector<float> floats;
        int first, last, v5, v6, amount, table;
        const int r = ReadLayer(i, data, first, last, v5, v6, amount, small, shorts, floats, table);
        if (r != 0) {
            std::printf("layer %d: cannot read (code %d)\n", i, r);
            result = r;
            continue;
        }
        std::printf("layer %d: rows %d..%d, values %d %d, resin %d, power table %d, %zu bytes\n", i,
                    first, last, v5, v6, amount, table, data.size());
        PrintList("bytes", small);
        PrintList("shorts", shorts);
        if (!floats.empty()) PrintList("floats", floats);
    }
    Close();
    UnlockContainer();
    return result;
}
