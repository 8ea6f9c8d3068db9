/*
 * Builds the ShortcutKeys sheet over a plain parent widget and checks its texts, pictures,
 * position, scrolling and closing. Widgets are looked up by object name, so renaming one breaks
 * its check. The texts come from the shared Translation instance, which the fixture gives a folder
 * and a language before each test and sets back afterwards.
 */
#include "View/ShortcutKeys.h"

#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>

#include <gtest/gtest.h>

#include "Common/PathHelper.h"
#include "Common/Translation.h"
#include "WindowTestSupport.h"

namespace {
using pelvane_test::ScratchEnvironment;

class Sheet : public testing::Test {
  protected:
    void SetUp() override {
        Translation::Instance()->SetLanguageFolder(GetApplicationDirPath());
        Translation::Instance()->SetLanguage(0);
    }
    void TearDown() override {
        Translation::Instance()->SetLanguage(0);
        Translation::Instance()->LoadLanguageFile(
            PathCombine(GetApplicationDirPath(), "no-such-language.xml"));
    }
    // As a member it is constructed before SetUp and destroyed after TearDown, so it covers both.
    ScratchEnvironment env;
};

TEST_F(Sheet, EveryRowShowsItsPictureAndTheTextOfItsKey) {
    QWidget window;
    window.resize(1200, 800);
    ShortcutKeys sheet(&window);
    Translation* t = Translation::Instance();
    const struct {
        const char* label;
        const char* key;
        bool wraps;
    } rows[] = {{"label_ZoomIn", "L_ZOOM_IN", true},
                {"label_MoveWorkspace", "L_MOVE_WORKSPACE", false},
                {"label_MoveWorkspace2", "L_MOVE_WORKSPACE", false},
                {"label_NewWorkspace", "L_NEW_WORKSPCE", false},
                {"label_Save", "L_SAVE", false},
                {"label_Quit", "L_QUIT", false},
                {"label_Delete", "L_DELETE", false},
                {"label_Home", "L_HOME", true},
                {"label_End", "L_END", true},
                {"label_Copy", "L_COPY", false}};
    for (const auto& row : rows) {
        auto* label = sheet.findChild<QLabel*>(row.label);
        ASSERT_NE(label, nullptr) << row.label;
        EXPECT_EQ(label->text(), t->GetText(row.key)) << row.label;
        // Guards the comparison above, which would also pass if both sides held nothing but the
        // bare key.
        EXPECT_NE(label->text(), row.key);
        EXPECT_EQ(label->wordWrap(), row.wraps) << row.label;
    }
    EXPECT_EQ(sheet.findChild<QLabel*>("label_T")->text(), t->GetText("L_SHORTCUT_KEYS"));
    // Picture labels are recognised by a name ending in P. They are counted because a missing or
    // renamed one would simply drop out of the loop.
    int pictures = 0;
    for (QLabel* label : sheet.findChildren<QLabel*>())
        if (label->objectName().endsWith('P')) {
            ++pictures;
            EXPECT_EQ(label->pixmap(Qt::ReturnByValue).size(), QSize(132, 72))
                << label->objectName().toStdString();
        }
    EXPECT_EQ(pictures, 21);
    // The two workspace moves share a text beside different pictures.
    EXPECT_NE(
        sheet.findChild<QLabel*>("label_MoveWorkspaceP")->pixmap(Qt::ReturnByValue).toImage(),
        sheet.findChild<QLabel*>("label_MoveWorkspace2P")->pixmap(Qt::ReturnByValue).toImage());
}

TEST_F(Sheet, IsCentredOnTheParentWithoutClampingAndScrolls) {
    QWidget window;
    window.show();
    // The points fit a sheet of 760 by 544: (1001 - 760) / 2 gives 120 with the half dropped, and
    // (1080 - 544) / 2 gives 268. A parent 600 wide gives -80, so the sheet starts left of it.
    const struct {
        int width, height;
        QPoint position;
    } cases[] = {{1001, 1080, {120, 268}}, {600, 545, {-80, 0}}, {1600, 900, {420, 178}}};
    for (const auto& c : cases) {
        window.resize(c.width, c.height);
        ShortcutKeys sheet(&window);
        EXPECT_EQ(sheet.pos(), c.position);
        // Moved away first, so the position checked next can only come from the show.
        sheet.move(0, 0);
        sheet.show();  // centred again on every show
        EXPECT_EQ(sheet.pos(), c.position);
    }
    window.resize(1200, 800);
    // On the heap because closing deletes it; a local object would be destroyed a second time.
    auto* sheet = new ShortcutKeys(&window);
    sheet->setAttribute(Qt::WA_DeleteOnClose);
    bool destroyed = false;
    QObject::connect(sheet, &QObject::destroyed, [&destroyed] { destroyed = true; });
    sheet->show();
    // Lets pending layout work run before the scroll range is read.
    QTest::qWait(20);
    auto* area = sheet->findChild<QScrollArea*>("scrollArea");
    EXPECT_GT(area->verticalScrollBar()->maximum(), 0);  // taller than its view
    pelvane_test::SaveScreenshot(sheet, "ShortcutKeys-en");
    area->verticalScrollBar()->setValue(area->verticalScrollBar()->maximum());
    pelvane_test::SaveScreenshot(sheet, "ShortcutKeys-en-end");
    sheet->findChild<QPushButton*>("btn_Exit")->click();
    // WA_DeleteOnClose deletes through deleteLater, so the sheet is gone only once this event is
    // delivered.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(destroyed);
}

TEST_F(Sheet, ReadsItsTextsOnceInTheLanguageOfItsConstruction) {
    QWidget window;
    window.resize(1200, 800);
    // Has to come before the constructor, where the sheet reads its texts. The change back to 0
    // below then leaves the label in German.
    Translation::Instance()->SetLanguage(1);
    ShortcutKeys sheet(&window);
    const QString german = sheet.findChild<QLabel*>("label_ZoomIn")->text();
    EXPECT_EQ(german, Translation::Instance()->GetText("L_ZOOM_IN"));
    sheet.show();
    pelvane_test::SaveScreenshot(&sheet, "ShortcutKeys-de");
    Translation::Instance()->SetLanguage(0);
    EXPECT_EQ(sheet.findChild<QLabel*>("label_ZoomIn")->text(), german);
}
}  // namespace
