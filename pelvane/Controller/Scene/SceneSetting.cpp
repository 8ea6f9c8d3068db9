#include "Controller/Scene/SceneSetting.h"

#include "Setting/EditorSetting.h"

SceneSetting* SceneSetting::Instance() {
    static SceneSetting* instance = new SceneSetting;
    return instance;
}

SceneSetting::SceneSetting() {
    InitColors(colors_);
}

void SceneSetting::SetPlatformSize(double widthMm, double depthMm, double heightMm) {
    platform_.width = widthMm;
    platform_.depth = depthMm;
    platform_.height = heightMm;
    platform_.center = QVector3D(float(widthMm / 2), float(depthMm / 2), 0.0f);
}

double SceneSetting::UpdateGridStep() {
    gridStep_ = EditorSetting::Instance()->GetUnits() == EditorSetting::MM ? 10.0 : 25.4;
    return gridStep_;
}

void SceneSetting::InitColors(QColor* c) {
    c[0] = QColor(100, 100, 100);  // model
    c[1] = QColor(0, 130, 230);    // model selected
    c[2] = QColor(178, 34, 34);    // model out of the build volume
    c[3] = QColor(178, 34, 34);
    c[4] = QColor(100, 100, 100);       // selection cube
    c[5] = QColor("lightgray");         // plate fill
    c[6] = QColor(199, 199, 199, 128);  // height-limit rectangle
    c[7] = QColor(100, 100, 100);       // plate grid, build-volume cube
    c[8] = QColor("blue");              // orientation marker
    c[9] = QColor("#c5c5c5");
    c[10] = QColor(0, 100, 0);  // tree: normal
    c[11] = QColor(0, 230, 120);
    c[12] = QColor(255, 255, 0);    // tree: selected
    c[13] = QColor(100, 216, 126);  // tree: hovered
    c[14] = QColor(0, 100, 0);      // tree: editing
    c[15] = QColor(230, 44, 24);    // tree support not valid
    c[16] = QColor(185, 85, 36);    // cone: normal
    c[18] = QColor(255, 255, 0);    // cone: selected
    c[19] = QColor(255, 140, 0);    // cone: hovered
    c[20] = QColor(185, 85, 36);    // cone: editing
    c[21] = QColor(220, 220, 220);  // other supports
    c[22] = QColor(245, 245, 245);  // other symbols
    c[23] = QColor(255, 140, 0);    // other supports and symbols: hovered
    c[24] = QColor(245, 245, 245);  // other supports and symbols: editing
    c[25] = QColor(135, 206, 235);  // cut face of the layer preview
    c[26] = QColor("red");          // face arrow
    c[27] = QColor(220, 220, 220);  // print-job previews
    c[28] = QColor("black");        // floor blocks
}
