#pragma once
// The sheet of the editor's mouse and keyboard operations: 21 rows in three
// sections, each a picture of the keys or the mouse gesture beside its
// description. A fixed reference: it reads no setting and binds no key.
// Its texts are read once, when it is built.
#include <QWidget>

#include <memory>

class Translation;
namespace Ui {
class ShortcutKeysForm;
}

class ShortcutKeys : public QWidget {
    Q_OBJECT

  public:
    /// parent is the main window, which the sheet is centred on.
    explicit ShortcutKeys(QWidget* parent);
    ~ShortcutKeys() override;

    void SetFonts();
    void UpdateLanguage();

  protected:
    void showEvent(QShowEvent* event) override;

  private:
    void CentreOnParent();

    std::unique_ptr<Ui::ShortcutKeysForm> form_;
    Translation* translation_ = nullptr;
};
