/*
 * Adapters that put the program's message box, fonts and progress window behind the interfaces of
 * the lower code. InstallWindowServices registers them, after which that code reaches them without
 * knowing the window classes.
 */
#include "View/WindowServices.h"

#include "View/AskMessageBox.h"
#include "View/Fonts/CustomFont.h"
#include "View/um_progressbar.h"

int MessageBoxAsker::Ask(const Question& question) {
    AskMessageBox box(question.title, question.subtitle, question.message, question.buttons,
                      question.icon, nullptr);
    // An empty text leaves the button with the caption the box gave it.
    if (!question.yesText.isEmpty()) box.SetYesButtonText(question.yesText);
    if (!question.noText.isEmpty()) box.SetNoButtonText(question.noText);
    if (!question.cancelText.isEmpty()) box.SetCancelButtonText(question.cancelText);
    return box.Exec();
}

QFont CustomWidgetFonts::Font(int kind, int pixelSize) const {
    return CustomFont::Instance().GetFont(kind, pixelSize);
}

WindowProgress::WindowProgress() : window_(std::make_unique<um_progressbar>(nullptr)) {
    // The window is the connection's context and a member of this object, so the captured this
    // stays valid as long as the handler can run.
    QObject::connect(window_.get(), &um_progressbar::signalCancelProgress, window_.get(),
                     [this](ProgressUser) {
                         if (cancel_) cancel_();
                     });
}

WindowProgress::~WindowProgress() = default;

void WindowProgress::Start(ProgressUser user, const QString& title, const QString& message,
                           bool cancellable, std::function<void()> cancel) {
    // Stored before the window shows, so that a cancel finds it; an empty function is allowed.
    cancel_ = std::move(cancel);
    window_->SetProgressInfo(title, message, 0, 100, cancellable);
    window_->SetValue(0);
    window_->StartProgress(user, true, true);
    window_->show();
}

void WindowProgress::SetValue(int percent) {
    window_->SetValue(percent);
}

void WindowProgress::Close() {
    window_->CloseProgress();
}

void InstallWindowServices() {
    // Function-local statics last until the program ends and are made once, so a repeated call
    // installs the same objects again.
    static MessageBoxAsker asker;
    static CustomWidgetFonts fonts;
    UserAsker::Install(&asker);
    WidgetFonts::Install(&fonts);
    ProgressDisplay::Install([] { return std::make_unique<WindowProgress>(); });
}
