// Status rules, values and key tables of the command replies. No rule fails:
// a missing key, a missing token or a token shorter than its cut leaves the
// entry out.
#include <utility>

#include "Commands.h"

namespace Jov::Command {

// Looks for the first token from firstIndex on that begins with key, and returns what stands
// behind the key. Without a stop key the value ends with that token. With one, the following
// tokens are joined by single spaces until a token begins with the stop key. For key "M:" and stop
// key "S:", the tokens "M:My", "Printer", "S:1" give "My Printer". A negative firstIndex counts as
// 0.
bool FindKeyValue(const Texts& tokens, const std::string& key, std::string& value,
                  const std::string& stopKey, int firstIndex) {
    value.clear();
    bool found = false;
    for (std::size_t i = firstIndex < 0 ? 0 : static_cast<std::size_t>(firstIndex);
         i < tokens.size(); ++i) {
        std::string copy = tokens[i];
        // The line feed is expected at the very end of the token, as the last character is what
        // gets removed.
        if (copy.find('\n') != std::string::npos) copy.pop_back();
        // While value is empty no text has been collected, so tokens are still compared with the
        // key. Only a search with a stop key reaches the other branch, since one without leaves
        // the loop at its first match.
        if (value.empty()) {
            if (copy.size() >= key.size() && copy.compare(0, key.size(), key) == 0) {
                found = true;
                value += copy.substr(key.size());
                if (stopKey.empty()) break;
            }
        } else {
            if (copy.compare(0, stopKey.size(), stopKey) == 0) break;
            value += ' ';
            value += copy;
        }
    }
    return found;
}

// The first "<" and the first ">" are searched independently, so closeIndex may be smaller than
// openIndex. Both are equal when one token holds the whole bracket, as in "SSID=<Home>". An index
// stays -1 when its bracket is missing.
bool FindBracketTokens(const Texts& tokens, int& openIndex, int& closeIndex) {
    openIndex = -1;
    closeIndex = -1;
    for (std::size_t i = 0; i < tokens.size(); ++i) {
        if (openIndex < 0 && tokens[i].find('<') != std::string::npos)
            openIndex = static_cast<int>(i);
        if (closeIndex < 0 && tokens[i].find('>') != std::string::npos)
            closeIndex = static_cast<int>(i);
    }
    return openIndex >= 0 && closeIndex >= 0;
}

// Rejoins a text that was split into tokens: "SSID=<My" and "Net>" become "SSID=<My Net>", of
// which "My Net" is returned. On false the text is empty.
bool GetBracketedText(const Texts& tokens, std::string& text) {
    text.clear();
    int open = -1;
    int close = -1;
    if (!FindBracketTokens(tokens, open, close)) return false;
    std::string joined;
    for (int i = open; i <= close; ++i) {
        if (i > open) joined += ' ';
        joined += tokens[static_cast<std::size_t>(i)];
    }
    const std::size_t lt = joined.find('<');
    const std::size_t gt = joined.find('>');
    // If the first ">" lies in an earlier token than the first "<", the loop above added nothing
    // and both searches fail here.
    if (lt == std::string::npos || gt == std::string::npos) return false;
    // Within the joined text a ">" can still stand before the "<"; then everything behind the "<"
    // is taken.
    text = gt > lt ? joined.substr(lt + 1, gt - lt - 1) : joined.substr(lt + 1);
    return true;
}

namespace {

/// Token i cut n, or nothing when the token is missing or too short.
bool Cut(const Texts& tokens, std::size_t i, std::size_t n, Texts& out) {
    // A token of exactly n characters passes, so a bare key letter still adds an entry.
    if (i >= tokens.size() || tokens[i].size() < n) return false;
    out.push_back(SubstrWithoutNewline(tokens[i], n, 0));
    return true;
}

// Values start at token 2, and each loses its one-character key. An empty token adds nothing.
Texts TailValues(const Texts& tokens) {
    Texts values;
    for (std::size_t i = 2; i < tokens.size(); ++i) Cut(tokens, i, 1, values);
    return values;
}

// The counterpart of TailValues over the same tokens. Key i belongs to value i as long as no token
// is empty, because an empty token adds an empty key here but no value there.
Texts LetterKeys(const Texts& tokens) {
    Texts keys;
    for (std::size_t i = 2; i < tokens.size(); ++i) keys.push_back(tokens[i].substr(0, 1));
    return keys;
}

bool AnyTokenOk(const Texts& tokens) {
    // The whole token must equal "OK"; a token that merely begins with it does not count.
    for (const std::string& token : tokens)
        if (token == "OK") return true;
    return false;
}

// searchKey is the prefix looked for in the tokens and mapKey the name its value is stored under.
// An empty stopKey limits the value to one token.
struct KeyRule {
    const char* mapKey;
    const char* searchKey;
    const char* stopKey = "";
};

// Each rule scans the tokens afresh from first, so the order of fields in the reply does not
// matter and one token can serve several rules. A key that is not found is absent from the map,
// while a key with nothing behind it is present with an empty value.
ValueMap KeyTable(const Texts& tokens, std::initializer_list<KeyRule> rules, int first = 0) {
    ValueMap map;
    std::string value;
    for (const KeyRule& rule : rules)
        if (FindKeyValue(tokens, rule.searchKey, value, rule.stopKey, first))
            map.emplace(rule.mapKey, value);
    return map;
}

}  // namespace

// Tail values.
#define JOV_TAIL_VALUES(N)               \
    Texts F##N##Cmd::GetValues() const { \
        return TailValues(tokens);       \
    }
// The values of these commands do not depend on statusOk: a refused reply also returns whatever
// follows its first two tokens.
JOV_TAIL_VALUES(103)
JOV_TAIL_VALUES(104)
JOV_TAIL_VALUES(110)
JOV_TAIL_VALUES(122)
JOV_TAIL_VALUES(140)
JOV_TAIL_VALUES(155)
JOV_TAIL_VALUES(189)
JOV_TAIL_VALUES(191)
JOV_TAIL_VALUES(198)
JOV_TAIL_VALUES(353)
JOV_TAIL_VALUES(355)
JOV_TAIL_VALUES(367)
JOV_TAIL_VALUES(500)
JOV_TAIL_VALUES(501)
JOV_TAIL_VALUES(708)

#define JOV_LETTER_VALUES(N)             \
    Texts F##N##Cmd::GetValues() const { \
        return TailValues(tokens);       \
    }                                    \
    Texts F##N##Cmd::GetKeys() const {   \
        return LetterKeys(tokens);       \
    }
JOV_LETTER_VALUES(120)
JOV_LETTER_VALUES(157)
JOV_LETTER_VALUES(169)
JOV_LETTER_VALUES(170)
JOV_LETTER_VALUES(174)
JOV_LETTER_VALUES(175)
JOV_LETTER_VALUES(176)
JOV_LETTER_VALUES(177)
#undef JOV_TAIL_VALUES
#undef JOV_LETTER_VALUES

// Status rules.
bool F301Cmd::IsStatusOk(const Texts& list) const {
    return AnyTokenOk(list);
}
bool F303Cmd::IsStatusOk(const Texts& list) const {
    return AnyTokenOk(list);
}
bool F839Cmd::IsStatusOk(const Texts& list) const {
    return AnyTokenOk(list);
}
bool F369Cmd::IsStatusOk(const Texts& list) const {
    // Here the position counts: "OK" must be the fifth token, and a shorter reply is not OK.
    return list.size() > 4 && list[4] == "OK";
}

// Own values.
Texts F102Cmd::GetValues() const {
    Texts values;
    if (!statusOk || tokens.size() < 3) return values;
    int status = 0;
    // A status that is no number gives only the status token.
    const bool known = TokenNumber(tokens[2], 1, status);
    // The status sets how many fields are taken, itself included: five for 1 and 6, two for 3,
    // otherwise one. For status 3 the loop below runs over tokens 2 and 3. A reply with fewer
    // tokens gives fewer values.
    const std::size_t count = !known ? 1 : (status == 1 || status == 6) ? 5 : status == 3 ? 2 : 1;
    for (std::size_t i = 2; i < 2 + count && i < tokens.size(); ++i) Cut(tokens, i, 1, values);
    return values;
}

// The token is returned whole, with its key letter if it has one.
Texts F159Cmd::GetValues() const {
    if (tokens.size() < 3) return {};
    return {tokens[2]};
}

// Only a refused reply has a value here, taken from token 1; a successful one gives an empty list.
Texts F166Cmd::GetValues() const {
    Texts values;
    if (!statusOk) Cut(tokens, 1, 1, values);
    return values;
}

Texts F186Cmd::GetValues() const {
    Texts values;
    // The second field is tried only after the first was added, so a single entry is always the
    // one from token 2.
    if (Cut(tokens, 2, 11, values)) Cut(tokens, 3, 11, values);
    return values;
}

// Token 2 is kept whole while token 3 loses its first 12 characters. A list of one entry means
// that token 3 was missing or too short.
Texts F188Cmd::GetValues() const {
    Texts values;
    if (tokens.size() < 3) return values;
    values.push_back(tokens[2]);
    Cut(tokens, 3, 12, values);
    return values;
}

// Joins all tokens from index 2 with single spaces, so a name of several words comes back as one
// value. There is exactly one entry, empty when the reply has no such tokens.
Texts F197Cmd::GetValues() const {
    std::string name;
    for (std::size_t i = 2; i < tokens.size(); ++i) {
        if (i > 2) name += ' ';
        name += tokens[i];
    }
    return {name};
}

Texts F356Cmd::GetValues() const {
    Texts values;
    // Short tokens are not skipped as Cut would do, so value i always comes from token i + 2. A
    // refused reply gives token 0 without its first character instead.
    if (statusOk) {
        // A field of one character has nothing behind its key: an empty value.
        for (std::size_t i = 2; i < tokens.size(); ++i)
            values.push_back(tokens[i].size() < 2 ? std::string()
                                                  : SubstrWithoutNewline(tokens[i], 2, 0));
    } else {
        Cut(tokens, 0, 1, values);
    }
    return values;
}

Texts F369Cmd::GetValues() const {
    Texts values;
    if (tokens.size() < 3) return values;
    // The last token is left out. In a reply of five tokens with "OK" at index 4, the values come
    // from tokens 1, 2 and 3.
    for (std::size_t i = 1; i + 1 < tokens.size(); ++i) Cut(tokens, i, 1, values);
    return values;
}

// Key tables.
ValueMap F101Cmd::ParseValueMap() const {
    if (!statusOk) return {};
    // Only M may hold spaces: its value runs on to the token that begins with "S:".
    return KeyTable(tokens,
                    {{"V", "V:"}, {"N", "N:"}, {"M", "M:", "S:"}, {"C", "C:"}, {"S", "S:"}});
}

ValueMap F102Cmd::ParseValueMap() const {
    if (!statusOk) return {};
    return KeyTable(tokens,
                    {{"S", "S"}, {"L", "L"}, {"T", "T"}, {"R", "R"}, {"C", "C"}, {"E", "E"}});
}

ValueMap F105Cmd::ParseValueMap() const {
    // A refused reply still reports its S field, unlike most of the tables here, which are then
    // empty.
    if (!statusOk) return KeyTable(tokens, {{"S", "S"}});
    // The value of C may span several tokens and ends before the one that begins with V.
    return KeyTable(tokens,
                    {{"S", "S"}, {"R", "R"}, {"C", "C:", "V"}, {"V", "V"}, {"P", "P"}, {"Q", "Q"}});
}

ValueMap F107Cmd::ParseValueMap() const {
    if (!statusOk) return {};
    return KeyTable(tokens, {{"L", "L"}, {"T", "T"}, {"R", "R"}});
}

#define JOV_S_TABLE(N)                          \
    ValueMap F##N##Cmd::ParseValueMap() const { \
        if (!statusOk) return {};               \
        return KeyTable(tokens, {{"S", "S"}});  \
    }
JOV_S_TABLE(117)
JOV_S_TABLE(335)
JOV_S_TABLE(503)
#undef JOV_S_TABLE

ValueMap F160Cmd::ParseValueMap() const {
    if (!statusOk) return {};
    ValueMap map;
    std::string value;
    // The word itself is stored as key and value; text behind it in the token is ignored.
    for (const char* word : {"START", "FINISH"})
        if (FindKeyValue(tokens, word, value, "", 0)) map.emplace(word, word);
    return map;
}

ValueMap F301Cmd::ParseValueMap() const {
    if (!statusOk) return {};
    // No key in this list is the beginning of another, so the prefix search cannot take one field
    // for another.
    return KeyTable(tokens, {{"C_T", "C_T"},
                             {"C_B", "C_B"},
                             {"ZLT", "ZLT"},
                             {"ZLB", "ZLB"},
                             {"V_S", "V_S"},
                             {"L_S", "L_S"},
                             {"W_H", "W_H"},
                             {"Y_H", "Y_H"},
                             {"Y_F", "Y_F"},
                             {"C_P", "C_P"},
                             {"C_LI", "C_LI"},
                             {"P_S", "P_S"},
                             {"T_T", "T_T"}});
}

ValueMap F303Cmd::ParseValueMap() const {
    if (!statusOk) return {};
    return KeyTable(tokens, {{"LSU", "LSU:"},
                             {"P1", "P1:"},
                             {"P2", "P2:"},
                             {"P3", "P3:"},
                             {"P4", "P4:"},
                             {"P5", "P5:"}});
}

ValueMap F310Cmd::ParseValueMap() const {
    if (!statusOk) return {};
    return KeyTable(tokens, {{"V", "V"}, {"L", "L"}});
}

ValueMap F327Cmd::ParseValueMap() const {
    if (!statusOk) return {};
    // The colon belongs to the search key and keeps related names apart: "C:" does not match
    // "C1:5", whereas a bare "C" would match it and yield "1:5".
    return KeyTable(tokens, {{"S", "S:"},
                             {"C", "C:"},
                             {"P", "P:"},
                             {"L", "L:"},
                             {"T", "T:"},
                             {"W", "W:"},
                             {"Y", "Y:"},
                             {"C1", "C1:"},
                             {"C2", "C2:"},
                             {"C3", "C3:"},
                             {"L1", "L1:"},
                             {"L2", "L2:"},
                             {"L3", "L3:"},
                             {"Z1", "Z1:"},
                             {"Z2", "Z2:"},
                             {"T1", "T1:"},
                             {"T2", "T2:"},
                             {"T3", "T3:"}});
}

ValueMap F366Cmd::ParseValueMap() const {
    if (!statusOk) return {};
    return KeyTable(tokens, {{"M", "M"}});
}
ValueMap F550Cmd::ParseValueMap() const {
    if (!statusOk) return {};
    return KeyTable(tokens, {{"M", "M"}});
}
ValueMap F504Cmd::ParseValueMap() const {
    if (!statusOk) return {};
    return KeyTable(tokens, {{"V", "V"}});
}
ValueMap F515Cmd::ParseValueMap() const {
    if (!statusOk) return {};
    return KeyTable(tokens, {{"R", "R"}});
}
ValueMap F839Cmd::ParseValueMap() const {
    if (!statusOk) return {};
    return KeyTable(tokens, {{"A", "A"}, {"B", "B"}, {"E", "E"}, {"G", "G"}, {"T", "T"}});
}

ValueMap F190Cmd::ParseValueMap() const {
    // A refused reply, or one with fewer than five tokens, is reduced to its S field.
    if (!statusOk || tokens.size() < 5) return KeyTable(tokens, {{"S", "S"}});
    ValueMap map = KeyTable(tokens, {{"M", "M"}});
    std::string ssid;
    if (GetBracketedText(tokens, ssid)) map.emplace("SSID", ssid);
    int open = -1;
    int close = -1;
    // With "SSID=<My" at index 3 and "Room>" at index 4, the search starts at 5. Otherwise
    // "SSID=<My" would be read as S and "Room>" as R.
    if (FindBracketTokens(tokens, open, close)) {
        // Searched behind the name, so words of the name are not taken for keys.
        for (auto& [key, value] : KeyTable(tokens, {{"C", "C"}, {"R", "R"}, {"S", "S"}}, close + 1))
            map.emplace(key, value);
    }
    return map;
}

// The S field selects what else the reply carries: 1 brings the C, M and R fields, 2 to 8 each
// bring one named value in brackets.
ValueMap F192Cmd::ParseValueMap() const {
    if (!statusOk) return {};
    ValueMap map = KeyTable(tokens, {{"S", "S"}});
    const auto s = map.find("S");
    // The selector must be a single character; anything else returns just what was found for S.
    if (s == map.end() || s->second.size() != 1) return map;
    const char selector = s->second[0];
    if (selector == '1') {
        for (auto& [key, value] : KeyTable(tokens, {{"C", "C"}, {"M", "M"}, {"R", "R"}}))
            map.emplace(key, value);
        return map;
    }
    static const char* const kNames[] = {"SSID", "IP", "SUB", "GATE", "DNS1", "DNS2", "MAC"};
    // This range check keeps the index into the seven names valid: '2' gives index 0, "SSID", and
    // '8' gives index 6, "MAC".
    if (selector < '2' || selector > '8') return map;
    const std::string name = kNames[selector - '2'];
    // The value is collected with its brackets, across tokens if it holds spaces. "SSID=<My" and
    // "Net>" give "<My Net>", and dropping the first and last character leaves "My Net".
    std::string value;
    // A value with nothing between its brackets is stored empty.
    if (FindKeyValue(tokens, name + "=", value, ">", 0))
        map.emplace(name, value.size() >= 2 ? value.substr(1, value.size() - 2) : std::string());
    return map;
}

int F160Cmd::Execute() {
    // Entries of an earlier run must not mix with those of this one.
    results.clear();
    // The request is empty unless there are exactly two parameters without line breaks. An empty
    // one is not an error here: the command then only receives a reply.
    const std::string request = BuildRequest();
    const std::string reply =
        request.empty() ? connection->Receive() : connection->Execute(request);
    int result = ParseReply(reply);
    // The retry comes before the notification, so observers are notified once per call and not
    // before the retry step is over.
    Retry(result, request);
    NotifyResult();
    return result;
}

}  // namespace Jov::Command
