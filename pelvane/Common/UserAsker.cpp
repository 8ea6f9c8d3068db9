/*
 * Keeps one process-wide asker in an atomic pointer and passes questions to it or to the asker
 * given.
 */
#include "Common/UserAsker.h"

#include <QDebug>

#include <atomic>

namespace {
std::atomic<UserAsker*> installed{nullptr};
}  // namespace

UserAsker* UserAsker::Installed() {
    return installed.load();
}

UserAsker* UserAsker::Install(UserAsker* asker) {
    return installed.exchange(asker);
}

int UserAsker::AskThrough(UserAsker* asker, const Question& question) {
    if (asker == nullptr) asker = Installed();
    if (asker == nullptr) {
        qWarning().noquote() << "No one to ask:" << question.title << question.message;
        // 0 is NONE, so it can't be mistaken for a pressed button.
        return 0;
    }
    return asker->Ask(question);
}
