#pragma once
// The support page's four tool-tip pop-ups, reached through a factory so
// that the page needs only their common surface: a QWidget pop-up that is
// shown with show() and emits HidePopup() whenever it is hidden, also when a
// click outside closes it. The page connects that signal by its signature.
//
// MakeSupportTooltip makes SupportTooltipPopup, the least pop-up of this
// build: the tool's name on a panel beside the main window. The guide
// pop-ups proper take its place in the factory.
#include <QWidget>

#include <functional>

class QLabel;

enum class SupportTooltipKind { Tree, Cone, Standard, ContactArea };

/// Makes the pop-up of one tool with parent as its Qt parent (which owns it).
using SupportTooltipFactory = std::function<QWidget*(SupportTooltipKind kind, QWidget* parent)>;

QWidget* MakeSupportTooltip(SupportTooltipKind kind, QWidget* parent);

class SupportTooltipPopup : public QWidget {
    Q_OBJECT
  public:
    SupportTooltipPopup(SupportTooltipKind kind, QWidget* parent);

    /// Where the pop-up stands relative to its parent window's position.
    static QPoint OffsetOf(SupportTooltipKind kind);

  signals:
    void HidePopup();

  protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

  private slots:
    void UpdateLanguage();

  private:
    SupportTooltipKind kind_;
    QLabel* title_;
};
