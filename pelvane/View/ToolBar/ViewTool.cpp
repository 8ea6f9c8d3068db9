#include "View/ToolBar/ViewTool.h"

#include <QLabel>
#include <QPushButton>
#include <QSlider>
#include <QVBoxLayout>

#include "Controller/View3DControl.h"
#include "View/main_jov.h"

namespace {
struct ViewButton {
    const char* text;
    int view;
};
constexpr ViewButton kViews[] = {{"T", 5}, {"F", 1}, {"L", 3}, {"R", 4}, {"B", 2}, {"\u21ba", 0}};
}  // namespace

ViewTool::ViewTool(QWidget* parent) : QWidget(parent) {
    setObjectName("ViewTool");
    setFixedSize(44, 520);
    setStyleSheet(
        "QPushButton { background: #ffffff; color: #535353; border: 1px solid #d2d2d2; }"
        "QPushButton:hover { background: #c3c3c3; }");
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(6, 8, 6, 8);
    layout->setSpacing(4);
    sideBarToggle_ = new QPushButton(QStringLiteral("\u2630"), this);
    sideBarToggle_->setObjectName("btn_SideBarToggle");
    sideBarToggle_->setCheckable(true);
    layout->addWidget(sideBarToggle_);
    connect(sideBarToggle_, &QPushButton::toggled, this, [this](bool hidden) {
        if (auto* window = qobject_cast<main_jov*>(parentWidget()))
            window->SetSideBarHidden(hidden);
    });
    for (const ViewButton& b : kViews) {
        auto* button = new QPushButton(QString::fromUtf8(b.text), this);
        button->setFixedSize(32, 32);
        layout->addWidget(button);
        const int view = b.view;
        connect(button, &QPushButton::clicked, this, [this, view] {
            if (auto* window = qobject_cast<main_jov*>(parentWidget()))
                window->GetView3DControl()->SetCameraView(view);
        });
    }
    layerLabel_ = new QLabel(this);
    layerLabel_->setAlignment(Qt::AlignCenter);
    slider_ = new QSlider(Qt::Vertical, this);
    slider_->setObjectName("slider_Layer");
    slider_->setRange(0, 0);
    connect(slider_, &QSlider::valueChanged, layerLabel_,
            [this](int value) { layerLabel_->setNum(value); });
    layout->addWidget(layerLabel_);
    layout->addWidget(slider_, 1);
    SetLayerControlsVisible(false);
}

void ViewTool::SetLayerRange(int minimum, int maximum) {
    slider_->setRange(minimum, maximum);
}

void ViewTool::SetLayer(int layer) {
    slider_->setValue(layer);
}

int ViewTool::GetLayer() const {
    return slider_->value();
}

int ViewTool::GetLayerMinimum() const {
    return slider_->minimum();
}

int ViewTool::GetLayerMaximum() const {
    return slider_->maximum();
}

void ViewTool::SetLayerControlsVisible(bool visible) {
    layerControlsVisible_ = visible;
    slider_->setVisible(visible);
    layerLabel_->setVisible(visible);
}

void ViewTool::UpdatePosition() {
    auto* window = qobject_cast<main_jov*>(parentWidget());
    if (!window) return;
    move(window->width() - window->GetSideBarWidth() - width(), 40);
    raise();
}
