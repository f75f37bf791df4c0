#pragma once
// UTF-8 as the names of this machine and the text typed on it usually are:
// whether bytes are well-formed UTF-8, and the characters they hold.

#include <optional>
#include <string>
#include <string_view>

namespace calloscn {

// The code points of text, in order, when it is well-formed UTF-8 by the
// table of well-formed sequences of Unicode (section 3.9): the second
// byte's range depends on the first, which rules out the overlong forms,
// the surrogates and what lies above U+10FFFF. Nothing when it is not.
std::optional<std::u32string> utf8CodePoints(std::string_view text);

}  // namespace calloscn
