#pragma once
// The tests' user: records each question and gives a set answer.
#include <QStringList>

#include <functional>
#include <vector>

#include "Common/UserAsker.h"

namespace pelvane_test {

class AnsweringAsker : public UserAsker {
  public:
    explicit AnsweringAsker(int answer = NO) : answer(answer) {}
    int Ask(const Question& question) override {
        questions.push_back(question);
        messages.append(question.message);
        return answerWith ? answerWith(question) : answer;
    }

    int answer;
    /// When set, answers in place of answer.
    std::function<int(const Question&)> answerWith;
    std::vector<Question> questions;
    QStringList messages;
};

/// Installs an asker for its lifetime and then the one before.
class InstalledAsker {
  public:
    explicit InstalledAsker(UserAsker* asker) : before_(UserAsker::Install(asker)) {}
    ~InstalledAsker() { UserAsker::Install(before_); }
    InstalledAsker(const InstalledAsker&) = delete;
    InstalledAsker& operator=(const InstalledAsker&) = delete;

  private:
    UserAsker* before_;
};

}  // namespace pelvane_test
