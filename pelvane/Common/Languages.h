#pragma once
// The program's languages as one table (languages/Languages.inc): each
// language's text file, code, menu entry, web regions and font script.
// Everything the program decides by language index reads it.
#include <QString>

struct LanguageInfo {
    enum WebRegionSource { OwnRegion, RegionFromSettings };
    enum Script { Latin, Cjk };

    const char* file;             ///< text file beside the program, "de.xml"
    const char* code;             ///< two-letter code, "de"
    const char* menuName;         ///< own name in the language menu (UTF-8), never translated
    int menuRow;                  ///< row in the language menu
    const char* region;           ///< site region of the help pages and web requests, "eu_de"
    WebRegionSource webRegion;    ///< RegionFromSettings: the requests use "RegionName"
    const char* helpPage;         ///< help page below the region, "Help"
    const char* contactRegion;    ///< region of the contact page's sign-in
    const char* resinInfoRegion;  ///< region of the resin information pages, "en"
    Script script;                ///< Cjk: the CJK font family and the larger UI font

    /// Number of languages: the indices are 0..Count()-1.
    static int Count();
    static bool IsIndex(int index) { return index >= 0 && index < Count(); }
    /// The language of index; English (index 0) for any other index.
    static const LanguageInfo& At(int index);
    /// The language shown in a row of the menu; nullptr outside it.
    static const LanguageInfo* AtMenuRow(int row);
    /// The index of a language of the table.
    static int IndexOf(const LanguageInfo& language);

    QString FileName() const { return QString::fromLatin1(file); }
    QString Code() const { return QString::fromLatin1(code); }
    QString MenuName() const { return QString::fromUtf8(menuName); }
    /// "/<region>/<help page>", the path of the help page on the help site.
    QString HelpPath() const;
    bool IsCjk() const { return script == Cjk; }
};
