#pragma once
// The open-mode profile editor on its real parts: a form on a shown parent
// window, its presenter, and the process-wide profile store pointed at a
// fresh folder. Modal boxes are answered from timers by button name.
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTest>

#include <memory>
#include <vector>

#include <gtest/gtest.h>

#include "Common/Translation.h"
#include "Controller/Printer/OpenModeValueLists.h"
#include "OpenModeTestSupport.h"
#include "Setting/PrinterSetting.h"
#include "View/AskMessageBox.h"
#include "View/Fonts/CustomFont.h"
#include "View/PrinterSetting/OpenModeNewProfile.h"
#include "View/PrinterSetting/PrinterOpenModeForm.h"
#include "View/PrinterSetting/PrinterOpenModePresenter.h"
#include "WindowTestSupport.h"

namespace openmode_test {

class EditorFixture : public ::testing::Test {
  public:
    void SetUp() override {
        previousFolder_ = OpenModeData::Instance().GetFolder();
        OpenModeData::Instance().SetFolder(folder_.Path());
        SetLanguage(0);
        previousScale_ = PrinterSetting::Instance().GetScale();
        PrinterSetting::Instance().SetScale(1.0, 1.0);
        window_.resize(1000, 800);
        window_.show();
    }
    void TearDown() override {
        CloseForm();
        presenter_.reset();
        SetLanguage(0);
        OpenModeData::Instance().SetFolder(previousFolder_);
        PrinterSetting::Instance().SetScale(previousScale_.width(), previousScale_.height());
        // The shares a presenter set outlive it; later tests start from the
        // process's first ones.
        SetPowerLevelShares(15, 33, 52);
    }

    /// Closes the form, which deletes itself.
    void CloseForm() {
        if (form_) form_->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    static void SetLanguage(int index) {
        CustomFont::Instance().SetLanguageIndex(index);
        Translation::Instance()->SetLanguage(index);
    }

    /// Opens the editor as the print settings page does; tank type 2 for
    /// the general constructor.
    void Open(int type, QStringList names, QString current = QString(), std::vector<int> row = {},
              int tank = -1) {
        form_ = new PrinterOpenModeForm(type, &window_);
        form_->setAttribute(Qt::WA_DeleteOnClose);
        if (tank >= 0)
            presenter_ = std::make_unique<PrinterOpenModePresenter>(
                form_.data(), std::move(row), type, 0.05, tank, names, current);
        else
            presenter_ = std::make_unique<PrinterOpenModePresenter>(form_.data(), std::move(row),
                                                                    type, 0.05, names, current);
        presenter_->ShowForm();
    }

    template <typename T = QWidget>
    T* Child(const char* name) const {
        T* child = form_->findChild<T*>(QLatin1String(name));
        EXPECT_NE(child, nullptr) << name;
        return child;
    }
    QComboBox* Profiles() const { return Child<QComboBox>("cb_Profile"); }
    QPushButton* Button(const char* name) const { return Child<QPushButton>(name); }
    void Click(const char* name) const { QTest::mouseClick(Button(name), Qt::LeftButton); }

    /// Types into a line edit as a user does: select all, then the keys.
    void Type(const char* edit, const QString& text) const {
        QLineEdit* field = Child<QLineEdit>(edit);
        field->setFocus();
        field->selectAll();
        QTest::keyClick(field, Qt::Key_Delete);
        QTest::keyClicks(field, text);
    }
    QString Text(const char* edit) const { return Child<QLineEdit>(edit)->text(); }
    void Choose(const char* box, const QString& item) const {
        QComboBox* combo = Child<QComboBox>(box);
        const int index = combo->findText(item);
        ASSERT_GE(index, 0) << box << " has no item " << item.toStdString();
        combo->setCurrentIndex(index);
    }
    QString Current(const char* box) const { return Child<QComboBox>(box)->currentText(); }
    void Toggle(const char* check) const {
        QTest::keyClick(Child<QCheckBox>(check), Qt::Key_Space);
    }

    /// The decrypted text of a profile file and its JSON object.
    QString Plain(const QString& name) const {
        return folder_.Store().ReadEncryptedText(folder_.File(name));
    }
    QJsonObject Object(const QString& name) const {
        return QJsonDocument::fromJson(Plain(name).toUtf8()).object();
    }

    pelvane_test::ScratchEnvironment env_;
    mutable ProfileFolder folder_;
    QString previousFolder_;
    QSizeF previousScale_;
    QWidget window_;
    QPointer<PrinterOpenModeForm> form_;
    std::unique_ptr<PrinterOpenModePresenter> presenter_;
};

inline QJsonObject Merged(QJsonObject object, const QJsonObject& more) {
    for (auto it = more.begin(); it != more.end(); ++it) object.insert(it.key(), it.value());
    return object;
}

/// Answers the next message box by its button.
inline std::shared_ptr<bool> AnswerBox(const char* button) {
    return pelvane_test::WhenShown<AskMessageBox>(
        [button](AskMessageBox* box) { pelvane_test::ClickButton(box, button); });
}

}  // namespace openmode_test
