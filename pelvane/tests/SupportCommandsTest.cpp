// The lifecycle of the support undo commands on a real undo stack: objects
// change visibility only, and leave their registry only when the command
// that keeps them hidden is destroyed.
#include <QCoreApplication>
#include <QEvent>
#include <QSet>
#include <QUndoStack>

#include <gtest/gtest.h>

#include "Common/Languages.h"
#include "Common/PathHelper.h"
#include "Common/Translation.h"
#include "Controller/Model/SymbolObject.h"
#include "Controller/UndoRedo/SupportCommands.h"
#include "SceneObjectsFixture.h"
#include "WindowTestSupport.h"

namespace {
using sceneobjects::BoxSoup;

// Gives each test one model with its support data and an undo stack. Tests drive a command through
// Run, then ask the registry by id what is left.
class SupportCommands : public sceneobjects::SceneObjectsTest {
  protected:
    void SetUp() override {
        model_ = AddModel(BoxSoup({0, 0, 2}, {10, 10, 12}));
        data_ = ObjectIdList::Find(SupportDataRegistry(), model_->GetId());
    }
    // The stack goes first because destroying a command can delete objects, which needs the model
    // and its data still in place. Left to the destructor, that would happen after the base
    // teardown.
    void TearDown() override {
        stack_.clear();
        Flush();
        SceneObjectsTest::TearDown();
    }
    // Deferred deletions wait for an event loop, which these tests do not run, so they are
    // delivered here by hand.
    static void Flush() { QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); }
    SupportObject* Support(int mode = CONE) {
        return AddSupport(model_, mode, BoxSoup({1, 1, 0}, {2, 2, 2}));
    }
    SymbolObject* Symbol() {
        SymbolObject* symbol = ObjectFactory::NewSymbolObject(model_->GetId(), USER);
        data_->AddSymbolObject(symbol, USER, symbol->GetId());
        return symbol;
    }
    // Looks up by id rather than by pointer, so it can also be asked about an object that has been
    // deleted.
    bool Registered(const QString& id) const {
        SupportObject* support = nullptr;
        SymbolObject* symbol = nullptr;
        return data_->FindSupportObject(id, support) || data_->FindSymbolObject(id, symbol);
    }
    /// Runs steps on the stack: p push, u undo, r redo, o push another
    /// command, c clear.
    void Run(const std::string& steps, QUndoCommand* command) {
        for (char step : steps) {
            switch (step) {
                case 'p':
                    // The push executes the command at once and hands it to the stack, so a
                    // command may be pushed only once. Step strings without p never touch the
                    // argument, which may then be null.
                    stack_.push(command);
                    break;
                case 'u':
                    stack_.undo();
                    break;
                case 'r':
                    stack_.redo();
                    break;
                case 'o':
                    // Pushing after an undo makes the stack destroy the undone commands, which is
                    // how "puo" ends a command without clearing the stack.
                    stack_.push(new HideSupportCommand(nullptr));
                    break;
                case 'c':
                    stack_.clear();
                    break;
            }
        }
        Flush();
    }

    ModelObject* model_ = nullptr;
    SupportData* data_ = nullptr;
    QUndoStack stack_;
};

TEST_F(SupportCommands, AddLooksItsObjectUpByMode) {
    SupportObject* support = Support();
    SymbolObject* symbol = Symbol();
    // USER searches the symbols only; CONE, TREEBRANCH and CONTACTAREA search the supports,
    // whatever mode the support was added under. AUTO and NOTSUPPORT find nothing.
    const struct {
        SupportMode mode;
        QString id;
        int objects;
    } cases[] = {
        {AUTO, support->GetId(), 0},         {NOTSUPPORT, support->GetId(), 0},
        {USER, symbol->GetId(), 1},          {USER, support->GetId(), 0},
        {CONE, support->GetId(), 1},         {TREEBRANCH, support->GetId(), 1},
        {CONTACTAREA, support->GetId(), 1},  {CONE, symbol->GetId(), 0},
        {CONE, QStringLiteral("{none}"), 0},
    };
    for (const auto& c : cases) {
        // This command is never pushed. Its destruction must leave the support registered, as
        // later rows look up the same one.
        AddSupportCommand command(model_->GetId(), c.id, c.mode);
        EXPECT_EQ(command.ObjectCount(), c.objects) << "mode " << c.mode;
        EXPECT_EQ(command.text(), "AddSupport");
    }
    // An empty command still updates the box and deletes nothing.
    auto* empty = new AddSupportCommand(QStringLiteral("{gone}"), support->GetId(), CONE);
    Run("puc", empty);
    EXPECT_TRUE(Registered(support->GetId()));
}

TEST_F(SupportCommands, AddedObjectLeavesOnlyWhenDestroyedUndone) {
    // The state at destruction decides: "purc" is cleared while redone and keeps the object,
    // "puruo" is dropped while undone and loses it. Without a destruction, as in "pu", the object
    // is only hidden.
    const struct {
        const char* steps;
        bool visible;
        bool registered;
    } cases[] = {
        {"p", true, true},     {"pu", false, true}, {"puo", false, false}, {"purc", true, true},
        {"puc", false, false}, {"pc", true, true},  {"puru", false, true}, {"puruo", false, false},
    };
    for (const auto& c : cases) {
        SupportObject* support = Support();
        // Hidden beforehand, so that being visible after "p" can only come from the command.
        support->SetVisible(false);
        const QString id = support->GetId();
        Run(c.steps, new AddSupportCommand(model_->GetId(), id, CONE));
        SCOPED_TRACE(c.steps);
        EXPECT_EQ(Registered(id), c.registered);
        // Once unregistered, the object may be deleted and the pointer must not be followed.
        if (Registered(id)) {
            EXPECT_EQ(support->IsVisible(), c.visible);
        }
        stack_.clear();
        Flush();
    }
}

TEST_F(SupportCommands, UndoingAnAddDeselectsAndRedoDoesNotSelectAgain) {
    SupportObject* support = Support();
    support->SetSelected(true);
    Run("pu", new AddSupportCommand(model_->GetId(), support->GetId(), CONE));
    EXPECT_FALSE(support->IsSelected());
    Run("r", nullptr);
    EXPECT_TRUE(support->IsVisible());
    EXPECT_FALSE(support->IsSelected());
}

TEST_F(SupportCommands, RemovedObjectsLeaveWhenDestroyedInEffect) {
    SupportObject* plain = Support();
    SupportObject* userHidden = Support();
    SymbolObject* mapped = Symbol();
    SymbolObject* unmapped = Symbol();
    SymbolObject* symbolHidden = Symbol();
    userHidden->SetHidden(true);
    mapped->AddMappingId(plain->GetId());
    symbolHidden->SetHidden(true);
    const QList<ModelObject*> all = {plain, userHidden, mapped, unmapped, symbolHidden};
    QList<QString> ids;
    for (ModelObject* object : all) ids << object->GetId();

    struct Case {
        const char* steps;
        QList<bool> registered;  // in the order of all
    };
    // Both rows use the same objects, so the undone removal, which keeps all five, has to come
    // first. Destroyed in effect, the removal deletes only the plain support and the unmapped
    // symbol; objects flagged hidden and the symbol with a mapping stay registered.
    const QList<Case> cases = {
        {"puc", {true, true, true, true, true}},
        {"pc", {false, true, true, false, true}},
    };
    for (const Case& c : cases) {
        auto* command = new RemoveSupportCommand(model_->GetId(), all);
        Run(c.steps, command);
        SCOPED_TRACE(c.steps);
        for (int i = 0; i < ids.size(); ++i) EXPECT_EQ(Registered(ids[i]), c.registered[i]) << i;
        // Only an object still registered is still alive.
        for (int i = 0; i < ids.size(); ++i) {
            if (Registered(ids[i])) {
                // The second step tells whether the removal was undone: after "puc" the objects
                // show again, after "pc" the survivors stay invisible.
                EXPECT_EQ(all[i]->IsVisible(), c.steps[1] == 'u') << i;
            }
        }
    }
}

// The removal of a support mark (or a support) is a step with a text key
// that every language names, as the addition and the hiding have their tags.
TEST_F(SupportCommands, TheRemovalStepIsNamedInEveryLanguage) {
    SymbolObject* mark = Symbol();
    auto* command = new RemoveSupportCommand(model_->GetId(), mark);
    Run("p", command);
    const QString key = stack_.command(0)->text();
    EXPECT_EQ(key, "L_REMOVE_SUPPORT");
    pelvane_test::ScratchEnvironment env;  // the chosen language is stored
    Translation* translation = Translation::Instance();
    translation->SetLanguageFolder(GetApplicationDirPath());
    QSet<QString> texts;
    for (int language = 0; language < LanguageInfo::Count(); ++language) {
        translation->SetLanguage(language);
        const QString text = translation->GetText(key);
        EXPECT_NE(text, key) << translation->GetLanguageCode().toStdString();
        EXPECT_FALSE(text.trimmed().isEmpty());
        // The set drops duplicates, so two languages sharing a text would leave it smaller than
        // the language count.
        texts.insert(text);
    }
    EXPECT_EQ(texts.size(), LanguageInfo::Count()) << "each language its own";
    translation->SetLanguage(0);
    EXPECT_EQ(translation->GetText(key), "Remove support");
    // The other tests run without texts.
    translation->LoadLanguageFile(PathCombine(GetApplicationDirPath(), "no-such-language.xml"));
}

TEST_F(SupportCommands, HideNeverDeletes) {
    SupportObject* support = Support();
    auto* command = new HideSupportCommand(support);
    EXPECT_EQ(command->text(), "HideSupport");
    Run("p", command);
    EXPECT_FALSE(support->IsVisible());
    Run("u", nullptr);
    EXPECT_TRUE(support->IsVisible());
    // Clearing destroys the command while the support is hidden by it, the state in which a
    // removal would delete its object.
    Run("rc", nullptr);
    ASSERT_TRUE(Registered(support->GetId()));
    EXPECT_FALSE(support->IsVisible());
}

TEST_F(SupportCommands, RemoveUpdatesTheModelsBoxBothWays) {
    SupportObject* tall = AddSupport(model_, CONE, BoxSoup({1, 1, -5}, {2, 2, 2}));
    // Sets the starting box by hand; from here on the command alone has to keep it current. The
    // support reaches below the model, so removing it must raise the lower z, and undoing must
    // bring back exactly the earlier value.
    model_->UpdateTotalBoundingBox();
    const float withSupport = model_->GetTotalLocalBoundingBox().GetMin().z();
    Run("p", new RemoveSupportCommand(model_->GetId(), tall));
    EXPECT_GT(model_->GetTotalLocalBoundingBox().GetMin().z(), withSupport);
    Run("u", nullptr);
    EXPECT_EQ(model_->GetTotalLocalBoundingBox().GetMin().z(), withSupport);
}
}  // namespace
