#pragma once
// How the scene puts a yes-or-no question to the user. The program asks
// through the modal question box; tests install an asker that answers.
#include <QString>

class SceneAsker {
  public:
    static constexpr int kYes = 1;
    static constexpr int kNo = 2;

    virtual ~SceneAsker() = default;
    /// Returns kYes, kNo, or 0 when the question was closed otherwise.
    virtual int Ask(const QString& title, const QString& subtitle, const QString& message,
                    const QString& yesText, const QString& noText) = 0;
};

/// Asks through the program's modal question box.
class MessageBoxAsker : public SceneAsker {
  public:
    int Ask(const QString& title, const QString& subtitle, const QString& message,
            const QString& yesText, const QString& noText) override;
};
