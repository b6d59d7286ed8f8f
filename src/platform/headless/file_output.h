// Output files that appear under their names only when complete.
#pragma once

#include <cstdio>
#include <functional>
#include <string>

namespace velorin {

// Writes `path` through `write` into a temporary file beside it, in binary
// mode, then moves it into place; a failure leaves no file behind. `write`
// returns false, with a reason, when it could not produce the content.
// False, with a one-line message in `error`, on any failure.
bool WriteFileAtomically(const std::string& path,
                         const std::function<bool(std::FILE*, std::string&)>& write,
                         std::string& error);

}  // namespace velorin
