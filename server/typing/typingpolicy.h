// TypingPolicy: which clients' keys reach the device, as the instance's server.ini keeps it:
//   [Typing] Policy = all (every client, the default) | listed (Allowed only) | none (watchers only)
//            Allowed = addresses and CIDR ranges, separated by commas or blanks
// Nothing in the file can let more clients type than it says: an entry that is not an address
// or a range is skipped, an empty list lets nobody type, and a Policy that is none of the three
// words lets nobody type either. Both are told as problems, for the operator to see once.
#pragma once

#include "server/typing/addressrange.h"

#include <QString>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

enum class TypingMode { All, Listed, None };

struct TypingPolicy {
    TypingMode mode = TypingMode::All;
    std::vector<AddressRange> allowed;  // what counts under Listed (kept under the other two)

    bool mayType(std::string_view address) const;
};

// "all", "listed", "none"; parsing ignores case.
const char* typingModeName(TypingMode mode);
std::optional<TypingMode> parseTypingMode(std::string_view text);

// A written list: its ranges in order, and the entries that are none.
struct ParsedAddressList {
    std::vector<AddressRange> ranges;
    std::vector<std::string> refused;
};
ParsedAddressList parseAddressList(std::string_view list);
// The ranges' texts joined with ", ", the way the file keeps them.
std::string joinAddressList(const std::vector<AddressRange>& ranges);

// The policy in server.ini; `problems` gets one line saying what was skipped (empty when
// nothing was).
TypingPolicy LoadTypingPolicy(QString& problems);
// False when server.ini could not be written.
bool SaveTypingPolicy(const TypingPolicy& policy);
