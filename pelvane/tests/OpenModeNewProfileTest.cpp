// The new-profile dialog: its form and texts, saving through the receiver's
// answer, Return and Enter saving once, Escape and Cancel, and a language
// change.
#include "View/PrinterSetting/OpenModeNewProfile.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include "Common/Translation.h"
#include "WindowTestSupport.h"

namespace {

using pelvane_test::ScratchEnvironment;

/// Records the names a dialog offers and answers with a fixed reply.
struct Receiver {
    // The connection names no context object, so it lasts as long as the dialog and holds a raw
    // pointer to this receiver. The receiver must therefore stay at its address, neither copied
    // nor moved, and outlive the last emission of the dialog it listens to.
    explicit Receiver(OpenModeNewProfile& dialog, bool reply = false) {
        QObject::connect(&dialog, &OpenModeNewProfile::signalNewProfile,
                         [this, reply](QString name, bool& success) {
                             names << name;
                             // The flag is raised but never cleared, so a refusing receiver leaves
                             // the caller's value alone and two receivers can listen to one
                             // dialog. The reference works because the emission calls the lambda
                             // directly, so the answer is there when the emit returns.
                             if (reply) success = true;
                         });
    }
    QStringList names;
};

QLineEdit* NameField(OpenModeNewProfile& dialog) {
    return dialog.findChild<QLineEdit*>("text_ProfileName");
}

QPushButton* Button(OpenModeNewProfile& dialog, const char* name) {
    return dialog.findChild<QPushButton*>(name);
}

}  // namespace

TEST(OpenModeNewProfile, FormAndTextsOfTheKeys) {
    ScratchEnvironment env;
    QWidget parent;
    OpenModeNewProfile dialog(true, &parent);
    EXPECT_EQ(dialog.minimumSize(), QSize(356, 178));
    EXPECT_EQ(dialog.maximumSize(), QSize(356, 178));
    EXPECT_TRUE(dialog.windowFlags() & Qt::FramelessWindowHint);
    EXPECT_TRUE(dialog.testAttribute(Qt::WA_TranslucentBackground));
    EXPECT_FALSE(dialog.testAttribute(Qt::WA_DeleteOnClose));
    Translation* texts = Translation::Instance();
    auto* title = dialog.findChild<QLabel*>("lb_NameYourProfile");
    EXPECT_EQ(title->text(), texts->GetText("L_NAME_YOUR_PROFILE"));
    EXPECT_EQ(NameField(dialog)->placeholderText(), texts->GetText("L_PROFILE_NAME"));
    EXPECT_EQ(Button(dialog, "btn_Cancel")->text(), texts->GetText("B_CANCEL"));
    EXPECT_EQ(Button(dialog, "btn_Save")->text(), texts->GetText("B_SAVE"));
    EXPECT_FALSE(dialog.findChild<QLabel*>("lb_InfoIcon")->pixmap(Qt::ReturnByValue).isNull());
    // The dialog has not been shown yet, so isVisible would be false here; isVisibleTo asks
    // whether the button would appear once the dialog does.
    EXPECT_TRUE(Button(dialog, "btn_Cancel")->isVisibleTo(&dialog));
    EXPECT_FALSE(
        OpenModeNewProfile(false).findChild<QPushButton*>("btn_Cancel")->isVisibleTo(&dialog));

    // A language change reads the four texts again.
    texts->SetLanguage(1);
    // The label pointer was fetched before the language change, so this also shows that the dialog
    // updates its existing widgets instead of building new ones.
    EXPECT_EQ(title->text(), "Profil benennen");
    EXPECT_EQ(NameField(dialog)->placeholderText(), "Profilname");
    EXPECT_EQ(Button(dialog, "btn_Save")->text(), "Speichern");
    EXPECT_EQ(Button(dialog, "btn_Cancel")->text(), "Abbrechen");
    texts->SetLanguage(0);
    EXPECT_EQ(title->text(), "Name your profile");

    dialog.show();
    pelvane_test::SaveScreenshot(&dialog, "OpenModeNewProfile_empty");
    NameField(dialog)->setText("My resin");
    pelvane_test::SaveScreenshot(&dialog, "OpenModeNewProfile");
    // Later tests see the keys again, as before any language was loaded.
    texts->LoadLanguageFile(QString());
}

TEST(OpenModeNewProfile, SavingTakesTheNameOnlyWhenTheReceiverDoes) {
    // Three saves in turn: an empty field, a refused name and an accepted one. The same dialog
    // serves all three, so each step relies on the previous one leaving it open.
    ScratchEnvironment env;
    OpenModeNewProfile dialog(true);
    Receiver refusing(dialog);
    dialog.show();

    // An empty field emits nothing.
    Button(dialog, "btn_Save")->click();
    EXPECT_TRUE(refusing.names.isEmpty());
    EXPECT_TRUE(dialog.isVisible());

    // The text as it stands, untrimmed; refused, the dialog stays with it.
    QTest::keyClicks(NameField(dialog), "   ");
    Button(dialog, "btn_Save")->click();
    EXPECT_EQ(refusing.names, QStringList{"   "});
    EXPECT_TRUE(dialog.isVisible());
    EXPECT_EQ(NameField(dialog)->text(), "   ");
    pelvane_test::SaveScreenshot(&dialog, "OpenModeNewProfile_refused");

    // A receiver that takes it closes the dialog, which stays alive.
    Receiver taking(dialog, true);
    // Both receivers hear this click. The refusing one records a second name without touching the
    // flag, which is why only the taking receiver's list is compared.
    Button(dialog, "btn_Save")->click();
    EXPECT_EQ(taking.names, QStringList{"   "});
    EXPECT_FALSE(dialog.isVisible());
}

TEST(OpenModeNewProfile, ReturnAndEnterSaveOnce) {
    ScratchEnvironment env;
    for (const Qt::Key key : {Qt::Key_Return, Qt::Key_Enter}) {
        SCOPED_TRACE(key);
        OpenModeNewProfile dialog(true);
        Receiver refusing(dialog);
        dialog.show();
        QTest::keyClicks(NameField(dialog), "resin");
        QTest::keyClick(NameField(dialog), key);
        // Comparing the whole list catches a double save too: if the key both triggered the line
        // edit and clicked a default button, the list would hold "resin" twice.
        EXPECT_EQ(refusing.names, QStringList{"resin"});
        EXPECT_TRUE(dialog.isVisible());
        // On the dialog itself the key does nothing, not even Cancel's.
        Button(dialog, "btn_Cancel")->setFocus();
        // QDialog normally answers Return by clicking its default button, and an auto-default
        // button takes that role when focused. With Cancel focused, that standard handling would
        // close the dialog here.
        QTest::keyClick(&dialog, key);
        EXPECT_EQ(refusing.names, QStringList{"resin"});
        EXPECT_TRUE(dialog.isVisible());
    }
}

TEST(OpenModeNewProfile, EscapeAndCancelCloseWithoutASignal) {
    ScratchEnvironment env;
    for (const bool showCancel : {true, false}) {
        SCOPED_TRACE(showCancel);
        QWidget parent;
        // The parent owns the dialog and deletes it at the end of each pass. The receiver is
        // declared later, so it goes first.
        auto* dialog = new OpenModeNewProfile(showCancel, &parent);
        Receiver receiver(*dialog, true);
        // An empty field emits nothing in any case, so without text the check for no signal would
        // prove nothing.
        NameField(*dialog)->setText("typed");
        // Queued before exec blocks, the timer fires inside exec's own event loop, when the dialog
        // is already the active modal widget.
        QTimer::singleShot(0, [] {
            if (QWidget* modal = QApplication::activeModalWidget())
                QTest::keyClick(modal->findChild<QLineEdit*>("text_ProfileName"), Qt::Key_Escape);
        });
        EXPECT_EQ(dialog->exec(), QDialog::Rejected);
        EXPECT_TRUE(receiver.names.isEmpty());
        EXPECT_FALSE(dialog->isVisible());
        EXPECT_EQ(parent.findChild<OpenModeNewProfile*>(), dialog);  // not deleted
    }

    OpenModeNewProfile dialog(true);
    Receiver receiver(dialog, true);
    NameField(dialog)->setText("typed");
    QTimer::singleShot(0, [] {
        if (QWidget* modal = QApplication::activeModalWidget())
            modal->findChild<QPushButton*>("btn_Cancel")->click();
    });
    EXPECT_EQ(dialog.exec(), QDialog::Rejected);
    EXPECT_TRUE(receiver.names.isEmpty());
    EXPECT_FALSE(dialog.isVisible());
}
