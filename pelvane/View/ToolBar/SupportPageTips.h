#pragma once
// The support page's four tool-tip pop-ups, reached through a factory so
// that the page needs only their common surface: a QWidget pop-up that is
// shown with show() and emits HidePopup() whenever it is hidden, also when a
// click outside closes it. The page connects that signal by its signature.
//
// MakeSupportTip makes SupportPageTip, the least pop-up of this
// build: the tool's name on a panel beside the main window. The guide
// pop-ups proper take its place in the factory.
#include <QWidget>

#include <functional>

class QLabel;

enum class SupportTipKind { Tree, Cone, Standard, ContactArea };

/// Makes the pop-up of one tool with parent as its Qt parent (which owns it).
using SupportTipFactory = std::function<QWidget*(SupportTipKind kind, QWidget* parent)>;

QWidget* MakeSupportTip(SupportTipKind kind, QWidget* parent);

class SupportPageTip : public QWidget {
    Q_OBJECT
  public:
    SupportPageTip(SupportTipKind kind, QWidget* parent);

    /// Where the pop-up stands relative to its parent window's position.
    static QPoint OffsetOf(SupportTipKind kind);

  signals:
    void HidePopup();

  protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

  private slots:
    void UpdateLanguage();

  private:
    SupportTipKind kind_;
    QLabel* title_;
};
