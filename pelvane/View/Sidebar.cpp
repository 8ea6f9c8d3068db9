#include "View/Sidebar.h"

#include "Common/TimeExtension.h"
#include "ui_main_jov.h"

Sidebar::Sidebar(Ui::main_jov* form, QWidget* parent) : QObject(parent), form_(form) {
    ShowPrinter(QString(), QString(), false);
}

void Sidebar::ShowPrinter(const QString& name, const QString& statusText, bool connected) {
    form_->lb_PrinterName->setText(name);
    form_->lb_PrinterStatus->setText(statusText);
    form_->frame_ErrorCode->setVisible(false);
    form_->frame_Printing->setVisible(connected);
    form_->frame_Resin->setVisible(connected);
    form_->frame_Tank->setVisible(connected);
}

void Sidebar::ShowJobTimes(int elapsedSeconds, int remainingSeconds) {
    form_->lb_ElapsedTime->setText(TimeExtension::SecondToString(elapsedSeconds));
    form_->lb_EstimatedTimeLeft->setText(TimeExtension::SecondToString(remainingSeconds));
}

void Sidebar::onSideBarVisibleChanged(bool visible) {
    visible_ = visible;
    emit signalVisibleChanged(visible);
}
