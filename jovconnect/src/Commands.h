#pragma once
// The command classes, one per printer command number. Each overrides only
// what differs from CommandBase: its request line, status rule and values.
#include <memory>

#include "Command.h"

namespace Jov::Command {

#define JOV_REQUEST std::string BuildRequest() const override;
#define JOV_STATUS bool IsStatusOk(const Texts& list) const override;
#define JOV_VALUES Texts GetValues() const override;
#define JOV_KEYS Texts GetKeys() const override;
#define JOV_MAP ValueMap ParseValueMap() const override;
#define JOV_EXECUTE int Execute() override;
// One command class: its number and the operations it overrides (JOV_MAP a
// key table, JOV_VALUES tail values with the default keys, JOV_VALUES
// JOV_KEYS tail values keyed by each field's first character, none a
// status-only command).
#define JOV_COMMAND(N, ...)                                                             \
    class F##N##Cmd final : public CommandBase {                                        \
      public:                                                                           \
        static constexpr int kNumber = N;                                               \
        F##N##Cmd(IConnect* connection, Texts parameters, ReplyCallback callback = {})  \
            : CommandBase(connection, std::move(parameters), std::move(callback), N) {} \
        ~F##N##Cmd() override = default;                                                \
        __VA_ARGS__                                                                     \
    }

JOV_COMMAND(101, JOV_MAP);
JOV_COMMAND(102, JOV_VALUES JOV_MAP);
JOV_COMMAND(103, JOV_REQUEST JOV_VALUES);
JOV_COMMAND(104, JOV_REQUEST JOV_VALUES);
JOV_COMMAND(105, JOV_MAP);
JOV_COMMAND(106, JOV_REQUEST);
JOV_COMMAND(107, JOV_MAP);
JOV_COMMAND(108, JOV_REQUEST);
JOV_COMMAND(109, JOV_REQUEST);
JOV_COMMAND(110, JOV_VALUES);
JOV_COMMAND(111, JOV_REQUEST);
JOV_COMMAND(112);
JOV_COMMAND(117, JOV_MAP);
JOV_COMMAND(120, JOV_VALUES JOV_KEYS);
JOV_COMMAND(121);
JOV_COMMAND(122, JOV_VALUES);
JOV_COMMAND(140, JOV_VALUES);
JOV_COMMAND(141);
JOV_COMMAND(155, JOV_VALUES);
JOV_COMMAND(156);
JOV_COMMAND(157, JOV_VALUES JOV_KEYS);
JOV_COMMAND(159, JOV_REQUEST JOV_VALUES);
JOV_COMMAND(160, JOV_REQUEST JOV_MAP JOV_EXECUTE);
JOV_COMMAND(166, JOV_REQUEST JOV_VALUES);
JOV_COMMAND(169, JOV_REQUEST JOV_VALUES JOV_KEYS);
JOV_COMMAND(170, JOV_VALUES JOV_KEYS);
JOV_COMMAND(171, JOV_REQUEST);
JOV_COMMAND(174, JOV_VALUES JOV_KEYS);
JOV_COMMAND(175, JOV_VALUES JOV_KEYS);
JOV_COMMAND(176, JOV_VALUES JOV_KEYS);
JOV_COMMAND(177, JOV_VALUES JOV_KEYS);
JOV_COMMAND(186, JOV_REQUEST JOV_VALUES);
JOV_COMMAND(188, JOV_VALUES);
JOV_COMMAND(189, JOV_VALUES);
JOV_COMMAND(190, JOV_MAP);
JOV_COMMAND(191, JOV_REQUEST JOV_VALUES);
JOV_COMMAND(192, JOV_MAP);
JOV_COMMAND(194);
JOV_COMMAND(196, JOV_REQUEST);
JOV_COMMAND(197, JOV_VALUES);
JOV_COMMAND(198, JOV_VALUES);
JOV_COMMAND(301, JOV_STATUS JOV_MAP);
JOV_COMMAND(303, JOV_REQUEST JOV_STATUS JOV_MAP);
JOV_COMMAND(310, JOV_MAP);
JOV_COMMAND(319, JOV_REQUEST);
JOV_COMMAND(327, JOV_MAP);
JOV_COMMAND(332, JOV_REQUEST);
JOV_COMMAND(335, JOV_MAP);
JOV_COMMAND(353, JOV_VALUES);
JOV_COMMAND(355, JOV_REQUEST JOV_VALUES);
JOV_COMMAND(356, JOV_VALUES);
JOV_COMMAND(366, JOV_MAP);
JOV_COMMAND(367, JOV_REQUEST JOV_VALUES);
JOV_COMMAND(369, JOV_STATUS JOV_VALUES);
JOV_COMMAND(370, JOV_REQUEST);
JOV_COMMAND(500, JOV_REQUEST JOV_VALUES);
JOV_COMMAND(501, JOV_REQUEST JOV_VALUES);
JOV_COMMAND(503, JOV_MAP);
JOV_COMMAND(504, JOV_REQUEST JOV_MAP);
JOV_COMMAND(506, JOV_REQUEST);
JOV_COMMAND(507);
JOV_COMMAND(508, JOV_REQUEST);
JOV_COMMAND(515, JOV_MAP);
JOV_COMMAND(550, JOV_REQUEST JOV_MAP);
JOV_COMMAND(708, JOV_VALUES);
JOV_COMMAND(807);
JOV_COMMAND(839, JOV_STATUS JOV_MAP);

#undef JOV_COMMAND
#undef JOV_REQUEST
#undef JOV_STATUS
#undef JOV_VALUES
#undef JOV_KEYS
#undef JOV_MAP
#undef JOV_EXECUTE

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
