#pragma once
// Style sheets shared by the program's dialogs and panels.

namespace DialogStyles {

/// The thin vertical scroll bar of the dialogs' scroll areas.
inline constexpr const char* kThinScrollBar =
    "QScrollBar {\nborder:none;\n}\nQScrollBar::vertical {\nbackground-color: #ededed;\nwidth: "
    "6px;\nmargin: 6px 0px 6px 0px;\nborder-radius: 3px;\n}\nQScrollBar::handle:vertical "
    "{\nbackground-color: #6498c0;\nmin-height: 6px;\nborder-radius: "
    "3px;\n}\nQScrollBar::sub-line:vertical\n{\nborder: "
    "none;\n}\nQScrollBar::add-line:vertical\n{\nborder: none;\n}\nQScrollBar::add-page, "
    "QScrollBar::sub-page\n{\nbackground: none;\n}\n";

}  // namespace DialogStyles
