#pragma once
// The command classes, one per printer command number. Each overrides only
// what differs from CommandBase: its request line, status rule and values.
#include <memory>

#include "Command.h"

namespace Jov::Command {

#define JOV_COMMAND_BEGIN(N)                                                            \
    class F##N##Cmd final : public CommandBase {                                        \
      public:                                                                           \
        static constexpr int kNumber = N;                                               \
        F##N##Cmd(IConnect* connection, Texts parameters, ReplyCallback callback = {})  \
            : CommandBase(connection, std::move(parameters), std::move(callback), N) {} \
        ~F##N##Cmd() override = default;
#define JOV_REQUEST std::string BuildRequest() const override;
#define JOV_STATUS bool IsStatusOk(const Texts& list) const override;
#define JOV_VALUES Texts GetValues() const override;
#define JOV_KEYS Texts GetKeys() const override;
#define JOV_MAP ValueMap ParseValueMap() const override;
#define JOV_COMMAND_END \
    }                   \
    ;

// Status-only commands.
#define JOV_PLAIN(N) JOV_COMMAND_BEGIN(N) JOV_COMMAND_END
// Key-table commands.
#define JOV_KEYED(N) JOV_COMMAND_BEGIN(N) JOV_MAP JOV_COMMAND_END
// Tail values with the default keys.
#define JOV_TAIL(N) JOV_COMMAND_BEGIN(N) JOV_VALUES JOV_COMMAND_END
// Tail values keyed by each field's first character.
#define JOV_LETTERS(N) JOV_COMMAND_BEGIN(N) JOV_VALUES JOV_KEYS JOV_COMMAND_END

JOV_KEYED(101)
JOV_COMMAND_BEGIN(102)
JOV_VALUES JOV_MAP JOV_COMMAND_END JOV_COMMAND_BEGIN(103) JOV_REQUEST JOV_VALUES JOV_COMMAND_END
    JOV_COMMAND_BEGIN(104) JOV_REQUEST JOV_VALUES JOV_COMMAND_END JOV_KEYED(105)
        JOV_COMMAND_BEGIN(106) JOV_REQUEST JOV_COMMAND_END JOV_KEYED(107)
            JOV_COMMAND_BEGIN(108) JOV_REQUEST JOV_COMMAND_END
    JOV_COMMAND_BEGIN(109) JOV_REQUEST JOV_COMMAND_END JOV_TAIL(110)
        JOV_COMMAND_BEGIN(111) JOV_REQUEST JOV_COMMAND_END JOV_PLAIN(112) JOV_KEYED(117)
            JOV_LETTERS(120) JOV_PLAIN(121) JOV_TAIL(122) JOV_TAIL(140) JOV_PLAIN(141) JOV_TAIL(155)
                JOV_PLAIN(156) JOV_LETTERS(157)
                    JOV_COMMAND_BEGIN(159) JOV_REQUEST JOV_VALUES JOV_COMMAND_END
    JOV_COMMAND_BEGIN(160) JOV_REQUEST JOV_MAP int Execute() override;
JOV_COMMAND_END
JOV_COMMAND_BEGIN(166)
JOV_REQUEST JOV_VALUES JOV_COMMAND_END JOV_COMMAND_BEGIN(169) JOV_REQUEST JOV_VALUES JOV_KEYS
    JOV_COMMAND_END JOV_LETTERS(170) JOV_COMMAND_BEGIN(171) JOV_REQUEST JOV_COMMAND_END
    JOV_LETTERS(174) JOV_LETTERS(175) JOV_LETTERS(176) JOV_LETTERS(177)
        JOV_COMMAND_BEGIN(186) JOV_REQUEST JOV_VALUES JOV_COMMAND_END
    JOV_COMMAND_BEGIN(188) JOV_VALUES JOV_COMMAND_END JOV_TAIL(189) JOV_KEYED(190)
        JOV_COMMAND_BEGIN(191) JOV_REQUEST JOV_VALUES JOV_COMMAND_END JOV_KEYED(192) JOV_PLAIN(194)
            JOV_COMMAND_BEGIN(196) JOV_REQUEST JOV_COMMAND_END
    JOV_COMMAND_BEGIN(197) JOV_VALUES JOV_COMMAND_END JOV_TAIL(198)
        JOV_COMMAND_BEGIN(301) JOV_STATUS JOV_MAP JOV_COMMAND_END
    JOV_COMMAND_BEGIN(303) JOV_REQUEST JOV_STATUS JOV_MAP JOV_COMMAND_END JOV_KEYED(310)
        JOV_COMMAND_BEGIN(319) JOV_REQUEST JOV_COMMAND_END JOV_KEYED(327)
            JOV_COMMAND_BEGIN(332) JOV_REQUEST JOV_COMMAND_END JOV_KEYED(335) JOV_TAIL(353)
                JOV_COMMAND_BEGIN(355) JOV_REQUEST JOV_VALUES JOV_COMMAND_END
    JOV_COMMAND_BEGIN(356) JOV_VALUES JOV_COMMAND_END JOV_KEYED(366)
        JOV_COMMAND_BEGIN(367) JOV_REQUEST JOV_VALUES JOV_COMMAND_END
    JOV_COMMAND_BEGIN(369) JOV_STATUS JOV_VALUES JOV_COMMAND_END
    JOV_COMMAND_BEGIN(370) JOV_REQUEST JOV_COMMAND_END
    JOV_COMMAND_BEGIN(500) JOV_REQUEST JOV_VALUES JOV_COMMAND_END
    JOV_COMMAND_BEGIN(501) JOV_REQUEST JOV_VALUES JOV_COMMAND_END JOV_KEYED(503)
        JOV_COMMAND_BEGIN(504) JOV_REQUEST JOV_MAP JOV_COMMAND_END
    JOV_COMMAND_BEGIN(506) JOV_REQUEST JOV_COMMAND_END JOV_PLAIN(507)
        JOV_COMMAND_BEGIN(508) JOV_REQUEST JOV_COMMAND_END JOV_KEYED(515)
            JOV_COMMAND_BEGIN(550) JOV_REQUEST JOV_MAP JOV_COMMAND_END JOV_TAIL(708) JOV_PLAIN(807)
                JOV_COMMAND_BEGIN(839) JOV_STATUS JOV_MAP JOV_COMMAND_END

#undef JOV_PLAIN
#undef JOV_KEYED
#undef JOV_TAIL
#undef JOV_LETTERS

    /// The command of that number with an empty reply callback, or none for a
    /// number outside the factory's catalogue.
    std::unique_ptr<CommandBase> CreateCommand(IConnect* connection, int number,
                                               const Texts& parameters);

/// The numbers CreateCommand builds, ascending.
const std::vector<int>& FactoryNumbers();

// Token functions of the reply rules.
bool FindKeyValue(const Texts& tokens, const std::string& key, std::string& value,
                  const std::string& stopKey, int firstIndex);
bool FindBracketTokens(const Texts& tokens, int& openIndex, int& closeIndex);
bool GetBracketedText(const Texts& tokens, std::string& text);

}  // namespace Jov::Command
