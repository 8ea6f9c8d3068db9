// Checks tools/lsan-suppressions.txt under AddressSanitizer's leak check:
// what the tests do with Qt's offscreen platform and with lib3mf's reading
// ends without a report ("clean"), while a leak of our own is still
// reported: a plain block ("own"), a QObject ("own_qobject") and a lib3mf
// model that is never released ("own_3mf"). Arguments: the case and a
// 3MF file.
#include <Model/COM/NMR_DLLInterfaces.h>

#include <QApplication>
#include <QLabel>
#include <QObject>
#include <QPixmap>

#include <cstdio>
#include <cstring>
#include <string>

namespace {

void* volatile gLost = nullptr;

// Reads the package and releases everything lib3mf handed out, unless the
// model is to be lost.
bool ReadPackage(const char* path, bool releaseModel) {
    NMR::PLib3MFModel* model = nullptr;
    if (NMR::lib3mf_createmodel(&model) != LIB3MF_OK) return false;
    NMR::PLib3MFModelReader* reader = nullptr;
    bool read = NMR::lib3mf_model_queryreader(model, "3mf", &reader) == LIB3MF_OK &&
                NMR::lib3mf_reader_readfromfileutf8(reader, path) == LIB3MF_OK;
    if (reader) NMR::lib3mf_release(reader);
    if (releaseModel) {
        NMR::lib3mf_release(model);
    } else {
        gLost = model;
        gLost = nullptr;
    }
    return read;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: leak_probe clean|own|own_qobject|own_3mf <file.3mf>\n");
        return 2;
    }
    const std::string which = argv[1];
    {
        QApplication app(argc, argv);
        QLabel label(QStringLiteral("Probe"));
        label.show();
        QPixmap shot = label.grab();
        app.processEvents();
        if (shot.isNull()) return 3;
        if (which == "own_qobject") {
            gLost = new QObject;
            gLost = nullptr;
        }
    }
    if (!ReadPackage(argv[2], which != "own_3mf")) return 4;
    if (which == "own") {
        gLost = new char[4096];
        gLost = nullptr;
    }
    return 0;
}
