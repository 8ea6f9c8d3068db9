// Checks tools/lsan-suppressions.txt under AddressSanitizer's leak check:
// what the tests do with Qt's offscreen platform, with lib3mf's reading (of
// a good package and of a damaged one) and with OpenCASCADE's STEP and IGES
// writers ends without a report ("clean"),
// while a leak of our own is still reported: a plain block ("own"), a
// QObject ("own_qobject"), a block lost in each of a widget's paint, focus
// and activation handlers, which the window system's events reach through
// the platform plugin's event dispatcher ("own_widget"), a lib3mf model
// that is never released
// ("own_3mf"), a zip archive opened through libzip and never closed
// ("own_zip") and a shape made with OpenCASCADE and never freed
// ("own_occ"). Arguments: the case and a 3MF file.
#include <Model/COM/NMR_DLLInterfaces.h>
#include <zip.h>
#include <BRepPrimAPI_MakeBox.hxx>
#include <IGESControl_Controller.hxx>
#include <IGESControl_Writer.hxx>
#include <STEPControl_Writer.hxx>
#include <TopoDS_Shape.hxx>

#include <QApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QLabel>
#include <QObject>
#include <QPainter>
#include <QPixmap>
#include <QWidget>

#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>

namespace {

void* volatile gLost = nullptr;

// Loses a block of bytes, once, where lose is set.
void LoseOnce(bool lose, bool& lost, std::size_t bytes) {
    if (!lose || lost) return;
    lost = true;
    gLost = new char[bytes];
    gLost = nullptr;
}

// A widget that loses a block in its first paint, focus-in and activation
// change when lose is set; the blocks' sizes set the order of the reports
// (the largest first).
class ProbeWidget final : public QWidget {
  public:
    explicit ProbeWidget(bool lose) : lose_(lose) { setFocusPolicy(Qt::StrongFocus); }
    bool Painted() const { return painted_; }
    bool Focused() const { return focused_; }
    bool Activated() const { return activated_; }

  protected:
    void paintEvent(QPaintEvent*) override {
        LoseOnce(lose_, painted_, 30000);
        painted_ = true;
        QPainter(this).fillRect(rect(), Qt::white);
    }
    void focusInEvent(QFocusEvent* event) override {
        LoseOnce(lose_, focused_, 20000);
        focused_ = true;
        QWidget::focusInEvent(event);
    }
    void changeEvent(QEvent* event) override {
        if (event->type() == QEvent::ActivationChange && isActiveWindow()) {
            LoseOnce(lose_, activated_, 10000);
            activated_ = true;
        }
        QWidget::changeEvent(event);
    }

  private:
    bool lose_;
    bool painted_ = false;
    bool focused_ = false;
    bool activated_ = false;
};

// Shows the widget, makes it the active window with the focus and lets the
// window system's events reach it; false when one of its handlers was not
// reached within the bound.
bool RunWidgetHandlers(QApplication& app, bool lose) {
    ProbeWidget widget(lose);
    widget.resize(120, 80);
    widget.show();
    widget.setFocus();
    widget.activateWindow();
    QElapsedTimer clock;
    clock.start();
    while (!(widget.Painted() && widget.Focused() && widget.Activated()) &&
           clock.elapsed() < 10000) {
        app.processEvents(QEventLoop::AllEvents, 50);
        if (!widget.Painted()) widget.update();
    }
    return widget.Painted() && widget.Focused() && widget.Activated();
}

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

// A copy of the package cut in half (its zip directory gone) in the
// temporary folder, read through lib3mf, which refuses it.
bool ReadDamagedPackage(const char* path) {
    const std::string damaged = (std::filesystem::temp_directory_path() /
                                 ("leakprobe-" + std::to_string(::getpid()) + ".3mf"))
                                    .string();
    const auto size = std::filesystem::file_size(path);
    std::filesystem::copy_file(path, damaged, std::filesystem::copy_options::overwrite_existing);
    std::filesystem::resize_file(damaged, size / 2);
    const bool read = ReadPackage(damaged.c_str(), true);
    std::remove(damaged.c_str());
    return !read;
}

// Writes a box as STEP and as IGES into the temporary folder, as the
// converter's tests do; the shape is lost when lose is set.
bool WriteCadFiles(bool lose) {
    const std::string base =
        (std::filesystem::temp_directory_path() / ("leakprobe-" + std::to_string(::getpid())))
            .string();
    auto* box = new TopoDS_Shape(BRepPrimAPI_MakeBox(10.0, 20.0, 30.0).Shape());
    STEPControl_Writer step;
    bool written = step.Transfer(*box, STEPControl_AsIs) == IFSelect_RetDone &&
                   step.Write((base + ".step").c_str()) == IFSelect_RetDone;
    IGESControl_Controller::Init();
    IGESControl_Writer iges("MM", 0);
    written = iges.AddShape(*box) && iges.Write((base + ".igs").c_str()) && written;
    std::remove((base + ".step").c_str());
    std::remove((base + ".igs").c_str());
    if (lose) {
        gLost = box;
        gLost = nullptr;
    } else {
        delete box;
    }
    return written;
}

// Opens the package with libzip and reads its entry count; the archive is
// lost when lose is set.
bool OpenZip(const char* path, bool lose) {
    int error = 0;
    zip_t* archive = zip_open(path, ZIP_RDONLY, &error);
    if (archive == nullptr) return false;
    const bool entries = zip_get_num_entries(archive, 0) > 0;
    if (lose) {
        gLost = archive;
        gLost = nullptr;
    } else {
        zip_close(archive);
    }
    return entries;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr,
                     "usage: leak_probe clean|own|own_qobject|own_widget|own_3mf|own_zip|own_occ "
                     "<file.3mf>\n");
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
        if (!RunWidgetHandlers(app, which == "own_widget")) return 8;
        if (which == "own_qobject") {
            gLost = new QObject;
            gLost = nullptr;
        }
    }
    if (!ReadPackage(argv[2], which != "own_3mf")) return 4;
    if (!ReadDamagedPackage(argv[2])) return 7;
    if (!OpenZip(argv[2], which == "own_zip")) return 5;
    if (!WriteCadFiles(which == "own_occ")) return 6;
    if (which == "own") {
        gLost = new char[4096];
        gLost = nullptr;
    }
    return 0;
}
