#pragma once
// The program's fonts: Roboto for the Latin languages and a CJK-capable Noto
// family for Chinese, Japanese and Korean, in regular, light and medium.
#include <QFont>
#include <QString>

class QWidget;

class CustomFont {
  public:
    enum Kind { Regular = 0, Light = 1, Medium = 2 };

    /// The one font service; registers the six font files on first use.
    static CustomFont& Instance();

    /// Registers a font file; the first family it holds (preferredFamily when
    /// the file holds that one), or an empty text (after the warning "Font not
    /// found.") when it cannot be registered.
    static QString AddFontFile(const QString& path, const QString& preferredFamily = QString());
    /// Where a font the program expects beside it is found: the application
    /// folder first, then the installed Debian font that stands for it.
    static QString FontFilePath(const QString& fileName);

    void SetLanguageIndex(int index) { languageIndex_ = index; }
    int LanguageIndex() const { return languageIndex_; }
    /// Font of kind 0 regular, 1 light, 2 medium (weights 50, 25, 57).
    QFont GetFont(int kind, int pixelSize, int ignored = 0, bool underline = false) const;
    void SetFont(QWidget* widget, int kind, int pixelSize, int ignored = 0,
                 bool underline = false) const;

    const QString& Family(bool cjk, int kind) const;

  private:
    CustomFont();

    QString robotoRegular_, robotoMedium_, robotoLight_;
    QString notoRegular_, notoMedium_, notoLight_;
    int languageIndex_ = 0;
};
